#include "gui/Unit4.h"

#include "core/catalog/CatalogLocation.h"
#include "core/base/Version.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/Pictures.h"
#include "ui_Unit4.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

Tss::Tss(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::Tss>())
    , m_catalogPath(catalogPath())
{
    ui->setupUi(this);
    setWindowTitle(version::splashCaption());
    setFixedSize(482, 326);
    ui->Label1->setFont(fonts::sans(11));

    // Drawn at build time at scales 1 and 2, on the colour key.
    const QImage keyed = pictures::image(QStringLiteral("splash"), 0);
    if (devicePixelRatioF() > 1.0) {
        QPixmap sharp = QPixmap::fromImage(pictures::image(QStringLiteral("splash"), 1));
        sharp.setDevicePixelRatio(2.0);
        ui->Image1->setPixmap(sharp);
    } else {
        ui->Image1->setPixmap(QPixmap::fromImage(keyed));
    }
    if (!keyed.isNull())
        setMask(QBitmap::fromImage(keyed.createMaskFromColor(kTransparentColor, Qt::MaskInColor)));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1.setInterval(1000);
    Timer1.setSingleShot(false);
    connect(&Timer1, &QTimer::timeout, this, [this] {
        guarded([this] { Timer1Timer(); });
        // A tick that failed (the error box has said why) must not leave the
        // borderless splash on screen for good: the editor comes up without
        // a catalog.
        if (isVisible() && !Timer1.isActive()) {
            hide();
            m_catalog = Catalog();
            emit catalogLoaded();
        }
    });
}

Tss::~Tss()
{
    dropReading();
}

void Tss::start()
{
    show();
    // The tick's second is spent reading the catalog.
    beginReading();
    Timer1.start();
}

QString Tss::statusText() const
{
    return ui->Label1->text();
}

void Tss::setStatus(const QString &text)
{
    // Not repainted on purpose: the splash keeps showing "Loading..." while the
    // start-up work runs without giving the event loop a turn.
    ui->Label1->setText(text);
}

void Tss::setCatalogPath(const QString &path)
{
    m_catalogPath = path;
    if (m_reading && m_reading->path != path) {
        dropReading();
        beginReading();
    }
}

void Tss::readCatalog(const QString &path)
{
    m_catalogPath = path;
    dropReading();
    beginReading();
}

void Tss::beginReading()
{
    if (m_reading)
        return;
    auto reading = std::make_shared<Reading>();
    reading->path = m_catalogPath;
    m_reading = reading;
    reading->job = m_background.start([this, reading](Background::Job &job) {
        try {
            reading->catalog = Catalog::load(
                reading->path, [&reading](const QString &text) { reading->progress << text; }, &job.stopFlag());
        } catch (...) {
            reading->error = std::current_exception();
        }
        reading->done.store(true, std::memory_order_release);
        // Dropped when the window is gone first.
        job.post([this, reading] { readingDone(reading.get()); });
    });
}

void Tss::dropReading() noexcept
{
    if (m_reading)
        m_reading->job->stop();
    m_reading.reset();
}

void Tss::readingDone(const Reading *reading)
{
    if (reading != m_reading.get())
        return; // one dropped before (or taken), not the one read now
    if (m_waiting) {
        m_waiting->quit();
        return; // the tick takes it
    }
    if (!m_reading || m_closed || !m_reading->done.load(std::memory_order_acquire) || m_reading->error)
        return; // taken already, dropped, or the tick says what went wrong
    takeReading();
    emit catalogRead();
}

void Tss::takeReading()
{
    const std::shared_ptr<Reading> reading = std::move(m_reading);
    m_progress = std::move(reading->progress);
    if (reading->error)
        std::rethrow_exception(reading->error);
    m_catalog = std::move(reading->catalog);
}

bool Tss::awaitReading()
{
    if (m_closed)
        return false;
    if (!m_reading || m_reading->done.load(std::memory_order_acquire))
        return true;
    // The job signals its end; closing the splash, or the program ending
    // otherwise, ends the wait too.
    QEventLoop loop;
    m_waiting = &loop;
    // exec() returns at once, non-zero, once the program is ending.
    while (!m_closed && !m_reading->done.load(std::memory_order_acquire) && loop.exec() == 0) {
    }
    m_waiting = nullptr;
    return !m_closed && m_reading->done.load(std::memory_order_acquire);
}

void Tss::Timer1Timer()
{
    Timer1.stop();
    // Before the status texts are set, so that the splash shows "Loading..."
    // while it waits.
    if (!awaitReading())
        return;
    setStatus(QStringLiteral("Loading items"));
    LoadCatalog();
}

void Tss::LoadCatalog()
{
    if (!awaitReading())
        return;
    if (m_reading) {
        m_progress.clear();
        const QStringList progress = m_reading->progress;
        for (const QString &text : progress)
            setStatus(text);
        takeReading();
    } else if (!m_progress.isEmpty()) { // read, and handed over by catalogRead()
        for (const QString &text : std::as_const(m_progress))
            setStatus(text);
        m_progress.clear();
    } else {
        m_catalog = Catalog::load(m_catalogPath, [this](const QString &text) { setStatus(text); });
    }
    setStatus(QStringLiteral("Succeful!"));
    hide();
    emit catalogLoaded();
}

void Tss::closeEvent(QCloseEvent *event)
{
    // The main window: its closing ends the program, at once even while the
    // catalog is still being read.
    event->accept();
    m_closed = true;
    Timer1.stop();
    if (m_reading)
        m_reading->job->stop();
    if (m_waiting)
        m_waiting->quit();
    QCoreApplication::quit();
}
