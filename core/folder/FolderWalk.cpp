#include "core/folder/FolderWalk.h"

#include "core/base/AppError.h"
#include "core/folder/ShopFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace shopfolder {

bool isShopFileName(QStringView path)
{
    return path.endsWith(u".xml", Qt::CaseInsensitive);
}

namespace {

// A folder's entries by name, in QDir::Name's order (by UTF-16 code units),
// with the type the folder gives each (DT_UNKNOWN where it gives none).
struct FolderEntry
{
    QString name;
    unsigned char type;
};

using Folder = std::unique_ptr<DIR, int (*)(DIR *)>;

// The open folder's entries; the system's error number when reading them failed.
int listFolder(DIR *dir, std::vector<FolderEntry> &entries)
{
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entries.push_back({QFile::decodeName(name), entry->d_type});
    }
    const int error = errno;
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return error;
}

} // namespace

bool walk(const QString &folder, const std::function<bool(const QString &, const QString &)> &visit,
          const std::atomic_bool *stop)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto unreadable = [](int error) {
        return QCoreApplication::translate("ShopFolder", "Папка не читается: %1").arg(systemReason(error));
    };
    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<QString> pending{absolutePath(folder)};
    std::vector<FolderEntry> entries;
    bool first = true;
    while (!pending.empty()) {
        const QString dir = std::move(pending.back());
        pending.pop_back();
        const QByteArray native = QFile::encodeName(dir);
        struct stat st {};
        const bool listed = ::stat(native.constData(), &st) == 0;
        const int error = listed ? ENOTDIR : errno;
        if (!listed || !S_ISDIR(st.st_mode)) {
            if (first && !visit(dir, unreadable(error)))
                return false;
            first = false;
            continue;
        }
        first = false;
        if (!seen.insert({st.st_dev, st.st_ino}).second) {
            if (!visit(dir, QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу в уже просмотренную папку")))
                return false;
            continue;
        }
        entries.clear();
        const Folder opened(::opendir(native.constData()), &::closedir);
        const int listError = opened ? listFolder(opened.get(), entries) : errno;
        if (listError != 0 && entries.empty()) {
            if (!visit(dir, unreadable(listError)))
                return false;
            continue;
        }
        const QString prefix = dir.endsWith(u'/') ? dir : dir + u'/';
        std::vector<QString> subfolders;
        for (const FolderEntry &entry : entries) {
            if (stopped())
                return false;
            const bool shopName = isShopFileName(entry.name);
            // A regular file or a folder as the folder tells it; what a link
            // points to, or an entry of no told type, is looked at.
            unsigned char type = entry.type;
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target {};
                if (::fstatat(::dirfd(opened.get()), QFile::encodeName(entry.name).constData(), &target, 0) != 0) {
                    const int statError = errno;
                    if (!shopName)
                        continue;
                    // A link to nothing is read, and so said as the reader says it.
                    const QString note = statError == ELOOP ? QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу") : QString();
                    if (!visit(prefix + entry.name, note))
                        return false;
                    continue;
                }
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_FIFO;
            }
            if (type == DT_DIR) {
                subfolders.push_back(prefix + entry.name);
                continue;
            }
            if (!shopName)
                continue;
            const QString note = type == DT_REG
                                     ? QString()
                                     : QCoreApplication::translate("ShopFolder", "Пропущено: не обычный файл (FIFO, сокет или устройство)");
            if (!visit(prefix + entry.name, note))
                return false;
        }
        // Depth first, in name order: the stack takes them last first.
        std::reverse(subfolders.begin(), subfolders.end());
        for (QString &subfolder : subfolders)
            pending.push_back(std::move(subfolder));
    }
    return !stopped();
}

} // namespace shopfolder
