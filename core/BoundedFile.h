#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The one way the program reads a file it is given: the catalog, shop files,
// drafts, lock files and settings alike. Only a regular file is read; it is
// opened without blocking, so a FIFO or a device in its place is refused at
// once instead of waited on or read forever, and no more than a bound is ever
// held in memory. Interrupted system calls are retried.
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

struct Result
{
    QByteArray bytes;  // the whole file when fault is None
    Fault fault = Fault::None;
    int error = 0;     // the system's error number, for Unreadable
    QString reason;    // the system's words, for Unreadable
    qint64 size = 0;   // the file's size as far as it was seen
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
Result read(const QString &path, qint64 maxBytes, Links links = Links::Follow, const PieceVisitor &visit = {});

// The user-facing reason for a fault, as the messages quote it ("Not a regular
// file", the system's words, "The file is larger than 64 MB").
QString faultReason(const Result &result, qint64 maxBytes);

} // namespace boundedfile
