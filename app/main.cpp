#include "gui/Application.h"
#include "gui/Unit4.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    AppWindows windows;
    ss->show();
    return app.exec();
}
