// Draws the program's pictures at build time, so that the program neither
// loads an SVG or image-format plugin nor lays out the splash drawing's text
// at every start: it copies ready pixels (gui/Pictures).
//
// Usage:
//   tradeloom-render-pictures splash SVG VERSION OUT.pic
//     the splash on its colour key, 482 x 326 at scales 1 and 2;
//   tradeloom-render-pictures icon SVG SIZES OUT.pic
//     an icon at each of the comma-separated pixel sizes (a scale-2 size is
//     listed as a size of its own: 22,44).

#include "gui/Pictures.h"
#include "gui/Unit4.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>

#include <cstdio>

namespace {

QImage render(const QByteArray &svg, QSize size)
{
    QImage drawing(size, QImage::Format_ARGB32_Premultiplied);
    drawing.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&drawing);
    renderer.render(&painter);
    return drawing;
}

// The picture on the colour key: the drawing's transparent parts become the
// key colour, everything else is made opaque, with no blended edge pixels.
QImage keyed(const QImage &drawing)
{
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

int fail(const char *what, const char *name)
{
    std::fprintf(stderr, "tradeloom-render-pictures: %s %s\n", what, name);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 5) {
        std::fputs("usage: tradeloom-render-pictures splash SVG VERSION OUT.pic\n"
                   "       tradeloom-render-pictures icon SVG SIZE[,SIZE...] OUT.pic\n",
                   stderr);
        return 2;
    }
    const QByteArray kind(argv[1]);
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read", argv[2]);
    QByteArray svg = file.readAll();

    QList<QImage> images;
    if (kind == "splash") {
        svg.replace("@VERSION@", QByteArray(argv[3]));
        const QSize size(482, 326);
        images = {keyed(render(svg, size)), keyed(render(svg, size * 2))};
    } else if (kind == "icon") {
        for (const QByteArray &text : QByteArray(argv[3]).split(',')) {
            bool ok = false;
            const int size = text.toInt(&ok);
            if (!ok || size <= 0 || size > 1024)
                return fail("bad size", text.constData());
            images += render(svg, QSize(size, size));
        }
    } else {
        return fail("unknown kind", argv[1]);
    }

    QSaveFile out(QString::fromLocal8Bit(argv[4]));
    if (!out.open(QIODevice::WriteOnly) || out.write(pictures::encode(images)) < 0 || !out.commit())
        return fail("cannot write", argv[4]);
    return 0;
}
