#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

class QIODevice;

// The one way the program writes a file: the documents the user saves, our
// drafts and the settings alike (BoundedFile is the one way it reads one).
// Whatever is killed when, the file holds its old bytes or the new ones.
//
// Replaced: the bytes go to a temporary file beside it, which takes the
// file's owner, group, permissions and extended attributes (ACLs among them),
// is flushed to the disk and renamed over it; then the folder is flushed, so
// that after a power cut the file is the new one, not the one before. A new
// file is made the same way and appears only with its whole text: the
// temporary file is moved to the name with renameat2(RENAME_NOREPLACE), or
// linked there where that is not supported; no empty file is made first.
//
// Temporary files are named ".tlm-<pid>-<8 random letters>.tmp" and hold an
// flock while they are written. A kill leaves one behind; the next save into
// that folder removes every file of that pattern whose process is gone (or
// that is a day old) and whose lock can be taken. Nothing else is touched.
//
// In place: a file with more than one name (hard links), or one in a folder
// where no temporary file can be made, is written over where it is, once the
// room for it is known to be there. A journal comes first, in our data folder
// ($XDG_DATA_HOME/tradeloom-maker/, never beside the file, where servers read
// every file): "save-<device>-<inode>.journal" holds the file's identity, its
// path, the old bytes, the length and SHA-1 of the new ones and a SHA-1 of
// itself, and is flushed, with its folder, before the first byte of the file
// changes. It is held under an flock for the whole save, so two saves of one
// file wait for each other. Then the new bytes are written, the file trimmed
// and flushed, and the journal removed and its folder flushed before the save
// counts as done. A write that fails puts the old bytes back itself. After a
// kill (or a power cut) the journal settles the file at the next start
// (recoverInterrupted(), unless a live save holds its lock) or before the
// next save of that file: a journal that fails its own SHA-1 was cut short
// before the file was touched, and is dropped; otherwise a file that already
// holds the whole new text (its length and SHA-1) is kept (rolled forward),
// and any other has its old bytes written back, trimmed and flushed (rolled
// back). The journal goes only once that is on the disk. At the start, a
// journal whose path names no file now, or another file than it was written
// for, has nothing left to settle and is dropped. Without a journal (the data
// folder cannot be written) nothing is written in place: the save fails.
// Between the kill and the next start the file in place may hold a mix; no
// writer in place can avoid that, only undo it.
//
// Only regular files are written: a folder, FIFO, socket or device in the
// file's place is refused without being opened, and so is a file without
// write bits, whoever asks. Extended attributes are copied as far as the file
// system and our rights go (a file system without them, or a security.* or
// trusted.* name we may not set): the save goes on without them.
// (Not QSaveFile: its temporary files are left behind by a kill; it neither
// flushes the folder nor keeps the owner or attributes, splits hard links,
// has no in-place write that can be undone, and gives Qt's reasons in the
// system's language.)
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

// Settles the files whose save in place was cut short (by a kill or a power
// cut), from their journals: each holds its old bytes or its new ones after.
// Called once at the start; a journal a running save holds is left to it.
void recoverInterrupted();

namespace detail {
// Test seam: the function that writes the bytes to the open file.
// Returns the number of bytes written, or -1.
using WriteFn = qint64 (*)(QIODevice &device, const char *data, qint64 size);
void setWriteFunction(WriteFn fn) noexcept; // nullptr restores the real one
// Test seam: the function that flushes a file or folder to the disk (fsync's contract).
using SyncFn = int (*)(int fd);
void setSyncFunction(SyncFn fn) noexcept; // nullptr restores the real one
// Test seam: where a save has got to, for a test to stop it there as a kill would.
enum class Point {
    TempWritten,    // the temporary file holds the whole text, on the disk, not yet in place
    Placed,         // it is in place, the folder not yet flushed
    JournalPartial, // in place: the journal written but for its checksum, not flushed
    JournalWritten, // in place: the journal on the disk, the file untouched
    FileWritten,    // in place: the new bytes over the old, the file not yet trimmed
    FileTrimmed,    // in place: trimmed to the new length, not yet flushed
    FileSynced,     // in place: the file on the disk, the journal still there
    JournalRemoved, // in place: the journal removed, its folder not yet flushed
};
using StepFn = void (*)(Point point);
void setStepFunction(StepFn fn) noexcept; // nullptr: none
// The folder the journals are kept in ($XDG_DATA_HOME/tradeloom-maker).
QString journalFolder();
} // namespace detail

} // namespace atomicfile
