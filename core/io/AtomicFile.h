#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

class QIODevice;

// The one way the program writes a file: the documents the user saves, our
// drafts and the settings alike (BoundedFile is the one way it reads one).
//
// A file is replaced atomically: the bytes go to a temporary file of a short
// random name beside it, which takes the file's owner, group and permissions,
// is flushed to the disk and renamed over it; then the folder is flushed, so
// that after a power cut the file is the new one, not the one before. A
// failed write leaves the file as it was. A file with more than one name
// (hard links), or one in a folder where no temporary file can be made, is
// written in place instead, once the room for it is known to be there; if
// that fails part-way its old bytes are put back.
// Only regular files are written: a folder, FIFO, socket or device in the
// file's place is refused without being opened, and so is a file without
// write bits, whoever asks.
// (Not QSaveFile: its temporary name is longer than the file's, so the
// longest names cannot be saved; it neither flushes the folder nor keeps the
// owner, splits hard links, has no in-place write that puts the old bytes
// back, and gives Qt's reasons in the system's language.)
namespace atomicfile {

enum class Links {
    // A link at the path keeps pointing at the file, which is what gets
    // written; a link to a file not yet there has it made where it points.
    Follow,
    // The link itself is replaced by the file: nothing is written, or made,
    // where it points.
    Replace,
};

struct Options
{
    Links links = Links::Follow;
    // The permissions of a file made afresh, before the umask; a replaced
    // file keeps its own.
    mode_t newFileMode = 0666;
};

// What the user saves: links followed, a new file readable by all as the
// umask allows.
inline constexpr Options kDocument{Links::Follow, 0666};
// Our own files (drafts, settings): a link in their place is replaced, a new
// one is the user's alone.
inline constexpr Options kOwnFile{Links::Replace, 0600};

enum class Step {
    Create, // the file could not be made or opened for writing
    Write,  // writing or flushing it failed
};

struct Failure
{
    Step step = Step::Write;
    // The system's words, or ours when it has none ("Not a regular file"),
    // in the window's language. Empty when a write stopped short and
    // nothing said why.
    QString reason;

    // "Cannot create file \"<absolute path>\". <reason>", or "Stream write
    // error" followed by ". <reason>" when there is one: what a save says.
    QString message(const QString &path) const;
    // The reason, or the words of a full disk when there is none: a write
    // that stops short for no reason given has, in practice, run out of
    // room. What the messages about our own files quote.
    QString reasonOrNoRoom() const;
};

// Creates or replaces `path` with `bytes`, on the disk before it returns, as
// told above. Nothing when it went through.
[[nodiscard]] std::optional<Failure> write(const QString &path, const QByteArray &bytes,
                                           const Options &options = kDocument);

namespace detail {
// Test seam: the function that writes the bytes to the open file.
// Returns the number of bytes written, or -1.
using WriteFn = qint64 (*)(QIODevice &device, const char *data, qint64 size);
void setWriteFunction(WriteFn fn) noexcept; // nullptr restores the real one
// Test seam: the function that flushes a file or folder to the disk (fsync's contract).
using SyncFn = int (*)(int fd);
void setSyncFunction(SyncFn fn) noexcept; // nullptr restores the real one
} // namespace detail

} // namespace atomicfile
