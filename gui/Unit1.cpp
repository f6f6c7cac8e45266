#include "gui/Unit1.h"

#include "core/CatalogLocation.h"
#include "core/EntryComposer.h"
#include "core/IntConv.h"
#include "core/MultisellDocument.h"
#include "core/MultisellReader.h"
#include "core/SettingsFile.h"
#include "core/Version.h"
#include "gui/About.h"
#include "gui/ErrorBox.h"
#include "gui/Fonts.h"
#include "gui/Highlight.h"
#include "gui/PlainText.h"
#include "gui/Pictures.h"
#include "ui_Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QString kAllFilesFilter = QStringLiteral("all files (*.*)");

QString editorStyleSheet()
{
    QFile file(QStringLiteral(":/style.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm1>())
{
    // The face first, so the controls are made with it rather than laid out
    // again; the style sheet after, so that it resolves their faces from it.
    setFont(fonts::sans(11));
    ui->setupUi(this);
    setStyleSheet(editorStyleSheet());
    setWindowTitle(QStringLiteral("Tradeloom maker v%1").arg(version::text()));
    setFixedSize(743, 516);
    // Every box carries the window's face itself: re-polishing a box for its
    // highlight would otherwise give it the style sheet's default face.
    const QFont boxFont = fonts::sans(11);
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setFont(boxFont);
    ui->memo->setFont(fonts::fixed());
    ui->Label1->setFont(fonts::sans(19));
    ui->Label36->setFont(fonts::sans(16));
    ui->Label37->setFont(fonts::sans(13));

    m_slotIds = {ui->in_id_1, ui->in_id_2, ui->in_id_3, ui->in_id_4, ui->in_id_5,
                 ui->in_id_6, ui->in_id_7, ui->in_id_8, ui->in_id_9};
    m_slotCounts = {ui->in_count_1, ui->in_count_2, ui->in_count_3, ui->in_count_4, ui->in_count_5,
                    ui->in_count_6, ui->in_count_7, ui->in_count_8, ui->in_count_9};
    m_slotEnchs = {ui->in_ench_1, ui->in_ench_2, ui->in_ench_3, ui->in_ench_4, ui->in_ench_5,
                   ui->in_ench_6, ui->in_ench_7, ui->in_ench_8, ui->in_ench_9};

    // Initial texts.
    ui->opt_shop_id->setMaxLength(shop::kShopIdMaxLength);
    ui->opt_shop_desc->setText(shop::kShopDescPlaceholder);
    shop::Entry initial;
    initial.product = shop::initialProduct();
    initial.ingredients.fill(shop::clearedSlot());
    setEntry(initial);

    // Notice and advertising texts.
    ui->Label34->setText(about::noticeText());
    ui->Label1->setToolTip(about::advertHint());
    ui->Label36->setText(about::mailAdvertText());
    ui->Label37->setText(about::siteAdvertText());
    ui->Label38->setText(about::messengerText());
    ui->Label39->setText(about::sponsorThanksText());
    ui->ads->setText(about::sponsorSlogan());

    const std::pair<QToolButton *, const char *> pictured[] = {
        {ui->SpeedButton1, "add"},    {ui->SpeedButton12, "clear-fields"}, {ui->SpeedButton14, "clear-shop"},
        {ui->SpeedButton13, "save"},  {ui->SpeedButton15, "about"},        {ui->SpeedButton16, "mail"},
        {ui->SpeedButton17, "web"},   {ui->SpeedButton18, "open"},
    };
    for (const auto &[button, picture] : pictured)
        button->setIcon(pictures::icon(QLatin1String(picture)));
    // The slot clear buttons' two-state picture: normal and disabled.
    const QIcon clearIcon = pictures::icon(QStringLiteral("clear-slot"), QStringLiteral("clear-slot-disabled"));
    for (QToolButton *button : {ui->SpeedButton19, ui->SpeedButton20, ui->SpeedButton21, ui->SpeedButton22, ui->SpeedButton23,
                                ui->SpeedButton24, ui->SpeedButton25, ui->SpeedButton26, ui->SpeedButton27})
        button->setIcon(clearIcon);

    // Focus highlighting and the click rule: every edit box and the shop text.
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits)
        edit->installEventFilter(this);
    ui->memo->installEventFilter(this);
    connect(ui->in_id_4, &QLineEdit::textChanged, this, [this] { in_id_4Change(); });
    for (QLineEdit *edit : edits)
        connect(edit, &QLineEdit::textChanged, this, &TForm1::changed);
    connect(ui->memo, &QPlainTextEdit::textChanged, this, &TForm1::changed);
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::changed);

    const std::pair<QToolButton *, void (TForm1::*)()> bindings[] = {
        {ui->SpeedButton1, &TForm1::SpeedButton1Click},   {ui->SpeedButton12, &TForm1::SpeedButton12Click},
        {ui->SpeedButton13, &TForm1::SpeedButton13Click}, {ui->SpeedButton14, &TForm1::SpeedButton14Click},
        {ui->SpeedButton15, &TForm1::SpeedButton15Click}, {ui->SpeedButton16, &TForm1::SpeedButton16Click},
        {ui->SpeedButton17, &TForm1::SpeedButton17Click}, {ui->SpeedButton18, &TForm1::SpeedButton18Click},
        {ui->SpeedButton2, &TForm1::SpeedButton2Click},
        {ui->SpeedButton3, &TForm1::SpeedButton3Click},   {ui->SpeedButton5, &TForm1::SpeedButton5Click},
        {ui->SpeedButton9, &TForm1::SpeedButton9Click},   {ui->SpeedButton4, &TForm1::SpeedButton4Click},
        {ui->SpeedButton6, &TForm1::SpeedButton6Click},   {ui->SpeedButton10, &TForm1::SpeedButton10Click},
        {ui->SpeedButton7, &TForm1::SpeedButton7Click},   {ui->SpeedButton8, &TForm1::SpeedButton8Click},
        {ui->SpeedButton11, &TForm1::SpeedButton11Click}, {ui->SpeedButton19, &TForm1::SpeedButton19Click},
        {ui->SpeedButton20, &TForm1::SpeedButton20Click}, {ui->SpeedButton21, &TForm1::SpeedButton21Click},
        {ui->SpeedButton22, &TForm1::SpeedButton22Click}, {ui->SpeedButton23, &TForm1::SpeedButton23Click},
        {ui->SpeedButton24, &TForm1::SpeedButton24Click}, {ui->SpeedButton25, &TForm1::SpeedButton25Click},
        {ui->SpeedButton26, &TForm1::SpeedButton26Click}, {ui->SpeedButton27, &TForm1::SpeedButton27Click},
    };
    for (const auto &[button, handler] : bindings) {
        connect(button, &QToolButton::clicked, this, [this, handler = handler] { guarded([&] { (this->*handler)(); }); });
    }

    auto *openShortcut = new QShortcut(QKeySequence::Open, this);
    connect(openShortcut, &QShortcut::activated, this, [this] { guarded([this] { SpeedButton18Click(); }); });
    setAcceptDrops(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setCatalogAccess(ChooseItem choose, ShowItem show)
{
    m_chooseItem = std::move(choose);
    m_showItem = std::move(show);
}

void TForm1::setFinalCheck(FinalCheck check)
{
    m_finalCheck = std::move(check);
}

QFileDialog *TForm1::saveDialog()
{
    if (Save)
        return Save;
    // Qt's own dialog, so it looks and behaves the same everywhere. Made on
    // first use: building it is a good part of the start-up's work.
    Save = new QFileDialog(this, QStringLiteral("Save XML Tradeloom"));
    Save->setOption(QFileDialog::DontUseNativeDialog);
    Save->setOption(QFileDialog::DontConfirmOverwrite);
    Save->setAcceptMode(QFileDialog::AcceptSave);
    Save->setFileMode(QFileDialog::AnyFile);
    Save->setNameFilters({QStringLiteral("Multisell Tradeloom files (*.xml)"), kAllFilesFilter});
    Save->setDefaultSuffix(QStringLiteral("xml"));
    Save->setSizeGripEnabled(true);
    // Choosing a file type swaps the name's suffix for the type's; "*.*"
    // would turn "12345.xml" into "12345.*". The name the user sees and
    // accepts is the name written, so the name typed before stays.
    if (auto *nameEdit = Save->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))) {
        auto names = std::make_shared<std::pair<QString, QString>>(); // previous, current
        connect(nameEdit, &QLineEdit::textChanged, Save, [names](const QString &text) {
            *names = {names->second, text};
        });
        connect(Save, &QFileDialog::filterSelected, nameEdit, [nameEdit, names] {
            if (nameEdit->text().endsWith(QLatin1String(".*")) && names->first != nameEdit->text())
                nameEdit->setText(names->first);
        });
    }
    // "*.*" means every file to our users, names without a dot included.
    connect(Save, &QFileDialog::filterSelected, this, [this](const QString &filter) {
        if (filter != kAllFilesFilter)
            return;
        QTimer::singleShot(0, Save, [this] {
            if (auto *model = Save->findChild<QFileSystemModel *>())
                model->setNameFilters({});
        });
    });

    return Save;
}

void TForm1::FormCreate()
{
    item_counter = 0;
}

QLineEdit *TForm1::pickField(shop::PickTarget target) const
{
    return target == shop::PickTarget::Product ? ui->prod_id : inId(shop::slotOf(target));
}

shop::Entry TForm1::entry() const
{
    shop::Entry result;
    result.product = {ui->prod_id->text(), ui->prod_count->text(), ui->prod_ench->text(), ui->prod_desc->text()};
    for (int n = 1; n <= shop::kSlotCount; ++n)
        result.ingredients[size_t(n - 1)] = {inId(n)->text(), inCount(n)->text(), inEnch(n)->text()};
    result.clearFields = ui->CheckBox1->isChecked();
    result.counter = item_counter;
    return result;
}

namespace {

// Only a changed text is written, so a box the user is in keeps its caret,
// and in_id_4 lights up only for a real change.
void setText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

void TForm1::setEntry(const shop::Entry &entry)
{
    setText(ui->prod_id, entry.product.id);
    setText(ui->prod_count, entry.product.count);
    setText(ui->prod_ench, entry.product.ench);
    setText(ui->prod_desc, entry.product.desc);
    for (int n = 1; n <= shop::kSlotCount; ++n) {
        const shop::Slot &slot = entry.ingredients[size_t(n - 1)];
        setText(inId(n), slot.id);
        setText(inCount(n), slot.count);
        setText(inEnch(n), slot.ench);
    }
    ui->CheckBox1->setChecked(entry.clearFields);
    item_counter = entry.counter;
}

void TForm1::appendToMemo(const QStringList &lines)
{
    // Works at the end of the document, so the cost is the block's, not the
    // shop's; one edit block, so Ctrl+Z takes the whole entry back.
    QTextDocument *document = ui->memo->document();
    shop::TextEnd end = shop::TextEnd::Open;
    if (document->isEmpty())
        end = shop::TextEnd::Empty;
    else if (document->blockCount() > 1 && document->lastBlock().length() == 1)
        end = shop::TextEnd::LineBreak;

    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    cursor.insertText(shop::appendedText(end, lines));
    cursor.endEditBlock();
    ui->memo->setTextCursor(cursor);
    ui->memo->ensureCursorVisible();
}

void TForm1::SpeedButton1Click()
{
    shop::Entry next = entry();
    QStringList block;
    if (!shop::addEntry(next, block))
        return;
    appendToMemo(block);
    setEntry(next);
}

void TForm1::SpeedButton12Click()
{
    shop::Entry cleared = entry();
    cleared.product = shop::clearedProduct();
    cleared.ingredients.fill(shop::clearedSlot());
    setEntry(cleared);
}

void TForm1::clearSlot(int n)
{
    shop::Entry cleared = entry();
    cleared.ingredients[size_t(n - 1)] = shop::clearedSlot();
    setEntry(cleared);
}

void TForm1::SpeedButton14Click()
{
    // Removing the text as one edit, not resetting the document, keeps it in
    // the undo history: Ctrl+Z in the shop text brings the shop back.
    QTextCursor cursor(ui->memo->document());
    cursor.select(QTextCursor::Document);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
}

namespace {

const QString kFolderKey = QStringLiteral("files/folder");

// Says what was wrong with the settings file, and where it went.
void tellSettingsProblem(const settingsfile::Access &access)
{
    if (access.problem.isEmpty())
        return;
    const QString path = QDir::toNativeSeparators(userSettingsPath());
    const QString text =
        access.movedTo.isEmpty()
            ? QCoreApplication::translate("TForm1", "Файл настроек %1 не используется: %2").arg(path, access.problem)
            : QCoreApplication::translate("TForm1", "Файл настроек %1 не читается (%2) и отложен: %3")
                  .arg(path, access.problem, QDir::toNativeSeparators(access.movedTo));
    QMessageBox::warning(QApplication::activeWindow(), kApplicationTitle, text);
}

} // namespace

QString TForm1::startFolder()
{
    // "export" in the current folder, as the current folder stands now (an
    // earlier save may have moved it); else where the user last saved or
    // opened a shop, in this run or an earlier one; else the documents
    // folder, never loose in the home folder.
    const QDir exportDir(QDir::current().absoluteFilePath(QStringLiteral("export")));
    if (exportDir.exists())
        return exportDir.absolutePath();
    const settingsfile::Access settings = settingsfile::read(userSettingsPath(), kFolderKey);
    tellSettingsProblem(settings);
    const QString &remembered = settings.value;
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    return documents;
}

void TForm1::rememberFolder(const QString &filePath)
{
    // The chosen folder becomes the current one, and is kept for later runs.
    const QString folder = QFileInfo(filePath).absolutePath();
    QDir::setCurrent(folder);
    // A folder that cannot be remembered is no reason to interrupt; something
    // set aside in the settings' place is.
    const settingsfile::Access written = settingsfile::write(userSettingsPath(), kFolderKey, folder);
    if (!written.movedTo.isEmpty())
        tellSettingsProblem(written);
}

void TForm1::SpeedButton13Click()
{
    QFileDialog *dialog = saveDialog();
    dialog->setDirectory(startFolder());
    const QString proposed = multisell::defaultFileName(ui->opt_shop_id->text());
    // A shop opened from a file goes back to it, unless its ID was changed.
    if (!m_shopFile.isEmpty() && (ui->opt_shop_id->text().isEmpty() || QFileInfo(m_shopFile).fileName() == proposed))
        dialog->selectFile(m_shopFile);
    else
        dialog->selectFile(proposed);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    m_saveFileName = dialog->selectedFiles().constFirst();
    rememberFolder(m_saveFileName);
    const QString text = multisell::documentText(ui->opt_shop_desc->text(), plainText(ui->memo));
    if (m_finalCheck && m_finalCheck(text, m_saveFileName)) {
        m_shopFile = m_saveFileName;
        emit saved();
    }
}

void TForm1::SpeedButton18Click()
{
    QFileDialog dialog(this, QStringLiteral("Open XML Tradeloom"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(saveDialog()->nameFilters());
    dialog.setDirectory(m_shopFile.isEmpty() ? startFolder() : QFileInfo(m_shopFile).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openShop(dialog.selectedFiles().constFirst());
}

void TForm1::openShop(const QString &path)
{
    const multisell::OpenedShop shop = multisell::openDocument(path);
    replaceShopText(shop.shopText);
    // Set even when the file has no description: saving back then writes none.
    ui->opt_shop_desc->setText(shop.description);
    ui->opt_shop_id->setText(shop.shopId);
    // The next entry continues after the file's last one; never goes down.
    item_counter = std::max(item_counter, shop.maxItemId);
    m_shopFile = QFileInfo(path).absoluteFilePath();
    rememberFolder(m_shopFile);
}

void TForm1::replaceShopText(const QString &text)
{
    // One edit of the shop text, so Ctrl+Z there brings back the shop that was.
    QTextCursor cursor(ui->memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    ui->memo->setTextCursor(cursor);
    ui->memo->ensureCursorVisible();
}

ShopDraft TForm1::draft() const
{
    const shop::Entry current = entry();
    ShopDraft result;
    result.shopId = ui->opt_shop_id->text();
    result.shopDescription = ui->opt_shop_desc->text();
    result.product = current.product;
    result.ingredients = current.ingredients;
    result.clearFields = current.clearFields;
    result.shopText = plainText(ui->memo);
    result.itemCounter = current.counter;
    result.filePath = m_shopFile;
    return result;
}

void TForm1::restoreDraft(const ShopDraft &draft)
{
    ui->opt_shop_id->setText(draft.shopId);
    ui->opt_shop_desc->setText(draft.shopDescription);
    setEntry({draft.product, draft.ingredients, draft.clearFields, draft.itemCounter});
    replaceShopText(draft.shopText);
    m_shopFile = draft.filePath;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.constFirst().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString path = urls.constFirst().toLocalFile();
    guarded([this, &path] { openShop(path); });
}

void TForm1::SpeedButton15Click()
{
    about::showAboutBox();
}

void TForm1::SpeedButton16Click()
{
    about::openMail();
}

void TForm1::SpeedButton17Click()
{
    about::openSite();
}

void TForm1::openPicker(shop::PickTarget target)
{
    pick_target = target;
    if (!m_chooseItem)
        return;
    if (const std::optional<shop::PickedItem> item = m_chooseItem()) {
        pickField(target)->setText(QString::number(item->id));
        if (target == shop::PickTarget::Product)
            ui->prod_desc->setText(item->name);
    }
    // The list opens next time on the item the field now names.
    const QString text = pickField(target)->text();
    if (!text.isEmpty() && m_showItem)
        m_showItem(StrToInt(text));
}

void TForm1::opt_shop_descClick()
{
    if (shop::clickClears(ui->opt_shop_desc->text(), shop::kShopDescPlaceholder))
        ui->opt_shop_desc->clear();
}

void TForm1::prod_descClick()
{
    if (shop::clickClears(ui->prod_desc->text(), shop::kProdDescPlaceholder))
        ui->prod_desc->clear();
}

void TForm1::in_id_4Change()
{
    highlight::set(ui->in_id_4, "lit", true);
}

void TForm1::showNotice(const QString &text)
{
    QMessageBox::warning(this, kApplicationTitle, text);
}

bool TForm1::ask(const QString &question)
{
    QMessageBox box(QMessageBox::Question, kApplicationTitle, question, QMessageBox::Yes | QMessageBox::No, this);
    box.button(QMessageBox::Yes)->setText(tr("Да"));
    box.button(QMessageBox::No)->setText(tr("Нет"));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool TForm1::isLit(const QWidget *field)
{
    return highlight::isOn(field, "lit");
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        highlight::set(field, "lit", true);
        break;
    case QEvent::FocusOut: {
        // Focus moving to another window (a modal picker, a message box) is
        // no exit from the field: it stays lit, as it was.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            highlight::set(field, "lit", false);
        break;
    }
    case QEvent::MouseButtonRelease:
        // Only a left click: a middle click pastes here.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            break;
        if (watched == ui->opt_shop_desc)
            guarded([this] { opt_shop_descClick(); });
        else if (watched == ui->prod_desc)
            guarded([this] { prod_descClick(); });
        break;
    default:
        break;
    }
    return false;
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        ui->opt_shop_id->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::FormClose()
{
    // The owner closes the hidden main window, which ends the program.
    emit closed();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    event->accept();
    FormClose();
}
