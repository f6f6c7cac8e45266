#include "gui/Unit1.h"

#include "core/format/MultisellReader.h"
#include "core/format/ProfileForm.h"
#include "core/shop/EntryComposer.h"
#include "core/shop/EntryEdit.h"
#include "core/shop/EntryCommands.h"
#include "gui/KeyTable.h"
#include "core/base/IntConv.h"
#include "core/base/Version.h"
#include "gui/About.h"
#include "gui/ErrorBox.h"
#include "gui/FindBar.h"
#include "gui/Fonts.h"
#include "gui/Highlight.h"
#include "gui/PlainText.h"
#include "gui/Pictures.h"
#include "ui_Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QMenu>
#include <QShortcut>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTextDocument>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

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
    setWindowTitle(version::editorCaption());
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
    m_levelHints << std::pair<QLineEdit *, QString>(ui->prod_ench, ui->prod_ench->toolTip());
    for (QLineEdit *edit : m_slotEnchs)
        m_levelHints << std::pair<QLineEdit *, QString>(edit, edit->toolTip());
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->text() == ui->Label6->text())
            m_levelLabels << label;
    }

    // Initial texts.
    ui->opt_shop_id->setMaxLength(shop::kShopIdMaxLength);
    const ShopDraft start = draft::startState();
    ui->opt_shop_desc->setText(start.shopDescription);
    setEntry(start.entry);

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
    // Drops land on the shop text's viewport.
    ui->memo->viewport()->installEventFilter(this);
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

    addCommands();
    addEntryCommands();
    auto *shopsShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
    connect(shopsShortcut, &QShortcut::activated, this, &TForm1::shopsRequested);
    auto *serverShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), this);
    connect(serverShortcut, &QShortcut::activated, this, &TForm1::serverFolderRequested);
    // The open button's menu: the group of commands has no free place for more.
    ui->SpeedButton18->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->SpeedButton18, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { openMenu()->popup(ui->SpeedButton18->mapToGlobal(at)); });
    setAcceptDrops(true);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::setItemName(ItemName name)
{
    if (!m_nameTips) {
        m_nameTips = new NameTips(this);
        m_nameTips->watchField(ui->prod_id);
        for (QLineEdit *field : m_slotIds)
            m_nameTips->watchField(field);
        m_nameTips->watchShopText(ui->memo);
    }
    m_nameTips->setItemName(std::move(name));
}

void TForm1::setCatalogAccess(ChooseItem choose, ShowItem show)
{
    m_chooseItem = std::move(choose);
    m_showItem = std::move(show);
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

// The counter's part of a step of the shop text's undo: undone, it goes
// back up to what it was before (never down); redone, up to the step's
// number again, or to it when the step set it (renumbering).
namespace {

// A value beside the shop text (its fields, its list tag) as a part of a step
// of the text's undo history: undone and redone with the text's own change,
// in the same edit block.
template <typename Value>
class ValueStep : public QAbstractUndoItem
{
public:
    ValueStep(Value before, Value after, std::function<void(const Value &)> set)
        : m_before(std::move(before))
        , m_after(std::move(after))
        , m_set(std::move(set))
    {
    }
    void undo() override { m_set(m_before); }
    void redo() override { m_set(m_after); }

private:
    Value m_before;
    Value m_after;
    std::function<void(const Value &)> m_set;
};

} // namespace

class TForm1::CounterStep : public QAbstractUndoItem
{
public:
    CounterStep(TForm1 *editor, std::int32_t before, CounterChange change)
        : m_editor(editor)
        , m_before(before)
        , m_change(change)
    {
    }
    void undo() override { set(std::max(m_editor->item_counter, m_before)); }
    void redo() override { set(m_change.sets ? m_change.number : std::max(m_editor->item_counter, m_change.number)); }

private:
    void set(std::int32_t counter)
    {
        m_editor->item_counter = counter;
        emit m_editor->changed();
    }

    TForm1 *m_editor;
    std::int32_t m_before;
    CounterChange m_change;
};

void TForm1::appendToMemo(const QStringList &lines, std::int32_t number)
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
    // Redone after a renumbering was undone and redone, the entry keeps its number taken.
    document->appendUndoItem(new CounterStep(this, item_counter, {number, false}));
    cursor.endEditBlock();
    ui->memo->setTextCursor(cursor);
    ui->memo->ensureCursorVisible();
}

void TForm1::SpeedButton1Click()
{
    shop::Entry next = entry();
    const shop::Entry fields = next;
    QStringList block;
    if (!shop::addEntry(next, block))
        return;
    if (m_server != profile::Server::Enchant)
        block = profileform::composeEntry(m_server, fields.product, fields.ingredients, next.counter);
    appendToMemo(block, next.counter);
    setEntry(next);
}

void TForm1::addEntryByKey()
{
    if (entry().product.id.isEmpty()) {
        sayUnderFields(tr("Запись не добавлена: нет ID продукта. Впишите его или выберите в каталоге (F4 в поле ID)"));
        return;
    }
    sayUnderFields(QString());
    SpeedButton1Click();
}

void TForm1::sayUnderFields(const QString &text)
{
    if (text.isEmpty()) {
        if (!std::exchange(m_saying, false))
            return;
        if (!m_mark.isNull()) {
            markEntry(m_mark.selectionStart(), m_mark.selectionEnd(), m_markedId);
            return;
        }
        hideUnderFields(); // unless an entry's marking ended, and took the line with it
        return;
    }
    if (!m_saying) // gone as soon as the product ID is typed or picked
        connect(ui->prod_id, &QLineEdit::textChanged, this, [this] { sayUnderFields(QString()); },
                Qt::SingleShotConnection);
    m_saying = true;
    showUnderFields(text);
}

void TForm1::showUnderFields(const QString &text)
{
    ui->marked->setText(text);
    if (ui->marked->isHidden()) {
        // The line takes the top of the shop text's place.
        const int height = ui->marked->height();
        ui->memo->setGeometry(ui->memo->geometry().adjusted(0, height, 0, 0));
        ui->Bevel1->hide();
        ui->marked->show();
    }
}

void TForm1::hideUnderFields()
{
    if (ui->marked->isHidden())
        return;
    const int height = ui->marked->height();
    ui->marked->hide();
    ui->Bevel1->show();
    ui->memo->setGeometry(ui->memo->geometry().adjusted(0, -height, 0, 0));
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

void TForm1::SpeedButton13Click()
{
    emit saveRequested();
}

void TForm1::SpeedButton18Click()
{
    emit openRequested();
}

void TForm1::addCommands()
{
    struct Command
    {
        QString text;
        QList<QKeySequence> keys;
        void (TForm1::*handler)();
    };
    const Command commands[] = {
        {tr("Взять запись в поля"), {QKeySequence(Qt::CTRL | Qt::Key_E)}, &TForm1::takeEntry},
        {tr("Заменить запись"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, &TForm1::replaceEntry},
        {tr("Добавить предмет в магазин"),
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         &TForm1::addEntryByKey},
        {tr("Очистить поля ввода"), {QKeySequence(Qt::CTRL | Qt::Key_L)}, &TForm1::SpeedButton12Click},
        {tr("Очистить магазин"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &TForm1::SpeedButton14Click},
        {tr("Сохранить магазин в XML-файл"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TForm1::SpeedButton13Click},
        {tr("Открыть магазин"), {QKeySequence(Qt::CTRL | Qt::Key_O)}, &TForm1::SpeedButton18Click},
    };
    for (const Command &command : commands) {
        auto *action = new QAction(command.text, this);
        action->setShortcuts(command.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler = command.handler] { guarded([&] { (this->*handler)(); }); });
        addAction(action);
        m_commands << action;
    }
    // F4 in an ID field opens the picker for that field.
    for (int n = 0; n <= shop::kSlotCount; ++n) {
        const shop::PickTarget target = n == 0 ? shop::PickTarget::Product : shop::slotTarget(n);
        auto *pick = new QShortcut(QKeySequence(Qt::Key_F4), pickField(target), nullptr, nullptr, Qt::WidgetShortcut);
        connect(pick, &QShortcut::activated, this, [this, target] { guarded([&] { openPicker(target); }); });
    }
    // Redo in the shop text is Ctrl+Y and Ctrl+Shift+Z on every desktop, as
    // promised: Qt binds only Ctrl+Shift+Z under X11's and KDE's schemes.
    // Where Qt binds a key itself, the text takes it first and this one stays
    // idle, so a key never redoes twice.
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
        auto *redo = new QShortcut(keys, ui->memo, nullptr, nullptr, Qt::WidgetShortcut);
        connect(redo, &QShortcut::activated, ui->memo, &QPlainTextEdit::redo);
    }
    // The shop text takes no Tab focus: F6 reaches it, and leaves it.
    auto *toText = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(toText, &QShortcut::activated, this, [this] {
        if (ui->memo->hasFocus()) {
            QWidget *back = m_beforeText ? m_beforeText.data() : ui->opt_shop_id;
            back->setFocus(Qt::ShortcutFocusReason);
        } else {
            m_beforeText = QApplication::focusWidget();
            ui->memo->setFocus(Qt::ShortcutFocusReason);
        }
    });

    ui->memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->memo, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) { showMemoMenu(position); });
    connect(ui->memo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { memoChanged(position, removed, added); });
    ui->marked->hide();
}

bool TForm1::isCommandKey(const QKeyEvent *event) const
{
    const QKeySequence pressed(event->keyCombination());
    for (const QAction *action : m_commands) {
        for (const QKeySequence &key : action->shortcuts()) {
            if (key == pressed)
                return true;
        }
    }
    return false;
}

void TForm1::showMemoMenu(const QPoint &position)
{
    // A right click without a selection puts the cursor where it was made,
    // so that taking an entry takes the one clicked on.
    if (!ui->memo->textCursor().hasSelection())
        ui->memo->setTextCursor(ui->memo->cursorForPosition(position));
    QMenu *menu = ui->memo->createStandardContextMenu(position);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addActions(m_commands);
    menu->popup(ui->memo->viewport()->mapToGlobal(position));
}

void TForm1::setServerProfile(profile::Server server)
{
    m_server = server;
    const bool readsLevel = server == profile::Server::Enchant || server == profile::Server::Decode;
    const QString name = profile::name(server);
    for (const auto &[edit, hint] : std::as_const(m_levelHints)) {
        edit->setEnabled(readsLevel);
        if (!readsLevel && edit->text().isEmpty())
            edit->setText(QStringLiteral("0")); // so that the slot still counts as filled in
        QString shown = hint;
        if (!readsLevel)
            shown = tr("Серверы профиля «%1» не читают уровень заточки: в записи его нет").arg(name);
        else if (server == profile::Server::Decode)
            shown += u'\n' + tr("Серверы профиля «%1» читают его как enchantmentLevel; 0 не записывается").arg(name);
        edit->setToolTip(shown);
        edit->setAccessibleDescription(shown);
    }
    for (QLabel *label : std::as_const(m_levelLabels))
        label->setEnabled(readsLevel);
}

void TForm1::takeEntry()
{
    const entryedit::TakenEntry taken = entryedit::take(plainText(ui->memo), ui->memo->textCursor().position(), m_server);
    shop::Entry next = entry();
    next.product = taken.product;
    next.ingredients = taken.ingredients;
    setEntry(next);
    markEntry(int(taken.begin), int(taken.end), taken.itemId);
    m_markedKept = taken.kept;
}

void TForm1::replaceEntry()
{
    if (m_mark.isNull())
        throw AppError(tr("Нет записи, взятой в поля: поставьте курсор в запись магазина и возьмите её (Ctrl+E)"));
    const shop::Entry fields = entry();
    const QString text = profileform::replacement(m_server, fields.product, fields.ingredients, m_markedId, m_markedKept);
    // One edit block: Ctrl+Z in the shop text takes the whole replace back.
    QTextCursor cursor = m_mark;
    m_replacing = true;
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    m_replacing = false;
    markEntry(cursor.position() - int(text.size()), cursor.position(), m_markedId);
}

void TForm1::markEntry(int begin, int end, const QString &itemId)
{
    m_mark = QTextCursor(ui->memo->document());
    m_mark.setPosition(begin);
    m_mark.setPosition(end, QTextCursor::KeepAnchor);
    m_markedId = itemId;
    QTextEdit::ExtraSelection marked;
    marked.cursor = m_mark;
    marked.format.setBackground(QColor(0xff, 0xf2, 0xb3));
    ui->memo->setExtraSelections({marked});
    if (itemId.isEmpty())
        showUnderFields(tr("Изменяется запись без item id: Ctrl+Shift+E запишет поля на её место"));
    else
        showUnderFields(tr("Изменяется запись item id=\"%1\": Ctrl+Shift+E запишет поля на её место").arg(itemId));
}

void TForm1::unmarkEntry()
{
    if (m_mark.isNull())
        return;
    m_mark = QTextCursor();
    m_markedId.clear();
    m_markedKept = {};
    ui->memo->setExtraSelections({});
    hideUnderFields();
}

void TForm1::memoChanged(int position, int /*removed*/, int added)
{
    if (!m_note.isEmpty())
        showShopNote(QString());
    if (m_replacing || m_mark.isNull())
        return;
    // The marked entry's cursor has already moved with the change: a change
    // that touches it is an edit of the entry by hand.
    if (position <= m_mark.selectionEnd() && position + added >= m_mark.selectionStart())
        unmarkEntry();
}

QMenu *TForm1::openMenu()
{
    if (!m_openMenu)
        m_openMenu = new QMenu(this);
    QMenu *menu = m_openMenu;
    menu->clear();
    menu->addAction(tr("Открыть магазин…"), this, [this] { guarded([this] { SpeedButton18Click(); }); });
    QAction *all = menu->addAction(tr("Все магазины папки…"), this, &TForm1::shopsRequested);
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    QAction *server = menu->addAction(tr("Открыть папку сервера…"), this, &TForm1::serverFolderRequested);
    server->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    const QStringList recent = m_recentShops ? m_recentShops() : QStringList();
    if (!recent.isEmpty())
        menu->addSeparator();
    for (const QString &path : recent) {
        QAction *action = menu->addAction(QDir::toNativeSeparators(path), this,
                                          [this, path] { emit recentShopRequested(path); });
        action->setToolTip(QDir::toNativeSeparators(path));
    }
    addReplacedMenu(menu);
    return menu;
}

void TForm1::addReplacedMenu(QMenu *menu)
{
    const QList<std::pair<QString, QString>> files = m_replacedFiles ? m_replacedFiles() : QList<std::pair<QString, QString>>();
    if (files.isEmpty())
        return;
    menu->addSeparator();
    QMenu *back = menu->addMenu(tr("Вернуть заменённый файл"));
    for (const auto &[text, kept] : files) {
        back->addAction(text, this, [this, kept = kept] { emit replacedFileRequested(kept); });
    }
}

void TForm1::setShopFile(const QString &path)
{
    if (path == m_shopFile)
        return;
    m_shopFile = path;
    showCaption();
    emit shopFileChanged(path);
}

qsizetype TForm1::shopTextSize() const
{
    return qsizetype(ui->memo->document()->characterCount()) - 1; // the document's last paragraph mark
}

void TForm1::setShopDiffers(bool differs)
{
    m_differs = differs;
    showCaption();
}

void TForm1::showCaption()
{
    if (m_shopFile.isEmpty()) {
        setWindowModified(false); // before the title loses its mark's place
        setWindowTitle(version::editorCaption());
        return;
    }
    // "[*]" in a file's name is doubled: Qt shows it as written.
    QString name = QFileInfo(m_shopFile).fileName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(QStringLiteral("%1[*] — %2").arg(name, version::editorCaption()));
    setWindowModified(m_differs);
}

void TForm1::showShopNote(const QString &text)
{
    m_note = text;
    if (!m_mark.isNull())
        return; // the entry being changed keeps the line; the note goes with the next change
    if (text.isEmpty()) {
        hideUnderFields();
        return;
    }
    showUnderFields(text);
    ui->marked->setToolTip(text);
}

void TForm1::goToShopLine(int line)
{
    const QTextBlock block = ui->memo->document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    ui->memo->setTextCursor(cursor);
    ui->memo->centerCursor();
    ui->memo->setFocus();
}

ShopDraft TForm1::state() const
{
    ShopDraft result;
    result.shopId = ui->opt_shop_id->text();
    result.shopDescription = ui->opt_shop_desc->text();
    result.entry = entry();
    result.shopText = plainText(ui->memo);
    result.listTag = m_listTag;
    result.filePath = m_shopFile;
    return result;
}

void TForm1::setShopFields(const ShopDraft &fields)
{
    ui->opt_shop_id->setText(fields.shopId);
    ui->opt_shop_desc->setText(fields.shopDescription);
    // The counter never goes down: what was added since stays numbered.
    item_counter = std::max(item_counter, fields.entry.counter);
    m_listTag = fields.listTag;
    const bool otherFile = m_shopFile != fields.filePath;
    m_shopFile = fields.filePath;
    if (otherFile) {
        showCaption();
        emit shopFileChanged(m_shopFile);
    }
    emit changed();
}

void TForm1::showShop(const ShopDraft &next)
{
    ShopDraft before = state();
    before.shopText.clear(); // the text's own undo keeps it
    ShopDraft after = next;
    after.shopText.clear();
    // The product and slots are no part of the step: what is typed there
    // after stays through Ctrl+Z in the shop text.
    shop::Entry entry = next.entry;
    entry.counter = std::max(entry.counter, item_counter);
    setEntry(entry);
    QTextCursor cursor(ui->memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(next.shopText);
    setShopFields(after);
    // The fields that change with the whole shop (opening a file, restoring a draft) in the same step.
    ui->memo->document()->appendUndoItem(new ValueStep<ShopDraft>(std::move(before), std::move(after),
                                                                  [this](const ShopDraft &fields) { setShopFields(fields); }));
    cursor.endEditBlock();
    ui->memo->setTextCursor(cursor);
    ui->memo->ensureCursorVisible();
}

bool TForm1::takeFileDrag(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drag = static_cast<QDropEvent *>(event);
    QString path;
    for (const QUrl &url : drag->mimeData()->urls()) {
        if (url.isLocalFile()) {
            path = url.toLocalFile();
            break;
        }
    }
    if (path.isEmpty())
        return false; // plain text goes where it is dropped
    drag->acceptProposedAction();
    if (type == QEvent::Drop)
        emit fileDropped(path);
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    takeFileDrag(event);
}

void TForm1::dropEvent(QDropEvent *event)
{
    takeFileDrag(event);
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

bool TForm1::isLit(const QWidget *field)
{
    return highlight::isOn(field, "lit");
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (takeFileDrag(event))
        return true;
    auto *field = qobject_cast<QWidget *>(watched);
    if (!field || watched == ui->memo->viewport())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // A box would keep some of the commands' keys (Ctrl+E moves to the
        // line's end there): the commands win.
        if (isCommandKey(static_cast<QKeyEvent *>(event))) {
            event->ignore();
            return true;
        }
        break;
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

// --- Whole entries, the find bar and the keys of the window -----------------

void TForm1::addEntryCommands()
{
    struct Command
    {
        QString text;
        QKeySequence key;
        void (TForm1::*handler)();
    };
    const Command commands[] = {
        {tr("Удалить запись"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), &TForm1::deleteEntry},
        {tr("Дублировать запись"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), &TForm1::duplicateEntry},
        {tr("Сдвинуть запись вверх"), QKeySequence(Qt::ALT | Qt::Key_Up), &TForm1::moveEntryUp},
        {tr("Сдвинуть запись вниз"), QKeySequence(Qt::ALT | Qt::Key_Down), &TForm1::moveEntryDown},
        {tr("Перенумеровать записи"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TForm1::renumberEntries},
        {tr("Привести магазин к форме профиля сервера"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), &TForm1::convertToProfile},
        {tr("Найти в тексте магазина…"), QKeySequence(Qt::CTRL | Qt::Key_F), &TForm1::openFind},
        {tr("Перейти к записи…"), QKeySequence(Qt::CTRL | Qt::Key_G), &TForm1::openGoTo},
    };
    // In the shop text's menu after the other commands, parted from them.
    auto *separator = new QAction(this);
    separator->setSeparator(true);
    m_commands << separator;
    for (const Command &command : commands) {
        auto *action = new QAction(command.text, this);
        action->setShortcut(command.key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler = command.handler] { guarded([&] { (this->*handler)(); }); });
        addAction(action);
        m_commands << action;
    }

    auto *openMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_O), this);
    connect(openMenuKey, &QShortcut::activated, this, [this] { guarded([this] { showOpenMenu(); }); });
    auto *keys = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(keys, &QShortcut::activated, this, [this] { guarded([this] { showKeys(); }); });
    makeFindBar();
}

void TForm1::replaceShopText(const QString &text, qsizetype cursorAt, std::optional<CounterChange> counter,
                             std::optional<QString> listTag)
{
    // Only the part that differs is replaced: the rest of the document, and
    // the entry being changed when it is outside that part, stay as they are.
    const QString before = plainText(ui->memo);
    const qsizetype shorter = std::min(before.size(), text.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == text[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;

    QTextDocument *document = ui->memo->document();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (head < before.size() - tail || head < text.size() - tail) {
        cursor.setPosition(int(head));
        cursor.setPosition(int(before.size() - tail), QTextCursor::KeepAnchor);
        cursor.insertText(text.sliced(head, text.size() - tail - head));
    }
    if (counter) {
        document->appendUndoItem(new CounterStep(this, item_counter, *counter));
        item_counter = counter->sets ? counter->number : std::max(item_counter, counter->number);
        emit changed();
    }
    if (listTag && *listTag != m_listTag) {
        document->appendUndoItem(new ValueStep<QString>(m_listTag, *listTag, [this](const QString &tag) {
            m_listTag = tag;
            emit changed();
        }));
        m_listTag = *listTag;
        emit changed();
    }
    cursor.endEditBlock();
    cursor.setPosition(int(std::clamp<qsizetype>(cursorAt, 0, document->characterCount() - 1)));
    ui->memo->setTextCursor(cursor);
    ui->memo->ensureCursorVisible();
}

void TForm1::deleteEntry()
{
    const entrycommands::Edit edit = entrycommands::remove(plainText(ui->memo), ui->memo->textCursor().position());
    replaceShopText(edit.text, edit.cursor);
}

void TForm1::duplicateEntry()
{
    const auto number = std::int32_t(std::uint32_t(item_counter) + 1u); // as adding numbers an entry
    const entrycommands::Edit edit = entrycommands::duplicate(plainText(ui->memo), ui->memo->textCursor().position(), number);
    if (edit.numbered)
        replaceShopText(edit.text, edit.cursor, CounterChange{number, false});
    else
        replaceShopText(edit.text, edit.cursor);
}

void TForm1::moveEntryUp()
{
    const entrycommands::Edit edit =
        entrycommands::move(plainText(ui->memo), ui->memo->textCursor().position(), entrycommands::Direction::Up);
    replaceShopText(edit.text, edit.cursor);
}

void TForm1::moveEntryDown()
{
    const entrycommands::Edit edit =
        entrycommands::move(plainText(ui->memo), ui->memo->textCursor().position(), entrycommands::Direction::Down);
    replaceShopText(edit.text, edit.cursor);
}

void TForm1::renumberEntries()
{
    const entrycommands::Renumbered result = entrycommands::renumber(plainText(ui->memo), ui->memo->textCursor().position());
    replaceShopText(result.edit.text, result.edit.cursor, CounterChange{result.count, true});
}

void TForm1::convertToProfile()
{
    const QString text = plainText(ui->memo);
    const profileform::ConvertedShop converted = profileform::convertShop(m_server, text, m_listTag);
    const QString name = profile::name(m_server);
    if (converted.shopText == text && converted.listTag == m_listTag) {
        showShopNote(tr("Магазин уже в форме профиля «%1»: менять нечего").arg(name));
        return;
    }
    // Entries given ids go on from the largest: the next one added follows them.
    replaceShopText(converted.shopText, ui->memo->textCursor().position(),
                    CounterChange{multisell::maxItemIdOf(converted.shopText), false}, converted.listTag);
    showShopNote(tr("Магазин приведён к форме профиля «%1» — Ctrl+Z в тексте магазина вернёт прежний").arg(name));
    if (converted.losses.isEmpty())
        return;
    // Told whole up to a screenful; the rest counted.
    constexpr qsizetype kShown = 20;
    QStringList lines;
    for (qsizetype i = 0; i < std::min(kShown, converted.losses.size()); ++i) {
        const profileform::Loss &loss = converted.losses[i];
        lines << (loss.line > 0 ? tr("строка %1: %2").arg(loss.line).arg(loss.message) : loss.message);
    }
    if (converted.losses.size() > kShown)
        lines << tr("… и ещё %1").arg(converted.losses.size() - kShown);
    showNotice(this, tr("В форме профиля «%1» не записано то, чего его серверы не читают (Ctrl+Z в тексте магазина вернёт всё):\n%2")
                         .arg(name, lines.join(u'\n')));
}

void TForm1::makeFindBar()
{
    m_findBar = new FindBar(ui->memo, this);
    // Its box takes the commands' keys and the focus highlight as the fields do.
    m_findBar->box()->installEventFilter(this);
    connect(m_findBar, &FindBar::goToRequested, this, [this](const QString &id) { guarded([&] { goToEntry(id); }); });
}

void TForm1::openFind()
{
    m_findBar->open(FindBar::Mode::Find);
}

void TForm1::openGoTo()
{
    m_findBar->open(FindBar::Mode::GoTo);
}

void TForm1::findNext(bool backwards)
{
    m_findBar->findNext(backwards);
}

void TForm1::goToEntry(const QString &id)
{
    const qsizetype at = entrycommands::findEntry(plainText(ui->memo), id);
    QTextCursor cursor(ui->memo->document());
    cursor.setPosition(int(at));
    ui->memo->setTextCursor(cursor);
    ui->memo->centerCursor();
    m_findBar->close();
}

void TForm1::showOpenMenu()
{
    QMenu *menu = openMenu();
    QToolButton *button = ui->SpeedButton18;
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    // Walked with the arrows from its first command.
    if (!menu->actions().isEmpty())
        menu->setActiveAction(menu->actions().constFirst());
}

void TForm1::showKeys()
{
    keytable::show(this, keytable::rows(m_commands));
}
