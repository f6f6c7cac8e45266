#include "gui/FolderWatcher.h"

#include "core/base/FileNames.h"
#include "core/folder/FolderWalk.h"

#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>

#if defined(Q_OS_LINUX)
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool isUnder(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder)
           && (folder.endsWith(u'/') || path.at(folder.size()) == u'/');
}

#if defined(Q_OS_LINUX)
// A folder, or a link to one, by the name's own bytes.
bool isFolder(const QString &path)
{
    struct stat st {};
    return ::stat(filenames::toNative(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A file's own changes and the folder's entries; not reads or opens, which
// the window's own readers would cause by the thousand.
constexpr quint32 kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                            | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
#endif

} // namespace

FolderWatcher::FolderWatcher(QObject *parent) : QObject(parent), m_gather(new QTimer(this))
{
    m_gather->setSingleShot(true);
    m_gather->setInterval(kGatherMs);
    connect(m_gather, &QTimer::timeout, this, &FolderWatcher::tell);
#if defined(Q_OS_LINUX)
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    }
#else
    m_fallback = new QFileSystemWatcher(this);
    connect(m_fallback, &QFileSystemWatcher::directoryChanged, this, [this](const QString &folder) {
        m_changedFolders.insert(folder);
        if (!m_gather->isActive())
            m_gather->start();
    });
#endif
}

FolderWatcher::~FolderWatcher()
{
#if defined(Q_OS_LINUX)
    // The notifier goes before its descriptor; the watches go with the descriptor.
    delete m_notifier;
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

bool FolderWatcher::watch(const QString &folder)
{
    if (m_folders.contains(folder))
        return true;
#if defined(Q_OS_LINUX)
    if (m_fd < 0)
        return false;
    const int wd = ::inotify_add_watch(m_fd, filenames::toNative(folder).constData(), kEvents);
    if (wd < 0)
        return false;
    m_pathsOf[wd].append(folder);
    m_watchOf.insert(folder, wd);
#else
    if (!m_fallback->addPath(folder))
        return false;
#endif
    m_folders.insert(folder);
    return true;
}

void FolderWatcher::forget(const QString &folder)
{
    QStringList gone;
    for (const QString &watched : std::as_const(m_folders)) {
        if (watched == folder || isUnder(watched, folder))
            gone << watched;
    }
    for (const QString &path : std::as_const(gone)) {
        m_folders.remove(path);
#if defined(Q_OS_LINUX)
        const int wd = m_watchOf.take(path);
        QStringList &paths = m_pathsOf[wd];
        paths.removeOne(path);
        if (paths.isEmpty()) {
            m_pathsOf.remove(wd);
            ::inotify_rm_watch(m_fd, wd);
        }
#else
        m_fallback->removePath(path);
#endif
    }
}

void FolderWatcher::clear()
{
#if defined(Q_OS_LINUX)
    for (auto it = m_pathsOf.cbegin(); it != m_pathsOf.cend(); ++it)
        ::inotify_rm_watch(m_fd, it.key());
    m_pathsOf.clear();
    m_watchOf.clear();
    // What the system had queued for the watches gone is read and dropped.
    readEvents();
#else
    if (const QStringList watched = m_fallback->directories(); !watched.isEmpty())
        m_fallback->removePaths(watched);
#endif
    m_folders.clear();
    m_files.clear();
    m_changedFolders.clear();
    m_lost = false;
    m_gather->stop();
}

void FolderWatcher::readEvents()
{
#if defined(Q_OS_LINUX)
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                m_lost = true;
                continue;
            }
            const auto paths = m_pathsOf.constFind(event->wd);
            if (paths == m_pathsOf.cend())
                continue;
            if (event->mask & IN_IGNORED) {
                // The folder is gone (its own removal, or its file system's):
                // what was in it is told by its parent's event.
                for (const QString &path : *paths) {
                    m_folders.remove(path);
                    m_watchOf.remove(path);
                }
                m_pathsOf.erase(paths);
                continue;
            }
            if (event->len == 0)
                continue;
            // By its bytes: a name that is not UTF-8 names its own file.
            const QString name = filenames::fromNative(QByteArrayView(event->name, qsizetype(std::strlen(event->name))));
            // Copied: a folder's event may forget watches, and `paths` with them.
            QStringList folders = *paths;
            for (const QString &folder : folders)
                folderEvent(folder, name, event->mask);
        }
    }
#endif
    if ((m_lost || !m_files.isEmpty() || !m_changedFolders.isEmpty()) && !m_gather->isActive())
        m_gather->start();
}

void FolderWatcher::folderEvent(const QString &folder, const QString &name, quint32 mask)
{
#if defined(Q_OS_LINUX)
    const QString path = folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    const bool entryGone = mask & (IN_DELETE | IN_MOVED_FROM);
    const bool entryNew = mask & (IN_CREATE | IN_MOVED_TO);
    if (mask & IN_ISDIR) {
        if (entryGone || entryNew) {
            // A folder renamed or removed takes its watches' paths with it;
            // a folder added is watched at once, for files put in it next,
            // and walked, its subfolders with files watched as they are read.
            forget(path);
            if (entryNew)
                watch(path);
            m_changedFolders.insert(path);
        }
        return;
    }
    if (m_everyFile || shopfolder::isShopFileName(name)) {
        m_files.insert(path);
        return;
    }
    // Links to folders are walked too, whatever their name.
    if ((entryNew && isFolder(path)) || (entryGone && m_folders.contains(path))) {
        forget(path);
        m_changedFolders.insert(path);
    }
#else
    Q_UNUSED(folder);
    Q_UNUSED(name);
    Q_UNUSED(mask);
#endif
}

void FolderWatcher::tell()
{
    if (m_lost) {
        m_lost = false;
        m_files.clear();
        m_changedFolders.clear();
        emit changesLost();
        return;
    }
    if (!m_changedFolders.isEmpty()) {
        const QStringList folders = m_changedFolders.values();
        m_changedFolders.clear();
        emit foldersChanged(folders);
    }
    if (!m_files.isEmpty()) {
        const QStringList files = m_files.values();
        m_files.clear();
        emit filesChanged(files);
    }
}
