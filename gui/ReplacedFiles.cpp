/*
 * Stores bytes about to be overwritten as pairs of files in one folder, and lists and restores
 * them from there. The folder itself is the only state: keep() writes a pair, list() rebuilds the
 * entries by scanning for path files, and bringBack() takes such an entry and removes its pair
 * once the bytes are back. The time at the start of each name gives both the order and the moment
 * of replacement, so writing and listing must agree on its format.
 */
#include "gui/ReplacedFiles.h"

#include "core/base/AppError.h"
#include "core/catalog/CatalogLocation.h"
#include "core/format/MultisellReader.h"
#include "core/io/AtomicFile.h"
#include "core/io/BoundedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>

namespace replaced {

namespace {

const QString kPathSuffix = QStringLiteral(".path");
// Fixed-width fields, largest unit first, so sorting by name sorts by time. The format is as long
// as the text it makes, 8+1+6+1+3 = 19 characters, and list() cuts the time out by that length.
const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");

} // namespace

QString folder()
{
    return QDir(userDataFolder()).filePath(QStringLiteral("replaced"));
}

void keep(const QString &original, const QByteArray &bytes)
{
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        throw AppError(QCoreApplication::translate("ShopFiles", "Не удаётся создать папку %1").arg(QDir::toNativeSeparators(dir)));
    // UTC keeps the names in order when local clocks are set back.
    QString base = QDir(dir).filePath(QDateTime::currentDateTimeUtc().toString(kTimeFormat) + u'-'
                                      + QFileInfo(original).fileName());
    // Two saves within a millisecond keep two files.
    for (int n = 2; QFileInfo::exists(base) || QFileInfo::exists(base + kPathSuffix); ++n)
        base = QDir(dir).filePath(QDateTime::currentDateTimeUtc().toString(kTimeFormat) + u'-' + QString::number(n)
                                  + u'-' + QFileInfo(original).fileName());
    if (const auto failed = atomicfile::write(base, bytes, atomicfile::kOwnFile))
        throw AppError(failed->message(base));
    // The path last: a kept file without one is not offered.
    if (const auto failed = atomicfile::write(base + kPathSuffix, QFile::encodeName(original), atomicfile::kOwnFile)) {
        // Without its path the copy would never be listed, so it would only take up space.
        QFile::remove(base);
        throw AppError(failed->message(base + kPathSuffix));
    }
}

QList<Kept> list()
{
    QList<Kept> result;
    const QDir dir(folder());
    // Starts from the path files, so bytes without one are passed over; the checks below skip a
    // path file whose bytes are gone or whose content is empty or unreadable.
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*") + kPathSuffix}, QDir::Files, QDir::Name)) {
        const QString kept = info.absoluteFilePath().chopped(kPathSuffix.size());
        if (!QFileInfo(kept).isFile())
            continue;
        const boundedfile::Result named = boundedfile::read(info.absoluteFilePath(), qint64(64) << 10, boundedfile::Links::Refuse);
        if (!named.ok() || named.bytes.isEmpty())
            continue;
        QDateTime at = QDateTime::fromString(info.fileName().left(kTimeFormat.size()), kTimeFormat);
        // The parsed time counts as local until this relabels the same digits as UTC.
        at.setTimeZone(QTimeZone::utc());
        result.append({kept, QFile::decodeName(named.bytes), at});
    }
    std::reverse(result.begin(), result.end());
    return result;
}

// Overwrites whatever stands at the original path; ShopFiles::bringBack calls keep() on that
// first.
void bringBack(const Kept &kept)
{
    const boundedfile::Result file = boundedfile::read(kept.keptPath, multisell::kMaxDocumentBytes, boundedfile::Links::Refuse);
    if (!file.ok())
        throw AppError(QCoreApplication::translate("ShopFiles", "Не удаётся прочитать сохранённую копию %1: %2")
                           .arg(QDir::toNativeSeparators(kept.keptPath),
                                boundedfile::faultReason(file, multisell::kMaxDocumentBytes)));
    if (const auto failed = atomicfile::write(kept.original, file.bytes, atomicfile::kDocument))
        throw AppError(failed->message(kept.original));
    // Reached only after the write succeeded, so a failed return leaves the pair listed for
    // another try.
    QFile::remove(kept.keptPath + kPathSuffix);
    QFile::remove(kept.keptPath);
}

} // namespace replaced
