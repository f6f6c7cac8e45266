#pragma once

#include "app/ConsoleOutput.h"
#include "core/base/FileNames.h"
#include "core/folder/FolderWalk.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>

// The files --check and --where read, found from the paths given.

// What the paths name: a file as given, a folder as every *.xml file under
// it, or every file for `Names::EveryFile` (named from the folder as given), each to `visit` as the walk found it
// with the name to show: a note for what is passed over (a FIFO, a link that
// loops), a fault for a folder that cannot be read. Stops when `visit` does.
template <typename Visit>
void forEachFound(const QStringList &paths, const Visit &visit, shopfolder::Names names = shopfolder::Names::ShopFiles)
{
    for (const QString &given : paths) {
        struct stat st {};
        if (::stat(filenames::toNative(given).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            if (!visit(shopfolder::Found{given, QString()}))
                return;
            continue;
        }
        // By their text alone, as the walk names them: QDir would take the
        // names through Qt's conversion, which loses bytes that are not UTF-8.
        const QString absolute = shopfolder::absolutePath(given);
        const bool whole = shopfolder::walk(absolute, [&](shopfolder::Found &&found) {
            const QStringView inside = QStringView(found.path).sliced(std::min(found.path.size(), absolute.size()));
            found.path = QDir::cleanPath(given + u'/' + inside.toString());
            return visit(std::move(found));
        }, nullptr, names);
        if (!whole)
            return;
    }
}

// The documents the paths name, in order; what is passed over is noted, a
// folder that cannot be read said as an error. False after such a folder:
// the answer is not whole.
template <typename Visit>
bool forEachDocument(const QStringList &paths, const Visit &visit, shopfolder::Names names = shopfolder::Names::ShopFiles)
{
    bool whole = true;
    forEachFound(paths, [&](shopfolder::Found &&found) {
        if (found.fault) {
            print(stderr, programName() + QStringLiteral(": %1: %2\n").arg(filenames::printable(found.path), filenames::printable(found.note)));
            whole = false;
        } else if (found.note.isEmpty()) {
            visit(found.path);
        } else {
            note(found.path, found.note);
        }
        return true;
    }, names);
    return whole;
}
