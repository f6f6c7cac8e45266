// The editor without the mouse: an entry of the shop text taken into the
// fields and put back (one step of the shop text's undo), the commands'
// keys from anywhere in the window, both redo keys in the shop text, the shop text's context menu, and every
// control of the windows, the shops window's too, named for a screen reader.

#include "tests/support/GuiTestSupport.h"
#include "gui/PlainText.h"
#include "gui/Unit5.h"

#include <QAccessible>
#include <QListWidget>
#include <QScopeGuard>

using namespace guitest;

namespace {

// The tests find their places here by the first occurrence of a string, so text added above an
// entry must not repeat one they search for. Entry 1 has one ingredient and entry 2 has none,
// which is what lets a take show that unused slots are emptied.
const QString kShop = QStringLiteral("\n"
                                     "  <!-- Sword -->\n"
                                     "  <item id=\"1\">\n"
                                     "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                     "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
                                     "  </item>\n"
                                     "\n"
                                     "  <!-- Shield -->\n"
                                     "  <item id=\"2\">\n"
                                     "    <production id=\"13\" count=\"1\" enchant=\"0\"/>\n"
                                     "  </item>\n");

// The shop text holding kShop with the cursor at the first `at`.
void cursorAt(const QString &at)
{
    // Setting the whole text also drops the undo history, so undo in a test can go back no further
    // than kShop.
    shopText()->setPlainText(kShop);
    QTextCursor cursor = shopText()->textCursor();
    // `at` must be copied from kShop exactly: a string it lacks gives -1, which Qt refuses with a
    // warning, leaving the cursor where it was.
    cursor.setPosition(int(kShop.indexOf(at)));
    // textCursor() hands out a copy, so the move counts only once it is set back.
    shopText()->setTextCursor(cursor);
}

// The line is visible while an entry is taken into the fields, and its text names that entry's
// item id.
QLabel *markedLine()
{
    return child<QLabel>(Form1, "marked");
}

// Types `text` over what a field holds.
void retype(QLineEdit *field, const QString &text)
{
    // With everything selected the first key typed replaces the old value. An empty `text` presses
    // no key, so it would leave the field as it was.
    focusOn(field);
    field->selectAll();
    QTest::keyClicks(field, text);
}

// A control as the lists of the walk name it: Qt's own parts by their box.
QString nameOf(const QWidget *widget)
{
    // A nameless QToolButton inside "filter" comes out as "filter/QToolButton", so a failure tells
    // where to look; a nameless top window gives an empty string.
    if (!widget->objectName().isEmpty() || !widget->parentWidget())
        return widget->objectName();
    return widget->parentWidget()->objectName() + u'/' + QString::fromLatin1(widget->metaObject()->className());
}

// Every control a user can reach named, and described where it has a hint.
// With `own`, the name and description must be set on the control itself,
// the description saying what its hint says: the names Qt makes up from a
// button's text or a box's label would hide a name the control lost.
void walk(QAccessibleInterface *node, QStringList &unnamed, QStringList &undescribed, bool own = false)
{
    // Only these roles must have a name. Anything else, such as a label or a frame, may go
    // without, but its hint is still checked and its children are still walked.
    static const QList<QAccessible::Role> interactive = {
        QAccessible::PushButton, QAccessible::CheckBox, QAccessible::RadioButton, QAccessible::EditableText,
        QAccessible::SpinBox,    QAccessible::ComboBox, QAccessible::Table,       QAccessible::List,
    };
    QWidget *widget = qobject_cast<QWidget *>(node->object());
    if (widget) {
        // accessibleName() holds only what was set on the widget, while the node's text may be a
        // name Qt derived from elsewhere.
        const QString name = own ? widget->accessibleName() : node->text(QAccessible::Name);
        if (interactive.contains(node->role()) && name.trimmed().isEmpty())
            unnamed << nameOf(widget);
        QString hint = widget->toolTip();
        // With `own`, a line edit without a tooltip is held to its placeholder instead, as that is
        // then the hint the user sees.
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget); own && hint.isEmpty() && edit)
            hint = edit->placeholderText();
        // The strict rule: the description must equal the hint word for word. A control without a
        // hint needs none.
        if (own && widget->accessibleDescription() != hint && !hint.isEmpty())
            undescribed << nameOf(widget);
        // The loose rule: any description will do, whatever its wording.
        if (!own && !hint.isEmpty() && node->text(QAccessible::Description).isEmpty())
            undescribed << nameOf(widget);
    }
    // Goes down the tree depth first. A null child is passed over, and so is one standing for the
    // same object as this node, which would otherwise be reported twice.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        // The rows of views are walked by the row checks below.
        if (child && child->object() != node->object() && qobject_cast<QWidget *>(child->object()))
            walk(child, unnamed, undescribed, own);
    }
}

} // namespace

// QtTest runs each private slot as a test, and one with a `_data` partner once for every row of
// it. Each run makes a new Session, while the windows are reached through global pointers.
class TstKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void takeChangeAndReplaceWithoutTheMouse()
    {
        Session s;
        s.startWith(200);
        cursorAt(QStringLiteral("count=\"100\""));
        // Entry 1 fills slot 1 only, so this 77 can go only if taking an entry clears the other
        // slots.
        inId(5)->setText(QStringLiteral("77")); // an unused slot is cleared
        focusOn(box("prod_id"));
        QTest::keyClick(box("prod_id"), Qt::Key_F6); // the shop text, which Tab passes over
        QTRY_COMPARE(QApplication::focusWidget(), shopText());
        QTest::keyClick(shopText(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(s.errors, QStringList());
        QCOMPARE(box("prod_id")->text(), QStringLiteral("12"));
        // The description comes from the comment line above the item, "<!-- Sword -->".
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("Sword"));
        QCOMPARE(inId(1)->text(), QStringLiteral("57"));
        QCOMPARE(inCount(1)->text(), QStringLiteral("100"));
        QCOMPARE(inId(5)->text(), QString());
        QCOMPARE(inCount(5)->text(), QStringLiteral("0"));
        // This is the item's own id, not the ID of its product, which is 12.
        QCOMPARE(Form1->changedItemId(), QStringLiteral("1"));
        QVERIFY(markedLine()->isVisible());
        QVERIFY(markedLine()->text().contains(QStringLiteral("item id=\"1\"")));
        // The highlight is an extra selection, which is no part of the document, so it changes
        // neither the text nor its undo history.
        QCOMPARE(shopText()->extraSelections().size(), 1);

        retype(box("prod_count"), QStringLiteral("7"));
        QTest::keyClick(box("prod_count"), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.errors, QStringList());
        // The "12" in the pattern matters: count="1" alone would also fit the production of the
        // Shield entry.
        const QString replaced = QString(kShop).replace(QStringLiteral("\"12\" count=\"1\""), QStringLiteral("\"12\" count=\"7\""));
        QCOMPARE(plainText(shopText()), replaced);
        QCOMPARE(Form1->changedItemId(), QStringLiteral("1")); // still marked: change and replace again

        // One step of the shop text's undo, both ways.
        QTest::keyClick(box("prod_count"), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), shopText());
        // A single undo must give back all of kShop. Were the old entry's removal and the new
        // one's insertion two steps, this would stop halfway, with the entry gone.
        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(plainText(shopText()), kShop);
        QTest::keyClick(shopText(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(plainText(shopText()), replaced);
        // F6 again: back to the field it came from.
        QTest::keyClick(shopText(), Qt::Key_F6);
        QTRY_COMPARE(QApplication::focusWidget(), box("prod_count"));
    }

    // `at` is where a letter is typed after entry 1 has been taken. The comment line belongs to
    // the entry, so typing there ends the marking too, while the Shield entry lies outside it.
    void editingTheMarkedEntryByHandEndsTheMarking_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("stillMarked");
        QTest::newRow("inside the entry") << QStringLiteral("count=\"100\"") << false;
        QTest::newRow("on its comment line") << QStringLiteral("Sword") << false;
        QTest::newRow("in the next entry") << QStringLiteral("Shield") << true;
    }

    void editingTheMarkedEntryByHandEndsTheMarking()
    {
        QFETCH(QString, at);
        QFETCH(bool, stillMarked);
        Session s;
        s.startWith(200);
        cursorAt(QStringLiteral("<item id=\"1\""));
        focusOn(shopText());
        QTest::keyClick(shopText(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(Form1->changedItemId(), QStringLiteral("1"));
        // Moved by hand and not with cursorAt(), which would replace the whole text, the marked
        // entry included. Taking changes no text, so positions counted in kShop still hold.
        QTextCursor cursor = shopText()->textCursor();
        cursor.setPosition(int(kShop.indexOf(at)));
        shopText()->setTextCursor(cursor);
        QTest::keyClick(shopText(), Qt::Key_X);
        // The id, the line and the highlight have to agree: either all three are there or all
        // three are gone.
        QCOMPARE(Form1->changedItemId().isEmpty(), !stillMarked);
        QCOMPARE(markedLine()->isVisible(), stillMarked);
        QCOMPARE(shopText()->extraSelections().size(), stillMarked ? 1 : 0);
    }

    void refusalsShowWhy_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("error");
        // The string starts at the line break of the empty line between the entries, so the cursor
        // belongs to neither of them.
        QTest::newRow("take between entries")
            << QStringLiteral("\n  <!-- Shield") << Qt::KeyboardModifiers(Qt::ControlModifier)
            << QStringLiteral("Курсор не в записи магазина: поставьте его в запись, от строки комментария до </item>.");
        // Here the cursor does stand in an entry, but no Ctrl+E came before, so there is nothing
        // to replace.
        QTest::newRow("replace with nothing taken")
            << QStringLiteral("Sword") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringLiteral("Нет записи, взятой в поля: поставьте курсор в запись магазина и возьмите её (Ctrl+E)");
    }

    void refusalsShowWhy()
    {
        QFETCH(QString, at);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, error);
        Session s;
        s.startWith(200);
        cursorAt(at);
        focusOn(shopText());
        QTest::keyClick(shopText(), Qt::Key_E, modifiers);
        // Exactly one message, and a refused command leaves both the shop text and the fields as
        // they were.
        QCOMPARE(s.errors, QStringList{error});
        QCOMPARE(plainText(shopText()), kShop);
        QCOMPARE(box("prod_id")->text(), QString());
    }

    // Each command's key, pressed where the focus happens to be.
    void commandKeysWorkFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        // The test compares these words literally to decide which effect to expect. "none" equals
        // no command it asks about, so in that row every effect has to be absent.
        QTest::addColumn<QString>("command");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("add, Ctrl+Enter in the product ID") << "prod_id" << int(Qt::Key_Return) << ctrl << "add";
        // The keypad's Enter has a key code of its own, Key_Enter and not Key_Return, so a
        // shortcut for Ctrl+Return alone would not answer to it.
        QTest::newRow("add, keypad Ctrl+Enter in the shop text")
            << "memo" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << "add";
        QTest::newRow("take, Ctrl+E in a count") << "in_count_3" << int(Qt::Key_E) << ctrl << "take";
        QTest::newRow("clear the fields, Ctrl+L in a count") << "in_count_3" << int(Qt::Key_L) << ctrl << "clear fields";
        QTest::newRow("clear the shop, Ctrl+N in the description") << "opt_shop_desc" << int(Qt::Key_N) << ctrl << "clear shop";
        QTest::newRow("save, Ctrl+S in the shop text") << "memo" << int(Qt::Key_S) << ctrl << "save";
        QTest::newRow("open, Ctrl+O in a slot") << "in_id_9" << int(Qt::Key_O) << ctrl << "open";
        QTest::newRow("pick, F4 in slot 3's ID") << "in_id_3" << int(Qt::Key_F4) << Qt::KeyboardModifiers() << "pick";
        QTest::newRow("F4 elsewhere picks nothing") << "in_count_3" << int(Qt::Key_F4) << Qt::KeyboardModifiers() << "none";
    }

    void commandKeysWorkFromAnywhere()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, command);
        Session s;
        s.startWith(200);
        // The cursor stands in entry 2, so a take must report item id 2 and, as that entry has no
        // ingredients, empty slot 2.
        cursorAt(QStringLiteral("Shield"));
        // Add needs a product ID, and 42 occurs nowhere in kShop, so finding it in the text later
        // proves that an entry was added.
        box("prod_id")->setText(QStringLiteral("42"));
        inId(2)->setText(QStringLiteral("8"));
        // The spies count only signals sent after they are made, so they have to exist before the
        // key is pressed.
        QSignalSpy saves(Form1, &TForm1::saveRequested);
        QSignalSpy opens(Form1, &TForm1::openRequested);
        setNextFileName(QString()); // the save or open dialog is cancelled
        bool picked = false;
        // The picker is modal, so its keys are arranged before F4 is pressed: 5 in the number
        // search goes to row 5 and Return picks it.
        if (command == QLatin1String("pick")) {
            whenModal(Form3, [&picked] {
                picked = true;
                QTest::keyClicks(child<QLineEdit>(Form3, "Edit1"), QStringLiteral("5"));
                QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Return);
            });
        }
        // Looked up as a plain QWidget because `focus` may name a line edit or the shop text
        // itself.
        QWidget *field = child<QWidget>(Form1, focus);
        focusOn(field);
        QTest::keyClick(field, Qt::Key(key), modifiers);
        QCOMPARE(s.errors, QStringList());

        const QString text = plainText(shopText());
        // From here each effect is checked both ways: it must follow its own command and no other.
        // For the "save" row that means one save request, no open request, no production 42, a
        // text that is not empty and slot 2 still filled.
        QCOMPARE(text.contains(QStringLiteral("<production id=\"42\"")), command == QLatin1String("add"));
        QCOMPARE(text.isEmpty(), command == QLatin1String("clear shop"));
        QCOMPARE(Form1->changedItemId(), command == QLatin1String("take") ? QStringLiteral("2") : QString());
        QCOMPARE(inId(2)->text().isEmpty(), command == QLatin1String("clear fields") || command == QLatin1String("take"));
        QCOMPARE(saves.size(), command == QLatin1String("save") ? 1 : 0);
        QCOMPARE(opens.size(), command == QLatin1String("open") ? 1 : 0);
        QCOMPARE(picked, command == QLatin1String("pick"));
        // The picked ID lands in the slot whose ID field had the focus; in the other rows slot 3
        // stays empty.
        QCOMPARE(inId(3)->text(), command == QLatin1String("pick") ? QStringLiteral("5") : QString());
        // Keys and all, the picture buttons keep their hints and stay out of the Tab order.
        QCOMPARE(button("SpeedButton1")->toolTip(), QStringLiteral("Добавить предмет в магазин"));
        QCOMPARE(button("SpeedButton1")->focusPolicy(), Qt::NoFocus);
        setNextFileName(QString());
    }

    // Both redo keys the program promises bring back one step of the shop
    // text each, whatever Qt binds on the platform (its X11 scheme has
    // Ctrl+Shift+Z only); Ctrl+Z takes one back.
    void redoKeysInTheShopText_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("redoModifiers");
        QTest::addColumn<int>("redoKey");
        QTest::newRow("Ctrl+Y") << Qt::KeyboardModifiers(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
    }

    void redoKeysInTheShopText()
    {
        QFETCH(Qt::KeyboardModifiers, redoModifiers);
        QFETCH(int, redoKey);
        // Only written to the log, to help explain a failure on some platform; the result of the
        // test does not depend on it.
        QStringList bound;
        for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Redo))
            bound << keys.toString(QKeySequence::PortableText);
        qInfo("Qt's own redo keys on %s: %s", qPrintable(QGuiApplication::platformName()), qPrintable(bound.join(u", ")));

        Session s;
        s.startWith(200);
        cursorAt(QStringLiteral("Shield")); // a new text: no undo history yet
        focusOn(shopText());
        // The two steps lead through three different texts, kShop, empty and `added`, so each undo
        // or redo below can be told by the text it leaves.
        QTest::keyClick(shopText(), Qt::Key_N, Qt::ControlModifier); // clear the shop: one step
        QCOMPARE(plainText(shopText()), QString());
        box("prod_id")->setText(QStringLiteral("42"));
        QTest::keyClick(shopText(), Qt::Key_Return, Qt::ControlModifier); // add an entry: another
        const QString added = plainText(shopText());
        QVERIFY(added.contains(QStringLiteral("<production id=\"42\"")));

        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(plainText(shopText()), QString());
        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(plainText(shopText()), kShop);
        // One press must redo one step only. If the key were handled twice, once by Qt and once by
        // the program, this would already show `added` and not the empty text.
        QTest::keyClick(shopText(), Qt::Key(redoKey), redoModifiers);
        QCOMPARE(plainText(shopText()), QString());
        QTest::keyClick(shopText(), Qt::Key(redoKey), redoModifiers);
        QCOMPARE(plainText(shopText()), added);
        QCOMPARE(s.errors, QStringList());
    }

    void theShopTextsMenuHasTheCommandsWithTheirKeys()
    {
        Session s;
        s.startWith(200);
        cursorAt(QStringLiteral("Sword"));
        focusOn(shopText());
        QWidget *viewport = shopText()->viewport();
        // The place of the text cursor in viewport coordinates; the event carries the same point
        // in screen coordinates as well.
        const QPoint at = shopText()->cursorRect(shopText()->textCursor()).center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        // Waits for the popup, since the next line uses it and would get a null pointer without
        // one.
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed check returns from the test at once, so closing is left to the guard; otherwise
        // the popup would stay open over the next test.
        const auto close = qScopeGuard([menu] { menu->close(); });
        QStringList commands;
        // Collects just the actions with a shortcut set, each as label, tab and key, the form of
        // the expected strings below. Label and key must both fit exactly.
        for (const QAction *action : menu->actions()) {
            if (!action->shortcut().isEmpty())
                commands << action->text() + u'\t' + action->shortcut().toString();
        }
        for (const QString &command : {QStringLiteral("Взять запись в поля\tCtrl+E"), QStringLiteral("Заменить запись\tCtrl+Shift+E"),
                                       QStringLiteral("Добавить предмет в магазин\tCtrl+Return"),
                                       QStringLiteral("Очистить поля ввода\tCtrl+L"), QStringLiteral("Очистить магазин\tCtrl+N"),
                                       QStringLiteral("Сохранить магазин в XML-файл\tCtrl+S"),
                                       QStringLiteral("Открыть магазин\tCtrl+O"),
                                       QStringLiteral("Удалить запись\tCtrl+Shift+K"), QStringLiteral("Дублировать запись\tCtrl+Shift+D"),
                                       QStringLiteral("Сдвинуть запись вверх\tAlt+Up"), QStringLiteral("Сдвинуть запись вниз\tAlt+Down"),
                                       QStringLiteral("Перенумеровать записи\tCtrl+Shift+R"),
                                       QStringLiteral("Найти в тексте магазина…\tCtrl+F"), QStringLiteral("Перейти к записи…\tCtrl+G")})
            QVERIFY2(commands.contains(command), qPrintable(commands.join(u'|')));
        // The standard edit commands are there too.
        QVERIFY(menu->actions().size() > commands.size() + 1);
    }

    void everyControlIsNamed()
    {
        Session s;
        s.startWith(200);
        QStringList unnamed, undescribed;
        // Both lists gather the finds of all four windows. The casts are needed because the braces
        // must hold pointers of one type.
        for (QWidget *window : {static_cast<QWidget *>(ss), static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form3),
                                static_cast<QWidget *>(Form2)})
            walk(QAccessible::queryAccessibleInterface(window), unnamed, undescribed);
        QCOMPARE(unnamed, QStringList());
        QCOMPARE(undescribed, QStringList());
        // walk() is content with any name that is not blank, so one name is compared in full.
        QCOMPARE(QAccessible::queryAccessibleInterface(inCount(4))->text(QAccessible::Name),
                 QStringLiteral("Ингредиент 4: количество"));

        // The shops window, opened from the editor on a folder of no shops,
        // names every control itself, Qt's clear buttons of its boxes too.
        const QString folder = s.dir.filePath(QStringLiteral("shops"));
        QVERIFY(QDir().mkpath(folder));
        // The shortcut works only in the active window, and the folder name must be set before the
        // key, as the key is what asks for it.
        QApplication::setActiveWindow(Form1);
        setNextFileName(folder);
        QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Form5 && Form5->isVisible());
        // The lists were found empty above, so they can be used again for the strict walk.
        walk(QAccessible::queryAccessibleInterface(Form5), unnamed, undescribed, true);
        // Joined into one string, so that a failed comparison prints the names of the controls.
        QCOMPARE(unnamed.join(u','), QString());
        QCOMPARE(undescribed.join(u','), QString());
        QAccessibleInterface *files = QAccessible::queryAccessibleInterface(child<QTableView>(Form5, "shops"));
        QCOMPARE(files->text(QAccessible::Name), QStringLiteral("Файлы магазинов"));
        // The filter's clear button, there once something is typed.
        QTest::keyClicks(child<QLineEdit>(Form5, "filter"), QStringLiteral("30"));
        // Qt makes this button itself as a child of the box, so it is looked up by its type.
        const QList<QToolButton *> clear = child<QLineEdit>(Form5, "filter")->findChildren<QToolButton *>();
        QCOMPARE(clear.size(), 1);
        QTRY_VERIFY(clear.first()->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(clear.first())->text(QAccessible::Name),
                 QStringLiteral("Очистить фильтр"));

        // The picker's grid exposes its rows.
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(child<QTableView>(Form3, "StringGrid1"));
        // Only a node that acts as a table has a table interface; for others the pointer is null
        // and the calls below would crash.
        QVERIFY(grid && grid->tableInterface());
        QCOMPARE(grid->tableInterface()->rowCount(), 200);
        // Cells are counted from 0, so row 4 is the fifth item, and column 0 holds its ID.
        QCOMPARE(grid->tableInterface()->cellAt(4, 0)->text(QAccessible::Name), QStringLiteral("5"));
    }

    void theFinalChecksListExposesItsRows()
    {
        Session s;
        s.startWith(5);
        // Stays at -1 if the lambda never runs or stops before counting, and then the check at the
        // end fails.
        int rows = -1;
        whenModal(Form2, [&rows] {
            // A failed check inside the lambda leaves only the lambda. The guard still closes the
            // window, without which check() would go on waiting.
            const auto close = qScopeGuard([] { Form2->reject(); });
            auto *list = child<QListWidget>(Form2, "findings");
            QTRY_VERIFY(list->count() > 0);
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list);
            // A list may present its rows through a table interface or as plain children, so the
            // count is taken from whichever it has.
            rows = node->tableInterface() ? node->tableInterface()->rowCount() : node->childCount();
            QCOMPARE(rows, list->count());
            QCOMPARE(node->child(0)->text(QAccessible::Name), list->item(0)->text());
        });
        // The list must not come up empty, so the shop holds an odd entry: a product ID past the 5
        // items started with, a count of 0 and no ingredients.
        Form2->check(QStringLiteral("<list>\n  <item id=\"1\">\n    <production id=\"9\" count=\"0\" enchant=\"0\"/>\n  </item>\n</list>\n"),
                     s.dir.filePath(QStringLiteral("1.xml")));
        QVERIFY(rows > 0);
    }
};

// Makes the QApplication that initTestCase() reaches through qApp. The moc file is included below
// because the Q_OBJECT class stands in a .cpp file and not in a header.
QTEST_MAIN(TstKeyboard)
#include "tst_keyboard.moc"
