#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The old bytes of shop files a save replaced when they were not the shop's
// own, kept in a folder of ours (never beside the shops: servers read their
// folder whole) so that they can be brought back to their path. Each kept
// file is "<time>-<name>" with "<time>-<name>.path" naming where it stood;
// both are written by the one writer, as our own files.
namespace replaced {

struct Kept
{
    QString keptPath;  // the bytes, in the folder
    QString original;  // where they stood, absolute
    QDateTime replacedAt;
};

// The folder: "replaced" in the user's data folder.
QString folder();
// Keeps `bytes` that stood at `original`. Throws AppError when they cannot be written.
void keep(const QString &original, const QByteArray &bytes);
// What is kept, the latest first.
QList<Kept> list();
// Writes the kept bytes back to their path (atomicfile::kDocument) and lets
// the kept copy go. Throws AppError naming the path when it cannot.
void bringBack(const Kept &kept);

} // namespace replaced
