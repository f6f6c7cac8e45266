#include "gui/AppWindows.h"

#include "core/catalog/Catalog.h"
#include "core/catalog/CatalogLocation.h"
#include "core/check/ProfileCheck.h"
#include "core/check/ShopCheck.h"
#include "core/format/MultisellDocument.h"
#include "core/format/MultisellReader.h"
#include "core/profile/LoaderRules.h"
#include "core/base/Background.h"
#include "core/base/Translations.h"
#include "core/base/Version.h"
#include "core/base/FileNames.h"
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
#include <QDir>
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
    QObject::connect(ss, &Tss::catalogRead, Form3, [this] {
        takeCatalog();
        // A server folder's item data, read once the program was up.
        if (std::exchange(m_readShopsAgain, false) && Form5 && !Form5->folder().isEmpty())
            Form5->showFolder(Form5->folder());
        if (std::exchange(m_tellCatalog, false) && !m_catalog->notice().isEmpty())
            showNotice(Form1, m_catalog->notice());
    });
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
    // With `enchant`, the program's own checks; with another profile, the
    // file as that family's server loads it.
    Form2->setShopCheck([this](const QString &document, const QString &path, qsizetype limit,
                               const std::function<void(shopcheck::Finding &&)> &report) {
        if (m_server == profile::Server::Enchant)
            return shopcheck::check(document, *m_catalog, limit, report);
        profilecheck::Result result = profilecheck::check(m_server, insideShops(path), multisell::fileBytes(document),
                                                          document, *m_catalog, limit);
        for (shopcheck::Finding &finding : result.findings)
            report(std::move(finding));
        return result.counts;
    });
    QObject::connect(Form2, &TForm2::serverProfileChosen, Form2,
                     [this](profile::Server server, ProfileScope scope) { chooseServerProfile(server, scope); });
    files->setOpeningNotice([this](const QString &path) { return openingNotice(path); });
    files->setSaveQuestion([this](const QString &path) { return saveQuestion(path); });
    Form1->setRecentShops([files] { return files->recentShops(); });
    QObject::connect(Form1, &TForm1::recentShopRequested, files,
                     [files](const QString &path) { guarded([files, &path] { files->openFile(path); }); });
    QObject::connect(Form1, &TForm1::shopsRequested, Form1, [this] { guarded([this] { showShops(false); }); });
    QObject::connect(Form1, &TForm1::serverFolderRequested, Form1, [this] { guarded([this] { openServerFolder(); }); });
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
    m_profileChoice = std::make_unique<ProfileChoice>(userSettingsPath());
    m_profileFolder = files->shopsFolder();
    loadServerProfile();
}

AppWindows::~AppWindows()
{
    m_guessing.reset(); // its calls back go to the shops window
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
    const ProfileChoice::InForce shown{server, m_profileScope};
    Form2->setServerProfile(shown, m_profileFolder);
    if (Form5)
        Form5->setServerProfile(shown);
}

void AppWindows::loadServerProfile()
{
    const ProfileChoice::InForce inForce = m_profileChoice->inForce(m_profileFolder);
    m_profileScope = inForce.scope;
    setServerProfile(inForce.server);
}

void AppWindows::chooseServerProfile(profile::Server server, ProfileScope scope)
{
    const settingsfile::Access written = m_profileChoice->choose(m_profileFolder, server, scope);
    // In force for this run even when it could not be remembered.
    m_profileScope = scope == ProfileScope::Folder && !m_profileFolder.isEmpty() ? ProfileScope::Folder
                                                                                : ProfileScope::Program;
    setServerProfile(server);
    if (written.problem.isEmpty())
        return;
    QWidget *parent = Form2->isVisible() ? static_cast<QWidget *>(Form2) : Form1;
    // Set aside, the settings start afresh with the choice in them; else it is not remembered.
    if (!written.movedTo.isEmpty())
        showNotice(parent, QCoreApplication::translate("ShopFiles", "Файл настроек %1 не читается (%2) и отложен: %3")
                               .arg(QDir::toNativeSeparators(userSettingsPath()), written.problem,
                                    QDir::toNativeSeparators(written.movedTo)));
    else
        showNotice(parent, QCoreApplication::translate("AppWindows", "Выбор профиля не запомнен: %1").arg(written.problem));
}

void AppWindows::suggestServerProfile(const QString &shopsFolder, profile::Server server, const QString &why)
{
    // Kept for the folder, and shown when the shops window shows it.
    m_suggestion = Suggestion{QDir::cleanPath(QFileInfo(shopsFolder).absoluteFilePath()), server, why};
    if (Form5 && Form5->folder() == m_suggestion->folder)
        Form5->suggestServerProfile(server, why);
}

void AppWindows::guessServerOf(const QString &folder)
{
    if (!m_guessing)
        m_guessing = std::make_unique<Background>(Form5, std::chrono::milliseconds(500));
    m_guessing->start([this, folder](Background::Job &job) {
        const profile::Guess guess = profile::guessServer(folder);
        if (!guess.server || job.stopped())
            return;
        job.post([this, folder, guess] {
            // Told while that folder is shown, and only when it is not the profile in force already.
            if (!Form5 || Form5->folder() != folder || *guess.server == m_server
                || (m_suggestion && m_suggestion->folder == folder))
                return;
            suggestServerProfile(folder, *guess.server, guess.why);
        });
    });
}

QString AppWindows::insideShops(const QString &path) const
{
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!m_profileFolder.isEmpty()) {
        const QString root = QDir::cleanPath(QFileInfo(m_profileFolder).absoluteFilePath()) + u'/';
        if (file.startsWith(root))
            return file.sliced(root.size());
    }
    return QFileInfo(file).fileName();
}

QString AppWindows::openingNotice(const QString &path) const
{
    if (m_server == profile::Server::Enchant)
        return QString();
    // Read again as the server has it (its bytes, for the byte-order mark):
    // the shop is open already, so a file gone since tells nothing more.
    QByteArray bytes;
    try {
        bytes = multisell::readDocumentFile(path);
    } catch (const AppError &) {
        return QString();
    }
    multisell::TextFault fault;
    const std::optional<QString> text = multisell::decodeDocument(bytes, fault);
    if (!text)
        return QString(); // the opening told it already
    // Its errors only: what the server refuses, skips or stops on. The
    // warnings are the final check's.
    constexpr qsizetype kMaxTold = 10;
    const profilecheck::Result result = profilecheck::check(m_server, insideShops(path), bytes, *text, *m_catalog, 0);
    QStringList lines;
    qsizetype errors = 0;
    for (const shopcheck::Finding &finding : result.findings) {
        if (finding.severity != shopcheck::Severity::Error)
            continue;
        if (++errors <= kMaxTold)
            lines << QCoreApplication::translate("AppWindows", "строка %1: %2")
                         .arg(QString::number(finding.line), spoken(finding.messageRu, finding.message));
    }
    if (lines.isEmpty())
        return QString();
    if (errors > kMaxTold)
        lines << QCoreApplication::translate("AppWindows", "… и ещё %1").arg(QString::number(errors - kMaxTold));
    return QCoreApplication::translate("AppWindows", "Сервер профиля «%1» не загрузит файл %2 как написано:\n%3")
        .arg(profile::name(m_server), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
             lines.join(u'\n'));
}

QString AppWindows::saveQuestion(const QString &path) const
{
    if (m_server == profile::Server::Enchant)
        return QString();
    const std::optional<profile::NameFault> fault = profile::fileFault(m_server, insideShops(path));
    if (!fault)
        return QString();
    return QCoreApplication::translate("AppWindows",
                                       "Сервер профиля «%1» не возьмёт файл %2: %3.\nСохранить всё равно?")
        .arg(profile::name(m_server), QFileInfo(path).fileName(), spoken(fault->messageRu, fault->message));
}

void AppWindows::setServerFolder(const serverfolder::Found &found)
{
    m_startServer = found;
    if (!found.items.isEmpty())
        setCatalogPath(found.items);
}

namespace {

// What was found in a server's folder, for the user to confirm.
QString serverQuestion(const serverfolder::Found &found, const profile::Guess &guess)
{
    const auto place = [](const QString &path) {
        return path.isEmpty() ? QCoreApplication::translate("AppWindows", "не найдены") : QDir::toNativeSeparators(filenames::printable(path));
    };
    const QString family = guess.server ? QStringLiteral("%1 (%2)").arg(profile::name(*guess.server), guess.why)
                                        : QCoreApplication::translate("AppWindows", "не определено");
    return QCoreApplication::translate("AppWindows", "Папка сервера %1.\n\nМагазины: %2\nДанные предметов: %3\nСемейство серверов: %4\n\n"
                    "Открыть магазины и взять данные предметов как каталог?")
        .arg(QDir::toNativeSeparators(filenames::printable(found.folder)), place(found.shops), place(found.items), family);
}

} // namespace

void AppWindows::openServerFolder(const QString &chosen)
{
    const QString folder = chosen.isEmpty() ? m_files->chooseServerFolder() : chosen;
    if (folder.isEmpty())
        return;
    const serverfolder::Found found = serverfolder::find(folder);
    if (found.fault != serverfolder::Found::Fault::None)
        throw AppError(serverfolder::refusal(found));
    const profile::Guess guess = found.shops.isEmpty() ? profile::Guess{} : profile::guessServer(found.shops);
    if (!ask(Form1, serverQuestion(found, guess)))
        return;
    useServerFolder(found, guess, true);
}

void AppWindows::useServerFolder(const serverfolder::Found &found, const profile::Guess &guess, bool readCatalog)
{
    m_files->rememberServerFolder(found.folder, found.shops);
    if (readCatalog && !found.items.isEmpty()) {
        m_tellCatalog = true;
        m_readShopsAgain = !found.shops.isEmpty();
        ss->readCatalog(found.items);
    }
    if (found.shops.isEmpty())
        return;
    showShops(false, found.shops);
    if (guess.server)
        suggestServerProfile(found.shops, *guess.server, guess.why);
}

void AppWindows::afterEditorShown(const QString &catalogNotice)
{
    if (!catalogNotice.isEmpty())
        showNotice(Form1, catalogNotice);
    m_files->editorShown();
    if (const std::optional<serverfolder::Found> found = std::exchange(m_startServer, std::nullopt)) {
        guarded([this, &found] {
            const profile::Guess guess = found->shops.isEmpty() ? profile::Guess{} : profile::guessServer(found->shops);
            useServerFolder(*found, guess, false);
        });
    }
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

void AppWindows::showShops(bool choose, const QString &given)
{
    if (!Form5) {
        Form5 = new TForm5;
        Form5->setCatalog(m_catalog);
        Form5->setItemName([this](int id) { return itemnames::inCatalog(*m_catalog, id); });
        QObject::connect(Form5, &TForm5::folderRequested, Form5, [this] { guarded([this] { showShops(true); }); });
        QObject::connect(Form5, &TForm5::serverProfileChosen, Form5,
                         [this](profile::Server server, ProfileScope scope) { chooseServerProfile(server, scope); });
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
    QString folder = !given.isEmpty() ? given : choose ? QString() : Files->shopsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = Files->chooseShopsFolder();
    if (!folder.isEmpty() && folder != Form5->folder()) {
        // The profile of the folder shown is the one in force.
        m_profileFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        const ProfileChoice::InForce inForce = m_profileChoice->inForce(m_profileFolder);
        m_profileScope = inForce.scope;
        Form5->showFolder(folder);
        setServerProfile(inForce.server);
        if (m_suggestion && m_suggestion->folder == Form5->folder())
            Form5->suggestServerProfile(m_suggestion->server, m_suggestion->why);
        else if (given.isEmpty())
            guessServerOf(Form5->folder());
    }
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
