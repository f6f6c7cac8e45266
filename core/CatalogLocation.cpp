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

QString catalogPath(const QString &explicitPath)
{
    if (!explicitPath.isEmpty())
        return QDir::cleanPath(QDir::current().absoluteFilePath(explicitPath));
    QString user = userCatalogPath();
    const QFileInfo userFile(user);
    if (userFile.exists() || userFile.isSymLink())
        return user;
    return programCatalogPath();
}
