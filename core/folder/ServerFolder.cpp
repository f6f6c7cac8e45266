/*
 * Searches a server's data folder breadth first for the nearest folder of shops and the nearest
 * folder of item lists, judging XML files by their first bytes. find() checks that the chosen
 * folder can be listed, then works through a queue: it lists a folder, has kindOf() look at a few
 * of its XML files, and either records the folder or queues its subfolders. The search ends once
 * both folders are known, the queue is empty or a bound is met. refusal() then turns the fault and
 * `cut` of that result into text for the user.
 */
#include "core/folder/ServerFolder.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"
#include "core/catalog/ItemData.h"
#include "core/folder/ShopFolder.h"
#include "core/io/BoundedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace serverfolder {

namespace {

enum class Kind { Other, Shop, Items };

bool named(QStringView name, QStringView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// What a file's head shows it to be: a shop's entries hold ingredients and
// products, an item list's items have names.
Kind kindOf(const QString &path)
{
    // Only the head is parsed, so the XML of a longer file breaks off midway. The reader then
    // reports an error, atEnd() turns true and the loop ends with Other, unless an element before
    // the break had decided.
    const QByteArray bytes = boundedfile::head(path, kHeadBytes);
    if (bytes.isEmpty())
        return Kind::Other;
    QXmlStreamReader xml(itemdata::decode(bytes));
    // The number of elements open around the current one: in list > item > ingredient the three
    // start tags are met at depths 0, 1 and 2.
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (depth == 0 && !named(name, u"list"))
            return Kind::Other;
        // Tested at the item's own start tag, before its children: an item with a `name` makes the
        // file an item list even if ingredients follow.
        if (depth == 1 && named(name, u"item") && xml.attributes().hasAttribute(QStringLiteral("name")))
            return Kind::Items;
        if (depth == 2 && (named(name, u"ingredient") || named(name, u"production")))
            return Kind::Shop;
        ++depth;
    }
    return Kind::Other;
}

bool within(const QString &path, const QString &folder)
{
    // The added slash keeps the match to whole path parts: /proc/1 is within /proc, /process is
    // not.
    return path == folder || path.startsWith(folder + u'/');
}

bool isSystemPath(const QString &real)
{
    return within(real, QStringLiteral("/proc")) || within(real, QStringLiteral("/sys"))
           || within(real, QStringLiteral("/dev"));
}

// A folder waiting to be looked at; the chosen folder has depth 0.
struct Pending
{
    QString path;
    int depth = 0;
};

} // namespace

Found find(const QString &folder)
{
    Found result;
    result.folder = shopfolder::absolutePath(folder);
    struct stat st {};
    if (::stat(filenames::toNative(result.folder).constData(), &st) != 0) {
        // Kept at once, since later calls may change errno.
        const int error = errno;
        result.fault = error == ENOENT ? Found::Fault::NotAFolder : Found::Fault::Unreadable;
        result.error = error;
        return result;
    }
    if (!S_ISDIR(st.st_mode)) {
        result.fault = Found::Fault::NotAFolder;
        return result;
    }
    // The folder chosen may be a link to a folder; nothing under it is followed.
    const QString real = QFileInfo(result.folder).canonicalFilePath();
    // A trial opening: QDirIterator reports no error, so an unreadable folder would pass for an
    // empty one and end as HoldsNeither.
    if (DIR *dir = ::opendir(filenames::toNative(result.folder).constData())) {
        ::closedir(dir);
    } else {
        result.fault = Found::Fault::Unreadable;
        result.error = errno;
        return result;
    }

    std::set<std::pair<dev_t, ino_t>> seen;
    // First in, first out: all folders of one depth come before deeper ones, which makes the first
    // match the shallowest.
    std::deque<Pending> pending{{result.folder, 0}};
    int folders = 0;
    int looked = 0;
    while (!pending.empty() && (result.shops.isEmpty() || result.items.isEmpty())) {
        if (folders == kMaxFolders || looked >= kMaxFilesLooked) {
            result.cut = true;
            break;
        }
        const Pending here = std::move(pending.front());
        pending.pop_front();
        // With /srv/link leading to /data/game, /srv/link/a becomes /data/game/a. Swapping the
        // prefix is enough because links below the chosen folder are left out of the listing.
        const QString hereReal = real + here.path.mid(result.folder.size());
        if (isSystemPath(hereReal))
            continue;
        struct stat self {};
        if (::stat(filenames::toNative(here.path).constData(), &self) != 0
            || !seen.insert({self.st_dev, self.st_ino}).second)
            continue;
        // Counted after the checks above, so system folders, repeats and folders that vanished use
        // up none of kMaxFolders.
        ++folders;

        QStringList files;
        QStringList subfolders;
        QDirIterator entries(here.path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
        int count = 0;
        while (entries.hasNext()) {
            if (++count > kMaxEntries) {
                result.cut = true;
                break;
            }
            const QFileInfo entry = entries.nextFileInfo();
            const QString name = entry.fileName();
            if (entry.isDir()) {
                if (name != u".svn" && name != u".git")
                    subfolders << name;
            } else if (name.endsWith(u".xml", Qt::CaseInsensitive)) {
                files << name;
            }
        }
        // Sorted because the listing comes in no set order, while the order decides which few
        // files are looked into and which subfolder is queued first.
        std::sort(files.begin(), files.end());
        std::sort(subfolders.begin(), subfolders.end());

        const QDir dir(here.path);
        bool holdsShops = false;
        bool holdsItems = false;
        // The first four names at most; further XML files in the folder are passed over without
        // setting `cut`.
        for (qsizetype i = 0; i < std::min<qsizetype>(files.size(), kFilesEachFolder) && looked < kMaxFilesLooked; ++i) {
            ++looked;
            const Kind kind = kindOf(dir.filePath(files[i]));
            holdsShops = holdsShops || kind == Kind::Shop;
            holdsItems = holdsItems || kind == Kind::Items;
        }
        if (holdsShops && result.shops.isEmpty())
            result.shops = here.path;
        if (holdsItems && result.items.isEmpty())
            result.items = here.path;
        // What is found is read with its subfolders: not looked into again.
        if (holdsShops || holdsItems || here.depth == kMaxDepth) {
            // Folders at depth 6 are still looked into, but their subfolders are not, which counts
            // as a cut search.
            if (here.depth == kMaxDepth && !subfolders.isEmpty())
                result.cut = true;
            continue;
        }
        for (const QString &name : std::as_const(subfolders))
            pending.push_back({dir.filePath(name), here.depth + 1});
    }
    // One of the two is enough for Fault::None, so a caller has to check `shops` and `items` each
    // for being empty.
    if (result.shops.isEmpty() && result.items.isEmpty())
        result.fault = Found::Fault::HoldsNeither;
    return result;
}

QString refusal(const Found &found)
{
    const QString folder = QDir::toNativeSeparators(filenames::printable(found.folder));
    switch (found.fault) {
    case Found::Fault::None:
        return QString();
    case Found::Fault::Unreadable:
        return QCoreApplication::translate("ServerFolder", "Папка %1 не читается: %2").arg(folder, systemReason(found.error));
    case Found::Fault::NotAFolder:
        return QCoreApplication::translate("ServerFolder", "%1 — не папка (или её нет)").arg(folder);
    case Found::Fault::HoldsNeither:
        return (found.cut ? QCoreApplication::translate("ServerFolder",
                                                        "В папке %1 не найдено ни магазинов, ни данных предметов "
                                                        "(просмотрена не вся: она слишком велика)")
                          : QCoreApplication::translate("ServerFolder",
                                                        "В папке %1 нет ни магазинов, ни данных предметов"))
            .arg(folder);
    }
    return QString();
}

} // namespace serverfolder
