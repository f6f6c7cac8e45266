#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/ConsoleOutput.h"
#include "app/StartupMessages.h"
#include "core/base/Language.h"
#include "core/base/Translations.h"
#include "core/io/AtomicFile.h"
#include "gui/AppWindows.h"

#include <QApplication>
#include <QCoreApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // Past a file size limit (ulimit -f) a write then fails with EFBIG, which
    // the writers report and recover from, instead of the signal killing the
    // program half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    guardStandardOutput();
    // A save in place that a kill or power cut stopped: its file gets its old
    // bytes or its new ones before anything reads it.
    atomicfile::recoverInterrupted();
    const CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.mode != CommandLine::Mode::Window) {
        // Checking, help and usage errors need no display.
        QCoreApplication app(argc, argv);
        // What is printed is English, as compilers speak, the core's messages too.
        installTranslations(app, Language::English);
        return runWithoutWindow(commandLine);
    }
    std::optional<serverfolder::Found> serverFolder;
    if (!commandLine.serverFolder.isEmpty()) {
        int exitCode = 0;
        serverFolder = findServerFolder(argc, argv, commandLine.serverFolder, exitCode);
        if (!serverFolder)
            return exitCode;
    }
    holdWindowStartMessages(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QStringLiteral("tradeloom-maker"));
    QApplication app(argc, argv);
    releaseWindowStartMessages();
    // --lang is checked by the parser; the desktop's language otherwise.
    installTranslations(app, systemLanguage(commandLine.lang));
    setUpApplication(app);
    AppWindows windows;
    if (!commandLine.catalogPath.isEmpty())
        windows.setCatalogPath(commandLine.catalogPath);
    if (serverFolder)
        windows.setServerFolder(*serverFolder);
    windows.setFileToOpen(commandLine.openFile);
    windows.start();
    return app.exec();
}
