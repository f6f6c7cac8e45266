/*
 * Carries out a command line that needs no window, choosing by its mode between a command, the
 * help, the version and a usage error. Commands run through finishCommand, so that their output is
 * flushed and a failed write changes the exit code.
 */
#include "app/Commands.h"

#include "app/ConsoleOutput.h"
#include "core/base/Version.h"
#include "gui/ErrorBox.h"

#include <QCoreApplication>

#include <new>

namespace {

// The command's exit code, its output flushed; running out of memory is said
// on stderr.
int finishCommand(int (*run)(const CommandLine &), const CommandLine &commandLine)
{
    // Both ways out go through finish(), so findings printed before memory ran out are still
    // flushed.
    try {
        return finish(run(commandLine));
    } catch (const std::bad_alloc &) {
        print(stderr, programName() + QStringLiteral(": out of memory\n"));
        return finish(kExitUsage);
    }
}

} // namespace

int runWithoutWindow(const CommandLine &commandLine)
{
    QCoreApplication::setApplicationName(kApplicationTitle);
    QCoreApplication::setApplicationVersion(version::text());
    // A usage error passes this test, as its message goes to stderr. Otherwise finish() turns the
    // clean status given here into 2.
    if (commandLine.mode != CommandLine::Mode::UsageError && outputFailed())
        return finish(kExitClean); // a closed output: nothing written would be seen
    switch (commandLine.mode) {
    case CommandLine::Mode::Help:
        print(stdout, helpText());
        return finish(kExitClean);
    case CommandLine::Mode::Version:
        print(stdout, QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() + u'\n');
        return finish(kExitClean);
    case CommandLine::Mode::Check:
        return finishCommand(command::check, commandLine);
    case CommandLine::Mode::Where:
        return finishCommand(command::where, commandLine);
    case CommandLine::Mode::MakeCatalog:
        return finishCommand(command::makeCatalog, commandLine);
    case CommandLine::Mode::Convert:
        return finishCommand(command::convert, commandLine);
    case CommandLine::Mode::UsageError:
        return usageError(commandLine.error);
    // Window has no run here and ends as a usage error.
    case CommandLine::Mode::Window:
        break;
    }
    return kExitUsage;
}
