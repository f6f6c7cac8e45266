#pragma once

#include "core/folder/ShopFolder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Catalog;

// Reads shop files on threads of its own (the core's readers: a worker per
// core but one, the folder walked while they read) and hands them to the UI
// thread in batches, by queued calls, one batch at a time, so the window
// fills as files are read, never waits on the disk and is never flooded. A new job stops the one before; stopping is a flag the
// worker looks at between files. Destroying the scanner waits a bounded time
// for a running worker, which then can no longer reach it.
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

    // Every shop file under `folder`.
    void scanFolder(const QString &folder);
    // The files and folders under `folder` that are new or changed since
    // `seen` (the rows known there), and those of `seen` that are gone.
    void rescan(const QString &folder, const QHash<QString, Seen> &seen);
    // These files again (changed on disk, or saved by the editor).
    void readFiles(const QStringList &paths);
    void cancel();
    bool isBusy() const noexcept { return m_busy; }

    // Files per batch, and the longest a read file waits for its batch.
    static constexpr int kBatchFiles = 64;
    static constexpr int kBatchMs = 100;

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
    struct Job;
    struct Relay;
    void run(std::shared_ptr<Job> job);

    std::shared_ptr<Relay> m_relay;
    std::shared_ptr<Job> m_job;
    std::shared_ptr<const Catalog> m_catalog;
    bool m_busy = false;
};
