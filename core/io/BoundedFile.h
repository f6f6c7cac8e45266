#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// The one way the program reads a file it is given: the catalog, shop files,
// drafts, lock files and settings alike. Only a regular file is read; it is
// opened without blocking, so a FIFO or a device in its place is refused at
// once instead of waited on or read forever, and no more than a bound is ever
// held in memory. Interrupted system calls are retried. (The one way it
// writes a file is core/io/AtomicFile.h.)
namespace boundedfile {

enum class Fault {
    None,
    Missing,      // no such file
    DanglingLink, // a symbolic link to nothing
    Link,         // a symbolic link where links are not followed
    Folder,       // a folder
    NotAFile,     // a FIFO, a socket or a device
    Unreadable,   // the system refused it: see Result::reason
    TooLarge,     // more than the bound: see Result::size
    OutOfMemory,
    Stopped,      // the piece visitor asked to stop
};

enum class Links { Follow, Refuse };

// Where the bytes of a large file go: a buffer of QByteArray's own, or one
// that starts at a huge page boundary (see core/Prefault.h) for a text kept
// for the whole run, which a fresh process then fills in a fraction of the
// time.
enum class Placement { Plain, HugePages };

struct Result
{
    QByteArray bytes;  // the whole file when fault is None, NUL-terminated
    // The buffer `bytes` lies in when it was read with HugePages: `bytes`
    // then only refers to it, so it is kept no longer than this.
    std::shared_ptr<void> storage;
    Fault fault = Fault::None;
    int error = 0;     // the system's error number, for Unreadable
    QString reason;    // the system's words, for Unreadable
    qint64 size = 0;   // the file's size as far as it was seen
    // When the file opened was last changed, in milliseconds since the epoch
    // (UTC), once it is opened.
    qint64 modified = 0;
    bool ok() const noexcept { return fault == Fault::None; }
};

// Called for each piece as soon as it is read, while it is still in the
// processor's cache: bytes [from, to) of `data`, the file read so far. It
// returns false to stop the read (the fault is then Stopped).
using PieceVisitor = std::function<bool(const char *data, qsizetype from, qsizetype to)>;

// How much is read at a time, and so the size of a piece.
inline constexpr qsizetype kPieceBytes = qsizetype(256) << 10;

// Reads the file at `path`, at most `maxBytes` of it. The buffer is sized from
// the file and read to the end rather than trusting that size, since the file
// may change under us; one that grows past the bound is TooLarge.
Result read(const QString &path, qint64 maxBytes, Links links = Links::Follow, const PieceVisitor &visit = {},
            Placement placement = Placement::Plain);

// The first `headBytes` of the file at `path` (all of it when shorter), read
// as read() reads, never a link (Links::Refuse); empty when it cannot be read.
// For a look at what a file is without reading it whole.
QByteArray head(const QString &path, qsizetype headBytes);

// Moves whatever stands at `path` (a file that cannot be read, a FIFO, a
// link) out of the way, to "<path>.bad-<yyyyMMdd-HHmmss>" (with "-2",
// "-3"... when that exists), without opening it, and returns the new path;
// an empty string when it could not be moved.
QString putAside(const QString &path);

// The user-facing reason for a fault, as the messages quote it ("Not a regular
// file", the system's words, "The file is larger than 64 MB").
QString faultReason(const Result &result, qint64 maxBytes);

} // namespace boundedfile
