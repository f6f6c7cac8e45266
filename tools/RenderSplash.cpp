// Draws the splash picture at build time, so that the program does not lay
// out and draw the drawing's text at every start.
// Usage: tradeloom-render-splash SVG VERSION OUT-FOLDER
// writes OUT-FOLDER/splash.bmp (482 x 326) and OUT-FOLDER/splash@2x.bmp.

#include "gui/Unit4.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// The picture on the colour key: the drawing's transparent parts become the
// key colour, everything else is made opaque, with no blended edge pixels.
QImage renderSplash(const QByteArray &svg, QSize size, int scale)
{
    QImage drawing(size * scale, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    {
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
                     : alpha == 255 ? p
                                    : qRgb(qRed(p) * 255 / alpha, qGreen(p) * 255 / alpha, qBlue(p) * 255 / alpha);
        }
    }
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: tradeloom-render-splash SVG VERSION OUT-FOLDER\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray svg = file.readAll();
    svg.replace("@VERSION@", QByteArray(argv[2]));
    const QDir out(QString::fromLocal8Bit(argv[3]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QSize size(482, 326);
    const bool written = renderSplash(svg, size, 1).save(out.filePath(QStringLiteral("splash.bmp")))
                         && renderSplash(svg, size, 2).save(out.filePath(QStringLiteral("splash@2x.bmp")));
    return written ? 0 : 1;
}
