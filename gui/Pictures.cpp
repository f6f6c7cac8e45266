/*
 * Packs images into one flat byte block and rebuilds them from it. Reading goes through walk(),
 * which checks each record's bounds before handing its pixels to a callback; the two decode()
 * overloads differ in what that callback keeps. The named lookups feed resource bytes to them, and
 * icon() collects the results by state.
 */
#include "gui/Pictures.h"

#include <QPixmap>
#include <QResource>
#include <QtEndian>

namespace pictures {

namespace {

constexpr char kMagic[4] = {'T', 'L', 'P', '1'};
// Bounds one image's pixels at 8192 * 8192 * 4 = 268435456 bytes, so the size computed in walk()
// cannot overflow.
constexpr int kMaxSide = 8192;

enum Kind : quint32 { Premultiplied = 0, Opaque = 1 };

void appendWord(QByteArray &out, quint32 word)
{
    const quint32 le = qToLittleEndian(word);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

} // namespace

// Images must not be null: walk() refuses a zero side, and with it the whole block.
QByteArray encode(const QList<QImage> &images)
{
    QByteArray out(kMagic, sizeof kMagic);
    for (const QImage &image : images) {
        const bool opaque = !image.hasAlphaChannel();
        // Both formats hold a pixel in 32 bits, which lets the rows below be read as quint32.
        const QImage pixels = image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        appendWord(out, quint32(pixels.width()));
        appendWord(out, quint32(pixels.height()));
        appendWord(out, opaque ? Opaque : Premultiplied);
        for (int y = 0; y < pixels.height(); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(pixels.constScanLine(y));
            for (int x = 0; x < pixels.width(); ++x)
                appendWord(out, row[x]);
        }
    }
    return out;
}

namespace {

// Calls `take(index, header fields, pixels)` for each image until it returns
// false; returns false when `data` is not well-formed.
template<typename Take>
bool walk(const QByteArray &data, Take take)
{
    if (!data.startsWith(QByteArrayView(kMagic, sizeof kMagic)))
        return false;
    qsizetype at = sizeof kMagic;
    // Does no bounds check itself: the 12 bytes tested below cover the three calls made for a
    // header.
    const auto word = [&data, &at] {
        const quint32 value = qFromLittleEndian<quint32>(data.constData() + at);
        at += 4;
        return value;
    };
    // Data that ends right after the magic is well-formed and holds no images.
    for (qsizetype index = 0; at < data.size(); ++index) {
        if (data.size() - at < 12)
            return false;
        const quint32 width = word();
        const quint32 height = word();
        const quint32 kind = word();
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || kind > Opaque)
            return false;
        // Widened before multiplying. A 16 x 16 image takes 1024 bytes, so with its header the
        // next record starts 1036 bytes after this one.
        const qsizetype bytes = qsizetype(width) * height * 4;
        if (data.size() - at < bytes)
            return false;
        // Stopping early counts as success, and later records stay unchecked.
        if (!take(index, int(width), int(height), kind, data.constData() + at))
            return true;
        at += bytes;
    }
    return true;
}

// The image owns its pixels, so it may outlive the data; walk() has already checked that enough
// bytes follow.
QImage copy(int width, int height, quint32 kind, const char *pixels)
{
    QImage image(width, height, kind == Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // 32-bit rows have no padding, so the pixels are one block.
    qFromLittleEndian<quint32>(pixels, qsizetype(width) * height, image.bits());
    return image;
}

} // namespace

QList<QImage> decode(const QByteArray &data)
{
    QList<QImage> images;
    const bool ok = walk(data, [&images](qsizetype, int width, int height, quint32 kind, const char *pixels) {
        images += copy(width, height, kind, pixels);
        return true;
    });
    // Images gathered before a bad record are dropped too.
    return ok ? images : QList<QImage>();
}

QImage decode(const QByteArray &data, qsizetype index)
{
    QImage image;
    // The result is not needed: image stays null unless the index was reached, and damage after
    // that record does not matter.
    walk(data, [&image, index](qsizetype at, int width, int height, quint32 kind, const char *pixels) {
        if (at != index)
            return true;
        image = copy(width, height, kind, pixels);
        return false;
    });
    return image;
}

namespace {

// An unknown name gives empty bytes, which fail the magic check and end as no images.
QByteArray resourceBytes(const QString &name)
{
    // Stored uncompressed, so this is the resource's own bytes, not a copy.
    return QResource(QStringLiteral(":/pictures/%1.pic").arg(name)).uncompressedData();
}

} // namespace

QList<QImage> images(const QString &name)
{
    return decode(resourceBytes(name));
}

QImage image(const QString &name, qsizetype index)
{
    return decode(resourceBytes(name), index);
}

// Needs a running GUI application, as QPixmap does. Without disabled pictures Qt derives that look
// from the normal ones.
QIcon icon(const QString &name, const QString &disabledName)
{
    QIcon icon;
    for (const QImage &image : images(name))
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    if (!disabledName.isEmpty()) {
        for (const QImage &image : images(disabledName))
            icon.addPixmap(QPixmap::fromImage(image), QIcon::Disabled);
    }
    return icon;
}

} // namespace pictures
