#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// The program's pictures, drawn at build time (tools/RenderPictures) into
// uncompressed resources ":/pictures/<name>.pic" and copied into images here:
// no image-format or SVG plugin is loaded and nothing is decoded at start-up.
//
// A .pic file is "TLP1" then, for each image, its width, height and kind
// (0: premultiplied ARGB, 1: opaque RGB) and its pixels, all 32-bit
// little-endian words, row after row.
namespace pictures {

QByteArray encode(const QList<QImage> &images);
// The images in `data`, in the order written; none when it is not well-formed.
QList<QImage> decode(const QByteArray &data);
// Only the image at `index` (a null image when there is none): the others are
// skipped, not copied.
QImage decode(const QByteArray &data, qsizetype index);

// The images of the resource picture `name`, or only the one at `index`.
QList<QImage> images(const QString &name);
QImage image(const QString &name, qsizetype index);
// An icon from the resource picture `name` (every size it was drawn at), with
// `disabledName`'s pictures, when given, for the disabled state.
QIcon icon(const QString &name, const QString &disabledName = {});

} // namespace pictures
