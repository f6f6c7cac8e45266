/*
 * Builds the paths of the item catalog, settings and drafts from the platform's per-user folders,
 * a system folder fixed at build time and the executable's own folder. Most functions here only
 * join strings. The disk is consulted when catalogPath() chooses among the candidates, and in
 * draftFolder(), which may also rename a folder.
 */
#include "core/catalog/CatalogLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kCatalogName = QStringLiteral("items.ini");
const QString kFolderName = QStringLiteral("tradeloom-maker");

// Anything by that name, a dangling link included.
bool present(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    return info.exists() || info.isSymLink();
}
} // namespace

QString userConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + kFolderName;
}

QString userCatalogPath()
{
    return userConfigFolder() + u'/' + kCatalogName;
}

QString userSettingsPath()
{
    return userConfigFolder() + QStringLiteral("/settings.ini");
}

QString systemCatalogPath()
{
    return QStringLiteral(TRADELOOM_SYSCONFDIR) + u'/' + kFolderName + u'/' + kCatalogName;
}

QString userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + kFolderName;
}

QString oldUserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tradeloom maker");
}

QString draftFolder()
{
    QString folder = userDataFolder();
    const QString old = oldUserDataFolder();
    // Renames only a real folder, and only while nothing, not even a dangling link, holds the new
    // name.
    if (!present(folder) && QFileInfo(old).isDir() && !QFileInfo(old).isSymLink())
        QDir().rename(old, folder); // when it fails, the drafts start afresh in the new folder
    return folder;
}

CatalogPlaces standardCatalogPlaces()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    // The order must match the fields of CatalogPlaces: all are QString, so a swap would still
    // compile.
    return {userCatalogPath(), systemCatalogPath(), programDir.absoluteFilePath(kCatalogName),
            QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral(TRADELOOM_SAMPLE_FROM_PROGRAM)))};
}

QString catalogPath(const QString &explicitPath, const CatalogPlaces &places)
{
    // A relative path counts from the working directory: "../a.ini" in /tmp/x gives /tmp/a.ini.
    if (!explicitPath.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(explicitPath));
    if (present(places.user))
        return places.user;
    if (present(places.system))
        return places.system;
    if (present(places.besideProgram))
        return places.besideProgram;
    // Tests the sample's folder, not the file, so a sample missing from an existing folder is
    // still the path returned.
    if (QFileInfo(QFileInfo(places.installedSample).path()).isDir())
        return places.installedSample;
    return places.besideProgram;
}

QStringList catalogPlaces()
{
    const CatalogPlaces places = standardCatalogPlaces();
    QStringList order{places.user, places.system, places.besideProgram};
    if (places.installedSample != places.besideProgram)
        order += places.installedSample;
    return order;
}

QString catalogPath(const QString &explicitPath)
{
    return catalogPath(explicitPath, standardCatalogPlaces());
}
