#pragma once

#include <QString>
#include <QStringList>

// The places the item catalog may be read from, first to last.
struct CatalogPlaces
{
    // The user's own catalog, userCatalogPath().
    QString user;
    // The administrator's catalog for every user, systemCatalogPath(). The
    // package never makes it.
    QString system;
    // The catalog that comes with the program: "items.ini" beside the
    // executable in a portable folder or a build folder; in an installation
    // (no items.ini beside /usr/bin/tradeloom-maker) the sample in the
    // installation's data folder, /usr/share/tradeloom-maker/items.ini.
    QString besideProgram;
    QString installedSample;
};

// The places as this program has them. Needs the application object.
CatalogPlaces standardCatalogPlaces();

// Where the item catalog is read from. The first of these wins:
//  1. the path the user named (the command line's --catalog), as given,
//     whether or not a file is there, so that a wrong name is reported
//     rather than quietly replaced by another catalog;
//  2. the user's own catalog, when anything is there by that name (a
//     dangling link too: the user chose it, so its fault is reported, not
//     hidden);
//  3. the administrator's catalog, on the same terms;
//  4. the catalog that comes with the program: the one beside the
//     executable when anything is there by that name, else the installed
//     sample when the installation's data folder is there; else the one
//     beside the executable, reported missing.
// Paths come back absolute.
QString catalogPath(const QString &explicitPath, const CatalogPlaces &places);
QString catalogPath(const QString &explicitPath = {});

// The places looked at, in order, when no path is named (2 and 3 above): the
// one home of that order, which --help shows too.
QStringList catalogPlaces();

// The user's own folder of settings: $XDG_CONFIG_HOME/tradeloom-maker, by
// default ~/.config/tradeloom-maker, named like the system-wide one under /etc.
QString userConfigFolder();

// The user's settings file in that folder (what is remembered across runs,
// such as the folder of the last save).
QString userSettingsPath();

// The user's own catalog: $XDG_CONFIG_HOME/tradeloom-maker/items.ini, by
// default ~/.config/tradeloom-maker/items.ini, whether or not it exists.
QString userCatalogPath();

// The administrator's catalog: /etc/tradeloom-maker/items.ini (the system's
// configuration folder of the build's install prefix).
QString systemCatalogPath();

// The user's own folder of data (drafts): $XDG_DATA_HOME/tradeloom-maker, by
// default ~/.local/share/tradeloom-maker.
QString userDataFolder();

// Where earlier versions kept the drafts: ~/.local/share/Tradeloom maker.
QString oldUserDataFolder();

// The folder of the drafts, userDataFolder(). While it is missing, a folder
// left by an earlier version under the old name is moved there first, so
// that its drafts are still offered. Touches the disk: not for the UI thread.
QString draftFolder();
