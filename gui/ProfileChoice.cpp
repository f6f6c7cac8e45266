/*
 * Keeps the choice of server profile in the settings file, for one folder or for the whole
 * program, and shows it in a pair of combo boxes. A folder's own choice wins over the program's.
 * The boxes carry enum values as item data, so fill must run before show or chosen, which find and
 * read the items by that data.
 */
#include "gui/ProfileChoice.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QDir>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QUrl>

#include <utility>

ProfileChoice::ProfileChoice(QString settingsPath) : m_settingsPath(std::move(settingsPath)) {}

// The path is cleaned first, so "/srv/shops/" and "/srv/shops" share the key
// "profile-folders/%2Fsrv%2Fshops".
QString ProfileChoice::folderKey(const QString &folder)
{
    // Percent-encoded: a '/' would open a group of the settings at each folder.
    return QStringLiteral("profile-folders/")
           + QString::fromLatin1(QUrl::toPercentEncoding(QDir::cleanPath(folder)));
}

ProfileChoice::InForce ProfileChoice::inForce(const QString &folder) const
{
    // A name this version does not know (a later one's, or edited by hand)
    // counts as no choice.
    if (!folder.isEmpty()) {
        if (const auto own = profile::fromName(settingsfile::read(m_settingsPath, folderKey(folder)).value))
            return {*own, ProfileScope::Folder};
    }
    if (const auto program = profile::fromName(settingsfile::read(m_settingsPath, kProgramKey).value))
        return {*program, ProfileScope::Program};
    return {};
}

settingsfile::Access ProfileChoice::choose(const QString &folder, profile::Server server, ProfileScope scope)
{
    return settingsfile::update(m_settingsPath, [&](QSettings &settings) {
        // A folder's choice leaves the program's as it was. Without a folder this scope has no key
        // to write to, and the choice goes to the program.
        if (scope == ProfileScope::Folder && !folder.isEmpty()) {
            settings.setValue(folderKey(folder), profile::name(server));
            return;
        }
        settings.setValue(kProgramKey, profile::name(server));
        // The folder's own choice would otherwise still win in inForce, and the new one would have
        // no effect here. Other folders keep theirs.
        if (!folder.isEmpty())
            settings.remove(folderKey(folder));
    });
}

namespace profileboxes {

// Can be called again, as the old items are cleared first. The signals are blocked so that
// refilling is not taken for a choice by the user.
void fill(QComboBox *server, QComboBox *scope)
{
    const QSignalBlocker serverBlocked(server);
    const QSignalBlocker scopeBlocked(scope);
    server->clear();
    // The names as the command line's --server takes them: never translated.
    for (const profile::Server each : profile::kAll)
        server->addItem(profile::name(each), int(each));
    scope->clear();
    scope->addItem(QCoreApplication::translate("ProfileChoice", "для этой папки"), int(ProfileScope::Folder));
    scope->addItem(QCoreApplication::translate("ProfileChoice", "для программы"), int(ProfileScope::Program));
    // Their lists are read out by the boxes' names.
    for (QComboBox *box : {server, scope})
        box->view()->setAccessibleName(box->accessibleName());
}

void show(QComboBox *server, QComboBox *scope, const ProfileChoice::InForce &inForce, const QString &folder)
{
    const QSignalBlocker serverBlocked(server);
    const QSignalBlocker scopeBlocked(scope);
    server->setCurrentIndex(server->findData(int(inForce.server)));
    scope->setCurrentIndex(scope->findData(int(folder.isEmpty() ? ProfileScope::Program : inForce.scope)));
    // No folder: nothing to choose for but the program.
    if (auto *model = qobject_cast<QStandardItemModel *>(scope->model())) {
        // The item is only disabled, not removed, so it can be enabled again once there is a
        // folder.
        if (QStandardItem *item = model->item(scope->findData(int(ProfileScope::Folder))))
            item->setEnabled(!folder.isEmpty());
    }
    const QString hint = folder.isEmpty() ? QCoreApplication::translate("ProfileChoice", "Папка магазинов не выбрана")
                                          : QCoreApplication::translate("ProfileChoice", "Папка магазинов: %1")
                                                .arg(QDir::toNativeSeparators(folder));
    scope->setToolTip(hint);
    scope->setAccessibleDescription(hint);
}

// Both boxes need a current item: without one the data is invalid and reads as 0.
ProfileChoice::InForce chosen(const QComboBox *server, const QComboBox *scope)
{
    return {profile::Server(server->currentData().toInt()), ProfileScope(scope->currentData().toInt())};
}

} // namespace profileboxes
