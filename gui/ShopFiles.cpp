#include "gui/ShopFiles.h"

#include "core/catalog/CatalogLocation.h"
#include "core/shop/EntryComposer.h"
#include "core/format/MultisellDocument.h"
#include "core/format/MultisellReader.h"
#include "core/format/ProfileForm.h"
#include "core/io/BoundedFile.h"
#include "core/io/SettingsFile.h"
#include "core/base/Translations.h"
#include "gui/DraftKeeper.h"
#include "gui/ErrorBox.h"
#include "gui/PlainText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <new>
#include <utility>

namespace {

const QString kAllFilesFilter = QStringLiteral("all files (*.*)");
const QString kFolderKey = QStringLiteral("files/folder");
const QString kRecentKey = QStringLiteral("files/recent");
const QString kShopsFolderKey = QStringLiteral("files/shops-folder");
const QString kServerFolderKey = QStringLiteral("files/server-folder");

// How long the editor waits for the draft folder once it is up: opening it
// never waits on a file, but a network folder may not answer.
constexpr std::chrono::milliseconds kOpenWait{5000};

// Says what was wrong with the settings file, and where it went.
void tellSettingsProblem(QWidget *window, const settingsfile::Access &access)
{
    if (access.problem.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(userSettingsPath());
    const QString text =
        access.movedTo.isEmpty()
            ? ShopFiles::tr("Файл настроек %1 не используется: %2").arg(path, access.problem)
            : ShopFiles::tr("Файл настроек %1 не читается (%2) и отложен: %3")
                  .arg(path, access.problem, QDir::toNativeSeparators(access.movedTo));
    showNotice(window, text);
}

// The notice naming what saving a file of elsewhere drops, or an empty text.
QString droppedNotice(const QString &path, const multisell::Dropped &dropped)
{
    if (!dropped.any())
        return QString();
    QStringList what;
    if (dropped.doctype)
        what << ShopFiles::tr("объявление DOCTYPE");
    if (dropped.instructions > 0)
        what << ShopFiles::tr("инструкции обработки (%1)").arg(dropped.instructions);
    if (dropped.comments > 0)
        what << ShopFiles::tr("комментарии вне списка (%1)").arg(dropped.comments);
    return ShopFiles::tr("При сохранении файла %1 не будет записано: %2.")
        .arg(QDir::toNativeSeparators(path), what.join(QStringLiteral(", ")));
}

// A date and time in the locale's short format, but with the whole year: a
// draft may be older than a two-digit year makes plain.
QString withWholeYear(const QLocale &locale, const QDateTime &when)
{
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    format.replace(shortYear, QStringLiteral("yyyy"));
    return locale.toString(when, format);
}

// The restore question: when the draft was kept, and which shop and file it is of.
QString restoreQuestion(const ShopDraft &draft)
{
    QStringList shop;
    shop << (draft.shopId.isEmpty() ? ShopFiles::tr("без ID") : ShopFiles::tr("ID %1").arg(draft.shopId));
    if (!draft.shopDescription.isEmpty() && draft.shopDescription != shop::kShopDescPlaceholder)
        shop << ShopFiles::tr("«%1»").arg(draft.shopDescription);
    shop << (draft.filePath.isEmpty() ? ShopFiles::tr("ещё не сохранялся в файл")
                                      : ShopFiles::tr("файл %1").arg(QDir::toNativeSeparators(draft.filePath)));
    return ShopFiles::tr("Восстановить несохранённый магазин от %1 (%2)?")
        .arg(withWholeYear(spokenLocale(), draft.savedAt.toLocalTime()), shop.join(QStringLiteral(", ")));
}

// An error met opening `path`, naming the file when it does not already:
// the reader's faults say where in the text, not which file.
QString namingFile(const QString &message, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (message.contains(shown))
        return message;
    return ShopFiles::tr("%1: %2").arg(shown, message);
}

} // namespace

ShopFiles::ShopFiles(QWidget *window, State state, Show show, SetFile setFile)
    : m_window(window)
    , m_state(std::move(state))
    , m_show(std::move(show))
    , m_setFile(std::move(setFile))
    // A draft names the bytes its file had, so that a change since is told on restoring it.
    , m_drafts(std::make_unique<DraftKeeper>([this] {
        ShopDraft now = m_state();
        now.fileDigest = m_known.value(now.filePath).digest;
        return now;
    }))
{
    connect(m_drafts.get(), &DraftKeeper::notKept, this, [this](const QString &reason) {
        showNotice(m_window, tr("Черновики не сохраняются: %1").arg(reason));
    });
    // The mark is measured once for a run of changes, not at each of them.
    m_markTimer.setSingleShot(true);
    m_markTimer.setInterval(0);
    connect(&m_markTimer, &QTimer::timeout, this, [this] { emit differs(differsNow()); });
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ShopFiles::diskChanged);
    // The folder too: a program that saves by renaming a new file over the
    // old one leaves the file's own watch on the old, gone one.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ShopFiles::diskChanged);
    if (m_window)
        m_window->installEventFilter(this);
}

ShopFiles::~ShopFiles() = default;

void ShopFiles::changed()
{
    m_drafts->changed();
    scheduleMark();
}

bool ShopFiles::differsNow() const
{
    // The text's length tells most changes without a copy of a large shop's
    // text: one of neither the saved text's length nor the empty start's
    // differs from both.
    if (m_textSize) {
        const qsizetype size = m_textSize();
        const std::optional<ShopDraft> saved = m_drafts->savedState();
        if (size != 0 && (!saved || size != saved->shopText.size()))
            return true;
    }
    return isUnsaved();
}

void ShopFiles::scheduleMark()
{
    if (!m_markTimer.isActive())
        m_markTimer.start();
}

void ShopFiles::note(const QString &text)
{
    if (m_note)
        m_note(text);
}

QString ShopFiles::digestOf(const QString &path)
{
    const boundedfile::Result file = boundedfile::read(path, multisell::kMaxDocumentBytes);
    if (!file.ok())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256).toHex());
}

void ShopFiles::watch(const QString &path)
{
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
    if (path.isEmpty())
        return;
    m_watcher->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_watcher->addPath(path);
}

void ShopFiles::shopFileChanged(const QString &path)
{
    if (path == m_current)
        return;
    m_known[m_current].saved = m_drafts->savedState();
    m_current = path;
    m_drafts->setSavedState(m_known.value(path).saved);
    m_toldDigest.clear();
    m_diskPending = false;
    watch(path);
    scheduleMark();
    if (path.isEmpty()) {
        m_lock.release();
        return;
    }
    const qint64 holder = m_lock.take(QDir(userDataFolder()).filePath(QStringLiteral("open")), path);
    if (holder != 0) {
        const QString where = holder > 0 ? tr("в другой программе (процесс %1)").arg(holder) : tr("в другой программе");
        showNotice(m_window, tr("Файл %1 уже открыт %2: что сохранит одна, перепишет сохранённое другой.")
                                 .arg(QDir::toNativeSeparators(path), where));
    }
    diskChanged(); // changed while the shop was elsewhere
}

void ShopFiles::diskChanged()
{
    if (m_current.isEmpty())
        return;
    // A file renamed over the old one is a new file to watch.
    if (!m_watcher->files().contains(m_current) && QFileInfo::exists(m_current))
        m_watcher->addPath(m_current);
    const Known known = m_known.value(m_current);
    if (known.digest.isEmpty())
        return;
    m_diskPending = true;
    checkDisk();
}

bool ShopFiles::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate && m_diskPending)
        QTimer::singleShot(0, this, &ShopFiles::checkDisk);
    return QObject::eventFilter(watched, event);
}

void ShopFiles::checkDisk()
{
    if (!m_diskPending || m_current.isEmpty())
        return;
    const QString known = m_known.value(m_current).digest;
    const QString disk = digestOf(m_current);
    if (known.isEmpty() || disk == known || disk == m_toldDigest) {
        m_diskPending = false;
        return;
    }
    // Asked in front of the editor only: not over a dialog, nor while the
    // user works in another window.
    if (QApplication::activeModalWidget() || !m_window || !m_window->isActiveWindow())
        return;
    m_diskPending = false;
    m_toldDigest = disk;
    const QString path = m_current;
    const QString shown = QDir::toNativeSeparators(path);
    if (disk.isEmpty()) {
        showNotice(m_window, tr("Файл %1 удалён или переименован другой программой: сохранение запишет его заново.").arg(shown));
        return;
    }
    if (ask(m_window, tr("Файл %1 изменён на диске другой программой. Загрузить его заново?\n"
                         "Ctrl+Z в тексте магазина вернёт то, что сейчас в редакторе; «Нет» — править дальше "
                         "(сохранение спросит, перезаписать ли файл).")
                          .arg(shown)))
        guarded([this, &path] { openFile(path); });
}

bool ShopFiles::isUnsaved() const
{
    return m_drafts->isUnsaved();
}

void ShopFiles::openDrafts()
{
    if (m_draftsRequested)
        return;
    m_draftsRequested = true;
    const QString chosenFolder = m_draftFolder;
    auto opened = std::make_shared<OpenedDrafts>();
    m_openedDrafts = opened;
    m_draftsOpening = m_background.start([chosenFolder, opened](Background::Job &) {
        try {
            opened->store = std::make_unique<DraftStore>();
            opened->store->open(chosenFolder.isEmpty() ? draftFolder() : chosenFolder);
            if (!opened->store->isOpen()) // a draft left there is still offered
                opened->error = opened->store->unavailable();
        } catch (const AppError &error) {
            *opened = {nullptr, error.message()};
        } catch (const std::bad_alloc &) {
            *opened = {nullptr, outOfMemoryText()};
        } catch (const std::exception &error) {
            *opened = {nullptr, QString::fromLocal8Bit(error.what())};
        }
    });
}

void ShopFiles::waitForDraftFolder()
{
    if (m_draftsOpening)
        m_draftsOpening->wait(kOpenWait);
}

void ShopFiles::adoptDrafts()
{
    openDrafts(); // when the editor came up without start()
    if (!m_draftsOpening)
        return;
    const std::shared_ptr<Background::Job> opening = std::exchange(m_draftsOpening, nullptr);
    const std::shared_ptr<OpenedDrafts> opened = std::exchange(m_openedDrafts, nullptr);
    if (!opening->wait(kOpenWait)) { // the job ends on its own, its store dropped
        m_draftError = tr("Папка черновиков не ответила за %1 с").arg(kOpenWait.count() / 1000);
        return;
    }
    if (opened->store)
        m_drafts->adopt(std::move(opened->store));
    m_draftError = opened->error;
}

void ShopFiles::editorShown()
{
    adoptDrafts();
    if (!m_draftError.isEmpty())
        showNotice(m_window, tr("Черновики не сохраняются: %1").arg(m_draftError));
    for (const DraftStore::SetAside &bad : m_drafts->setAside()) {
        showNotice(m_window, tr("Черновик %1 не читается (%2) и отложен: %3")
                                 .arg(bad.path, bad.reason, bad.movedTo.isEmpty() ? bad.path : bad.movedTo));
    }
    if (!m_fileToOpen.isEmpty()) {
        // The file the user named is what was asked for: no question, and a
        // waiting draft stays for the next start without a file.
        m_drafts->leaveRecovered();
        guarded([this] { openFile(m_fileToOpen); });
        return;
    }
    offerDraft();
}

void ShopFiles::offerDraft()
{
    const std::optional<ShopDraft> draft = m_drafts->recoverable();
    if (!draft)
        return;
    if (ask(m_window, restoreQuestion(*draft))) {
        ShopDraft restored = *draft;
        restored.savedAt = {};
        // Numbered past every entry of the restored text, whatever the draft says.
        restored.entry.counter = std::max(restored.entry.counter, multisell::maxItemIdOf(restored.shopText));
        m_show(restored);
        shopFileChanged(restored.filePath);
        if (!restored.filePath.isEmpty()) {
            Known &known = m_known[restored.filePath];
            known.digest = restored.fileDigest;
            known.saved.reset();
            const QString disk = digestOf(restored.filePath);
            if (!restored.fileDigest.isEmpty() && disk != restored.fileDigest) {
                m_toldDigest = disk;
                showNotice(m_window, tr("Файл %1 изменён на диске после того, как был открыт или сохранён в этом "
                                        "черновике: сохранение спросит, перезаписать ли его.")
                                         .arg(QDir::toNativeSeparators(restored.filePath)));
            }
        }
        // Kept as this program's own draft before the old one goes; when it
        // cannot be written the old one stays for the next start.
        m_drafts->flush();
        if (!m_drafts->keeping() || !m_drafts->finish(DraftKeeper::kExitWait))
            return;
    }
    m_drafts->discardRecovered();
}

void ShopFiles::closing()
{
    adoptDrafts();
    m_drafts->flush();
    m_drafts->finish(DraftKeeper::kExitWait);
}

QString ShopFiles::startFolder()
{
    // "export" in the current folder, as the current folder stands now (an
    // earlier save may have moved it); else where the user last saved or
    // opened a shop, in this run or an earlier one; else the documents
    // folder. Only a save may make a folder, so an account without one
    // starts in its home folder: a folder the dialog cannot list would show
    // as a bogus root entry.
    const QDir exportDir(QDir::current().absoluteFilePath(QStringLiteral("export")));
    if (exportDir.exists())
        return exportDir.absolutePath();
    const settingsfile::Access settings = settingsfile::read(userSettingsPath(), kFolderKey);
    tellSettingsProblem(m_window, settings);
    const QString &remembered = settings.value;
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void ShopFiles::remember(const QString &filePath, Recent recent)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir::setCurrent(folder);
    const QString path = QFileInfo(filePath).absoluteFilePath();
    // A folder or shop that cannot be remembered is no reason to interrupt;
    // something set aside in the settings' place is.
    const settingsfile::Access written = settingsfile::update(userSettingsPath(), [&](QSettings &settings) {
        settings.setValue(kFolderKey, folder);
        if (recent == Recent::No)
            return;
        // One path a line: a file name holds no line break that matters here.
        QStringList paths = settings.value(kRecentKey).toString().split(u'\n', Qt::SkipEmptyParts);
        paths.removeAll(path);
        paths.prepend(path);
        if (paths.size() > kRecentShops)
            paths.resize(kRecentShops);
        settings.setValue(kRecentKey, paths.join(u'\n'));
    });
    if (!written.movedTo.isEmpty())
        tellSettingsProblem(m_window, written);
}

QStringList ShopFiles::recentShops() const
{
    QStringList paths = settingsfile::read(userSettingsPath(), kRecentKey).value.split(u'\n', Qt::SkipEmptyParts);
    if (paths.size() > kRecentShops)
        paths.resize(kRecentShops);
    return paths;
}

QString ShopFiles::shopsFolder() const
{
    return settingsfile::read(userSettingsPath(), kShopsFolderKey).value;
}

QString ShopFiles::chooseShopsFolder()
{
    QString start = shopsFolder();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = startFolder();
    QFileDialog dialog(m_window, tr("Папка магазинов"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(start);
    QString folder = chooseFile(dialog);
    if (folder.isEmpty())
        return folder;
    QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const settingsfile::Access written = settingsfile::write(userSettingsPath(), kShopsFolderKey, absolute);
    if (!written.movedTo.isEmpty())
        tellSettingsProblem(m_window, written);
    return absolute;
}

QString ShopFiles::serverFolder() const
{
    return settingsfile::read(userSettingsPath(), kServerFolderKey).value;
}

QString ShopFiles::chooseServerFolder()
{
    QString start = serverFolder();
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = startFolder();
    QFileDialog dialog(m_window, tr("Папка сервера"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(start);
    const QString folder = chooseFile(dialog);
    return folder.isEmpty() ? folder : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

void ShopFiles::rememberServerFolder(const QString &folder, const QString &shops)
{
    const settingsfile::Access written = settingsfile::update(userSettingsPath(), [&](QSettings &settings) {
        settings.setValue(kServerFolderKey, folder);
        if (!shops.isEmpty())
            settings.setValue(kShopsFolderKey, shops);
    });
    if (!written.movedTo.isEmpty())
        tellSettingsProblem(m_window, written);
}

QFileDialog *ShopFiles::saveDialog()
{
    if (m_saveDialog)
        return m_saveDialog;
    // Qt's own dialog, so it looks and behaves the same everywhere. Made on
    // first use: building it is a good part of the start-up's work.
    auto *dialog = new QFileDialog(m_window, QStringLiteral("Save XML Tradeloom"));
    m_saveDialog = dialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({QStringLiteral("Multisell Tradeloom files (*.xml)"), kAllFilesFilter});
    dialog->setDefaultSuffix(QStringLiteral("xml"));
    dialog->setSizeGripEnabled(true);
    // Choosing a file type swaps the name's suffix for the type's; "*.*"
    // would turn "12345.xml" into "12345.*". The name the user sees and
    // accepts is the name written, so the name typed before stays.
    if (auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        auto names = std::make_shared<std::pair<QString, QString>>(); // previous, current
        connect(nameEdit, &QLineEdit::textChanged, dialog, [names](const QString &text) {
            *names = {names->second, text};
        });
        connect(dialog, &QFileDialog::filterSelected, nameEdit, [nameEdit, names] {
            if (nameEdit->text().endsWith(QLatin1String(".*")) && names->first != nameEdit->text())
                nameEdit->setText(names->first);
        });
    }
    // "*.*" means every file to our users, names without a dot included.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        if (filter != kAllFilesFilter)
            return;
        QTimer::singleShot(0, dialog, [dialog] {
            if (auto *model = dialog->findChild<QFileSystemModel *>())
                model->setNameFilters({});
        });
    });
    return dialog;
}

void ShopFiles::save()
{
    const ShopDraft current = m_state();
    QFileDialog *dialog = saveDialog();
    dialog->setDirectory(startFolder());
    const QString proposed = multisell::defaultFileName(current.shopId);
    // A shop opened from a file goes back to it, unless its ID was changed.
    if (!current.filePath.isEmpty()
        && (current.shopId.isEmpty() || QFileInfo(current.filePath).fileName() == proposed))
        dialog->selectFile(current.filePath);
    else
        dialog->selectFile(proposed);
    const QString path = chooseFile(*dialog);
    if (path.isEmpty())
        return;
    // The chosen folder is the current one from here on, saved or not.
    QDir::setCurrent(QFileInfo(path).absolutePath());
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(target);
    if (const QString question = m_saveQuestion ? m_saveQuestion(target) : QString();
        !question.isEmpty() && !ask(m_window, question)) {
        remember(path, Recent::No);
        note(tr("Не сохранено: сервер профиля не возьмёт файл %1").arg(QFileInfo(target).fileName()));
        return;
    }
    const bool exists = QFileInfo(target).isFile();
    const bool own = target == current.filePath;
    if (own && exists) {
        const QString known = m_known.value(target).digest;
        const QString disk = digestOf(target);
        if (!known.isEmpty() && disk != known) {
            if (!ask(m_window, tr("Файл %1 изменён на диске после того, как был открыт или сохранён здесь. "
                                  "Перезаписать его?\n«Нет» отменит сохранение.")
                                   .arg(shown))) {
                remember(path, Recent::No);
                note(tr("Не сохранено: файл %1 остался как есть").arg(shown));
                return;
            }
            m_toldDigest = disk;
        }
    }
    // Another shop's file is kept before it is replaced, to be brought back.
    std::optional<QByteArray> replacedBytes;
    if (exists && !own) {
        const boundedfile::Result old = boundedfile::read(target, multisell::kMaxDocumentBytes);
        if (old.ok())
            replacedBytes = old.bytes;
    }
    const QString text = profileform::documentText(m_server, current.shopDescription, current.shopText, current.listTag);
    const std::optional<QString> written = m_finalCheck ? m_finalCheck(text, path, exists && !own) : std::nullopt;
    if (!written) {
        remember(path, Recent::No);
        note(tr("Не сохранено: окончательная проверка отменена"));
        return;
    }
    if (replacedBytes) {
        try {
            replaced::keep(target, *replacedBytes);
        } catch (const AppError &error) {
            showNotice(m_window, tr("Прежний файл %1 не сохранён: %2").arg(shown, error.message()));
        }
    }
    m_setFile(target);
    shopFileChanged(target);
    m_known[target].digest = digestOf(target);
    m_toldDigest.clear();
    m_drafts->saved();
    if (*written != text) {
        // What the file holds is not what the editor builds: the shop
        // differs from it, and its draft is kept.
        m_drafts->setSavedState(std::nullopt);
        note(tr("Сохранено в %1 с правками окончательной проверки: в редакторе их нет").arg(shown));
    } else {
        note(QString());
    }
    scheduleMark();
    remember(path, Recent::Yes);
    emit fileSaved(target);
}

void ShopFiles::open()
{
    const QString shopFile = m_state().filePath;
    QFileDialog dialog(m_window, QStringLiteral("Open XML Tradeloom"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(saveDialog()->nameFilters());
    dialog.setDirectory(shopFile.isEmpty() ? startFolder() : QFileInfo(shopFile).absolutePath());
    const QString path = chooseFile(dialog);
    if (!path.isEmpty())
        openFile(path);
}

void ShopFiles::openFile(const QString &path)
{
    const multisell::OpenedShop shop = [&path] {
        try {
            return multisell::openDocument(path);
        } catch (const AppError &error) {
            throw AppError(namingFile(error.message(), path));
        } catch (const std::bad_alloc &) {
            throw AppError(namingFile(outOfMemoryText(), path));
        }
    }();
    const bool overWork = m_drafts->isUnsaved();
    const ShopDraft before = m_state();
    ShopDraft next = before;
    next.shopText = shop.shopText;
    // Set even when the file has no description: saving back then writes none.
    next.shopDescription = shop.description;
    next.shopId = shop.shopId;
    next.listTag = shop.listTag;
    // The next entry continues after the file's last one; never goes down.
    next.entry.counter = std::max(next.entry.counter, shop.maxItemId);
    next.filePath = QFileInfo(path).absoluteFilePath();
    m_show(next);
    shopFileChanged(next.filePath);
    m_known[next.filePath].digest = digestOf(next.filePath);
    m_toldDigest.clear();
    m_diskPending = false;
    remember(next.filePath, Recent::Yes);
    m_drafts->saved();
    scheduleMark();
    // Nothing is asked: the opening is one step of undo, and the line says so.
    const QString opened = QFileInfo(next.filePath).fileName();
    if (!overWork)
        note(QString());
    else if (before.filePath.isEmpty() || before.filePath == next.filePath)
        note(tr("Открыт %1 — Ctrl+Z вернёт несохранённый магазин, что был до него").arg(opened));
    else
        note(tr("Открыт %1 — Ctrl+Z вернёт несохранённый магазин %2").arg(opened, QFileInfo(before.filePath).fileName()));
    const QString notice = droppedNotice(next.filePath, shop.dropped);
    if (!notice.isEmpty())
        showNotice(m_window, notice);
    // The file is open whatever its server would do with it: told, as what saving drops is.
    if (const QString server = m_openingNotice ? m_openingNotice(next.filePath) : QString(); !server.isEmpty())
        showNotice(m_window, server);
}

QList<std::pair<QString, QString>> ShopFiles::replacedFiles() const
{
    QList<std::pair<QString, QString>> result;
    for (const replaced::Kept &kept : replaced::list()) {
        const QString when = spokenLocale().toString(kept.replacedAt.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
        result.append({tr("%1 (заменён %2)").arg(QDir::toNativeSeparators(kept.original), when), kept.keptPath});
    }
    return result;
}

void ShopFiles::bringBack(const QString &keptPath)
{
    const QList<replaced::Kept> all = replaced::list();
    const auto found = std::find_if(all.cbegin(), all.cend(), [&](const replaced::Kept &k) { return k.keptPath == keptPath; });
    if (found == all.cend())
        throw AppError(tr("Сохранённой копии %1 больше нет").arg(QDir::toNativeSeparators(keptPath)));
    const replaced::Kept &kept = *found;
    const QString shown = QDir::toNativeSeparators(kept.original);
    const QString when = spokenLocale().toString(kept.replacedAt.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm"));
    if (!ask(m_window, tr("Вернуть файл %1, каким он был до замены %2? То, что в нём сейчас, тоже сохранится, "
                          "и его можно будет вернуть.").arg(shown, when)))
        return;
    // What stands there now is kept in turn: bringing back loses nothing either.
    if (QFileInfo(kept.original).isFile()) {
        const boundedfile::Result now = boundedfile::read(kept.original, multisell::kMaxDocumentBytes);
        if (now.ok())
            replaced::keep(kept.original, now.bytes);
    }
    replaced::bringBack(kept);
    if (kept.original == m_current) {
        // The shop in the editor is no longer what its file holds.
        m_known[m_current].digest = digestOf(m_current);
        m_toldDigest.clear();
        m_drafts->setSavedState(std::nullopt);
        scheduleMark();
        note(tr("Файл %1 возвращён; магазин в редакторе от него отличается").arg(QFileInfo(kept.original).fileName()));
    } else {
        note(tr("Файл %1 возвращён").arg(shown));
    }
    emit fileSaved(kept.original);
}
