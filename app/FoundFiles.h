#pragma once

#include "app/ConsoleOutput.h"
#include "core/folder/FolderWalk.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// The files --check and --where read, found from the paths given.

// What the paths name: a file as given, a folder as every *.xml file under
// it (named from the folder as given), each to `visit` with the name to show
// and, for what a folder holds that cannot be a file to read (a FIFO, a link
// that loops), the note why it is passed over. Stops when `visit` does.
template <typename Visit>
void forEachFound(const QStringList &paths, const Visit &visit)
{
    for (const QString &given : paths) {
        if (!QFileInfo(given).isDir()) {
            if (!visit(given, QString()))
                return;
            continue;
        }
        const QDir folder(given);
        const QString absolute = QDir::cleanPath(folder.absolutePath());
        const bool whole = shopfolder::walk(absolute, [&](const QString &found, const QString &text) {
            return visit(QDir::cleanPath(folder.filePath(QDir(absolute).relativeFilePath(found))), text);
        });
        if (!whole)
            return;
    }
}

// The documents the paths name, in order; what is passed over is noted.
template <typename Visit>
void forEachDocument(const QStringList &paths, const Visit &visit)
{
    forEachFound(paths, [&visit](const QString &shown, const QString &text) {
        if (text.isEmpty())
            visit(shown);
        else
            note(shown, text);
        return true;
    });
}
