#include "app/CommandLine.h"
#include "gui/AppWindows.h"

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
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindows windows;
    if (!commandLine.catalogPath.isEmpty())
        windows.setCatalogPath(commandLine.catalogPath);
    windows.setFileToOpen(commandLine.openFile);
    windows.start();
    return app.exec();
}
