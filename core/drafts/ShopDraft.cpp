/*
 * Keeps unfinished shops as JSON drafts in numbered slots of a folder, so that a later start can
 * offer what an ended program left. DraftStore::open() comes first: it locks a slot for this
 * program, reads drafts whose slots no one holds and keeps the newest as an offer. save() and
 * remove() then work on the own slot, while discardRecovered() or leaveRecovered() settles the
 * offer. Ownership rests on flock() locks on the .lock files, held through m_own and m_offeredLock
 * for as long as those descriptors stay open.
 */
#include "core/drafts/ShopDraft.h"

#include "core/base/AppError.h"
#include "core/io/AtomicFile.h"
#include "core/io/BoundedFile.h"
#include "core/format/MultisellReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <limits>
#include <set>
#include <QCoreApplication>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace draft {

// Whether anything, a dangling link included, stands at `native`.
static bool standsAt(const QByteArray &native)
{
    struct stat st{};
    return ::lstat(native.constData(), &st) == 0;
}

// Whether the file `st` describes (an open file's) is still the one at `native`.
static bool namesFile(const QByteArray &native, const struct stat &st)
{
    // Device and inode together identify one file, so a file removed and made anew under the same
    // path does not match. lstat() keeps a link from passing for its target.
    struct stat now{};
    return ::lstat(native.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino;
}

namespace {

// fromJson() demands this exact text, so changing it makes the drafts already on disk unreadable.
const QString kFormatName = QStringLiteral("tradeloom-maker draft");
// Twice the largest shop document plus 1 MiB. Writing and reading share the bound, so no draft is
// written that readDraft() would refuse for its size.
constexpr qint64 kMaxBytes = 2 * multisell::kMaxDocumentBytes + (qint64(1) << 20);


// Does not return: callers go on below it as if their check had passed.
[[noreturn]] void bad(const QString &what)
{
    throw AppError(QCoreApplication::translate("ShopDraft", "Не черновик этой программы: %1").arg(what));
}

// Converts nothing: a count written as 5 instead of "5" is refused. An absent name gives an
// Undefined value, whose type differs as well, so it ends in the same branch.
QJsonValue field(const QJsonObject &object, const QString &name, QJsonValue::Type type)
{
    QJsonValue value = object.value(name);
    if (value.type() != type)
        bad(value.isUndefined() ? QStringLiteral("\"%1\" is missing").arg(name)
                                : QStringLiteral("\"%1\" has the wrong type").arg(name));
    return value;
}

QString text(const QJsonObject &object, const QString &name)
{
    return field(object, name, QJsonValue::String).toString();
}

QJsonObject slotJson(const QString &id, const QString &count, const QString &enchant)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("count"), count}, {QStringLiteral("enchant"), enchant}};
}

} // namespace

ShopDraft startState()
{
    ShopDraft state;
    state.shopDescription = shop::kShopDescPlaceholder;
    state.entry = shop::startEntry();
    return state;
}

bool holdsWork(const ShopDraft &state)
{
    // A counter alone is no work: it only numbers entries that are gone.
    ShopDraft plain = state;
    // save() stamps a time into what it writes; left in place, it would make each saved draft
    // differ from the start state.
    plain.savedAt = {};
    plain.entry.counter = 0;
    return plain != startState();
}

// Names and types must match what fromJson() asks for. A new field has to be optional there, as
// listTag and fileDigest are, or drafts written before it are refused.
QByteArray toJson(const ShopDraft &draft)
{
    const shop::Entry &entry = draft.entry;
    QJsonObject product = slotJson(entry.product.id, entry.product.count, entry.product.ench);
    product.insert(QStringLiteral("description"), entry.product.desc);
    // The position in this array is all that tells the slots apart, so their order is kept.
    QJsonArray slotArray;
    for (const shop::Slot &slot : entry.ingredients)
        slotArray.append(slotJson(slot.id, slot.count, slot.ench));
    // An unset savedAt becomes an empty string, which fromJson() reads back as no time.
    const QJsonObject root{
        {QStringLiteral("format"), kFormatName},
        {QStringLiteral("version"), kFormatVersion},
        {QStringLiteral("savedAt"), draft.savedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("shopId"), draft.shopId},
        {QStringLiteral("shopDescription"), draft.shopDescription},
        {QStringLiteral("product"), product},
        {QStringLiteral("slots"), slotArray},
        {QStringLiteral("clearFields"), entry.clearFields},
        {QStringLiteral("shopText"), draft.shopText},
        {QStringLiteral("itemCounter"), entry.counter},
        {QStringLiteral("listTag"), draft.listTag},
        {QStringLiteral("filePath"), draft.filePath},
        {QStringLiteral("fileDigest"), draft.fileDigest},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checks from the outside in: syntax, object, format, version, then the fields. The draft is built
// in a local, so a bad field gives an AppError and no half-filled draft.
ShopDraft fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        bad(QCoreApplication::translate("ShopDraft", "%1 в байте %2").arg(error.errorString(), QString::number(error.offset)));
    if (!document.isObject())
        bad(QCoreApplication::translate("ShopDraft", "нет объекта JSON"));
    const QJsonObject root = document.object();
    // A missing or non-text value turns into an empty string here and fails the comparison, so it
    // needs no type check of its own.
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        bad(QCoreApplication::translate("ShopDraft", "нет \"format\": \"%1\"").arg(kFormatName));
    const QJsonValue version = field(root, QStringLiteral("version"), QJsonValue::Double);
    if (version.toDouble() != kFormatVersion)
        bad(QCoreApplication::translate("ShopDraft", "версия %1, а программа читает версию %2")
                .arg(QString::number(version.toDouble()), QString::number(kFormatVersion)));

    ShopDraft draft;
    const QString savedAt = text(root, QStringLiteral("savedAt"));
    if (!savedAt.isEmpty()) { // empty: no time
        draft.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs).toUTC();
        if (!draft.savedAt.isValid())
            bad(QCoreApplication::translate("ShopDraft", "\"savedAt\" — не дата и время"));
    }
    draft.shopId = text(root, QStringLiteral("shopId"));
    draft.shopDescription = text(root, QStringLiteral("shopDescription"));

    const QJsonObject product = field(root, QStringLiteral("product"), QJsonValue::Object).toObject();
    shop::Entry &entry = draft.entry;
    // Filled by position, so this order has to follow the product's members.
    entry.product = {text(product, QStringLiteral("id")), text(product, QStringLiteral("count")),
                     text(product, QStringLiteral("enchant")), text(product, QStringLiteral("description"))};

    const QJsonArray slotArray = field(root, QStringLiteral("slots"), QJsonValue::Array).toArray();
    // The loop below reads kSlotCount cells by index: a shorter array would be read past its end,
    // and a longer one would lose cells.
    if (slotArray.size() != shop::kSlotCount)
        bad(QCoreApplication::translate("ShopDraft", "%1 ячеек вместо %2").arg(QString::number(slotArray.size()),
                                                         QString::number(shop::kSlotCount)));
    for (int i = 0; i < shop::kSlotCount; ++i) {
        if (!slotArray[i].isObject())
            bad(QCoreApplication::translate("ShopDraft", "ячейка %1 — не объект").arg(i + 1));
        const QJsonObject slot = slotArray[i].toObject();
        entry.ingredients[size_t(i)] = {text(slot, QStringLiteral("id")), text(slot, QStringLiteral("count")),
                                  text(slot, QStringLiteral("enchant"))};
    }

    entry.clearFields = field(root, QStringLiteral("clearFields"), QJsonValue::Bool).toBool();
    draft.shopText = text(root, QStringLiteral("shopText"));
    const double counter = field(root, QStringLiteral("itemCounter"), QJsonValue::Double).toDouble();
    // JSON numbers arrive as doubles, and converting one outside the 32-bit range is undefined, so
    // this comes before the cast: 2147483647 passes, 2147483648 and 1.5 do not.
    if (counter != std::floor(counter) || counter < std::numeric_limits<std::int32_t>::min()
        || counter > std::numeric_limits<std::int32_t>::max())
        bad(QCoreApplication::translate("ShopDraft", "\"itemCounter\" — не 32-битное целое число"));
    entry.counter = std::int32_t(counter);
    // Written since the list's start tag is kept; older drafts have a plain <list>.
    if (root.contains(QStringLiteral("listTag")))
        draft.listTag = text(root, QStringLiteral("listTag"));
    draft.filePath = text(root, QStringLiteral("filePath"));
    // Written since a change on disk is told; older drafts know no digest.
    if (root.contains(QStringLiteral("fileDigest")))
        draft.fileDigest = text(root, QStringLiteral("fileDigest"));
    return draft;
}

qint64 maxBytes() noexcept
{
    return kMaxBytes;
}

// The whole text is built and measured before the file is touched, so a draft that is too large
// leaves the earlier one as it was.
void writeDraft(const ShopDraft &draft, const QString &path)
{
    const auto cannotWrite = [&](const QString &reason) {
        return AppError(
            QCoreApplication::translate("ShopDraft", "Не удаётся записать черновик \"%1\": %2").arg(QDir::toNativeSeparators(path), reason));
    };
    const QByteArray bytes = toJson(draft);
    if (bytes.size() > kMaxBytes)
        throw cannotWrite(QCoreApplication::translate("ShopDraft", "Магазин больше, чем вмещает черновик (%1 МБ)").arg(kMaxBytes >> 20));

    if (const auto failed = atomicfile::write(path, bytes, atomicfile::kOwnFile))
        throw cannotWrite(failed->reasonOrNoRoom());
}

// Both an unreadable file and content that fromJson() refuses leave here as AppError;
// DraftStore::open() treats them alike.
ShopDraft readDraft(const QString &path)
{
    const boundedfile::Result file = boundedfile::read(path, kMaxBytes, boundedfile::Links::Refuse);
    if (!file.ok())
        throw AppError(QCoreApplication::translate("ShopDraft", "Не удаётся прочитать черновик \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), boundedfile::faultReason(file, kMaxBytes)));
    return fromJson(file.bytes);
}

} // namespace draft

DraftStore::DraftStore() = default;
DraftStore::~DraftStore() = default;

// Slot 3 has draft-3.json for its draft and draft-3.lock for its lock. The patterns in open() and
// removeStaleLocks() must follow these names.
QString DraftStore::slotPath(int slot, const char *suffix) const
{
    return m_folder + QStringLiteral("/draft-") + QString::number(slot) + QLatin1String(suffix);
}

QString DraftStore::path() const
{
    return m_own.valid() ? slotPath(m_slot, ".json") : QString();
}

// Tries the slot without waiting for it. Taken means that `lock` holds the file now at the path;
// Held, that another program has it or keeps removing it; Failed, that locking did not work, with
// the reason in `error`. `lock` is valid only after Taken. A link or other non-regular file at the
// path is put aside and noted in m_setAside.
DraftStore::Lock DraftStore::lockSlot(int slot, Fd &lock, QString &error)
{
    const QString path = slotPath(slot, ".lock");
    const QByteArray native = QFile::encodeName(path);
    // A lock file put aside is made again once; one removed as stale by
    // another program between our open and our lock is opened again.
    for (int setAside = 0, removed = 0; setAside < 2;) {
        // O_NOFOLLOW makes a link fail with ELOOP, so that its target is not locked in its place.
        int fd = openNoWait(native, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
        int openError = errno;
        // Where writing is not allowed, an existing lock file may still open for reading. If there
        // is none, ENOENT would hide the real cause, so the first error is kept.
        if (fd < 0 && (openError == EROFS || openError == EACCES)) {
            fd = openNoWait(native, O_RDONLY | O_NOFOLLOW); // flock() needs no write access
            if (fd < 0 && errno != ENOENT)
                openError = errno;
        }
        lock.adopt(fd);
        QString planted;
        struct stat st{};
        if (!lock.valid()) {
            if (openError != ELOOP) {
                error = QCoreApplication::translate("ShopDraft", "Не удаётся заблокировать \"%1\": %2")
                            .arg(QDir::toNativeSeparators(path), systemReason(openError));
                return Lock::Failed;
            }
            planted = systemReason(ELOOP); // a link
        } else if (::fstat(lock.get(), &st) != 0) {
            error = QCoreApplication::translate("ShopDraft", "Не удаётся заблокировать \"%1\": %2").arg(QDir::toNativeSeparators(path), systemReason(errno));
            lock.reset();
            return Lock::Failed;
        } else if (!S_ISREG(st.st_mode)) {
            planted = QCoreApplication::translate("ShopDraft", "Это не обычный файл");
        }
        if (planted.isEmpty()) {
            int result;
            do {
                // LOCK_NB returns at once when the lock is taken; a call interrupted by a signal
                // is made again.
                result = ::flock(lock.get(), LOCK_EX | LOCK_NB);
            } while (result != 0 && errno == EINTR);
            if (result == 0) {
                // Locked, but the file may no longer be the one at the path.
                if (draft::namesFile(native, st))
                    return Lock::Taken;
                // This lock is on a file that has lost its name. Another program could lock a new
                // file at the path, and both would think the slot theirs. The eighth such loss
                // ends as Held.
                lock.reset();
                if (++removed < 8)
                    continue;
                return Lock::Held; // another program keeps clearing it away
            }
            // Saved before reset(), since closing a descriptor may change errno.
            const int lockError = errno;
            lock.reset();
            if (lockError == EWOULDBLOCK)
                return Lock::Held;
            error = QCoreApplication::translate("ShopDraft", "Не удаётся заблокировать \"%1\": %2").arg(QDir::toNativeSeparators(path), systemReason(lockError));
            return Lock::Failed;
        }
        lock.reset();
        // An empty result means the file could not be moved. That is noted too, and the loop ends,
        // as another try would meet the same file.
        const QString movedTo = boundedfile::putAside(path);
        m_setAside.push_back({path, movedTo, planted});
        ++setAside;
        if (movedTo.isEmpty())
            break;
    }
    // This point is reached only after an entry was added to m_setAside, so back() exists and
    // holds the last reason.
    error = QCoreApplication::translate("ShopDraft", "Не удаётся заблокировать \"%1\": %2").arg(QDir::toNativeSeparators(path), m_setAside.back().reason);
    return Lock::Failed;
}

// Example: with slot 1 held by a running program and a draft left in slot 3, slot 1 is skipped,
// slot 2 becomes this program's, slot 3 is read and offered, and empty slots after it are passed
// over. A folder that cannot be made throws; having no slot only sets m_unavailable, and save()
// then writes nothing.
void DraftStore::open(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw AppError(QCoreApplication::translate("ShopDraft", "Не удаётся создать папку черновиков \"%1\"").arg(QDir::toNativeSeparators(folder)));
    m_folder = QDir(folder).absolutePath();

    // Slots that hold a draft, whoever owns them; FIFOs, devices and
    // dangling links too, to be put aside.
    std::set<int> withDraft;
    // No leading zero, so draft-01.json is not taken for slot 1, and at most six digits, so
    // toInt() cannot overflow.
    static const QRegularExpression draftName(QStringLiteral("^draft-([1-9][0-9]{0,5})\\.json$"));
    for (const QString &name :
         QDir(m_folder).entryList({QStringLiteral("draft-*.json")}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QRegularExpressionMatch match = draftName.match(name);
        if (match.hasMatch() && match.captured(1).toInt() <= kMaxSlots)
            withDraft.insert(match.captured(1).toInt());
    }

    QString lockError;
    for (int slot = 1; slot <= kMaxSlots; ++slot) {
        const bool hasDraft = withDraft.count(slot) > 0;
        // Once a slot is owned, only those with a draft matter; locking the others would create a
        // lock file for each.
        if (m_own.valid() && !hasDraft)
            continue;
        Fd lock;
        QString error;
        const Lock locked = lockSlot(slot, lock, error);
        if (locked == Lock::Held)
            continue; // a running program's slot
        if (locked == Lock::Failed) {
            // Not a running program: a folder we cannot lock in. Its draft
            // is still read, and offered without a lock.
            if (lockError.isEmpty())
                lockError = error;
            if (!hasDraft)
                continue;
        }
        const QString json = slotPath(slot, ".json");
        // Asked again now, since a draft may have come or gone after the folder was listed.
        bool free = !draft::standsAt(QFile::encodeName(json));
        if (!free) {
            // Left by a program that closed or died.
            try {
                ShopDraft found = draft::readDraft(json);
                if (!draft::holdsWork(found)) {
                    free = ::unlink(QFile::encodeName(json).constData()) == 0; // nothing worth a question
                } else if (!m_offered || found.savedAt > m_offered->savedAt) {
                    // The newest draft wins; one passed over stays on disk. The lock moves along
                    // so that no other program takes the same draft, and `free` stays false so
                    // that this program's saves do not overwrite it. After a failed lock there is
                    // no descriptor to move.
                    m_offered = std::move(found);
                    m_offeredSlot = slot;
                    m_offeredLock.adopt(lock.release());
                }
            } catch (const AppError &e) {
                // A draft that cannot be read is renamed, not deleted, and its slot can be used
                // once the file is out of the way.
                const QString movedTo = boundedfile::putAside(json);
                m_setAside.push_back({json, movedTo, e.message()});
                free = !movedTo.isEmpty();
            }
        }
        // After Failed a slot may be empty but is not exclusively ours, so only Taken makes it the
        // own one.
        if (free && !m_own.valid() && locked == Lock::Taken) {
            m_own.adopt(lock.release());
            m_slot = slot;
        }
    }
    // Runs after the loop, when m_own and m_offeredLock tell which lock files to leave.
    removeStaleLocks();
    if (!m_own.valid())
        m_unavailable = !lockError.isEmpty()
                            ? lockError
                            : QCoreApplication::translate("ShopDraft", "Нет свободного места для черновика в \"%1\"").arg(QDir::toNativeSeparators(m_folder));
}

std::optional<ShopDraft> DraftStore::recoverable() const
{
    return m_offered;
}

// Deletes the offered draft and gives up its lock last: released earlier, it would let another
// program take a draft that is about to go. The slot number serves both paths, so it is cleared at
// the end.
void DraftStore::discardRecovered()
{
    if (!m_offered)
        return;
    ::unlink(QFile::encodeName(slotPath(m_offeredSlot, ".json")).constData());
    m_offered.reset();
    // Its lock file goes too, while it is still locked here.
    if (m_offeredLock.valid())
        removeLockFile(m_offeredLock.get(), QFile::encodeName(slotPath(m_offeredSlot, ".lock")));
    m_offeredLock.reset();
    m_offeredSlot = 0;
}

// `lockFd` must hold the lock. The path may by now lead to another program's new lock file, so it
// is removed only while it still names this one.
void DraftStore::removeLockFile(int lockFd, const QByteArray &native)
{
    struct stat st{};
    if (::fstat(lockFd, &st) == 0 && draft::namesFile(native, st))
        ::unlink(native.constData());
}

// Clears lock files whose slot has neither a draft nor a program holding it. It goes by the names
// in the folder, so numbers above kMaxSlots are covered too.
void DraftStore::removeStaleLocks()
{
    static const QRegularExpression lockName(QStringLiteral("^draft-([1-9][0-9]{0,5})\\.lock$"));
    const QStringList names = QDir(m_folder).entryList({QStringLiteral("draft-*.lock")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = lockName.match(name);
        if (!match.hasMatch())
            continue;
        const int slot = match.captured(1).toInt();
        if ((m_own.valid() && slot == m_slot) || (m_offeredLock.valid() && slot == m_offeredSlot))
            continue; // held here
        // A slot with a draft keeps its lock file for the program that takes the draft.
        if (draft::standsAt(QFile::encodeName(slotPath(slot, ".json"))))
            continue;
        const QByteArray native = QFile::encodeName(slotPath(slot, ".lock"));
        // No O_CREAT: a lock file gone since the listing is passed over and not made again.
        Fd lock(openNoWait(native, O_RDWR | O_NOFOLLOW));
        struct stat st{};
        if (!lock.valid() || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue; // what is planted there is put aside when its slot is used
        int result;
        do {
            result = ::flock(lock.get(), LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            continue; // a running program's
        // A record lock (fcntl) of another program counts as held too.
        struct flock probe{};
        // A write probe conflicts with read and write locks alike, and the zeroed start and length
        // cover the whole file. F_UNLCK in the answer means that no such lock was found.
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (::fcntl(lock.get(), F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
            continue;
        // Removed while locked: a program that opened it meanwhile finds,
        // once it has the lock, that the file is gone and opens another.
        removeLockFile(lock.get(), native);
    }
}

// Ends the offer but leaves the draft on disk, where a later start can find it again.
void DraftStore::leaveRecovered()
{
    m_offered.reset();
    m_offeredLock.reset();
    m_offeredSlot = 0;
}

// Returns the time written into the draft, or an invalid one when no slot is owned and nothing was
// written. A failed write throws AppError.
QDateTime DraftStore::save(const ShopDraft &state)
{
    if (!m_own.valid())
        return {};
    ShopDraft stamped = state;
    stamped.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(stamped, path());
    return stamped.savedAt;
}

// Deletes the draft but keeps the slot and its lock, so a later save() writes to the same path
// again.
void DraftStore::remove()
{
    if (m_own.valid())
        ::unlink(QFile::encodeName(path()).constData());
}
