#include "app/CommandLine.h"
#include "gui/Application.h"
#include "gui/Unit4.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    CommandLine commandLine = parseCommandLine(argumentsOf(argc, argv));
    if (commandLine.mode != CommandLine::Mode::Window) {
        // Checking, help and usage errors need no display.
        QCoreApplication app(argc, argv);
        return runWithoutWindow(commandLine);
    }
    QApplication app(argc, argv);
    setUpApplication(app);
    if (commandLine.catalogPath.isEmpty())
        commandLine.catalogPath = defaultCatalogPath();
    AppWindows windows;
    ss->show();
    return app.exec();
}
