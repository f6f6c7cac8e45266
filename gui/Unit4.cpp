#include "gui/Unit4.h"

#include "core/CatalogLocation.h"
#include "core/Version.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/Pictures.h"
#include "ui_Unit4.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

Tss::Tss(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::Tss>())
    , m_catalogPath(catalogPath())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tradeloom maker v %1 [loading...]").arg(version::text()));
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

Tss::~Tss() = default;

void Tss::start()
{
    show();
    Timer1.start();
}

void Tss::setStatus(const QString &text)
{
    // Not repainted on purpose: the splash keeps showing "Loading..." while the
    // start-up work runs without giving the event loop a turn.
    ui->Label1->setText(text);
}

void Tss::Timer1Timer()
{
    Timer1.stop();
    setStatus(QStringLiteral("Loading items"));
    LoadCatalog();
}

void Tss::LoadCatalog()
{
    m_catalog = Catalog::load(m_catalogPath, [this](const QString &text) { setStatus(text); });
    setStatus(QStringLiteral("Succeful!"));
    hide();
    emit catalogLoaded();
}

void Tss::closeEvent(QCloseEvent *event)
{
    // The main window: its closing ends the program.
    event->accept();
    Timer1.stop();
    QCoreApplication::quit();
}
