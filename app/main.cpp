#include "gui/AppWindows.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindows windows;
    windows.start();
    return app.exec();
}
