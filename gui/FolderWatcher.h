#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// Watches folders, not files: one watch a folder tells of every file of it
// written, added, removed or renamed, so a folder of 100,000 shops costs a
// watch for each of its few hundred folders. (Qt's file watcher compares
// each new path with every one it holds, and a folder watch of its misses a
// file rewritten in place.) Changes are gathered for a moment and told
// together. On Linux it is inotify itself; elsewhere Qt's watcher on the
// folders, each change told as its folder's.
class FolderWatcher : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatcher(QObject *parent = nullptr);
    ~FolderWatcher() override;

    // Watches `folder` (its own entries, not its subfolders'). False when the
    // system refuses (past its limit of watches): its changes then go unseen.
    bool watch(const QString &folder);
    bool isWatched(const QString &folder) const { return m_folders.contains(folder); }
    // Stops watching `folder` and every watched folder under it.
    void forget(const QString &folder);
    void clear();
    // Whether every file counts, not only shop files (*.xml): for the
    // servers that load whatever their folders hold.
    void setEveryFile(bool every) { m_everyFile = every; }
    QStringList folders() const { return m_folders.values(); }

    // How long changes are gathered before they are told.
    static constexpr int kGatherMs = 100;

signals:
    // Shop files of the watched folders that changed: written, added,
    // removed, renamed from or to.
    void filesChanged(const QStringList &paths);
    // Folders to look at as a whole: a subfolder (or a link to one) added,
    // removed or renamed, or a folder the fallback watcher saw change.
    void foldersChanged(const QStringList &folders);
    // The system dropped changes (its queue overflowed): look at everything.
    void changesLost();

private:
    void readEvents();
    void folderEvent(const QString &folder, const QString &name, quint32 mask);
    void tell();

    QSet<QString> m_folders;
    QSet<QString> m_files;        // gathered
    QSet<QString> m_changedFolders; // gathered
    bool m_lost = false;
    bool m_everyFile = false;
    QTimer *m_gather;
#if defined(Q_OS_LINUX)
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QStringList> m_pathsOf; // a folder reached by two paths has one watch
    QHash<QString, int> m_watchOf;
#else
    QFileSystemWatcher *m_fallback = nullptr;
#endif
};
