/*
 * Builds the user's paths and the executable's from two base folders, then picks the catalog by
 * probing the disk afresh on each call.
 */
#include "core/CatalogLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kCatalogName = QStringLiteral("items.ini");
}

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tradeloom-maker");
}

QString userCatalogPath()
{
    return userConfigFolder() + u'/' + kCatalogName;
}

QString userSettingsPath()
{
    return userConfigFolder() + QStringLiteral("/settings.ini");
}

QString programCatalogPath()
{
    return QCoreApplication::applicationDirPath() + u'/' + kCatalogName;
}

QStringList catalogPlaces()
{
    return {userCatalogPath(), programCatalogPath()};
}

QString catalogPath(const QString &explicitPath)
{
    // Run from /tmp, "a/../b.ini" gives /tmp/b.ini; an absolute path is only tidied.
    if (!explicitPath.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(explicitPath));
    const QStringList places = catalogPlaces();
    // The last place is left untested, as it is the answer whether or not a file exists there.
    for (const QString &place : places.first(places.size() - 1)) {
        const QFileInfo file(place);
        // exists() follows links, so a dangling one needs isSymLink().
        if (file.exists() || file.isSymLink())
            return place;
    }
    return places.last();
}
