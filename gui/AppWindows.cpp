#include "gui/AppWindows.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/CatalogLocation.h"
#include "core/check/ShopCheck.h"
#include "core/base/Translations.h"
#include "core/base/Version.h"
#include "gui/ErrorBox.h"
#include "gui/ItemNames.h"
#include "gui/Pictures.h"
#include "gui/ShopFiles.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"
#include "gui/Unit5.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QStyleFactory>


Tss *ss = nullptr;
TForm1 *Form1 = nullptr;
TForm3 *Form3 = nullptr;
TForm2 *Form2 = nullptr;
TForm5 *Form5 = nullptr;
ShopFiles *Files = nullptr;

static void initResources()
{
    Q_INIT_RESOURCE(tradeloom);
}

void setUpApplication(QApplication &app)
{
    initResources();
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setApplicationVersion(version::text());
    // The menu entry's name, so that the desktop matches the windows to it.
    QGuiApplication::setDesktopFileName(QStringLiteral(TRADELOOM_APP_ID));
    // One look everywhere: the windows are laid out to the pixel.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    app.setWindowIcon(pictures::icon(QStringLiteral("tradeloom")));
}

AppWindows::AppWindows()
{
    initResources();
    ss = new Tss;
    Form1 = new TForm1;
    Form3 = new TForm3;
    Form2 = new TForm2;
    m_catalog = std::make_shared<const Catalog>();
    Form3->setCatalog(m_catalog);

    // The picker takes the catalog as soon as it is read, while the splash
    // still shows: filling its grid's rows is then done before the tick.
    QObject::connect(ss, &Tss::catalogRead, Form3, [this] { takeCatalog(); });
    QObject::connect(ss, &Tss::catalogLoaded, Form1, [this] {
        takeCatalog();
        const QString notice = m_catalog->notice();
        m_files->openDrafts(); // when the splash was shown without start()
        Form1->show();
        // After the window is on screen, so what follows stands in front of it.
        QTimer::singleShot(0, Form1, [this, notice] { afterEditorShown(notice); });
    });
    m_files = std::make_unique<ShopFiles>(
        Form1, [] { return Form1->state(); }, [](const ShopDraft &next) { Form1->showShop(next); },
        [](const QString &path) { Form1->setShopFile(path); });
    Files = m_files.get();
    ShopFiles *files = m_files.get();
    QObject::connect(Form1, &TForm1::changed, files, &ShopFiles::changed);
    QObject::connect(Form1, &TForm1::openRequested, files, [files] { guarded([files] { files->open(); }); });
    QObject::connect(Form1, &TForm1::saveRequested, files, [files] { guarded([files] { files->save(); }); });
    QObject::connect(Form1, &TForm1::fileDropped, files,
                     [files](const QString &path) { guarded([files, &path] { files->openFile(path); }); });
    Form1->setCatalogAccess([] { return Form3->choose(); }, [](int id) { Form3->selectRow(id); });
    // Names where IDs stand, from the catalog the picker shows at the time asked.
    Form1->setItemName([this](int id) { return itemnames::inCatalog(*m_catalog, id); });
    files->setFinalCheck([](const QString &text, const QString &path, bool othersFile) -> std::optional<QString> {
        if (!Form2->check(text, path, othersFile))
            return std::nullopt;
        return Form2->writtenText();
    });
    files->setNote([](const QString &text) { Form1->showShopNote(text); });
    files->setTextSize([] { return Form1->shopTextSize(); });
    // Queued: the editor tells it from inside an edit of the shop text (an
    // undo, an opening), where no question may be asked; the files' own
    // openings and saves follow the file at once themselves.
    QObject::connect(Form1, &TForm1::shopFileChanged, files, &ShopFiles::shopFileChanged, Qt::QueuedConnection);
    QObject::connect(files, &ShopFiles::differs, Form1, &TForm1::setShopDiffers);
    Form1->setReplacedFiles([files] { return files->replacedFiles(); });
    QObject::connect(Form1, &TForm1::replacedFileRequested, files,
                     [files](const QString &kept) { guarded([files, &kept] { files->bringBack(kept); }); });
    // The final check holds IDs against the catalog the picker shows.
    Form2->setShopCheck([this](const QString &document, qsizetype limit,
                               const std::function<void(shopcheck::Finding &&)> &report) {
        return shopcheck::check(document, *m_catalog, limit, report);
    });
    Form1->setRecentShops([files] { return files->recentShops(); });
    QObject::connect(Form1, &TForm1::recentShopRequested, files,
                     [files](const QString &path) { guarded([files, &path] { files->openFile(path); }); });
    QObject::connect(Form1, &TForm1::shopsRequested, Form1, [this] { guarded([this] { showShops(false); }); });
    // A shop written by the editor shows in the shops window as it now is.
    QObject::connect(files, &ShopFiles::fileSaved, Form1, [](const QString &path) {
        if (Form5)
            Form5->fileChanged(path);
    });
    QObject::connect(Form1, &TForm1::closed, ss, [this] {
        if (Form5)
            Form5->close();
        m_files->closing();
        ss->close();
    });
}

AppWindows::~AppWindows()
{
    delete Form5;
    Form5 = nullptr;
    m_files.reset();
    Files = nullptr;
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

void AppWindows::setFileToOpen(const QString &path)
{
    m_files->setFileToOpen(path);
}

void AppWindows::setDraftFolder(const QString &folder)
{
    m_files->setDraftFolder(folder);
}

void AppWindows::setServerProfile(profile::Server server)
{
    m_server = server;
    Form1->setServerProfile(server);
    m_files->setServerProfile(server);
}

void AppWindows::suggestServerProfile(const QString &shopsFolder, profile::Server server, const QString &why)
{
    // Not shown yet: the shops window and the final check have no place for it.
    Q_UNUSED(shopsFolder);
    Q_UNUSED(server);
    Q_UNUSED(why);
}

void AppWindows::afterEditorShown(const QString &catalogNotice)
{
    if (!catalogNotice.isEmpty())
        showNotice(Form1, catalogNotice);
    m_files->editorShown();
}

void AppWindows::takeCatalog()
{
    std::optional<Catalog> catalog = ss->takeCatalog();
    if (!catalog)
        return;
    // A catalog replaced stays alive while a job reading against it runs.
    m_catalog = std::make_shared<const Catalog>(std::move(*catalog));
    Form3->setCatalog(m_catalog);
    if (Form5)
        Form5->setCatalog(m_catalog);
}

void AppWindows::showShops(bool choose)
{
    if (!Form5) {
        Form5 = new TForm5;
        Form5->setCatalog(m_catalog);
        Form5->setItemName([this](int id) { return itemnames::inCatalog(*m_catalog, id); });
        QObject::connect(Form5, &TForm5::folderRequested, Form5, [this] { guarded([this] { showShops(true); }); });
        QObject::connect(Form5, &TForm5::openShop, Form1, [](const QString &path, int shopLine) {
            guarded([&] {
                Files->openFile(path);
                if (shopLine > 0)
                    Form1->goToShopLine(shopLine);
                Form1->raise();
                Form1->activateWindow();
            });
        });
    }
    QString folder = choose ? QString() : Files->shopsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Files->chooseShopsFolder();
    if (!folder.isEmpty() && folder != Form5->folder())
        Form5->showFolder(folder);
    if (Form5->folder().isEmpty())
        return;
    Form5->show();
    Form5->raise();
    Form5->activateWindow();
}

void AppWindows::start()
{
    // Opened while the splash is up, so the editor never waits for the disk.
    m_files->openDrafts();
    ss->start();
}
