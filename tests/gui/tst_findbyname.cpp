// Finding an item by name in the picker, through the real window.

#include "tests/support/GuiTestSupport.h"

using namespace guitest;

namespace {

// The keys are the row numbers the tests expect. "sword" fits rows 3 and 8, "меч" rows 5 and 11,
// "bow" row 12 alone, so a new name holding one of these words would shift the results below.
const QMap<int, QString> kNames = {
    {3, QStringLiteral("Iron Sword")},   {5, QStringLiteral("Меч рассвета")}, {8, QStringLiteral("Steel SWORD")},
    {11, QStringLiteral("СТАРЫЙ МЕЧ")}, {12, QStringLiteral("Bow")},
};

// Reads the state, not the colour: a "notFound" that was never set gives an invalid QVariant, and
// toBool() of that is false.
bool isRed(const QLineEdit *box)
{
    return box->property("notFound").toBool();
}

} // namespace

// Each test builds its own Session, but Form3 is one window shared through a global pointer, so a
// test that shows it hides it again.
class TstFindByName : public QObject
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
        // The focus chain also holds widgets Tab does not stop at, so these are stepped over.
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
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
        QTest::keyClicks(box, QStringLiteral("sword"));
        QCOMPARE(Form3->currentRow(), 3);
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 8);
        // Ctrl+G makes the same step as F3.
        QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(Form3->currentRow(), 3); // wrapped around to row 1 on
        // Cyrillic capitals found by small letters (and the other way round).
        box->setText(QStringLiteral("меч"));
        QCOMPARE(Form3->currentRow(), 5);
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 11);
        // The letters stand inside "рассвета", so a match need not begin a word, and row 5 is
        // above row 11, so a new text also looks above the current row.
        box->setText(QStringLiteral("СВЕТ"));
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
        // Added to what is there: "bow" becomes "bowzz", which no name holds.
        QTest::keyClicks(box, QStringLiteral("zz"));
        QCOMPARE(Form3->currentRow(), 12);
        QVERIFY(isRed(box));
        QTest::keyClick(box, Qt::Key_F3);
        QCOMPARE(Form3->currentRow(), 12);
        QVERIFY(s.errors.isEmpty()); // no error box
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(!isRed(box)); // matches again
        box->setText(QStringLiteral("zz"));
        QVERIFY(isRed(box));
        // An empty box counts as no search, so the mark goes and row 12 stays.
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
        // Arranged before the click, because the picker is modal and these keys must be pressed
        // while it is open.
        whenModal(Form3, [&] {
            QTest::keyClicks(child<QLineEdit>(Form3, "name_search"), QStringLiteral("bow"));
            QTest::keyClick(child<QLineEdit>(Form3, "name_search"), Qt::Key_Escape);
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
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("15"));
        QCOMPARE(Form3->currentRow(), 15);
        // The table has 20 rows, so 30 is out of range; the number search reports that as an
        // error, where the name search only turns its box red.
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("30"));
        QCOMPARE(s.errors, QStringList{QStringLiteral("Номер строки вне таблицы.")});
        Form3->hide();
    }
};

QTEST_MAIN(TstFindByName)
#include "tst_findbyname.moc"
