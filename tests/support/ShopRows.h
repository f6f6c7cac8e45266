#pragma once

// A read shop file as lines of text, every field of its row and every use,
// for comparing two readings of the same bytes and showing where they part.

#include "core/folder/ShopFolder.h"

#include <QString>
#include <QStringList>

namespace shoprows {

inline QStringList described(const shopfolder::ScannedFile &file)
{
    const shopfolder::FileRow &row = file.row;
    QStringList lines{
        QStringLiteral("kind %1").arg(int(row.kind)),
        QStringLiteral("error %1").arg(row.error),
        QStringLiteral("shop id %1").arg(row.shopId),
        QStringLiteral("description %1").arg(row.description),
        QStringLiteral("entries %1, warnings %2, list line %3, size %4")
            .arg(row.entries)
            .arg(row.warnings)
            .arg(row.listLine)
            .arg(row.size),
    };
    for (const shopcheck::Finding &f : row.findings)
        lines << QStringLiteral("finding %1:%2 %3 %4").arg(f.line).arg(f.column).arg(f.message, f.messageRu);
    for (const shopfolder::Use &u : file.uses) {
        lines << QStringLiteral("use %1 %2:%3 entry %4 count %5 enchant %6 %7")
                     .arg(u.item)
                     .arg(u.line)
                     .arg(u.column)
                     .arg(u.entry)
                     .arg(u.count)
                     .arg(u.enchant)
                     .arg(shopfolder::roleName(u.role));
    }
    return lines;
}

} // namespace shoprows
