#pragma once

#include "core/shop/ShopState.h"

#include "core/io/FileDescriptor.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The editor's whole state as a value, kept in a draft file so that a crash,
// a power cut or a closed editor loses no work.
struct ShopDraft
{
    QString shopId;
    QString shopDescription;
    shop::Entry entry; // the entry being composed and the counter
    QString shopText;
    QString listTag;   // the file's <list ...> start tag as written; empty for a plain <list>
    QString filePath;  // the file last opened or saved; empty when none
    QString fileDigest; // that file's bytes as last opened or saved (SHA-256, hex); empty when unknown
    QDateTime savedAt; // when the draft was written (UTC)

    bool operator==(const ShopDraft &) const = default;
};

namespace draft {

// The editor's state when it starts: nothing typed, no file.
ShopDraft startState();
// Whether a state holds work worth keeping: anything that differs from the
// start state (the time it was written and the counter aside).
bool holdsWork(const ShopDraft &state);

// The draft file's format: a JSON object with "format": kFormatName and
// "version": kFormatVersion beside the state's fields.
inline constexpr int kFormatVersion = 1;

QByteArray toJson(const ShopDraft &draft);
// Throws AppError naming what is wrong when `json` is not a draft of ours.
ShopDraft fromJson(const QByteArray &json);

// The largest draft written or read. A draft holds at most a shop file's
// text (the reader opens none larger than kMaxDocumentBytes), and JSON
// writes it as UTF-8 with at most two bytes for one: only quotes,
// backslashes, tabs and line breaks are escaped, as XML allows no other
// control characters. A megabyte more is room for the fields. A shop grown
// past that in the editor is not kept in a draft, and the user is told.
qint64 maxBytes() noexcept;

// Writes `draft` to `path` as our own files are written (atomicfile::write,
// kOwnFile): when anything fails the old draft stays and AppError says why,
// in the system's words.
void writeDraft(const ShopDraft &draft, const QString &path);
// Reads the draft at `path` as any file we are given is read: only a regular
// file, not through a link, opened without waiting, at most maxBytes().
// Throws AppError when the file cannot be read or is no draft.
ShopDraft readDraft(const QString &path);

} // namespace draft

// The drafts of the programs running at once, in one folder (the GUI passes
// QStandardPaths::AppDataLocation): each running program owns a slot n, the
// draft file "draft-<n>.json", and holds the lock "draft-<n>.lock" for its
// whole life. A slot whose lock can be taken belongs to no running program:
// its draft was left by a program that closed or died, and is offered once
// (the newest one with a shop text) to the next program that starts.
// A lock is a flock() on its lock file, which the system drops when its
// program ends however it ends, so a crashed program's lock never blocks its
// draft. A lock file is removed only while locked, and a lock counts only
// once its file is still the one at the path, so that two programs never hold
// the same slot: open() removes the lock files of slots with no draft that
// no program holds (by flock() or a record lock), and a discarded draft's
// lock file goes with it.
//
// Draft and lock files are opened without waiting or following links, and
// anything but a draft in their place is put aside (boundedfile::putAside). When no lock can
// be had for a reason other than a running program (a read-only or full
// folder), the drafts there are still read and offered, and unavailable()
// names the error.
class DraftStore
{
public:
    // More programs than this running at once go without drafts.
    static constexpr int kMaxSlots = 64;

    // A draft or lock file that could not be read at open(), and where it was put.
    struct SetAside
    {
        QString path;
        QString movedTo; // empty when it could not be moved either
        QString reason;
    };

    DraftStore();
    ~DraftStore(); // releases the slot; the draft file stays for the next start
    DraftStore(const DraftStore &) = delete;
    DraftStore &operator=(const DraftStore &) = delete;

    // Claims a free slot in `folder` (made when missing) and looks for a
    // draft to offer. Throws AppError when the folder cannot be made; when
    // no slot can be claimed, isOpen() stays false, unavailable() says why,
    // and a draft left there is offered all the same.
    void open(const QString &folder);
    // Whether this program has a slot of its own to keep drafts in.
    bool isOpen() const noexcept { return m_own.valid(); }
    // Why drafts are not kept, after an open() that claimed no slot.
    QString unavailable() const { return m_unavailable; }
    // This program's draft file (empty before open()).
    QString path() const;

    // The newest draft left by a program no longer running that holds work
    // (draft::holdsWork); nothing when there is none, or once discarded. While it
    // is offered, no other program offers it.
    std::optional<ShopDraft> recoverable() const;
    // Removes the offered draft: after "no", or once its state is restored
    // and saved into this program's own draft.
    void discardRecovered();
    // Lets the offered draft go without removing it, for the next start.
    void leaveRecovered();
    // Drafts found unreadable by open(), already put aside.
    const std::vector<SetAside> &setAside() const noexcept { return m_setAside; }

    // Writes `draft` as this program's draft, stamped with the current time,
    // and returns that time. Throws AppError when it cannot be written.
    QDateTime save(const ShopDraft &draft);
    // Removes this program's draft file (the shop was saved or emptied);
    // the slot stays claimed.
    void remove();

private:
    QString slotPath(int slot, const char *suffix) const;
    enum class Lock { Taken, Held, Failed };
    // Takes the slot's lock into `lock`; a planted lock file is put aside
    // first. For Failed, `error` gets the reason.
    Lock lockSlot(int slot, Fd &lock, QString &error);
    // Removes the lock file at `native` when it is the file `lockFd`, locked, has open.
    static void removeLockFile(int lockFd, const QByteArray &native);
    void removeStaleLocks();

    QString m_folder;
    int m_slot = 0;
    Fd m_own;
    int m_offeredSlot = 0;
    Fd m_offeredLock;
    QString m_unavailable;
    std::optional<ShopDraft> m_offered;
    std::vector<SetAside> m_setAside;
};
