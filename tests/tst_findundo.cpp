// Finding an item by name in the picker, and undo of the shop commands in
// the shop text, through the real windows.

#include "GuiTestSupport.h"

using namespace guitest;

namespace {

// The keys are the rows the searches below must stop at. "sword" is in 3 and 8 and "меч" in 5 and
// 11, so that there is a next match to go to; "Bow" is there once, for the tests that need one
// certain row.
const QMap<int, QString> kNames = {
    {3, QStringLiteral("Iron Sword")},   {5, QStringLiteral("Меч рассвета")}, {8, QStringLiteral("Steel SWORD")},
    {11, QStringLiteral("СТАРЫЙ МЕЧ")}, {12, QStringLiteral("Bow")},
};

// The picker marks a search without a match by this property, so the tests need not compare
// colours.
bool isRed(const QLineEdit *box)
{
    return box->property("notFound").toBool();
}

// Sends the real key and does not call the editor's undo(), so that the shortcut is tested along
// with the undo itself.
void undo(QPlainTextEdit *edit)
{
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
}

} // namespace

// The first five tests work in the picker, Form3, on a catalog of 20 items; the last two work on
// the shop text with three. Each starts a Session of its own, so undo steps and numbering begin
// afresh.
class TstFindUndo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void theBoxSitsBetweenTheSearchAndOk()
    {
        Session s;
        s.startWith(20, kNames);
        QLineEdit *box = child<QLineEdit>(Form3, "name_search");
        QCOMPARE(box->geometry(), QRect(66, 270, 300, 21));
        QCOMPARE(box->toolTip(), QStringLiteral("Поиск по названию"));
        QCOMPARE(box->placeholderText(), QStringLiteral("Поиск по названию"));
        // Tab order: okay, Edit1, StringGrid1, then the name box.
        QWidget *next = child<QTableView>(Form3, "StringGrid1")->nextInFocusChain();
        // Some widgets in the focus chain do not take Tab; only the next one that does counts for
        // the tab order.
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        // The cast gives both sides the same type, which QCOMPARE asks for.
        QCOMPARE(next, static_cast<QWidget *>(box));
    }

    void typingFindsTheFirstMatchAndF3TheNext()
    {
        Session s;
        s.startWith(20, kNames);
        Form3->show();
        QApplication::setActiveWindow(Form3); // shortcuts work in the active window
        QLineEdit *box = child<QLineEdit>(Form3, "name_search");
        box->setFocus();
        // Typed letter by letter, so the search follows the text as it grows and ends on the first
        // "sword" from the top.
        QTest::keyClicks(box, QStringLiteral("sword"));
        QCOMPARE(Form3->currentRow(), 3);
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 8);
        QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(Form3->currentRow(), 3); // wrapped around to row 1 on
        // Cyrillic capitals found by small letters (and the other way round).
        box->setText(QStringLiteral("меч"));
        QCOMPARE(Form3->currentRow(), 5);
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 11);
        box->setText(QStringLiteral("СВЕТ"));
        // Row 11 was current, and "СВЕТ" is only inside "рассвета" at row 5, so the search must
        // also reach rows above the current one.
        QCOMPARE(Form3->currentRow(), 5);
        QVERIFY(s.errors.isEmpty());
        Form3->hide();
    }

    void noMatchKeepsTheRowAndTurnsTheBoxRed()
    {
        Session s;
        s.startWith(20, kNames);
        Form3->show();
        QApplication::setActiveWindow(Form3);
        QLineEdit *box = child<QLineEdit>(Form3, "name_search");
        box->setText(QStringLiteral("bow"));
        QCOMPARE(Form3->currentRow(), 12);
        QVERIFY(!isRed(box));
        QTest::keyClicks(box, QStringLiteral("zz"));
        QCOMPARE(Form3->currentRow(), 12);
        QVERIFY(isRed(box));
        // Repeating a search that finds nothing leaves both the row and the mark alone.
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 12);
        QVERIFY(s.errors.isEmpty()); // no error box
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(!isRed(box)); // matches again
        box->setText(QStringLiteral("zz"));
        QVERIFY(isRed(box));
        box->clear();
        QVERIFY(!isRed(box)); // emptied
        QCOMPARE(Form3->currentRow(), 12);
        Form3->hide();
    }

    void enterPicksEscDoesNothingAndTheTextIsKept()
    {
        Session s;
        s.startWith(20, kNames);
        bool openAfterEsc = false;
        // The picker runs modally inside the click on SpeedButton2, so the keys to press have to
        // be arranged beforehand.
        whenModal(Form3, [&] {
            QTest::keyClicks(child<QLineEdit>(Form3, "name_search"), QStringLiteral("bow"));
            QTest::keyClick(child<QLineEdit>(Form3, "name_search"), Qt::Key_Escape);
            // Kept for later: Enter closes the picker next, and after that it could not be told
            // whether Esc had already done so.
            openAfterEsc = Form3->isVisible();
            QTest::keyClick(child<QLineEdit>(Form3, "name_search"), Qt::Key_Return);
        });
        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        QVERIFY(openAfterEsc);
        QCOMPARE(box("prod_id")->text(), QStringLiteral("12"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("Bow"));
        QCOMPARE(child<QLineEdit>(Form3, "name_search")->text(), QStringLiteral("bow"));
    }

    void theNumberSearchIsUnchanged()
    {
        Session s;
        s.startWith(20, kNames);
        Form3->show();
        child<QLineEdit>(Form3, "name_search")->setText(QStringLiteral("sword"));
        // With "sword" in the other box and row 3 current, the number alone decides the row.
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("15"));
        QCOMPARE(Form3->currentRow(), 15);
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("30"));
        QCOMPARE(s.errors, QStringList{QStringLiteral("Grid index out of range.")});
        Form3->hide();
    }

    void undoTakesBackAnEntryAndRedoRestoresIt()
    {
        Session s;
        s.startWith(3);
        shopText()->setFocus();
        // Typed by hand before any entry, to see that the steps made by the buttons leave the
        // user's own steps in place.
        QTest::keyClicks(shopText(), QStringLiteral("abc"));
        box("prod_id")->setText(QStringLiteral("1"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        // The text after each entry is kept, so that undo and redo can be compared with it
        // exactly: "abc", then withOne, then withTwo.
        const QString withOne = shopText()->toPlainText();
        box("prod_id")->setText(QStringLiteral("2"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        const QString withTwo = shopText()->toPlainText();

        undo(shopText());
        // An entry is several lines long, yet one undo removes all of it and nothing more.
        QCOMPARE(shopText()->toPlainText(), withOne);
        undo(shopText());
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("abc"));
        QTest::keyClick(shopText(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(shopText()->toPlainText(), withOne);
        // Ctrl+Shift+Z redoes as Ctrl+Y does. Between them the two keys bring back both entries in
        // their order.
        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(shopText()->toPlainText(), withTwo);
        // Two entries were added, and the counter still says 2 after two undos and two redos: undo
        // changes the text only, not the numbering.
        QCOMPARE(Form1->itemCounter(), 2); // never taken back

        // The user's own typing stays undoable as before.
        undo(shopText());
        undo(shopText());
        undo(shopText());
        // Three steps from withTwo: the second entry, the first entry, then "abc", whose three
        // letters go as one step.
        QVERIFY(shopText()->toPlainText().isEmpty());
    }

    void undoBringsBackAClearedShop()
    {
        Session s;
        s.startWith(3);
        // Two entries, so that the text to bring back is more than a single step's worth.
        for (const char *id : {"1", "2"}) {
            box("prod_id")->setText(QString::fromLatin1(id));
            QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        }
        const QString shop = shopText()->toPlainText();
        // Clears the shop text. It must do so as an edit that can be undone; replacing the text
        // with setPlainText() would drop the undo history and the next undo would do nothing.
        QTest::mouseClick(button("SpeedButton14"), Qt::LeftButton);
        QVERIFY(shopText()->toPlainText().isEmpty());
        shopText()->setFocus();
        undo(shopText());
        // A single undo brings back both entries, not only the last one.
        QCOMPARE(shopText()->toPlainText(), shop);
        QTest::keyClick(shopText(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(shopText()->toPlainText().isEmpty());
        // Entries added after a clear go on numbering, undo or not.
        undo(shopText());
        box("prod_id")->setText(QStringLiteral("3"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        // The first two entries took numbers 1 and 2, and neither the clear nor the undo set the
        // counter back, so this one is 3. The 3 in `production` is the item typed into prod_id;
        // the two only happen to be equal. endsWith() is used because the restored entries stand
        // before it.
        QVERIFY(shopText()->toPlainText().endsWith(QStringLiteral("  <item id=\"3\">\n"
                                                                "    <production id=\"3\" count=\"1\" enchant=\"0\"/>\n"
                                                                "  </item>\n")));
    }
};

// Makes a main() with a QApplication, which the windows need. The moc file is included after the
// class because Q_OBJECT is used in a .cpp file.
QTEST_MAIN(TstFindUndo)
#include "tst_findundo.moc"
