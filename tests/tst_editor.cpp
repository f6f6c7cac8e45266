// The editor window: its fields, commands, focus highlighting and the
// placeholder rule, through clicks and key presses.

#include "GuiTestSupport.h"

using namespace guitest;

namespace {

// Drives the real editor window with simulated clicks and keys and reads the results back from its
// widgets. Each test starts a Session of its own, after which Form1 is the window and child()
// finds widgets in it by object name; slots are numbered from 1 to 9. Fields are mostly filled
// with setText(), which sends no mouse or key events, while real clicks are used where the event
// itself matters: the buttons, the placeholder texts and the focus colour.
void fillSlot(int n, const QString &id, const QString &count, const QString &ench)
{
    inId(n)->setText(id);
    inCount(n)->setText(count);
    inEnch(n)->setText(ench);
}

// Sends a real press and release to the middle of the button, so that focus handling takes part as
// it does for a user.
void click(QToolButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TstEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void initialTextsLimitsAndLook()
    {
        Session s;
        s.startWith(3);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tradeloom maker v1.2"));
        QCOMPARE(Form1->size(), QSize(743, 516));
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize()); // not resizable
        QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_id")->text(), QString());
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_id")->maxLength(), 5);
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->text(), QStringLiteral("New multisell shop"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_ench")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QStringLiteral("New item"));
        // Slots start with an empty ID but with "0" for count and enchant. Clearing a slot must
        // lead back to these same three values.
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(inId(n)->text(), QString());
            QCOMPARE(inCount(n)->text(), QStringLiteral("0"));
            QCOMPARE(inEnch(n)->text(), QStringLiteral("0"));
        }
        QVERIFY(!child<QCheckBox>(Form1, "CheckBox1")->isChecked());
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().isEmpty());
        // Five characters of anything, letters included.
        QTest::keyClicks(child<QLineEdit>(Form1, "opt_shop_id"), QStringLiteral("ab1234"));
        // The sixth key is refused: of "ab1234" the first five characters stay.
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_id")->text(), QStringLiteral("ab123"));
        // Buttons never take the focus; the shop text is skipped by Tab.
        for (QToolButton *button : Form1->findChildren<QToolButton *>()) {
            // findChildren() also descends into dialogs owned by the window, whose buttons follow
            // other rules.
            if (button->window() == Form1) // not the save dialog's own
                QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(child<QPlainTextEdit>(Form1, "memo")->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(child<QToolButton>(Form1, "SpeedButton1")->toolTip(), QStringLiteral("Добавить предмет в магазин"));
        QCOMPARE(child<QToolButton>(Form1, "SpeedButton4")->toolTip(), QStringLiteral("Выбор ID предмета из каталога с возможностью поиска"));
        QCOMPARE(child<QLineEdit>(Form1, "in_count_7")->toolTip(), QStringLiteral("Количество предметов"));
        // A base position plus a shift: 360 right and 70 down puts this field at 406, 84. The
        // button below is shifted by 360 and 140, to 515, 175.
        QCOMPARE(child<QLineEdit>(Form1, "in_id_6")->geometry(), QRect(46 + 360, 14 + 70, 106, 19));
        QCOMPARE(child<QToolButton>(Form1, "SpeedButton27")->geometry(), QRect(155 + 360, 35 + 140, 19, 19));
    }

    void tabOrderRunsThroughTheFieldsToTheCheckBox()
    {
        Session s;
        s.startWith(3);
        // Keyboard focus exists just in the active window, so it is activated first. The next line
        // polls, because activation arrives through the event loop.
        QApplication::setActiveWindow(Form1);
        QTRY_COMPARE(QApplication::focusWidget(), child<QLineEdit>(Form1, "opt_shop_id"));
        QStringList visited;
        // 34 steps are the whole round: 6 shop and product fields, 9 slots of 3 fields and the
        // check box. The name is noted before Tab is pressed, so the starting field is counted
        // too.
        for (int i = 0; i < 34; ++i) {
            visited << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QStringList expected = {QStringLiteral("opt_shop_id"), QStringLiteral("opt_shop_desc"), QStringLiteral("prod_id"),
                                QStringLiteral("prod_count"), QStringLiteral("prod_ench"), QStringLiteral("prod_desc")};
        for (int n = 1; n <= 9; ++n)
            expected << QStringLiteral("in_id_%1").arg(n) << QStringLiteral("in_count_%1").arg(n)
                     << QStringLiteral("in_ench_%1").arg(n);
        expected << QStringLiteral("CheckBox1");
        QCOMPARE(visited.mid(0, expected.size()), expected);
        QVERIFY(!visited.contains(QStringLiteral("memo")));
    }

    void addEntryAppendsTheBlockAndResetsTheProduct()
    {
        Session s;
        s.startWith(3);
        // Count and enchant of the product are left alone and appear in the block with their
        // starting values 1 and 0.
        child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("12"));
        child<QLineEdit>(Form1, "prod_desc")->setText(QStringLiteral("Sword"));
        fillSlot(1, QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0"));
        fillSlot(2, QStringLiteral("91"), QStringLiteral("5"), QStringLiteral("0"));
        click(child<QToolButton>(Form1, "SpeedButton1"));
        // Slots 3 to 9 hold a count of "0" but no ID and give no line, so the ID decides whether a
        // slot is used. Ingredients come in slot order before the product. The first line break
        // leaves an empty line, as the text was empty.
        QCOMPARE(child<QPlainTextEdit>(Form1, "memo")->toPlainText(), QStringLiteral("\n"
                                                        "  <!-- Sword -->\n"
                                                        "  <item id=\"1\">\n"
                                                        "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                                        "    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>\n"
                                                        "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
                                                        "  </item>\n"));
        QCOMPARE(Form1->itemCounter(), 1);
        QCOMPARE(child<QLineEdit>(Form1, "prod_id")->text(), QString());
        QCOMPARE(child<QLineEdit>(Form1, "prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_ench")->text(), QStringLiteral("0"));
        // Emptied, not set back to "New item": the placeholder belongs to the start of the
        // program, not to each new entry.
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QString());
        QCOMPARE(inId(1)->text(), QStringLiteral("57")); // the slots stay without the flag

        // An empty product ID adds nothing and changes nothing.
        const QString before = child<QPlainTextEdit>(Form1, "memo")->toPlainText();
        // The first click has emptied the product ID, so the same button now meets the empty case
        // without further preparation.
        click(child<QToolButton>(Form1, "SpeedButton1"));
        QCOMPARE(child<QPlainTextEdit>(Form1, "memo")->toPlainText(), before);
        QCOMPARE(Form1->itemCounter(), 1);
        QCOMPARE(inId(1)->text(), QStringLiteral("57"));
    }

    void aBlockAfterTypedTextEndsTheOpenLine()
    {
        Session s;
        s.startWith(3);
        // No line break at the end. The one that begins the block then closes this line, so no
        // empty line comes between the text and the block, unlike in an empty shop text.
        child<QPlainTextEdit>(Form1, "memo")->setPlainText(QStringLiteral("abc"));
        child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("5"));
        click(child<QToolButton>(Form1, "SpeedButton1"));
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().startsWith(QStringLiteral("abc\n  <!-- New item -->\n")));
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().endsWith(QStringLiteral("  </item>\n")));
    }

    void theClearFieldsFlagClearsTheSlotsToo()
    {
        Session s;
        s.startWith(3);
        // Clicks near the left edge, on the box itself. The widget can be wider than its caption,
        // and a click into the empty part would not toggle it.
        QTest::mouseClick(child<QCheckBox>(Form1, "CheckBox1"), Qt::LeftButton, {}, QPoint(5, child<QCheckBox>(Form1, "CheckBox1")->height() / 2));
        QVERIFY(child<QCheckBox>(Form1, "CheckBox1")->isChecked());
        child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("12"));
        // Slots 3 and 9 are filled with gaps around them, so both the writing and the clearing
        // must go through all nine slots and not stop at the first empty one.
        fillSlot(3, QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("1"));
        fillSlot(9, QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("4"));
        click(child<QToolButton>(Form1, "SpeedButton1"));
        // The block still has the slot's values, which shows that it is written before the fields
        // are cleared.
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().contains(QStringLiteral("<ingredient id=\"8\" count=\"3\" enchant=\"4\"/>")));
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(inId(n)->text(), QString());
            QCOMPARE(inCount(n)->text(), QStringLiteral("0"));
            QCOMPARE(inEnch(n)->text(), QStringLiteral("0"));
        }
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QString());
    }

    void clearCommandsAndTheCounterAcrossAClearedShop()
    {
        Session s;
        s.startWith(3);
        child<QLineEdit>(Form1, "opt_shop_id")->setText(QStringLiteral("12345"));
        child<QLineEdit>(Form1, "opt_shop_desc")->setText(QStringLiteral("Weapons"));
        // Two entries bring the counter to 2. The last part of the test depends on that number.
        for (int i = 0; i < 2; ++i) {
            child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("1"));
            click(child<QToolButton>(Form1, "SpeedButton1"));
        }
        // Clear one slot: the others and the product stay.
        fillSlot(4, QStringLiteral("4"), QStringLiteral("44"), QStringLiteral("444"));
        // A filled neighbour shows that the button clears slot 4 and no other; the product ID set
        // next serves the same purpose.
        fillSlot(5, QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("555"));
        child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("9"));
        click(child<QToolButton>(Form1, "SpeedButton22"));
        QCOMPARE(inId(4)->text(), QString());
        QCOMPARE(inCount(4)->text(), QStringLiteral("0"));
        QCOMPARE(inEnch(4)->text(), QStringLiteral("0"));
        QCOMPARE(inCount(5)->text(), QStringLiteral("55"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_id")->text(), QStringLiteral("9"));

        // Clear the input fields: the shop ID, description, text and flag stay.
        child<QLineEdit>(Form1, "prod_desc")->setText(QStringLiteral("x"));
        // Taken before the click, so that a change to the shop text by the clear command would be
        // noticed.
        const QString shopText = child<QPlainTextEdit>(Form1, "memo")->toPlainText();
        click(child<QToolButton>(Form1, "SpeedButton12"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_id")->text(), QString());
        QCOMPARE(child<QLineEdit>(Form1, "prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_ench")->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QString()); // emptied, not "New item"
        QCOMPARE(inId(5)->text(), QString());
        QCOMPARE(inCount(5)->text(), QStringLiteral("0"));
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_id")->text(), QStringLiteral("12345"));
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->text(), QStringLiteral("Weapons"));
        QCOMPARE(child<QPlainTextEdit>(Form1, "memo")->toPlainText(), shopText);

        // Clear the shop: the numbering goes on.
        click(child<QToolButton>(Form1, "SpeedButton14"));
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().isEmpty());
        child<QLineEdit>(Form1, "prod_id")->setText(QStringLiteral("1"));
        click(child<QToolButton>(Form1, "SpeedButton1"));
        // The text was empty, yet the block gets 3: two entries before the clearing plus this one.
        // The number comes from the counter, not from the items in the text.
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->toPlainText().contains(QStringLiteral("<item id=\"3\">")));
        QCOMPARE(Form1->itemCounter(), 3);
    }

    void thePlaceholderRuleRunsOnEveryClick()
    {
        Session s;
        s.startWith(3);
        QTest::mouseClick(child<QLineEdit>(Form1, "opt_shop_desc"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->text(), QString());
        // Typing exactly the placeholder and clicking again empties the field once more. The rule
        // compares the text at each click and does not remember that it has already run.
        QTest::keyClicks(child<QLineEdit>(Form1, "opt_shop_desc"), QStringLiteral("New multisell shop"));
        QTest::mouseClick(child<QLineEdit>(Form1, "opt_shop_desc"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->text(), QString());
        // One more character makes it the user's own text, which a click must leave alone.
        QTest::keyClicks(child<QLineEdit>(Form1, "opt_shop_desc"), QStringLiteral("New multisell shop!"));
        QTest::mouseClick(child<QLineEdit>(Form1, "opt_shop_desc"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->text(), QStringLiteral("New multisell shop!"));

        QTest::mouseClick(child<QLineEdit>(Form1, "prod_desc"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QString());
        // A space at the end is enough to keep the text, so the comparison is exact and nothing is
        // trimmed.
        child<QLineEdit>(Form1, "prod_desc")->setText(QStringLiteral("New item "));
        QTest::mouseClick(child<QLineEdit>(Form1, "prod_desc"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QStringLiteral("New item "));
        // Keyboard entry is no click.
        child<QLineEdit>(Form1, "prod_desc")->setText(QStringLiteral("New item"));
        // Moves the focus in as the Tab key would, without a mouse event.
        child<QLineEdit>(Form1, "prod_desc")->setFocus(Qt::TabFocusReason);
        QCOMPARE(child<QLineEdit>(Form1, "prod_desc")->text(), QStringLiteral("New item"));
    }

    void onlyTheFocusedFieldIsWhite()
    {
        Session s;
        s.startWith(3);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(child<QLineEdit>(Form1, "opt_shop_id")->hasFocus());
        // isLit() tells which field the form has highlighted. The palette is checked separately
        // further down, so that the answer and the visible colour cannot drift apart.
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_id")));
        QTest::keyClick(child<QLineEdit>(Form1, "opt_shop_id"), Qt::Key_Tab);
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_id")));
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_desc")));
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->selectedText(), child<QLineEdit>(Form1, "opt_shop_desc")->text()); // keyboard entry selects all
        // The field's colour really changes.
        QCOMPARE(child<QLineEdit>(Form1, "opt_shop_desc")->palette().color(QPalette::Base), QColor(Qt::white));
        // The light blue of a field that is not highlighted.
        QCOMPARE(child<QLineEdit>(Form1, "prod_id")->palette().color(QPalette::Base), QColor(0xd7, 0xe4, 0xf2));
        // A button press leaves the focus and the highlight where they were.
        click(child<QToolButton>(Form1, "SpeedButton12"));
        QVERIFY(child<QLineEdit>(Form1, "opt_shop_desc")->hasFocus());
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_desc")));
        // A click into the shop text lights it.
        QTest::mouseClick(child<QPlainTextEdit>(Form1, "memo")->viewport(), Qt::LeftButton);
        // The click goes to the viewport, because a scrolling text widget receives the mouse
        // there, while the focus and the highlight belong to the widget around it.
        QVERIFY(child<QPlainTextEdit>(Form1, "memo")->hasFocus());
        QVERIFY(TForm1::isLit(child<QPlainTextEdit>(Form1, "memo")));
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_desc")));
    }

    void slotFourLightsUpWhenChangedFromOutside()
    {
        Session s;
        s.startWith(20);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(child<QLineEdit>(Form1, "opt_shop_id")->hasFocus());
        // The button numbers do not follow the slots: SpeedButton4 fills slot 1's neighbour
        // in_id_4, and SpeedButton3 fills in_id_1.
        pickWith(child<QToolButton>(Form1, "SpeedButton4"), QStringLiteral("7"));
        pickWith(child<QToolButton>(Form1, "SpeedButton3"), QStringLiteral("8"));
        QCOMPARE(child<QLineEdit>(Form1, "in_id_4")->text(), QStringLiteral("7"));
        QCOMPARE(child<QLineEdit>(Form1, "in_id_1")->text(), QStringLiteral("8"));
        // Both IDs were set from outside in the same way, yet just slot 4 lights up. The
        // difference is intended behaviour, and the test holds it fixed.
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "in_id_4")));
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "in_id_1")));
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "opt_shop_id"))); // the focus never left it
        QApplication::setActiveWindow(Form1);
        // The picker has taken the activation, and without getting it back the setFocus() calls
        // below would bring no real entering and leaving. The cast gives both sides the same type,
        // as QCOMPARE requires.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form1));
        // Entered and left again: back to normal.
        child<QLineEdit>(Form1, "in_id_4")->setFocus(Qt::MouseFocusReason);
        // The highlight goes when the field is left, so the focus has to move in and out again.
        child<QLineEdit>(Form1, "opt_shop_id")->setFocus(Qt::MouseFocusReason);
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "in_id_4")));
        // Clearing a filled slot 4 lights it; an empty one stays as it is.
        click(child<QToolButton>(Form1, "SpeedButton22"));
        QVERIFY(TForm1::isLit(child<QLineEdit>(Form1, "in_id_4")));
        // Puts the highlight out once more. The second click on the same button then meets an ID
        // that is already empty; its text does not change, so nothing lights up.
        child<QLineEdit>(Form1, "in_id_4")->setFocus(Qt::MouseFocusReason);
        child<QLineEdit>(Form1, "opt_shop_id")->setFocus(Qt::MouseFocusReason);
        click(child<QToolButton>(Form1, "SpeedButton22"));
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "in_id_4")));
        click(child<QToolButton>(Form1, "SpeedButton19"));
        QVERIFY(!TForm1::isLit(child<QLineEdit>(Form1, "in_id_1")));
    }
};

// Creates a full QApplication, which widgets need.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
