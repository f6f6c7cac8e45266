/*
 * Keeps the editor's state as JSON in numbered slot files, each guarded by a lock file, so that
 * several running programs can share one folder. toJson() and fromJson() must agree on names and
 * types, as reading refuses what doesn't fit. DraftStore::open() has to come first: it claims a
 * slot for save() and remove(), and holds back the newest draft left by another run. That draft
 * stays locked until discardRecovered() or leaveRecovered() lets go of it.
 */
#include "core/ShopDraft.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <set>

namespace draft {

namespace {

const QString kFormatName = QStringLiteral("tradeloom-maker draft");
// A draft is the editor's state; one far larger than any shop is no draft.
constexpr qint64 kMaxBytes = qint64(512) << 20;

// Ends the reading of a draft with an AppError, which DraftStore::open() catches to put the file
// aside.
[[noreturn]] void bad(const QString &what)
{
    throw AppError(QStringLiteral("Not a draft of this program: ") + what);
}

// A missing name gives Undefined, which is no requested type, so one comparison catches both
// faults. An explicit null counts as a wrong type.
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

// The values stay strings, so a field holding something other than a number comes back exactly as
// it was.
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
    // The time is cleared as well: save() stamps each draft, and a stamped one would otherwise
    // never equal the start state.
    plain.savedAt = {};
    plain.entry.counter = 0;
    return plain != startState();
}

QByteArray toJson(const ShopDraft &draft)
{
    const shop::Entry &entry = draft.entry;
    QJsonObject product = slotJson(entry.product.id, entry.product.count, entry.product.ench);
    product.insert(QStringLiteral("description"), entry.product.desc);
    QJsonArray slotArray;
    for (const shop::Slot &slot : entry.ingredients)
        slotArray.append(slotJson(slot.id, slot.count, slot.ench));
    // The time is written in UTC with milliseconds. An invalid savedAt becomes an empty string,
    // which fromJson() reads back as no time.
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
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Returns a complete draft or throws; a fault halfway through never hands out a partly filled one.
ShopDraft fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        bad(QStringLiteral("%1 at byte %2").arg(error.errorString(), QString::number(error.offset)));
    if (!document.isObject())
        bad(QStringLiteral("no JSON object"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != kFormatName)
        bad(QStringLiteral("no \"format\": \"%1\"").arg(kFormatName));
    const QJsonValue version = field(root, QStringLiteral("version"), QJsonValue::Double);
    // Compared as a double, so a fractional version is refused instead of being cut to a whole
    // one.
    if (version.toDouble() != kFormatVersion)
        bad(QStringLiteral("version %1, this program reads version %2")
                .arg(QString::number(version.toDouble()), QString::number(kFormatVersion)));

    ShopDraft draft;
    const QString savedAt = text(root, QStringLiteral("savedAt"));
    if (!savedAt.isEmpty()) { // empty: no time
        draft.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs).toUTC();
        if (!draft.savedAt.isValid())
            bad(QStringLiteral("\"savedAt\" is no date and time"));
    }
    draft.shopId = text(root, QStringLiteral("shopId"));
    draft.shopDescription = text(root, QStringLiteral("shopDescription"));

    const QJsonObject product = field(root, QStringLiteral("product"), QJsonValue::Object).toObject();
    shop::Entry &entry = draft.entry;
    entry.product = {text(product, QStringLiteral("id")), text(product, QStringLiteral("count")),
                     text(product, QStringLiteral("enchant")), text(product, QStringLiteral("description"))};

    const QJsonArray slotArray = field(root, QStringLiteral("slots"), QJsonValue::Array).toArray();
    // The count must match exactly before the loop indexes the array by kSlotCount.
    if (slotArray.size() != shop::kSlotCount)
        bad(QStringLiteral("%1 slots instead of %2").arg(QString::number(slotArray.size()),
                                                         QString::number(shop::kSlotCount)));
    for (int i = 0; i < shop::kSlotCount; ++i) {
        if (!slotArray[i].isObject())
            bad(QStringLiteral("slot %1 is no object").arg(i + 1));
        const QJsonObject slot = slotArray[i].toObject();
        entry.ingredients[size_t(i)] = {text(slot, QStringLiteral("id")), text(slot, QStringLiteral("count")),
                                  text(slot, QStringLiteral("enchant"))};
    }

    entry.clearFields = field(root, QStringLiteral("clearFields"), QJsonValue::Bool).toBool();
    draft.shopText = text(root, QStringLiteral("shopText"));
    const double counter = field(root, QStringLiteral("itemCounter"), QJsonValue::Double).toDouble();
    // Checked before the cast, because converting a double outside the range of int32 is
    // undefined. 1.5 fails against its floor 1, and 2147483648 is one above the maximum.
    if (counter != std::floor(counter) || counter < std::numeric_limits<std::int32_t>::min()
        || counter > std::numeric_limits<std::int32_t>::max())
        bad(QStringLiteral("\"itemCounter\" is no 32-bit whole number"));
    entry.counter = std::int32_t(counter);
    // Written since the list's start tag is kept; older drafts have a plain <list>.
    if (root.contains(QStringLiteral("listTag")))
        draft.listTag = text(root, QStringLiteral("listTag"));
    draft.filePath = text(root, QStringLiteral("filePath"));
    return draft;
}

void writeDraft(const ShopDraft &draft, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves the previous draft intact.
    QSaveFile file(path);
    const QByteArray bytes = toJson(draft);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write the draft \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
}

ShopDraft readDraft(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Cannot read the draft \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // Tested before readAll() so that a huge file is not loaded into memory. Exactly 512 MB still
    // passes.
    if (file.size() > kMaxBytes)
        bad(QStringLiteral("larger than %1 MB").arg(kMaxBytes >> 20));
    return fromJson(file.readAll());
}

QString putAside(const QString &path)
{
    // The suffix goes after ".json", so the "draft-*.json" filter in open() doesn't find the file
    // again.
    const QString base = path + QStringLiteral(".bad-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // Files put aside within the same second get "-2", "-3" and so on up to "-999". Should all be
    // taken, rename() fails, as it doesn't overwrite, and the result is empty.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = base + u'-' + QString::number(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace draft

DraftStore::DraftStore() = default;
DraftStore::~DraftStore() = default;

// Slot 3 with ".json" gives "draft-3.json" in the folder, and its lock is "draft-3.lock" beside
// it.
QString DraftStore::slotPath(int slot, const char *suffix) const
{
    return m_folder + QStringLiteral("/draft-") + QString::number(slot) + QLatin1String(suffix);
}

// Empty until open() has claimed a slot.
QString DraftStore::path() const
{
    return m_own ? slotPath(m_slot, ".json") : QString();
}

// Walks the slots once for two purposes: to claim the lowest free one, and to find the newest
// draft that no running program owns.
void DraftStore::open(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw AppError(QStringLiteral("Cannot create the draft folder \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // Made absolute so that a later change of the working directory doesn't move the drafts.
    m_folder = QDir(folder).absolutePath();

    // Slots that hold a draft, whoever owns them.
    std::set<int> withDraft;
    // No leading zeros, as "draft-01.json" is not the path of slot 1. Six digits at most keep
    // toInt() from overflowing.
    static const QRegularExpression draftName(QStringLiteral("^draft-([1-9][0-9]{0,5})\\.json$"));
    for (const QString &name : QDir(m_folder).entryList({QStringLiteral("draft-*.json")}, QDir::Files)) {
        const QRegularExpressionMatch match = draftName.match(name);
        if (match.hasMatch() && match.captured(1).toInt() <= kMaxSlots)
            withDraft.insert(match.captured(1).toInt());
    }

    for (int slot = 1; slot <= kMaxSlots; ++slot) {
        const bool hasDraft = withDraft.count(slot) > 0;
        // Once a slot is owned, only those with a draft still matter, which spares creating a lock
        // file for each empty one.
        if (m_own && !hasDraft)
            continue;
        auto lock = std::make_unique<QLockFile>(slotPath(slot, ".lock"));
        lock->setStaleLockTime(0); // stale only when its program is gone, however long it ran
        if (!lock->tryLock(0))
            continue; // a running program's slot
        const QString json = slotPath(slot, ".json");
        bool free = !QFileInfo::exists(json);
        if (!free) {
            // Left by a program that closed or died.
            try {
                ShopDraft found = draft::readDraft(json);
                if (!draft::holdsWork(found)) {
                    // If the removal fails, the slot is not free and its lock is released at the
                    // end of this round.
                    free = QFile::remove(json); // nothing worth a question
                } else if (!m_offered || found.savedAt > m_offered->savedAt) {
                    m_offered = std::move(found);
                    m_offeredSlot = slot;
                    // Keeping the lock stops another program from offering the same draft. A lock
                    // replaced here is released, and its older draft stays on disk for a later
                    // start. Since free is false, the emptied pointer is not used below.
                    m_offeredLock = std::move(lock);
                }
            } catch (const AppError &e) {
                // A file that can't be moved keeps its slot occupied, so save() won't overwrite
                // it. It is recorded all the same, with an empty new path.
                const QString movedTo = draft::putAside(json);
                m_setAside.push_back({json, movedTo, e.message()});
                free = !movedTo.isEmpty();
            }
        }
        if (free && !m_own) {
            m_own = std::move(lock);
            m_slot = slot;
        }
    }
    if (!m_own)
        throw AppError(QStringLiteral("No free draft slot in \"%1\"").arg(QDir::toNativeSeparators(m_folder)));
}

std::optional<ShopDraft> DraftStore::recoverable() const
{
    return m_offered;
}

void DraftStore::discardRecovered()
{
    if (!m_offered)
        return;
    // Removed while the lock is still held, so that no other program can pick up the draft in
    // between.
    QFile::remove(slotPath(m_offeredSlot, ".json"));
    m_offered.reset();
    m_offeredLock.reset(); // unlocks, removing the lock file
    m_offeredSlot = 0;
}

// Unlike discardRecovered(), this leaves the file in place, and a later open() can offer it again.
void DraftStore::leaveRecovered()
{
    m_offered.reset();
    m_offeredLock.reset();
    m_offeredSlot = 0;
}

QDateTime DraftStore::save(const ShopDraft &state)
{
    if (!m_own)
        return {};
    // The time goes into a copy and is returned, so the caller's state stays unstamped. A failed
    // write throws instead.
    ShopDraft stamped = state;
    stamped.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(stamped, path());
    return stamped.savedAt;
}

// The lock is kept, so the slot remains owned and save() can write to it again.
void DraftStore::remove()
{
    if (m_own)
        QFile::remove(path());
}
