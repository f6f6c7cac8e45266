#pragma once

#include "core/io/SettingsFile.h"
#include "core/profile/ServerProfile.h"

#include <QString>

class QComboBox;

// Whom a profile was chosen for: the shops folder in force, or the program
// (every folder that has no choice of its own).
enum class ProfileScope { Program, Folder };

// The family of servers the user chose (core/profile), kept in the settings
// file: one key for the program, one for each shops folder. A folder's own
// choice comes before the program's; with neither, `enchant`.
class ProfileChoice
{
public:
    struct InForce
    {
        profile::Server server = profile::Server::Enchant;
        ProfileScope scope = ProfileScope::Program;
    };

    explicit ProfileChoice(QString settingsPath);

    // The profile in force for the shops folder `folder` (empty: none known).
    InForce inForce(const QString &folder) const;
    // Remembers `server` for `folder` or for the program. Chosen for the
    // program, the folder's own choice goes, so that the program's is the
    // one in force there too.
    settingsfile::Access choose(const QString &folder, profile::Server server, ProfileScope scope);

    static inline const QString kProgramKey = QStringLiteral("profile/server");
    // The key of a folder's own choice: its path, cleaned and encoded, under
    // one group.
    static QString folderKey(const QString &folder);

private:
    QString m_settingsPath;
};

// The two boxes a window shows the choice in: the six profiles by name, and
// whom the choice is for. Filled once; shown without telling the window's
// own handlers (the boxes' signals are blocked meanwhile). `folder` names the
// folder in the scope box's hint; without one, only the program can be chosen.
namespace profileboxes {
void fill(QComboBox *server, QComboBox *scope);
void show(QComboBox *server, QComboBox *scope, const ProfileChoice::InForce &inForce, const QString &folder);
ProfileChoice::InForce chosen(const QComboBox *server, const QComboBox *scope);
} // namespace profileboxes
