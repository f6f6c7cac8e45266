// The editor window: its fields, commands, focus highlighting and the
// placeholder rule and undo in the shop text, through clicks and key presses.

#include "tests/support/GuiTestSupport.h"

using namespace guitest;

namespace {

// Sets the three boxes of slot n, 1 to 9, from code, without focus or key presses. For slot 4 that
// alone can light the ID box, as slotFourLightsUpWhenChangedFromOutside() checks.
void fillSlot(int n, const QString &id, const QString &count, const QString &ench)
{
    inId(n)->setText(id);
    inCount(n)->setText(count);
    inEnch(n)->setText(ench);
}

// Sends the key press rather than calling the widget's undo(), so the shortcut itself is tested
// along with the history behind it.
void undo(QPlainTextEdit *edit)
{
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
}

// The buttons refuse focus, so a click through here leaves the focused field as it was; the
// highlight test depends on that.
void click(QToolButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// Each test opens its own Session, so the fields and the item counter start afresh and the
// expected item ids can be counted from 1. The tests work as a user does: fill boxes, press a
// button, then read the shop text, the boxes and the counter.
class TstEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test opens a window.
    void initTestCase() { setUpApplication(*qApp); }

    void initialTextsLimitsAndLook()
    {
        Session s;
        s.startWith(3);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Tradeloom maker v1.2"));
        QCOMPARE(Form1->size(), QSize(743, 516));
        // Equal limits are what fix the size; the missing maximize button alone would not stop
        // dragging the border.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize()); // not resizable
        QVERIFY(!Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(box("opt_shop_id")->text(), QString());
        QCOMPARE(box("opt_shop_id")->maxLength(), 5);
        // These starting texts matter beyond looks: the placeholder rule compares the description
        // boxes with exactly these words.
        QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("New multisell shop"));
        QCOMPARE(box("prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(box("prod_ench")->text(), QStringLiteral("0"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("New item"));
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(inId(n)->text(), QString());
            QCOMPARE(inCount(n)->text(), QStringLiteral("0"));
            QCOMPARE(inEnch(n)->text(), QStringLiteral("0"));
        }
        QVERIFY(!child<QCheckBox>(Form1, "CheckBox1")->isChecked());
        QVERIFY(shopText()->toPlainText().isEmpty());
        // Five characters of anything, letters included.
        QTest::keyClicks(box("opt_shop_id"), QStringLiteral("ab1234"));
        // Six characters were typed and the sixth is dropped by the length limit; there is no
        // digits-only check.
        QCOMPARE(box("opt_shop_id")->text(), QStringLiteral("ab123"));
        // Buttons never take the focus; the shop text is skipped by Tab.
        for (QToolButton *button : Form1->findChildren<QToolButton *>()) {
            // findChildren() also goes down into dialogs owned by the window, whose buttons may
            // take the focus, hence the test for the button's own window.
            if (button->window() == Form1) // not the save dialog's own
                QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        // The mouse can put the focus here but Tab cannot, which keeps the shop text out of the
        // tab order.
        QCOMPARE(shopText()->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(button("SpeedButton1")->toolTip(), QStringLiteral("Добавить предмет в магазин"));
        QCOMPARE(button("SpeedButton4")->toolTip(), QStringLiteral("Выбор ID предмета из каталога с возможностью поиска"));
        QCOMPARE(box("in_count_7")->toolTip(), QStringLiteral("Количество предметов"));
        // Each sum is a place within a slot plus the offset of that slot: this box ends up at 406,
        // 84 and the button below at 515, 175.
        QCOMPARE(box("in_id_6")->geometry(), QRect(46 + 360, 14 + 70, 106, 19));
        QCOMPARE(button("SpeedButton27")->geometry(), QRect(155 + 360, 35 + 140, 19, 19));
    }

    void tabOrderRunsThroughTheFieldsToTheCheckBox()
    {
        Session s;
        s.startWith(3);
        QApplication::setActiveWindow(Form1);
        // Activation reaches the window through the event loop, so the first focus is waited for,
        // not read at once.
        QTRY_COMPARE(QApplication::focusWidget(), box("opt_shop_id"));
        QStringList visited;
        // Exactly one trip: 6 shop and product boxes, 9 slots of 3 boxes and the check box make 34
        // stops. The name is noted before Tab is pressed, so the first stop is included.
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
        // Count and enchant keep their starting 1 and 0, which is where the production line gets
        // them. The seven slots without an ID give no ingredient line.
        box("prod_id")->setText(QStringLiteral("12"));
        box("prod_desc")->setText(QStringLiteral("Sword"));
        fillSlot(1, QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0"));
        fillSlot(2, QStringLiteral("91"), QStringLiteral("5"), QStringLiteral("0"));
        click(button("SpeedButton1"));
        // The block opens with a newline, which leaves an empty first line when the shop text was
        // empty. After typed text without a line end, the same newline only closes that line.
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("\n"
                                                        "  <!-- Sword -->\n"
                                                        "  <item id=\"1\">\n"
                                                        "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
                                                        "    <ingredient id=\"91\" count=\"5\" enchant=\"0\"/>\n"
                                                        "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
                                                        "  </item>\n"));
        // The item id in the text and the counter are the same number, 1 for the first entry.
        QCOMPARE(Form1->itemCounter(), 1);
        QCOMPARE(box("prod_id")->text(), QString());
        QCOMPARE(box("prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(box("prod_ench")->text(), QStringLiteral("0"));
        QCOMPARE(box("prod_desc")->text(), QString());
        QCOMPARE(inId(1)->text(), QStringLiteral("57")); // the slots stay without the flag

        // An empty product ID adds nothing and changes nothing.
        const QString before = shopText()->toPlainText();
        // Adding has just emptied the product ID, so pressing again is already the refused case.
        // The counter must stay at 1, or the next entry would skip a number.
        click(button("SpeedButton1"));
        QCOMPARE(shopText()->toPlainText(), before);
        QCOMPARE(Form1->itemCounter(), 1);
        QCOMPARE(inId(1)->text(), QStringLiteral("57"));
    }

    void aBlockAfterTypedTextEndsTheOpenLine()
    {
        Session s;
        s.startWith(3);
        shopText()->setPlainText(QStringLiteral("abc"));
        // The description is left alone, so the starting text "New item" goes into the comment as
        // it is; only a click in the box would have emptied it.
        box("prod_id")->setText(QStringLiteral("5"));
        click(button("SpeedButton1"));
        QVERIFY(shopText()->toPlainText().startsWith(QStringLiteral("abc\n  <!-- New item -->\n")));
        QVERIFY(shopText()->toPlainText().endsWith(QStringLiteral("  </item>\n")));
    }

    void theClearFieldsFlagClearsTheSlotsToo()
    {
        Session s;
        s.startWith(3);
        // A check box reacts only on its mark and label, not on the whole width of the widget, so
        // the click goes near the left edge instead of the centre.
        QTest::mouseClick(child<QCheckBox>(Form1, "CheckBox1"), Qt::LeftButton, {}, QPoint(5, child<QCheckBox>(Form1, "CheckBox1")->height() / 2));
        QVERIFY(child<QCheckBox>(Form1, "CheckBox1")->isChecked());
        box("prod_id")->setText(QStringLiteral("12"));
        // Slots 3 and 9 are filled with gaps before them, so the test also covers slots that do
        // not follow one another, up to the last.
        fillSlot(3, QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("1"));
        fillSlot(9, QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("4"));
        click(button("SpeedButton1"));
        // The ingredient must be in the text although its slot is empty afterwards: the entry is
        // built before the slots are cleared.
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<ingredient id=\"8\" count=\"3\" enchant=\"4\"/>")));
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(inId(n)->text(), QString());
            QCOMPARE(inCount(n)->text(), QStringLiteral("0"));
            QCOMPARE(inEnch(n)->text(), QStringLiteral("0"));
        }
        QCOMPARE(box("prod_desc")->text(), QString());
    }

    void clearCommandsAndTheCounterAcrossAClearedShop()
    {
        Session s;
        s.startWith(3);
        box("opt_shop_id")->setText(QStringLiteral("12345"));
        box("opt_shop_desc")->setText(QStringLiteral("Weapons"));
        // The ID is set again in each round because adding empties it; without that the second
        // press would add nothing and the counter would stay at 1.
        for (int i = 0; i < 2; ++i) {
            box("prod_id")->setText(QStringLiteral("1"));
            click(button("SpeedButton1"));
        }
        // Clear one slot: the others and the product stay.
        fillSlot(4, QStringLiteral("4"), QStringLiteral("44"), QStringLiteral("444"));
        fillSlot(5, QStringLiteral("5"), QStringLiteral("55"), QStringLiteral("555"));
        box("prod_id")->setText(QStringLiteral("9"));
        // Only slot 4 is cleared. Slot 5, filled just before, shows that the neighbour is
        // untouched.
        click(button("SpeedButton22"));
        QCOMPARE(inId(4)->text(), QString());
        QCOMPARE(inCount(4)->text(), QStringLiteral("0"));
        QCOMPARE(inEnch(4)->text(), QStringLiteral("0"));
        QCOMPARE(inCount(5)->text(), QStringLiteral("55"));
        QCOMPARE(box("prod_id")->text(), QStringLiteral("9"));

        // Clear the input fields: the shop ID, description, text and flag stay.
        box("prod_desc")->setText(QStringLiteral("x"));
        const QString before = shopText()->toPlainText();
        // Clears the product and all slots at once but leaves what belongs to the shop as a whole,
        // so the text is compared with the copy taken above.
        click(button("SpeedButton12"));
        QCOMPARE(box("prod_id")->text(), QString());
        QCOMPARE(box("prod_count")->text(), QStringLiteral("1"));
        QCOMPARE(box("prod_ench")->text(), QStringLiteral("0"));
        QCOMPARE(box("prod_desc")->text(), QString()); // emptied, not "New item"
        QCOMPARE(inId(5)->text(), QString());
        QCOMPARE(inCount(5)->text(), QStringLiteral("0"));
        QCOMPARE(box("opt_shop_id")->text(), QStringLiteral("12345"));
        QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("Weapons"));
        QCOMPARE(shopText()->toPlainText(), before);

        // Clear the shop: the numbering goes on.
        click(button("SpeedButton14"));
        QVERIFY(shopText()->toPlainText().isEmpty());
        box("prod_id")->setText(QStringLiteral("1"));
        click(button("SpeedButton1"));
        // The text is empty but entries 1 and 2 were numbered before, so the next is 3. Starting
        // over would give duplicate ids once undo brings the cleared entries back.
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"3\">")));
        QCOMPARE(Form1->itemCounter(), 3);
    }

    void thePlaceholderRuleRunsOnEveryClick()
    {
        Session s;
        s.startWith(3);
        QTest::mouseClick(box("opt_shop_desc"), Qt::LeftButton);
        // The click empties the box because it still holds its starting text.
        QCOMPARE(box("opt_shop_desc")->text(), QString());
        QTest::keyClicks(box("opt_shop_desc"), QStringLiteral("New multisell shop"));
        QTest::mouseClick(box("opt_shop_desc"), Qt::LeftButton);
        // The starting text typed in by hand is emptied too: the rule looks at the text at each
        // click and does not remember an earlier one.
        QCOMPARE(box("opt_shop_desc")->text(), QString());
        QTest::keyClicks(box("opt_shop_desc"), QStringLiteral("New multisell shop!"));
        QTest::mouseClick(box("opt_shop_desc"), Qt::LeftButton);
        QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("New multisell shop!"));

        QTest::mouseClick(box("prod_desc"), Qt::LeftButton);
        QCOMPARE(box("prod_desc")->text(), QString());
        box("prod_desc")->setText(QStringLiteral("New item "));
        QTest::mouseClick(box("prod_desc"), Qt::LeftButton);
        // One trailing space is enough to keep the text, so the comparison is exact and nothing is
        // trimmed.
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("New item "));
        // Keyboard entry is no click.
        box("prod_desc")->setText(QStringLiteral("New item"));
        box("prod_desc")->setFocus(Qt::TabFocusReason);
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("New item"));
        // Nor is a middle or right click (a middle click pastes on this desktop).
        for (const Qt::MouseButton other : {Qt::MiddleButton, Qt::RightButton}) {
            // The box still holds the starting text in both rounds, so the text staying there
            // shows that the button decides, not the content.
            QTest::mouseClick(box("prod_desc"), other);
            QCOMPARE(box("prod_desc")->text(), QStringLiteral("New item"));
        }
    }

    void onlyTheFocusedFieldIsWhite()
    {
        Session s;
        s.startWith(3);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(box("opt_shop_id")->hasFocus());
        // isLit() tells the state of the highlight; the palette checks further down make sure that
        // the state also reaches the screen.
        QVERIFY(TForm1::isLit(box("opt_shop_id")));
        QTest::keyClick(box("opt_shop_id"), Qt::Key_Tab);
        QVERIFY(!TForm1::isLit(box("opt_shop_id")));
        QVERIFY(TForm1::isLit(box("opt_shop_desc")));
        QCOMPARE(box("opt_shop_desc")->selectedText(), box("opt_shop_desc")->text()); // keyboard entry selects all
        // The field's colour really changes.
        QCOMPARE(box("opt_shop_desc")->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(box("prod_id")->palette().color(QPalette::Base), QColor(0xd7, 0xe4, 0xf2));
        // A button press leaves the focus and the highlight where they were.
        click(button("SpeedButton12"));
        QVERIFY(box("opt_shop_desc")->hasFocus());
        QVERIFY(TForm1::isLit(box("opt_shop_desc")));
        // A click into the shop text lights it.
        QTest::mouseClick(shopText()->viewport(), Qt::LeftButton);
        // The click was sent to the viewport, which receives the mouse events of a scrolling edit,
        // but focus and highlight belong to the edit itself.
        QVERIFY(shopText()->hasFocus());
        QVERIFY(TForm1::isLit(shopText()));
        QVERIFY(!TForm1::isLit(box("opt_shop_desc")));
    }

    void boxesKeepTheWindowsFaceThroughTheHighlight()
    {
        Session s;
        s.startWith(3);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(box("opt_shop_id")->hasFocus());
        // In and out of every box twice, and in_id_4 lit from outside.
        for (int round = 0; round < 2; ++round) {
            // Giving a box the focus lights it and takes the light from the one before. The second
            // round goes over boxes that have already been through the change once.
            for (QLineEdit *edit : Form1->findChildren<QLineEdit *>())
                edit->setFocus(Qt::TabFocusReason);
        }
        inId(4)->setText(QStringLiteral("9"));
        // Moves the focus away from the last box, so the fonts are read after the highlight has
        // come and gone.
        box("opt_shop_id")->setFocus(Qt::TabFocusReason);
        for (const QLineEdit *edit : Form1->findChildren<QLineEdit *>()) {
            QCOMPARE(edit->font().family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(edit->font().pixelSize(), 11);
        }
    }

    void slotFourLightsUpWhenChangedFromOutside()
    {
        Session s;
        s.startWith(20);
        QApplication::setActiveWindow(Form1);
        QTRY_VERIFY(box("opt_shop_id")->hasFocus());
        // Both picks change an ID box that does not have the focus, yet only slot 4 lights up.
        // Slot 1 is the control: the rule is tied to that one box, not to picking as such.
        pickWith(button("SpeedButton4"), QStringLiteral("7"));
        pickWith(button("SpeedButton3"), QStringLiteral("8"));
        QCOMPARE(box("in_id_4")->text(), QStringLiteral("7"));
        QCOMPARE(box("in_id_1")->text(), QStringLiteral("8"));
        QVERIFY(TForm1::isLit(box("in_id_4")));
        QVERIFY(!TForm1::isLit(box("in_id_1")));
        QVERIFY(TForm1::isLit(box("opt_shop_id"))); // the focus never left it
        QApplication::setActiveWindow(Form1);
        // setFocus() sends focus events only in the active window, so the steps below would prove
        // nothing before the window is active again.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form1));
        // Entered and left again: back to normal.
        box("in_id_4")->setFocus(Qt::MouseFocusReason);
        box("opt_shop_id")->setFocus(Qt::MouseFocusReason);
        // Leaving the box is what turns the outside light off, so it has to be entered first.
        QVERIFY(!TForm1::isLit(box("in_id_4")));
        // Clearing a filled slot 4 lights it; an empty one stays as it is.
        click(button("SpeedButton22"));
        // The ID goes from 7 to empty, a change of text, and that lights the box just as the pick
        // did.
        QVERIFY(TForm1::isLit(box("in_id_4")));
        box("in_id_4")->setFocus(Qt::MouseFocusReason);
        box("opt_shop_id")->setFocus(Qt::MouseFocusReason);
        // The slot is already empty, so its text does not change and nothing lights the box.
        click(button("SpeedButton22"));
        QVERIFY(!TForm1::isLit(box("in_id_4")));
        // Slot 1 still holds 8, so this clear does change its text; the box stays dark all the
        // same.
        click(button("SpeedButton19"));
        QVERIFY(!TForm1::isLit(box("in_id_1")));
    }

    void undoTakesBackAnEntryAndRedoRestoresIt()
    {
        Session s;
        s.startWith(3);
        focusOn(shopText());
        QTest::keyClicks(shopText(), QStringLiteral("abc"));
        box("prod_id")->setText(QStringLiteral("1"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        const QString withOne = shopText()->toPlainText();
        box("prod_id")->setText(QStringLiteral("2"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        const QString withTwo = shopText()->toPlainText();

        // Each entry is one undo step, however many lines it has: the first undo goes back to one
        // entry, the second to "abc".
        undo(shopText());
        QCOMPARE(shopText()->toPlainText(), withOne);
        undo(shopText());
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("abc"));
        QTest::keyClick(shopText(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(shopText()->toPlainText(), withOne);
        // Both redo shortcuts are covered, Ctrl+Y above and Ctrl+Shift+Z here.
        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shopText()->toPlainText(), withTwo);
        QCOMPARE(Form1->itemCounter(), 2); // never taken back

        // The user's own typing stays undoable as before.
        undo(shopText());
        undo(shopText());
        // The first two undos take back the two entries; this third one removes "abc" in one step,
        // because letters typed in a row are joined in the history.
        undo(shopText());
        QVERIFY(shopText()->toPlainText().isEmpty());
    }

    void undoBringsBackAClearedShop()
    {
        Session s;
        s.startWith(3);
        for (const char *id : {"1", "2"}) {
            box("prod_id")->setText(QString::fromLatin1(id));
            QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        }
        const QString shop = shopText()->toPlainText();
        QTest::mouseClick(button("SpeedButton14"), Qt::LeftButton);
        QVERIFY(shopText()->toPlainText().isEmpty());
        focusOn(shopText());
        undo(shopText());
        // The whole shop returns in one step, so clearing has to be an edit of the document.
        // QPlainTextEdit's setPlainText() and clear() would throw the undo history away.
        QCOMPARE(shopText()->toPlainText(), shop);
        QTest::keyClick(shopText(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(shopText()->toPlainText().isEmpty());
        // Entries added after a clear go on numbering, undo or not.
        undo(shopText());
        box("prod_id")->setText(QStringLiteral("3"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        // The two 3s have different sources: the item id is the counter after two entries, the
        // production id is what was put in the box. The undo and redo in between did not move the
        // counter.
        QVERIFY(shopText()->toPlainText().endsWith(QStringLiteral("  <item id=\"3\">\n"
                                                                "    <production id=\"3\" count=\"1\" enchant=\"0\"/>\n"
                                                                "  </item>\n")));
    }
};

// Widgets need a full QApplication, which this main creates before the tests run.
QTEST_MAIN(TstEditor)
#include "tst_editor.moc"
