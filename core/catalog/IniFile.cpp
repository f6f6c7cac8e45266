#include "core/catalog/IniFile.h"

#include "core/base/AppError.h"
#include "core/io/BoundedFile.h"
#include "core/io/ByteScan.h"
#include "core/io/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>


using ini_detail::isBlank;

namespace ini_detail {

bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace ini_detail

namespace {

void trim(const char *&begin, const char *&end) noexcept
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
}

const char *findOrEnd(const char *from, const char *end, char c) noexcept
{
    const void *hit = std::memchr(from, c, size_t(end - from));
    return hit ? static_cast<const char *>(hit) : end;
}

// Whether the text read so far is UTF-8, checked piece by piece. A piece ends
// just after an ASCII byte, which no UTF-8 sequence contains, so the pieces
// are valid exactly when the whole is.
class Utf8AsRead
{
public:
    // `text` holds `got` bytes read, `from` of them before the last read.
    void read(const char *text, qsizetype from, qsizetype got) noexcept
    {
        if (!m_valid)
            return;
        // Text has an ASCII byte (a space, a digit, a line end) every few
        // bytes; a text without any is checked as a whole at the end.
        const qsizetype stop = std::max(from, got - kLookBack);
        qsizetype cut = got;
        while (cut > stop && static_cast<unsigned char>(text[cut - 1]) >= 0x80)
            --cut;
        if (cut == stop)
            return; // no ASCII byte near the end of this read: wait for the next
        m_valid = textcodec::isValidUtf8(QByteArrayView(text + m_checked, cut - m_checked));
        m_checked = cut;
    }
    // For the whole text, of which the reads above saw the front.
    bool valid(QByteArrayView text) const noexcept
    {
        return m_valid && textcodec::isValidUtf8(text.sliced(m_checked));
    }

private:
    static constexpr qsizetype kLookBack = 4096; // bytes searched for an ASCII one
    qsizetype m_checked = 0;
    bool m_valid = true;
};

constexpr qsizetype kBlock = bytescan::kBlock;
constexpr bytescan::ByteSet kBreaks{'\r', '\n'};
constexpr bytescan::ByteSet kEquals{'='};

struct BlockMasks
{
    std::uint64_t breaks; // bit i set where byte i is CR or LF
    std::uint64_t equals; // bit i set where byte i is '='
};

Q_ALWAYS_INLINE BlockMasks blockMasks(const char *bytes) noexcept
{
    return {bytescan::blockMask(bytes, kBreaks), bytescan::blockMask(bytes, kEquals)};
}

// The text's last bytes, fewer than a block.
Q_NEVER_INLINE BlockMasks tailMasks(const char *from, const char *end) noexcept
{
    return {bytescan::tailMask(from, end, kBreaks), bytescan::tailMask(from, end, kEquals)};
}

} // namespace

IniFile IniFile::open(const QString &path, ReadResult *result, const std::atomic_bool *stop)
{
    ReadResult local;
    ReadResult &read = result ? *result : local;
    Utf8AsRead utf8;
    boundedfile::Result file = boundedfile::read(path, kMaxFileBytes, boundedfile::Links::Follow,
                                                 [&utf8, stop](const char *data, qsizetype from, qsizetype to) {
                                                     utf8.read(data, from, to);
                                                     return !stop || !stop->load(std::memory_order_relaxed);
                                                 },
                                                 boundedfile::Placement::HugePages);
    // A folder is no catalog for the same reason a FIFO is not.
    read = {file.fault == ReadFault::Folder ? ReadFault::NotAFile : file.fault, file.reason, file.size};
    if (!file.ok())
        return IniFile();
    try {
        const bool validUtf8 = utf8.valid(file.bytes);
        return fromText(std::move(file.bytes), validUtf8, std::move(file.storage));
    } catch (const std::bad_alloc &) {
        read.fault = ReadFault::OutOfMemory;
        return IniFile();
    }
}

IniFile IniFile::fromBytes(QByteArray raw)
{
    const bool validUtf8 = textcodec::isValidUtf8(raw);
    return fromText(std::move(raw), validUtf8);
}

IniFile IniFile::fromText(QByteArray raw, bool validUtf8, std::shared_ptr<void> storage)
{
    IniFile ini;
    if (raw.startsWith("\xEF\xBB\xBF")) {
        // Dropping the front of an unshared array moves its start, and a view
        // of a buffer is one more view: no copy.
        if (storage) {
            raw = QByteArray::fromRawData(raw.constData() + 3, raw.size() - 3);
            ini.m_storage = std::move(storage);
        } else {
            raw.remove(0, 3);
        }
        ini.m_text = std::move(raw);
        ini.m_encoding = Encoding::Utf8;
        // The mark promises UTF-8 but the bytes may not keep the promise:
        // whatever is not UTF-8 becomes U+FFFD here, once, so the text read in
        // place is valid UTF-8 and a value cut at 2047 characters keeps 2047.
        // (The mark is itself a whole UTF-8 sequence: the bytes after it are
        // valid exactly when all are.)
        if (!validUtf8) {
            ini.m_text = QString::fromUtf8(ini.m_text).toUtf8();
            ini.m_storage.reset();
        }
    } else if (raw.startsWith("\xFF\xFE")) {
        // UTF-16LE: converted once to UTF-8, which the rest reads in place.
        const qsizetype units = (raw.size() - 2) / 2;
        QString wide(units, Qt::Uninitialized);
        std::memcpy(wide.data(), raw.constData() + 2, size_t(units) * 2);
        ini.m_text = wide.toUtf8();
        ini.m_encoding = Encoding::Utf8;
    } else {
        ini.m_encoding = validUtf8 ? Encoding::Utf8 : Encoding::Windows1251;
        ini.m_text = std::move(raw);
        ini.m_storage = std::move(storage);
    }
    return ini;
}

Q_ALWAYS_INLINE void IniFile::LineReader::loadBlock() noexcept
{
    const BlockMasks masks = m_end - m_block >= kBlock ? blockMasks(m_block) : tailMasks(m_block, m_end);
    m_breaks = masks.breaks;
    m_equals = masks.equals;
    if (m_pos > m_block) { // an LF of a CR LF pair ending the block before
        const std::uint64_t from = ~std::uint64_t(0) << unsigned(m_pos - m_block);
        m_breaks &= from;
        m_equals &= from;
    }
}

IniFile::LineReader::LineReader(const QByteArray &text) noexcept
    : m_pos(text.constData()), m_end(text.constData() + text.size()), m_block(m_pos)
{
    if (m_pos < m_end)
        loadBlock();
}

Q_ALWAYS_INLINE bool IniFile::LineReader::next(Line &line) noexcept
{
    if (m_pos >= m_end)
        return false;
    line.begin = m_pos;
    const char *equals = nullptr;
    while (m_breaks == 0) {
        if (!equals && m_equals != 0)
            equals = m_block + std::countr_zero(m_equals);
        m_block += kBlock;
        if (m_block >= m_end) { // the last line, without a line break
            line.end = m_end;
            line.equals = equals ? equals : m_end;
            m_pos = m_end;
            return true;
        }
        loadBlock();
    }
    const int at = std::countr_zero(m_breaks);
    const char *const lineEnd = m_block + at;
    if (!equals) {
        const std::uint64_t before = m_equals & ((std::uint64_t(1) << at) - 1);
        equals = before != 0 ? m_block + std::countr_zero(before) : lineEnd;
    }
    line.end = lineEnd;
    line.equals = equals;
    m_pos = lineEnd + 1;
    if (*lineEnd == '\r' && m_pos < m_end && *m_pos == '\n')
        ++m_pos;
    // Forget the masks' bits before the next line.
    const auto consumed = m_pos - m_block;
    const std::uint64_t from = consumed < kBlock ? ~std::uint64_t(0) << unsigned(consumed) : 0;
    m_breaks &= from;
    m_equals &= from;
    return true;
}

bool IniFile::seekSection(LineReader &reader, QByteArrayView section) const noexcept
{
    Line line;
    while (reader.next(line)) {
        const char *p = line.begin;
        while (p < line.end && isBlank(*p))
            ++p;
        if (p == line.end || *p != '[')
            continue;
        const char *nameBegin = p + 1;
        const char *nameEnd = findOrEnd(nameBegin, line.end, ']');
        trim(nameBegin, nameEnd);
        if (ini_detail::equalsIgnoringAsciiCase(QByteArrayView(nameBegin, nameEnd), section))
            return true;
    }
    return false;
}

Q_ALWAYS_INLINE IniFile::Span IniFile::valueSpan(const char *begin, const char *end) const noexcept
{
    if (end - begin >= 2 && (*begin == '"' || *begin == '\'') && end[-1] == *begin) {
        ++begin;
        --end;
    }
    qsizetype length = end - begin;
    if (length > kMaxValueChars) {
        length = m_encoding == Encoding::Utf8
                     ? textcodec::utf8PrefixForUnits(QByteArrayView(begin, length), kMaxValueChars)
                     : kMaxValueChars;
    }
    return {begin - m_text.constData(), length};
}

int IniFile::nextKeys(LineReader &readerIn, KeyLine *batch, bool &more) const noexcept
{
    // A copy the compiler can keep in registers: the stores into `batch`
    // cannot touch it.
    LineReader reader = readerIn;
    int count = 0;
    Line line;
    while (count < kKeyBatch) {
        if (!reader.next(line)) {
            more = false;
            break;
        }
        const char *p = line.begin;
        while (p < line.end && isBlank(*p))
            ++p;
        if (p == line.end || *p == ';')
            continue;
        if (*p == '[') { // the next section
            more = false;
            break;
        }
        if (line.equals == line.end)
            continue;
        const char *keyEnd = line.equals;
        while (keyEnd > p && isBlank(keyEnd[-1]))
            --keyEnd;
        const char *valueBegin = line.equals + 1;
        const char *valueEnd = line.end;
        trim(valueBegin, valueEnd);
        batch[count++] = {QByteArrayView(p, keyEnd), valueSpan(valueBegin, valueEnd)};
    }
    readerIn = reader;
    return count;
}

QString IniFile::decode(Span span) const
{
    const QByteArrayView bytes(m_text.constData() + span.offset, span.length);
    return m_encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : textcodec::decodeWindows1251(bytes);
}

std::optional<QString> IniFile::value(QByteArrayView section, QByteArrayView key) const
{
    std::optional<QString> result;
    forEachKey(section, [&](QByteArrayView k, Span span) {
        if (!ini_detail::equalsIgnoringAsciiCase(k, key))
            return true;
        result = decode(span);
        return false;
    });
    return result;
}
