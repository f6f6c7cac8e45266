#pragma once

#include "app/CommandLine.h"
#include "core/folder/ServerFolder.h"

#include <optional>

// The runs without a window, each on a QCoreApplication; each returns the
// exit code (app/ConsoleOutput.h).
namespace command {

// --check: the findings of each document, on stdout.
int check(const CommandLine &commandLine);
// --where: every use of the item in the documents, on stdout.
int where(const CommandLine &commandLine);
// --make-catalog: an items.ini written from item data.
int makeCatalog(const CommandLine &commandLine);
// --convert: each file written in the profile's form.
int convert(const CommandLine &commandLine);

} // namespace command

// Runs a mode other than Window: prints the findings, the help, the version
// or the usage error and returns the exit code.
int runWithoutWindow(const CommandLine &commandLine);

// --server-folder, before the windows: what the folder holds; nothing when it
// holds neither shops nor item data, the reason printed and `exitCode` set.
std::optional<serverfolder::Found> findServerFolder(int &argc, char **argv, const QString &folder, int &exitCode);
