#include "gui/AppWindows.h"

#include "core/Catalog.h"
#include "core/CatalogLocation.h"
#include "core/ShopCheck.h"
#include "core/Version.h"
#include "gui/DraftKeeper.h"
#include "gui/ErrorBox.h"
#include "gui/Pictures.h"
#include "gui/Unit1.h"
#include "gui/Unit2.h"
#include "gui/Unit3.h"
#include "gui/Unit4.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QStyleFactory>

#include <future>
#include <new>
#include <system_error>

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
    app.setWindowIcon(pictures::icon(QStringLiteral("tradeloom")));
}

AppWindows::AppWindows()
{
    initResources();
    ss = new Tss;
    Form1 = new TForm1;
    Form3 = new TForm3;
    Form2 = new TForm2;

    // The picker takes the catalog as soon as it is read, while the splash
    // still shows: filling its grid's rows is then done before the tick.
    QObject::connect(ss, &Tss::catalogRead, Form3, [] {
        if (std::optional<Catalog> catalog = ss->takeCatalog())
            Form3->setCatalog(std::move(*catalog));
    });
    QObject::connect(ss, &Tss::catalogLoaded, Form1, [this] {
        if (std::optional<Catalog> catalog = ss->takeCatalog())
            Form3->setCatalog(std::move(*catalog));
        const QString notice = Form3->catalog().notice();
        openDrafts(); // when the splash was shown without start()
        Form1->show();
        // After the window is on screen, so what follows stands in front of it.
        QTimer::singleShot(0, Form1, [this, notice] { afterEditorShown(notice); });
    });
    m_drafts = std::make_unique<DraftKeeper>([] { return Form1->draft(); });
    QObject::connect(Form1, &TForm1::changed, m_drafts.get(), &DraftKeeper::changed);
    QObject::connect(Form1, &TForm1::saved, m_drafts.get(), &DraftKeeper::saved);
    Form1->setCatalogAccess([] { return Form3->choose(); }, [](int id) { Form3->selectRow(id); });
    Form1->setFinalCheck([](const QString &text, const QString &path) { return Form2->check(text, path); });
    // The final check holds IDs against the catalog the picker shows.
    Form2->setShopCheck([](const QString &document) { return shopcheck::check(document, Form3->catalog()); });
    QObject::connect(Form1, &TForm1::closed, ss, [this] {
        adoptDrafts();
        m_drafts->flush();
        ss->close();
    });
}

AppWindows::~AppWindows()
{
    m_drafts.reset();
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

void AppWindows::afterEditorShown(const QString &catalogNotice)
{
    adoptDrafts();
    if (!catalogNotice.isEmpty())
        Form1->showNotice(catalogNotice);
    if (!m_fileToOpen.isEmpty())
        guarded([this] { Form1->openShop(m_fileToOpen); });
    offerDraft();
}

void AppWindows::openDrafts()
{
    if (m_draftsRequested)
        return;
    m_draftsRequested = true;
    const QString folder = m_draftFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : m_draftFolder;
    try {
        m_draftsOpening = std::async(std::launch::async, [folder] {
            OpenedDrafts opened;
            try {
                opened.store = std::make_unique<DraftStore>();
                opened.store->open(folder);
            } catch (const AppError &error) {
                opened = {nullptr, error.message()};
            } catch (const std::bad_alloc &) {
                opened = {nullptr, kOutOfMemory};
            } catch (const std::exception &error) {
                opened = {nullptr, QString::fromLocal8Bit(error.what())};
            }
            return opened;
        });
    } catch (const std::system_error &error) { // no thread to be had
        m_draftError = QString::fromLocal8Bit(error.what());
    }
}

void AppWindows::adoptDrafts()
{
    if (!m_draftsOpening.valid())
        return;
    OpenedDrafts opened = m_draftsOpening.get();
    if (opened.store)
        m_drafts->adopt(std::move(opened.store));
    else
        m_draftError = opened.error;
}

void AppWindows::offerDraft()
{
    if (!m_draftError.isEmpty()) {
        Form1->showNotice(QCoreApplication::translate("AppWindows", "Черновики не сохраняются: %1").arg(m_draftError));
        return;
    }
    for (const DraftStore::SetAside &bad : m_drafts->setAside()) {
        Form1->showNotice(QCoreApplication::translate("AppWindows", "Черновик %1 не читается (%2) и отложен: %3")
                              .arg(bad.path, bad.reason, bad.movedTo.isEmpty() ? bad.path : bad.movedTo));
    }
    const std::optional<ShopDraft> draft = m_drafts->recoverable();
    if (!draft)
        return;
    const QString when = QLocale().toString(draft->savedAt.toLocalTime(), QLocale::ShortFormat);
    if (Form1->ask(QCoreApplication::translate("AppWindows", "Восстановить несохранённый магазин от %1?").arg(when))) {
        Form1->restoreDraft(*draft);
        // Kept as this program's own draft before the old one goes.
        m_drafts->flush();
    }
    m_drafts->discardRecovered();
}

void AppWindows::start()
{
    // Opened while the splash is up, so the editor never waits for the disk.
    openDrafts();
    ss->show();
}
