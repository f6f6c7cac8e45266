#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "core/io/BoundedFile.h"
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// A read-only INI file with the Windows profile rules: the file is read once
// into memory and every lookup scans its text in place, so nothing per key is
// stored. Lines end at CR LF, LF or CR; blanks are space, tab and vertical tab;
// names match regardless of case; the first section and the first key of a
// name win; values lose one pair of outer quotes and keep at most 2047
// characters.
class IniFile
{
public:
    enum class Encoding { Utf8, Windows1251 };

    // Where a value lies in text(): decoded on demand.
    struct Span
    {
        qsizetype offset = 0;
        qsizetype length = 0;
    };

    // Longest value kept, in characters (the original's 2048-character buffer).
    static constexpr qsizetype kMaxValueChars = 2047;

    // Largest file read, 1 GiB. A full catalog of 10,000,000 items with
    // ordinary names (10 to 45 characters, mostly Russian) takes about 0.3 GB
    // in Windows-1251 and 0.45 GB in UTF-8, so no real catalog comes near it;
    // anything larger would hold its memory for the whole run.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    // Why open() read nothing (a folder counts as NotAFile).
    using ReadFault = boundedfile::Fault;
    struct ReadResult
    {
        ReadFault fault = ReadFault::None;
        QString reason; // the system's words, for Unreadable
        qint64 size = 0; // the file's size, for TooLarge
    };

    IniFile() = default; // no file: every read gives its default

    // A file that cannot be read is no error: it reads as an empty one, and
    // `result` says why. Only regular files are read, opened without
    // blocking (a FIFO or a device is never waited on nor read).
    // Once `stop` is set the reading stops early, as Stopped.
    static IniFile open(const QString &path, ReadResult *result = nullptr, const std::atomic_bool *stop = nullptr);
    // Encoding by byte-order mark (UTF-8, UTF-16LE), else UTF-8 when the bytes
    // are valid UTF-8, else Windows-1251.
    static IniFile fromBytes(QByteArray raw);

    Encoding encoding() const noexcept { return m_encoding; }
    // The file's text, UTF-8 or Windows-1251 bytes, without a byte-order mark.
    // A large file's text may only refer to a buffer this object keeps: a
    // copy of it is good while this object (or a copy of it) lives.
    const QByteArray &text() const noexcept { return m_text; }

    // The key's value, or nothing when the section or key is missing. Section
    // and key names are plain ASCII here (as every name the program asks for).
    std::optional<QString> value(QByteArrayView section, QByteArrayView key) const;

    // Calls visit(keyBytes, valueSpan) for every key line of the first section
    // named `section`, in file order; visit returns false to stop early.
    template <typename Visit>
    void forEachKey(QByteArrayView section, Visit &&visit) const;

    QString decode(Span span) const;

private:
    // fromBytes() with the bytes' UTF-8 check already made; `raw` may lie
    // in `storage` (a large file's buffer), which is then kept with it.
    static IniFile fromText(QByteArray raw, bool validUtf8, std::shared_ptr<void> storage = {});

    struct Line
    {
        const char *begin;
        const char *end;
        const char *equals; // the line's first '=', or end
    };

    // Walks the text line by line, in one pass whatever the line ends are:
    // the line breaks and '=' signs of 64 bytes at a time are found at once,
    // as bit masks, and the lines are read off the masks.
    class LineReader
    {
    public:
        explicit LineReader(const QByteArray &text) noexcept;
        bool next(Line &line) noexcept;

    private:
        void loadBlock() noexcept;

        const char *m_pos;          // where the next line starts
        const char *m_end;
        const char *m_block;        // the 64 bytes the masks describe
        std::uint64_t m_breaks = 0; // CR and LF there, from m_pos on
        std::uint64_t m_equals = 0; // '=' there, from m_pos on
    };

    // Moves the reader past the header of the first section named `section`;
    // false when there is none.
    bool seekSection(LineReader &reader, QByteArrayView section) const noexcept;
    struct KeyLine
    {
        QByteArrayView key;
        Span value;
    };
    // Key lines are split a batch at a time: one call per batch, not per line.
    static constexpr int kKeyBatch = 64;
    // Moves the reader past the next key lines of the current section, up to
    // kKeyBatch of them, and splits them into `batch`; returns how many.
    // Blank, comment and "="-less lines are skipped. `more` turns false at
    // the next section's header or the end of the text.
    int nextKeys(LineReader &reader, KeyLine *batch, bool &more) const noexcept;
    Span valueSpan(const char *begin, const char *end) const noexcept;

    QByteArray m_text;
    std::shared_ptr<void> m_storage; // what m_text lies in, when it does not own its bytes
    Encoding m_encoding = Encoding::Utf8;
};

namespace ini_detail {
inline bool isBlank(char c) noexcept { return c == ' ' || c == '\t' || c == '\v'; }
bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) noexcept;
} // namespace ini_detail

template <typename Visit>
void IniFile::forEachKey(QByteArrayView section, Visit &&visit) const
{
    LineReader reader(m_text);
    if (!seekSection(reader, section))
        return;
    KeyLine batch[kKeyBatch];
    bool more = true;
    while (more) {
        const int count = nextKeys(reader, batch, more);
        for (int i = 0; i < count; ++i) {
            if (!visit(batch[i].key, batch[i].value))
                return;
        }
    }
}
