#include "gui/AppWindows.h"

#include "core/Catalog.h"
#include "core/CatalogLocation.h"
#include "core/ShopCheck.h"
#include "core/Version.h"
#include "gui/ErrorBox.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"

#include <QApplication>
#include <QIcon>
#include <QStyleFactory>

Tss *ss = nullptr;
TForm1 *Form1 = nullptr;
TForm3 *Form3 = nullptr;
TForm2 *Form2 = nullptr;

static void initResources()
{
    Q_INIT_RESOURCE(tradeloom);
}

void setUpApplication(QApplication &app)
{
    initResources();
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(version::text());
    // One look everywhere: the windows are laid out to the pixel.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/tradeloom.svg")));
}

AppWindows::AppWindows()
{
    initResources();
    ss = new Tss;
    Form1 = new TForm1;
    Form3 = new TForm3;
    Form2 = new TForm2;

    QObject::connect(ss, &Tss::catalogLoaded, Form1, [this] {
        Catalog catalog = ss->takeCatalog();
        const QString notice = catalog.notice();
        Form3->setCatalog(std::move(catalog));
        Form1->show();
        if (!notice.isEmpty())
            Form1->showNotice(notice);
        if (!m_fileToOpen.isEmpty())
            guarded([this] { Form1->openShop(m_fileToOpen); });
    });
    Form1->setCatalogAccess([] { return Form3->choose(); }, [](int id) { Form3->selectRow(id); });
    Form1->setFinalCheck([](const QString &text, const QString &path) { return Form2->check(text, path); });
    // The final check holds IDs against the catalog the picker shows.
    Form2->setShopCheck([](const QString &document) { return shopcheck::check(document, Form3->catalog()); });
    QObject::connect(Form1, &TForm1::closed, ss, [] { ss->close(); });
}

AppWindows::~AppWindows()
{
    delete Form2;
    Form2 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete ss;
    ss = nullptr;
}

void AppWindows::setCatalogPath(const QString &path)
{
    ss->setCatalogPath(catalogPath(path));
}

void AppWindows::start()
{
    ss->show();
}
