#include "app/CommandLine.h"
#include "core/Language.h"
#include "gui/AppWindows.h"
#include "gui/Translations.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    const CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.mode != CommandLine::Mode::Window) {
        // Checking, help and usage errors need no display.
        QCoreApplication app(argc, argv);
        return runWithoutWindow(commandLine);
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
    windows.setFileToOpen(commandLine.openFile);
    windows.start();
    return app.exec();
}
