#pragma once

#include "core/base/Background.h"
#include "core/folder/ShopFolder.h"
#include "core/profile/ServerProfile.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <vector>

class Catalog;

// Reads shop files in the background (the core's readers: a worker per
// core, the folder walked while they read) and hands them to the UI thread
// in batches, by queued calls, one batch at a time, so the window fills as
// files are read, never waits on the disk and is never flooded. A new job
// stops the one before; stopping is a flag the job looks at between files.
// Destroying the scanner waits a bounded time (kExitWait) for a running
// job, which then can no longer reach it.
class ShopScanner : public QObject
{
    Q_OBJECT

public:
    // What a file looked like when last read, so that only changes are read again.
    struct Seen
    {
        QDateTime lastChange;
        qint64 size = 0;
    };

    explicit ShopScanner(QObject *parent = nullptr);
    ~ShopScanner() override;

    // The catalog the warnings are counted against (kept alive by the jobs).
    void setCatalog(std::shared_ptr<const Catalog> catalog) { m_catalog = std::move(catalog); }
    // The family of servers the files are checked for, and the shops folder
    // their paths are taken inside (core/profile: which folders and names
    // its server takes). `enchant`: the program's own checks. For the jobs
    // started from now on.
    void setServerProfile(profile::Server server, const QString &root)
    {
        m_server = server;
        m_root = root;
    }

    // Every shop file under `folder`.
    void scanFolder(const QString &folder);
    // These files again (changed on disk, or saved by the editor), and under
    // each of `folders` the files that are new or changed since `seen` (the
    // rows known there); what is gone of both is told as removed.
    void look(const QStringList &files, const QStringList &folders, const QHash<QString, Seen> &seen);
    void readFiles(const QStringList &paths) { look(paths, {}, {}); }
    void cancel();
    bool isBusy() const noexcept { return m_busy; }

    // Batches are sized by time: what the readers gathered since the last
    // one, once that is taken and kBatchMs have passed, so that the window
    // takes a few dozen batches whatever the number of files. A batch never
    // holds more than kMaxBatchFiles (the readers wait for the window then),
    // which bounds what the window's thread spends on one.
    static constexpr int kBatchMs = 30;
    static constexpr int kMaxBatchFiles = 1024;
    // A job ends within one file once stopped; it is not waited for longer.
    static constexpr std::chrono::milliseconds kExitWait{3000};

signals:
    // A job started: `total` files to read (0 while not known).
    void started(int total);
    // Files read, in the order found: the receiver may take them (move
    // them out). `total` is 0 while the files are still being found.
    void batch(std::vector<shopfolder::ScannedFile> &files, int done, int total);
    void removed(const QStringList &paths);
    // The job ended, whole or cancelled.
    void finished(bool cancelled);

private:
    struct Scan;
    void run(const std::shared_ptr<Scan> &scan);
    // The scan's work, in the background: `scanner` is reached only by
    // `job`'s posts.
    static void work(const std::shared_ptr<Scan> &scan, Background::Job &job, ShopScanner *scanner);

    std::shared_ptr<Scan> m_scan;
    std::shared_ptr<const Catalog> m_catalog;
    profile::Server m_server = profile::Server::Enchant;
    QString m_root;
    bool m_busy = false;
    // Last, so that it goes first: the jobs stopped before the rest.
    Background m_background{this, kExitWait};
};
