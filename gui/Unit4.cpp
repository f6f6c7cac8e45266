#include "gui/Unit4.h"

#include "core/CatalogLocation.h"
#include "core/Version.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "ui_Unit4.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace {

// The picture on the colour key: the drawing's transparent parts become the
// key colour, everything else is made opaque, with no blended edge pixels.
QImage renderSplash(QSize size, qreal scale)
{
    QImage drawing(size * scale, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
        QFile file(QStringLiteral(":/splash.svg"));
        QByteArray svg = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        svg.replace("@VERSION@", version::text().toUtf8());
        QSvgRenderer renderer(svg);
        QPainter painter(&drawing);
        renderer.render(&painter);
    }
    QImage picture(drawing.size(), QImage::Format_RGB32);
    for (int y = 0; y < drawing.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(drawing.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < drawing.width(); ++x) {
            const QRgb p = src[x];
            const int alpha = qAlpha(p);
            dst[x] = alpha < 128    ? Tss::kTransparentColor
                     : alpha == 255 ? p // opaque already: no division
                                    : qRgb(qRed(p) * 255 / alpha, qGreen(p) * 255 / alpha, qBlue(p) * 255 / alpha);
        }
    }
    picture.setDevicePixelRatio(scale);
    return picture;
}

} // namespace

Tss::Tss(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::Tss>())
    , m_catalogPath(catalogPath())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tradeloom maker v %1 [loading...]").arg(version::text()));
    setFixedSize(482, 326);
    ui->Label1->setFont(fonts::sans(11));

    const qreal scale = qMax<qreal>(1.0, devicePixelRatioF());
    const QImage picture = renderSplash(size(), scale);
    ui->Image1->setPixmap(QPixmap::fromImage(picture));
    const QImage keyed = scale == 1.0 ? picture : renderSplash(size(), 1.0); // drawn once at scale 1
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
    Timer1.start();
}

Tss::~Tss() = default;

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
