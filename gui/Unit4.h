#pragma once

#include "core/base/Background.h"
#include "core/catalog/Catalog.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

class QEventLoop;

namespace Ui {
class Tss;
}

// The splash and start-up window, the application's main window: shown while
// the item catalog is read, hidden for the rest of the run; closing it ends
// the program.
class Tss : public QWidget
{
    Q_OBJECT

public:
    // RGB(0, 255, 16): pixels of this colour in the picture are see-through.
    static constexpr QRgb kTransparentColor = 0xFF00FF10;

    explicit Tss(QWidget *parent = nullptr);
    ~Tss() override;

    // Shows the splash and starts its timer: the start-up work runs a second later.
    void start();
    // The one-shot start-up tick, a second after start().
    void Timer1Timer();
    // The start-up work: takes the catalog read since the splash was made (waiting
    // for it when it is not there yet), hides the splash and hands the catalog
    // over (catalogLoaded).
    void LoadCatalog();

    // Where the catalog is read from: by its look-up order (the user's own
    // catalog, else "items.ini" beside the executable) unless the owner
    // names one. A reading of another file already begun is dropped.
    void setCatalogPath(const QString &path);
    // Reads another catalog once the program is up (the splash stays
    // hidden): handed over by catalogRead() when read. A reading begun
    // before is dropped.
    void readCatalog(const QString &path);
    // The catalog read, handed over once: by catalogRead() as soon as it is
    // there, else by catalogLoaded(); nothing when it was taken already.
    std::optional<Catalog> takeCatalog() { return std::exchange(m_catalog, std::nullopt); }
    QString statusText() const;

    QTimer Timer1;

signals:
    // The catalog is read, before the tick (takeCatalog): the picker can take
    // it while the splash still shows, so that the editor comes up at the
    // tick whatever the catalog's size.
    void catalogRead();
    // The tick's work is done and the splash is hidden (takeCatalog, when
    // catalogRead did not hand it over).
    void catalogLoaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setStatus(const QString &text);

    // The catalog is read in the background from the splash's start on, so
    // that the tick's second is spent reading it. The job only reads; the
    // result is handed over through this, shared with the job (which may
    // outlive the window), and taken on the user-interface thread.
    struct Reading
    {
        QString path;
        std::shared_ptr<Background::Job> job;
        std::atomic_bool done{false};
        // Set by the job before `done`, read after it.
        Catalog catalog;
        QStringList progress; // the loader's status texts, in their order
        std::exception_ptr error;
    };
    void beginReading();
    // Tells the reading to stop and lets it go: it stops within a piece of
    // the file or a batch of items.
    void dropReading() noexcept;
    // Waits for the reading, the user-interface thread going on meanwhile;
    // false when the splash was closed first.
    bool awaitReading();
    // Queued from the job once it is done; `reading` may be dropped by then
    // and is only compared.
    void readingDone(const Reading *reading);
    // Takes the finished reading's result.
    void takeReading();

    // How long the splash's end waits for a reading told to stop.
    static constexpr std::chrono::milliseconds kExitWait{3000};

    std::unique_ptr<Ui::Tss> ui;
    QString m_catalogPath;
    std::optional<Catalog> m_catalog;
    QStringList m_progress; // the loader's status texts, for the tick
    std::shared_ptr<Reading> m_reading;
    QEventLoop *m_waiting = nullptr;
    bool m_closed = false;
    // Last, so that it goes first: the reading stopped before the rest.
    Background m_background{this, kExitWait};
};
