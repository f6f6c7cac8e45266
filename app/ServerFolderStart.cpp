// --server-folder: the server's data folder looked into before any window
// opens, so that one holding neither shops nor item data is refused on the
// command line, as a usage error is, display or not.

#include "app/Commands.h"
#include "app/ConsoleOutput.h"
#include "core/base/Language.h"
#include "core/base/Translations.h"

#include <QCoreApplication>

std::optional<serverfolder::Found> findServerFolder(int &argc, char **argv, const QString &folder, int &exitCode)
{
    serverfolder::Found found = serverfolder::find(folder);
    if (found.fault == serverfolder::Found::Fault::None)
        return found;
    // Only now an application object, for the English words: the windows'
    // own comes after this one has gone.
    QCoreApplication app(argc, argv);
    installTranslations(app, Language::English);
    print(stderr, programName() + QStringLiteral(": ") + serverfolder::refusal(found) + u'\n');
    exitCode = finish(kExitUsage);
    return std::nullopt;
}
