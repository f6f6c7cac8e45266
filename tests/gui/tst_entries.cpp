// Whole entries through the editor's keys: delete, duplicate, move and
// renumber on the first, the last and a hand-edited entry, each one step of
// the shop text's undo both ways; refusals; the find bar and going to an
// entry; the open button's menu from the keyboard; the key table.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/ShopTexts.h"
#include "gui/PlainText.h"

#include <QScopeGuard>

using namespace guitest;

namespace {

using shoptexts::kShield;
using shoptexts::kSword;
// Written by hand: no comment, single quotes, another attribute, one line.
const QString kByHand = QStringLiteral("\n  <item id='7' note=\"by hand\"><production id=\"14\" count=\"1\" enchant=\"0\"/></item>\n");
// The entries are numbered 1, 2 and 7, so renumbering has one gap to close and changes the last
// entry alone, to 3.
const QString kShop = kSword + kShield + kByHand;

// Works on a copy, so the shared constants stay as they are. Every occurrence is replaced, so
// callers pass the attribute with its quotes: id="1" with the closing quote does not match inside
// id="14", and the hand-written entry needs id='7' in single quotes.
QString withId(const QString &entry, const QString &from, const QString &to)
{
    return QString(entry).replace(from, to);
}

// The shop text holding kShop, the cursor at the first `at`, the counter at 7.
void startShop(const QString &at)
{
    // setPlainText also drops the undo history, so a later Ctrl+Z can go back to kShop and no
    // further.
    shopText()->setPlainText(kShop);
    QTextCursor cursor = shopText()->textCursor();
    // The text looked for has to be in kShop: indexOf gives -1 otherwise, which is no cursor
    // position. textCursor() hands out a copy, so the move counts only once setTextCursor puts it
    // back.
    cursor.setPosition(int(kShop.indexOf(at)));
    shopText()->setTextCursor(cursor);
    // The counter is the last number given out, and 7 is the highest in kShop, so the next entry
    // gets 8. The rest of the entry goes back as it was read.
    shop::Entry entry = Form1->entry();
    entry.counter = 7;
    Form1->setEntry(entry);
}

// The key goes to whatever has the focus at that moment, so a test puts the focus in place first.
// After Ctrl+F, for instance, the next press lands in the find field.
void press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

QLineEdit *findText()
{
    return child<QLineEdit>(Form1, "findText");
}

// Spelled as Qt::KeyboardModifiers because Qt Test checks a row's value types against its columns:
// a bare Qt::ControlModifier is a Qt::KeyboardModifier and would not fit.
const auto kCtrl = Qt::KeyboardModifiers(Qt::ControlModifier);
const auto kCtrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
const auto kAlt = Qt::KeyboardModifiers(Qt::AltModifier);

} // namespace

class TstEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    // Each row: the key and where the focus is, the cursor's place, the text
    // after, and the counter after the command and after its undo.
    void commandsAreOneStepOfUndo_data()
    {
        // The key is stored as an int, so each row casts its Qt::Key. String literals need no
        // cast, since Qt Test turns them into QString.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("counter");
        QTest::addColumn<int>("counterUndone");

        const QString sword8 = withId(kSword, QStringLiteral("id=\"1\""), QStringLiteral("id=\"8\""));
        const QString byHand8 = withId(kByHand, QStringLiteral("id='7'"), QStringLiteral("id='8'"));
        QTest::newRow("delete the first, in the shop text")
            << int(Qt::Key_K) << kCtrlShift << "memo" << "Sword" << kShield + kByHand << 7 << 7;
        // The removed entry holds the highest number, yet the counter stays at 7: deleting does
        // not hand a number back. The focus is in a field, so the shop text's cursor alone decides
        // which entry goes.
        QTest::newRow("delete the hand-edited last, from a field")
            << int(Qt::Key_K) << kCtrlShift << "prod_id" << "by hand" << kSword + kShield << 7 << 7;
        // The copy goes right after its original, ahead of Shield, and not to the end. Undo takes
        // the text away but 8 stays used, so a later entry would get 9.
        QTest::newRow("duplicate the first under the next number: the counter stays up")
            << int(Qt::Key_D) << kCtrlShift << "in_count_2" << "count=\"100\"" << kSword + sword8 + kShield + kByHand << 8 << 8;
        QTest::newRow("duplicate the hand-edited last")
            << int(Qt::Key_D) << kCtrlShift << "memo" << "by hand" << kShop + byHand8 << 8 << 8;
        QTest::newRow("move the first down, in the shop text")
            << int(Qt::Key_Down) << kAlt << "memo" << "Sword" << kShield + kSword + kByHand << 7 << 7;
        QTest::newRow("move the hand-edited last up, from a field")
            << int(Qt::Key_Up) << kAlt << "opt_shop_desc" << "by hand" << kSword + kByHand + kShield << 7 << 7;
        // Numbers 1, 2, 7 become 1, 2, 3, so the next entry would get 4. Undo has to bring back
        // the 7 along with the text: with 3 left beside kShop, new entries would reach 7 a second
        // time.
        QTest::newRow("renumber: the counter continues from N, and comes back with undo")
            << int(Qt::Key_R) << kCtrlShift << "memo" << "Shield"
            << kSword + kShield + withId(kByHand, QStringLiteral("id='7'"), QStringLiteral("id='3'")) << 3 << 7;
    }

    void commandsAreOneStepOfUndo()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, focus);
        QFETCH(QString, at);
        QFETCH(QString, after);
        QFETCH(int, counter);
        QFETCH(int, counterUndone);
        Session s;
        s.startWith(200);
        startShop(at);
        focusOn(child<QWidget>(Form1, focus));
        press(key, modifiers);
        QCOMPARE(s.errors, QStringList());
        QCOMPARE(plainText(shopText()), after);
        QCOMPARE(Form1->itemCounter(), counter);

        // Undo is asked for in the shop text, also in the rows that began in a field, where the
        // key would go to that field instead.
        focusOn(shopText());
        press(Qt::Key_Z, kCtrl);
        // One Ctrl+Z has to bring back all of kShop. A move recorded as a removal and an insertion
        // in two steps would stop halfway and fail here.
        QCOMPARE(plainText(shopText()), kShop);
        QCOMPARE(Form1->itemCounter(), counterUndone);
        press(Qt::Key_Y, kCtrl);
        QCOMPARE(plainText(shopText()), after);
        QCOMPARE(Form1->itemCounter(), counter);
        // Undone again so that Ctrl+Shift+Z has something to redo; it must give the same text and
        // counter as Ctrl+Y.
        press(Qt::Key_Z, kCtrl);
        press(Qt::Key_Z, kCtrlShift);
        QCOMPARE(plainText(shopText()), after);
        QCOMPARE(Form1->itemCounter(), counter);
    }

    // After a renumbering is undone and redone, an entry added after it and
    // redone with it keeps its number taken: the next gets another.
    void aRedoneEntryKeepsItsNumber()
    {
        Session s;
        s.startWith(200);
        startShop(QStringLiteral("Sword"));
        focusOn(shopText());
        press(Qt::Key_R, kCtrlShift);
        QCOMPARE(Form1->itemCounter(), 3);
        box("prod_id")->setText(QStringLiteral("20"));
        press(Qt::Key_Return, kCtrl);
        QVERIFY(plainText(shopText()).contains(QStringLiteral("<item id=\"4\">")));
        // Two steps back: first the added entry, then the renumbering.
        for (int i = 0; i < 2; ++i)
            press(Qt::Key_Z, kCtrl);
        QCOMPARE(plainText(shopText()), kShop);
        for (int i = 0; i < 2; ++i)
            press(Qt::Key_Y, kCtrl);
        QVERIFY(plainText(shopText()).contains(QStringLiteral("<item id=\"4\">")));
        // The counter has to end at 4, not at the 3 the renumbering set: with 3, the next entry
        // would get 4 as well and the shop would hold that number twice.
        QCOMPARE(Form1->itemCounter(), 4);
    }

    void refusalsSayWhy_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("shop");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("error");
        const QString outside = QStringLiteral("Курсор не в записи магазина: поставьте его в запись, от строки комментария до </item>.");
        // The text looked for begins with the line break before Shield's comment, so the cursor
        // stands in front of that break, outside both entries.
        QTest::newRow("delete between entries") << int(Qt::Key_K) << kCtrlShift << kShop << "\n  <!-- Shield" << outside;
        QTest::newRow("duplicate between entries") << int(Qt::Key_D) << kCtrlShift << kShop << "\n  <!-- Shield" << outside;
        QTest::newRow("up, the first") << int(Qt::Key_Up) << kAlt << kShop << "Sword"
                                       << QStringLiteral("Запись уже первая: выше неё записей нет.");
        QTest::newRow("down, the last") << int(Qt::Key_Down) << kAlt << kShop << "by hand"
                                        << QStringLiteral("Запись уже последняя: ниже неё записей нет.");
        // Without its closing slash the production tag stays open, so the item's closing tag no
        // longer matches.
        QTest::newRow("renumber with a broken entry")
            << int(Qt::Key_R) << kCtrlShift << QString(kShop).replace(QStringLiteral("\"13\" count=\"1\" enchant=\"0\"/>"), QStringLiteral("\"13\">"))
            << "Sword" << QStringLiteral("Запись — не правильный XML: строка 11, столбец 9: Opening and ending tag mismatch.");
    }

    void refusalsSayWhy()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, shop);
        QFETCH(QString, at);
        QFETCH(QString, error);
        Session s;
        s.startWith(200);
        // Not done with startShop, since one row has a shop text of its own and the position has
        // to be looked up in that text.
        shopText()->setPlainText(shop);
        QTextCursor cursor = shopText()->textCursor();
        cursor.setPosition(int(shop.indexOf(at)));
        shopText()->setTextCursor(cursor);
        focusOn(shopText());
        press(key, modifiers);
        QCOMPARE(s.errors, QStringList{error});
        QCOMPARE(plainText(shopText()), shop);
        // setPlainText left the history empty, so a step found here could only come from the
        // refused command, even if it changed nothing that the comparison above can see.
        QVERIFY(!shopText()->document()->isUndoAvailable());
    }

    void findBar()
    {
        Session s;
        s.startWith(200);
        startShop(QStringLiteral("Sword"));
        // Kept from before the bar opens, to compare with once it is closed again.
        const QRect textPlace = shopText()->geometry();
        focusOn(box("prod_id"));
        press(Qt::Key_F, kCtrl);
        QVERIFY(findText()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), findText());
        QCOMPARE(Form1->size(), QSize(743, 516)); // the bar takes the shop text's place
        // A widget's geometry is relative to its parent, so the field's top is mapped to the
        // window before the two are compared.
        QVERIFY(shopText()->geometry().bottom() < findText()->mapTo(Form1, QPoint(0, 0)).y());

        const auto selection = [] {
            const QTextCursor cursor = shopText()->textCursor();
            return std::pair<int, QString>(cursor.selectionStart(), cursor.selectedText());
        };
        // Counts from 0; each round goes on one character past the last hit. The test relies on
        // kShop having three matches, nth(0) to nth(2), which is why the search after the third
        // comes round to the first.
        const auto nth = [](int n) {
            qsizetype at = -1;
            for (int i = 0; i <= n; ++i)
                at = kShop.indexOf(QStringLiteral("production"), at + 1);
            return int(at);
        };
        QTest::keyClicks(findText(), QStringLiteral("PRODUCTION")); // case does not matter
        QCOMPARE(selection(), (std::pair<int, QString>(nth(0), QStringLiteral("production"))));
        press(Qt::Key_F3, Qt::NoModifier);
        QCOMPARE(selection().first, nth(1));
        press(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(selection().first, nth(2));
        press(Qt::Key_F3, Qt::NoModifier); // round to the start
        QCOMPARE(selection().first, nth(0));
        press(Qt::Key_F3, Qt::ShiftModifier); // and back round to the end
        QCOMPARE(selection().first, nth(2));
        press(Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(selection().first, nth(1));
        const QLabel *status = child<QLabel>(Form1, "findStatus");

        // The field now holds PRODUCTIONx, and the message quotes it as typed although the search
        // ignores case.
        QTest::keyClicks(findText(), QStringLiteral("x"));
        QCOMPARE(status->text(), QStringLiteral("Не найдено: «PRODUCTIONx» в тексте магазина нет"));
        QVERIFY(findText()->property("notFound").toBool());
        QCOMPARE(selection().first, nth(1)); // the last match stays
        QTest::keyClick(findText(), Qt::Key_Backspace);
        QVERIFY(!findText()->property("notFound").toBool());

        press(Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(!findText()->isVisible());
        // The focus goes to the shop text, not back to prod_id, where Ctrl+F was pressed.
        QTRY_COMPARE(QApplication::focusWidget(), shopText());
        QCOMPARE(shopText()->geometry(), textPlace);
        // Neither the failed search, the Backspace nor the closing has moved on from the second
        // match, so the F3 below reaches the third.
        QCOMPARE(selection().first, nth(1));
        // F3 in the shop text goes on with what was looked for.
        press(Qt::Key_F3, Qt::NoModifier);
        QCOMPARE(selection().first, nth(2));
        QCOMPARE(s.errors, QStringList());
    }

    void goToAnEntry()
    {
        Session s;
        s.startWith(200);
        startShop(QStringLiteral("Sword"));
        focusOn(inId(3));
        press(Qt::Key_G, kCtrl);
        QTRY_COMPARE(QApplication::focusWidget(), findText());
        QTest::keyClicks(findText(), QStringLiteral("9"));
        press(Qt::Key_Return, Qt::NoModifier);
        QCOMPARE(s.errors, QStringList{QStringLiteral("В магазине нет записи item id=\"9\"")});
        QVERIFY(findText()->isVisible()); // to type another

        // The bar stayed open with the 9 in it, and the 7 would be added to it.
        findText()->clear();
        QTest::keyClicks(findText(), QStringLiteral("7"));
        press(Qt::Key_Return, Qt::NoModifier);
        // Still the one error from the 9: the try that succeeds adds none.
        QCOMPARE(s.errors.size(), 1);
        QVERIFY(!findText()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), shopText());
        QCOMPARE(shopText()->textCursor().position(), int(kShop.indexOf(QStringLiteral("<item id='7'"))));
        // The entry gone to is the one the commands work on.
        press(Qt::Key_Up, kAlt);
        QCOMPARE(plainText(shopText()), kSword + kByHand + kShield);
    }

    void theOpenMenuFromTheKeyboard()
    {
        Session s;
        s.startWith(200);
        QSignalSpy shops(Form1, &TForm1::shopsRequested);
        setNextFileName(QString()); // the shops window's folder question is cancelled
        focusOn(box("opt_shop_id"));
        press(Qt::Key_O, kAlt);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // A failed check returns from the test at once; the guard closes the menu then too, so no
        // popup is left over for the next test.
        const auto close = qScopeGuard([menu] { menu->close(); });
        // Opened by key, the menu has its first action active already, so one Down reaches the
        // second.
        QCOMPARE(menu->activeAction(), menu->actions().value(0));
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Открыть магазин…"));
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Все магазины папки…"));
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(shops.size(), 1);
        QVERIFY(!menu->isVisible());
        setNextFileName(QString());
    }

    // F1 lists every key the editor has, in the window's language.
    void theKeyTableHasEveryKey()
    {
        Session s;
        s.startWith(200);
        QStringList keys, commands;
        // Set up before F1 is pressed: the rows are used as soon as press returns, so they must be
        // read, and the dialog closed, while that call is still running.
        whenModal([] { return Form1->findChild<QDialog *>(QStringLiteral("keyTable")); }, [&] {
            auto *dialog = Form1->findChild<QDialog *>(QStringLiteral("keyTable"));
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto *table = child<QTableWidget>(dialog, "keys");
            for (int row = 0; row < table->rowCount(); ++row) {
                keys << table->item(row, 0)->text();
                commands << table->item(row, 1)->text();
            }
        });
        focusOn(box("prod_id"));
        press(Qt::Key_F1, Qt::NoModifier);
        QVERIFY(!keys.isEmpty());
        QStringList missing;
        // A cell may hold several keys joined by " / ". It is split and compared whole, since a
        // plain substring search would find F3 inside Shift+F3.
        const auto listed = [&keys](const QKeySequence &key) {
            const QString text = key.toString(QKeySequence::NativeText);
            return std::any_of(keys.begin(), keys.end(), [&text](const QString &cell) {
                return cell.split(QStringLiteral(" / ")).contains(text);
            });
        };
        // findChildren goes through all levels below the window, so a new action's key is checked
        // without being named here. Missing keys are gathered first, so a failure names them all.
        for (const QAction *action : Form1->findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts())
                if (!listed(key))
                    missing << key.toString();
        }
        // A QShortcut belongs to no action, so the loop above does not meet it.
        for (const QShortcut *shortcut : Form1->findChildren<QShortcut *>()) {
            if (!listed(shortcut->key()))
                missing << shortcut->key().toString();
        }
        QCOMPARE(missing, QStringList());
        QVERIFY(commands.contains(QStringLiteral("Удалить запись")));
        QVERIFY(keys.contains(QStringLiteral("Ctrl+Shift+K")));
    }
};

// QTEST_MAIN supplies main() and the application object that initTestCase uses. The moc file is
// included because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TstEntries)
#include "tst_entries.moc"
