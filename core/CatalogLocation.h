#pragma once

#include <QString>
#include <QStringList>

// Where the item catalog is read from. The first of these wins:
//  1. the path the user named (the command line's --catalog), as given,
//     whether or not a file is there, so that a wrong name is reported
//     rather than quietly replaced by another catalog;
//  2. the user's own catalog, userCatalogPath(), when anything is there by
//     that name (a dangling link too: the user chose it, so its fault is
//     reported, not hidden);
//  3. "items.ini" beside the executable (in the Debian package a link to the
//     administrator's /etc/tradeloom-maker/items.ini).
// Paths come back absolute. Needs the application object (for 3).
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
// default ~/.config/tradeloom-maker/items.ini, whether or not it exists. The
// folder is named like the system-wide one under /etc.
QString userCatalogPath();

// "items.ini" in the folder of the running executable (links resolved).
QString programCatalogPath();
