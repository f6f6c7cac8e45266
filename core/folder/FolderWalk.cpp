#include "core/folder/FolderWalk.h"

#include "core/base/AppError.h"
#include "core/base/FileNames.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace shopfolder {

bool isShopFileName(QStringView path)
{
    return path.endsWith(u".xml", Qt::CaseInsensitive);
}

namespace {

// A folder's entries by name, in QDir::Name's order (by UTF-16 code units),
// with the type the folder gives each (DT_UNKNOWN where it gives none), and
// the name's own bytes, which are what the system knows it by.
struct FolderEntry
{
    QString name;
    QByteArray native;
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
        QByteArray native(name);
        entries.push_back({filenames::fromNative(native), std::move(native), entry->d_type});
    }
    const int error = errno;
    std::sort(entries.begin(), entries.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return error;
}

// A folder still to walk, or a link to one, only to note.
struct Pending
{
    QString path;      // as the rows name it
    QByteArray native; // the same as the system has it
    QByteArray real;   // where it is: the chosen folder's real path and the way down from there
    dev_t device = 0;  // what the listing found there, to be what is opened
    ino_t inode = 0;
    QString note; // a link: noted, not followed
};

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Whether `path` is `folder` or under it (both real paths).
bool within(const QByteArray &path, const QByteArray &folder)
{
    if (folder.endsWith('/'))
        return path.startsWith(folder) || path + '/' == folder;
    return path.startsWith(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// What the system's own folders hold is no shop: its processes' roots lead
// out to the whole file system, its devices may block a read.
bool isSystemPath(const QByteArray &real)
{
    return within(real, "/proc") || within(real, "/sys") || within(real, "/dev");
}

bool isSystemFileSystem(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// The path with every link resolved; empty (errno set) when it cannot be.
QByteArray realPath(const QByteArray &native)
{
    const std::unique_ptr<char, void (*)(void *)> real(::realpath(native.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

QString unreadable(int error)
{
    return QCoreApplication::translate("ShopFolder", "Папка не читается: %1").arg(systemReason(error));
}

QString systemFolder()
{
    return QCoreApplication::translate("ShopFolder", "Пропущено: системная папка (/proc, /sys, /dev), её не читают");
}

QString loopsBack()
{
    return QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу в уже просмотренную папку");
}

} // namespace

bool walk(const QString &folder, const std::function<bool(Found &&)> &visit, const std::atomic_bool *stop, Names names)
{
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto fault = [&visit](const QString &path, const QString &note) { return visit({path, note, true}); };
    const QString root = absolutePath(folder);
    const QByteArray rootNative = filenames::toNative(root);
    struct stat st {};
    if (::stat(rootNative.constData(), &st) != 0)
        return fault(root, unreadable(errno)) && !stopped();
    if (!S_ISDIR(st.st_mode))
        return fault(root, unreadable(ENOTDIR)) && !stopped();
    const QByteArray rootReal = realPath(rootNative);
    if (rootReal.isEmpty())
        return fault(root, unreadable(errno)) && !stopped();

    std::set<std::pair<dev_t, ino_t>> seen;
    std::vector<Pending> pending{{root, rootNative, rootReal, st.st_dev, st.st_ino, {}}};
    std::vector<FolderEntry> entries;
    std::vector<Pending> subfolders;
    bool first = true;
    while (!pending.empty()) {
        const Pending dir = std::move(pending.back());
        pending.pop_back();
        const bool isRoot = std::exchange(first, false);
        if (!dir.note.isEmpty()) {
            if (!visit({dir.path, dir.note, false}))
                return false;
            continue;
        }
        if (isSystemPath(dir.real) || (isRoot && isSystemPath(dir.native))) {
            if (!visit({dir.path, systemFolder(), isRoot}))
                return false;
            continue;
        }
        // Opened as it was listed: a link put in its place since is not followed.
        const int fd = ::open(dir.native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            const int error = errno;
            if (error == ENOENT && !isRoot)
                continue; // gone since it was listed
            if (!fault(dir.path, unreadable(error)))
                return false;
            continue;
        }
        Folder opened(::fdopendir(fd), &::closedir);
        if (!opened) {
            const int error = errno;
            ::close(fd);
            if (!fault(dir.path, unreadable(error)))
                return false;
            continue;
        }
        struct stat here {};
        if (::fstat(fd, &here) != 0 || here.st_dev != dir.device || here.st_ino != dir.inode) {
            if (!fault(dir.path, QCoreApplication::translate("ShopFolder", "Папка сменилась, пока её читали")))
                return false;
            continue;
        }
        if (isSystemFileSystem(fd)) {
            if (!visit({dir.path, systemFolder(), isRoot}))
                return false;
            continue;
        }
        if (!seen.insert({here.st_dev, here.st_ino}).second) {
            if (!visit({dir.path, loopsBack(), false}))
                return false;
            continue;
        }
        entries.clear();
        subfolders.clear();
        // What could be listed is still walked; the folder is said to be incomplete.
        if (const int listError = listFolder(opened.get(), entries); listError != 0) {
            if (!fault(dir.path, unreadable(listError)))
                return false;
        }
        for (const FolderEntry &entry : entries) {
            if (stopped())
                return false;
            const QString path = joined(dir.path, entry.name);
            const bool shopName = names == Names::EveryFile || isShopFileName(entry.name);
            // A regular file or a folder as the folder tells it; what a link
            // points to, or an entry of no told type, is looked at.
            unsigned char type = entry.type;
            struct stat self {};
            if (type == DT_UNKNOWN || type == DT_DIR) {
                if (::fstatat(fd, entry.native.constData(), &self, AT_SYMLINK_NOFOLLOW) != 0)
                    continue; // gone since it was listed
                type = S_ISLNK(self.st_mode) ? DT_LNK : S_ISDIR(self.st_mode) ? DT_DIR : S_ISREG(self.st_mode) ? DT_REG : DT_FIFO;
            }
            if (type == DT_DIR) {
                subfolders.push_back({path, joined(dir.native, entry.native), joined(dir.real, entry.native),
                                      self.st_dev, self.st_ino, {}});
                continue;
            }
            if (type == DT_LNK) {
                struct stat target {};
                if (::fstatat(fd, entry.native.constData(), &target, 0) != 0) {
                    const int statError = errno;
                    if (!shopName)
                        continue;
                    // A link to nothing is read, and so said as the reader says it.
                    const QString note = statError == ELOOP ? QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт по кругу") : QString();
                    if (!visit({path, note, false}))
                        return false;
                    continue;
                }
                if (S_ISDIR(target.st_mode)) {
                    // Never followed: a folder inside is walked under its own path.
                    const QByteArray native = joined(dir.native, entry.native);
                    const QByteArray real = realPath(native);
                    if (real.isEmpty())
                        continue; // changed since it was looked at
                    QString note;
                    if (!within(real, rootReal))
                        note = QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт на папку вне выбранной");
                    else if (within(dir.real, real))
                        note = loopsBack();
                    else
                        note = QCoreApplication::translate("ShopFolder", "Пропущено: ссылка на папку внутри выбранной, её файлы читаются под их собственным путём");
                    subfolders.push_back({path, native, real, target.st_dev, target.st_ino, note});
                    continue;
                }
                type = S_ISREG(target.st_mode) ? DT_REG : DT_FIFO;
                // A shop is read where it lies inside the folder chosen, never
                // through a link out of it.
                if (shopName && type == DT_REG) {
                    const QByteArray real = realPath(joined(dir.native, entry.native));
                    if (real.isEmpty())
                        continue; // changed since it was looked at
                    if (!within(real, rootReal)) {
                        if (!visit({path, QCoreApplication::translate("ShopFolder", "Пропущено: ссылка ведёт на файл вне выбранной папки"), false}))
                            return false;
                        continue;
                    }
                }
            }
            if (!shopName)
                continue;
            if (type != DT_REG) {
                if (!visit({path, QCoreApplication::translate("ShopFolder", "Пропущено: не обычный файл (FIFO, сокет или устройство)"), false}))
                    return false;
                continue;
            }
            // The size as the folder has it now (through a link, its target's);
            // the reader takes the file's own when it opens it.
            struct stat file {};
            const qint64 size = ::fstatat(fd, entry.native.constData(), &file, 0) == 0 ? qint64(file.st_size) : -1;
            if (!visit({path, QString(), false, size}))
                return false;
        }
        // Depth first, in name order: the stack takes them last first.
        std::reverse(subfolders.begin(), subfolders.end());
        for (Pending &subfolder : subfolders)
            pending.push_back(std::move(subfolder));
    }
    return !stopped();
}

} // namespace shopfolder
