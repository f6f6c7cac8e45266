/*
 * Registers the built-in resources, gives the application its title, style and icon, and creates
 * the program's four windows in globals that are cleared again on destruction.
 */
#include "gui/Application.h"

#include "gui/ErrorBox.h"
#include "gui/Unit4.h"
#include "gui/Unit3.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

static void initResources()
{
    Q_INIT_RESOURCE(tradeloom);
}

void setUpApplication(QApplication &app)
{
    initResources();
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(QStringLiteral("1.2"));
    // One look everywhere: the windows are laid out to the pixel.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/tradeloom.svg")));
}

AppWindows::AppWindows()
{
    // Repeated here so that the windows find their resources even without setUpApplication().
    initResources();
    ss = new Tss;
    Form1 = new TForm1;
    Form3 = new TForm3;
    Form2 = new TForm2;
}

AppWindows::~AppWindows()
{
    // The reverse of the creation order; each global is nulled once its window is gone.
    delete Form2;
    Form2 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete ss;
    ss = nullptr;
}
