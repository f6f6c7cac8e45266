// The item picker: search by number, OK, the opening sequence, errors and
// keys, with the real window shown modally and answered from a timer.

#include "tests/support/GuiTestSupport.h"

#include "tests/support/FileTestSupport.h"

#include <QHeaderView>

using namespace guitest;

// Drives the real item picker, Form3, from the editor's buttons on Form1 and checks which fields
// change. A test first starts a Session with a catalog of a chosen size, and only then uses the
// forms. A modal test must register its actions with whenModal before the click, because the click
// returns only after the picker has closed; other tests show Form3 without modality and work on it
// directly. Messages gather in the session's errors and notices for comparison. In a catalog with
// items, a picker row number equals the item ID, while the grid's model starts at item 1, so item
// 12 has index 11.
class TstPicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void theGridShowsTheCatalog()
    {
        Session s;
        // The first argument is the highest item ID, so the catalog has rows 0 to 30, of which the
        // grid's model shows 30.
        s.startWith(30, {{12, QStringLiteral("Меч Рассвета")}});
        QTableView *grid = child<QTableView>(Form3, "StringGrid1");
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Select Item"));
        QCOMPARE(Form3->size(), QSize(733, 297));
        // The item rows scroll under the fixed row, which the header stands
        // for: out of the user's reach, empty, one row high.
        QCOMPARE(grid->model()->rowCount(), 30);
        QCOMPARE(grid->model()->index(11, 0).data().toString(), QStringLiteral("12"));
        QCOMPARE(grid->model()->index(11, 1).data().toString(), QStringLiteral("Меч Рассвета"));
        QVERIFY(grid->horizontalHeader()->isVisibleTo(Form3));
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(grid->columnWidth(0), 53);
        QCOMPARE(grid->columnWidth(1), 645);
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 16);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(Form3->currentRow(), 1);
    }

    // The server's item data as the catalog: its types in a column of their
    // own, the rows and picking as with an items.ini.
    void itemDataShowsTheTypeColumn()
    {
        Session s;
        // The folder name contains a blank and the second file lies in a subfolder, so both must
        // be handled for item 9 to appear.
        const QString folder = s.dir.filePath(QStringLiteral("item data"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/more")));
        QVERIFY(filetest::writeBytes(folder + QStringLiteral("/a.xml"),
                                     "<list><item id=\"3\" type=\"Weapon\" name=\"Reed Flute\"/>"
                                     "<item id=\"5\" type=\"EtcItem\" name=\"Moss Pebble\" additionalName=\"Damp\"/></list>"));
        QVERIFY(filetest::writeBytes(folder + QStringLiteral("/more/b.xml"), "<list><item id=\"9\" name=\"Гвоздь\"/></list>"));
        s.startWithFile(folder);
        QTableView *grid = child<QTableView>(Form3, "StringGrid1");
        // The highest ID sets the row count: IDs 3, 5 and 9 give nine rows, since the gaps keep
        // rows of their own.
        QCOMPARE(grid->model()->rowCount(), 9);
        QCOMPARE(grid->model()->columnCount(), 3);
        QCOMPARE(grid->model()->index(4, 1).data().toString(), QStringLiteral("Moss Pebble [Damp]"));
        QCOMPARE(grid->model()->index(4, 2).data().toString(), QStringLiteral("EtcItem"));
        QCOMPARE(grid->model()->index(2, 2).data().toString(), QStringLiteral("Weapon"));
        QCOMPARE(grid->model()->index(8, 2).data().toString(), QString());
        // ID 4 is in neither file. Its row stays in place with this text, which keeps row
        // positions and IDs in step.
        QCOMPARE(grid->model()->index(3, 1).data().toString(), QStringLiteral("Error!"));
        // The three columns fit where the two did.
        QCOMPARE(grid->columnWidth(0) + grid->columnWidth(1) + grid->columnWidth(2), 53 + 645);
        pickWith(button("SpeedButton2"), QStringLiteral("5"));
        QCOMPARE(box("prod_id")->text(), QStringLiteral("5"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("Moss Pebble [Damp]"));
        QVERIFY(s.errors.isEmpty());
        QVERIFY(s.notices.isEmpty());
    }

    void searchAndOkFillTheProduct()
    {
        Session s;
        s.startWith(30, {{12, QStringLiteral("Меч Рассвета")}});
        box("prod_desc")->setText(QStringLiteral("old"));
        pickWith(button("SpeedButton2"), QStringLiteral("12"));
        QCOMPARE(Form1->pickTarget(), std::optional(shop::PickTarget::Product));
        QCOMPARE(box("prod_id")->text(), QStringLiteral("12"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("Меч Рассвета"));
        QVERIFY(!Form3->isVisible());
        QVERIFY(s.errors.isEmpty());
    }

    void pickingForASlotWritesOnlyItsId()
    {
        Session s;
        s.startWith(30);
        // This text and the count below are filled beforehand to prove that a slot's pick touches
        // neither the product's description nor the slot's own count.
        box("prod_desc")->setText(QStringLiteral("keep"));
        inCount(7)->setText(QStringLiteral("5"));
        pickWith(button("SpeedButton7"), QStringLiteral("$0A")); // hex works too
        QCOMPARE(Form1->pickTarget(), std::optional(shop::slotTarget(7)));
        // Hexadecimal 0A is 10, and the field receives the row number in decimal, not the text as
        // typed.
        QCOMPARE(inId(7)->text(), QStringLiteral("10"));
        QCOMPARE(inCount(7)->text(), QStringLiteral("5"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("keep"));
    }

    void everyPickButtonNamesItsTarget_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<shop::PickTarget>("target");
        QTest::newRow("SpeedButton2") << QStringLiteral("SpeedButton2") << shop::PickTarget::Product;
        // The slots' buttons in slot order.
        const char *const slotButtons[] = {"SpeedButton3", "SpeedButton5",  "SpeedButton9", "SpeedButton4", "SpeedButton6",
                                           "SpeedButton10", "SpeedButton7", "SpeedButton8", "SpeedButton11"};
        // Button numbers do not follow slot numbers: slot 2 is SpeedButton5 and slot 9 is
        // SpeedButton11. The list must hold at least kSlotCount names, because the loop reads
        // entry slot - 1.
        for (int slot = 1; slot <= shop::kSlotCount; ++slot)
            QTest::newRow(slotButtons[slot - 1]) << QString::fromLatin1(slotButtons[slot - 1]) << shop::slotTarget(slot);
    }

    void everyPickButtonNamesItsTarget()
    {
        // The fetched variable hides the helper function button() in this scope, so the button is
        // looked up on Form1 with findChild below.
        QFETCH(QString, button);
        QFETCH(shop::PickTarget, target);
        Session s;
        s.startWith(5);
        pickWith(Form1->findChild<QToolButton *>(button), QStringLiteral("3"));
        QCOMPARE(Form1->pickTarget(), std::optional(target));
        const QString field = target == shop::PickTarget::Product ? QStringLiteral("prod_id")
                                                                  : QStringLiteral("in_id_%1").arg(shop::slotOf(target));
        QCOMPARE(child<QLineEdit>(Form1, field)->text(), QStringLiteral("3"));
    }

    void theListReopensOnTheLastChosenItemWithTheSearchTextKept()
    {
        Session s;
        s.startWith(40);
        // Slot 1 takes item 25 and the next opening is for slot 2, so a list already at 25 shows
        // that the place is kept across targets.
        pickWith(button("SpeedButton3"), QStringLiteral("25"));
        int rowOnOpen = -1;
        QString searchOnOpen;
        whenModal(Form3, [&] {
            rowOnOpen = Form3->currentRow();
            searchOnOpen = child<QLineEdit>(Form3, "Edit1")->text();
            QTest::keyClick(child<QPushButton>(Form3, "okay"), Qt::Key_Return); // Enter at once: the current row
        });
        QTest::mouseClick(button("SpeedButton5"), Qt::LeftButton);
        QCOMPARE(rowOnOpen, 25);
        QCOMPARE(searchOnOpen, QStringLiteral("25"));
        QCOMPARE(inId(2)->text(), QStringLiteral("25"));

        // A typed ID moves the list, once the picker has been opened for it.
        box("prod_id")->setText(QStringLiteral("33"));
        // Closing without OK leaves 33 in the field, and the list then moves to that ID. The row
        // is therefore checked after the click returns, not in the callback.
        whenModal(Form3, [] { Form3->close(); });
        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(Form3->currentRow(), 33);
        QCOMPARE(box("prod_id")->text(), QStringLiteral("33"));
    }

    void zeroSelectsTheHeaderRow()
    {
        Session s;
        s.startWith(10);
        box("prod_desc")->setText(QStringLiteral("x"));
        // Search can reach row 0 although it is no row of the grid's model here. Its name is
        // empty, so the pick must clear the description.
        pickWith(button("SpeedButton2"), QStringLiteral("0"));
        QCOMPARE(box("prod_id")->text(), QStringLiteral("0"));
        QCOMPARE(box("prod_desc")->text(), QString());
        QVERIFY(s.errors.isEmpty());
    }

    void aSingleRowCatalogHasAnOrdinaryRow()
    {
        Session s;
        // With no items the catalog still has row 0. It is not split off as a fixed row then, so
        // the grid's first model row is catalog row 0 and must be selectable.
        s.startWith(0);
        QCOMPARE(Form3->catalog().rowCount(), 1);
        QVERIFY(child<QTableView>(Form3, "StringGrid1")->model()->flags(child<QTableView>(Form3, "StringGrid1")->model()->index(0, 0)) & Qt::ItemIsSelectable);
        QCOMPARE(Form3->currentRow(), 0);
        pickWith(button("SpeedButton11"), QString());
        QCOMPARE(inId(9)->text(), QStringLiteral("0"));
    }

    void searchErrors_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("row");
        // Expected message for text that is not an integer; the other message in the table says
        // that the row number is outside the table.
        const auto notInt = [](const char *t) {
            return QStringLiteral("«%1» — не целое число.").arg(QString::fromLatin1(t));
        };
        // There is one message per failing keystroke, because the search runs on the text after
        // each key: "a" fails, then "ab" fails, and the current row stays at its initial 1.
        QTest::newRow("letters") << "ab" << QStringList{notInt("a"), notInt("ab")} << 1;
        // The sign alone is no number; -5 is one, but lies below row 0, so the second key gives
        // the other message.
        QTest::newRow("sign first") << "-5" << QStringList{notInt("-"), QStringLiteral("Номер строки вне таблицы.")} << 1;
        QTest::newRow("hex prefix first") << "$1" << QStringList{notInt("$")} << 1;
        // The 7 moves the list to row 7 first; the blank then makes the text invalid, and the row
        // already reached stays.
        QTest::newRow("trailing blank") << "7 " << QStringList{notInt("7 ")} << 7;
        QTest::newRow("past the rows") << "50" << QStringList{QStringLiteral("Номер строки вне таблицы.")} << 5;
        // 8 selects row 8, 86 and 866 are past row 20 and report errors, and 8663 reaches the
        // bound and is ignored without a message.
        QTest::newRow("at the bound") << "8663" << QStringList{QStringLiteral("Номер строки вне таблицы."),
                                                              QStringLiteral("Номер строки вне таблицы.")}
                                      << 8;
        // One below the bound is still searched for, so the last key adds a third error.
        QTest::newRow("below the bound") << "8662" << QStringList{QStringLiteral("Номер строки вне таблицы."),
                                                                 QStringLiteral("Номер строки вне таблицы."),
                                                                 QStringLiteral("Номер строки вне таблицы.")}
                                         << 8;
    }

    void searchErrors()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, errors);
        QFETCH(int, row);
        Session s;
        s.startWith(20); // rows 0..20
        Form3->show();
        // Keys arrive one by one, so each prefix of the text is searched for too. Using setText
        // would search once, for the whole text.
        QTest::keyClicks(child<QLineEdit>(Form3, "Edit1"), typed);
        QCOMPARE(s.errors, errors);
        QCOMPARE(Form3->currentRow(), row);
        Form3->hide();
    }

    void aNumberOfTheBoundOrMoreIsIgnored()
    {
        Session s;
        s.startWith(20);
        Form3->show();
        // Set whole, since typed prefixes such as 900 would report errors of their own and hide
        // what is tested.
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("9000"));
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("8663"));
        QVERIFY(s.errors.isEmpty());
        QCOMPARE(Form3->currentRow(), 1);
        Form3->hide();
    }

    void aLargeCatalogIsSearchableToItsEnd()
    {
        Session s;
        // With more rows than 8663 the smaller bound no longer applies: 9999 is ignored in a
        // catalog of 20 items but found here.
        s.startWith(10000);
        Form3->show();
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("9999"));
        QCOMPARE(Form3->currentRow(), 9999);
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("10000"));
        QCOMPARE(Form3->currentRow(), 10000);
        // Past the last row of a catalog this large: ignored, as past the bound.
        child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("10001"));
        QVERIFY(s.errors.isEmpty());
        QCOMPARE(Form3->currentRow(), 10000);
        Form3->hide();
    }

    void aBadTargetFieldIsReportedAfterThePickerCloses()
    {
        Session s;
        s.startWith(20);
        whenModal(Form3, [] {
            child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("4"));
            QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Return);
        });
        // OK writes "4"; then a field that is edited to a bad text by the
        // user before the next opening is converted after that one closes.
        QTest::mouseClick(button("SpeedButton3"), Qt::LeftButton);
        inId(1)->setText(QStringLiteral("1x"));
        whenModal(Form3, [] { Form3->close(); }); // closed without OK
        QTest::mouseClick(button("SpeedButton3"), Qt::LeftButton);
        // The text is converted once the picker has closed. It fails once, and neither the field
        // nor the current row, still 4 from the first pick, changes.
        QCOMPARE(s.errors, QStringList{QStringLiteral("«1x» — не целое число.")});
        QCOMPARE(inId(1)->text(), QStringLiteral("1x"));
        QCOMPARE(Form3->currentRow(), 4);

        // Clears the first message so that the next comparison sees only the second opening's
        // error. 99 is a number this time, but past row 20.
        s.errors.clear();
        inId(1)->setText(QStringLiteral("99"));
        whenModal(Form3, [] { Form3->close(); });
        QTest::mouseClick(button("SpeedButton3"), Qt::LeftButton);
        QCOMPARE(s.errors, QStringList{QStringLiteral("Номер строки вне таблицы.")});
        QCOMPARE(inId(1)->text(), QStringLiteral("99"));
    }

    void escDoesNothingAndTheCloseBoxChangesNoField()
    {
        Session s;
        s.startWith(20);
        box("prod_id")->setText(QStringLiteral("3"));
        bool stillOpenAfterEsc = false;
        // Escape rejects a QDialog by default, so it is sent to both the search field and the
        // grid, as either could pass it on to the window.
        whenModal(Form3, [&] {
            child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("9"));
            QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Escape);
            QTest::keyClick(child<QTableView>(Form3, "StringGrid1"), Qt::Key_Escape);
            stillOpenAfterEsc = Form3->isVisible();
            Form3->close();
        });
        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        QVERIFY(stillOpenAfterEsc);
        QCOMPARE(box("prod_id")->text(), QStringLiteral("3"));
        QCOMPARE(Form3->currentRow(), 3); // moved to the field's ID after closing
    }

    void enterInTheListPressesOk()
    {
        Session s;
        s.startWith(20);
        whenModal(Form3, [] {
            // Search puts the list on 6, Down moves it to 7 and Enter accepts it, so a 7 in the
            // field proves that the current row is taken, not the searched number.
            child<QLineEdit>(Form3, "Edit1")->setText(QStringLiteral("6"));
            child<QTableView>(Form3, "StringGrid1")->setFocus();
            QTest::keyClick(child<QTableView>(Form3, "StringGrid1"), Qt::Key_Down);
            QTest::keyClick(child<QTableView>(Form3, "StringGrid1"), Qt::Key_Return);
        });
        QTest::mouseClick(button("SpeedButton8"), Qt::LeftButton);
        QCOMPARE(inId(8)->text(), QStringLiteral("7"));
    }

    void focusStartsOnOkThenStaysWhereItWas()
    {
        Session s;
        s.startWith(20);
        QWidget *first = nullptr;
        QWidget *second = nullptr;
        whenModal(Form3, [&] {
            // The focus widget is meaningful only once the window is active, so the callback waits
            // for that, with events running, before reading it.
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form3));
            first = QApplication::focusWidget();
            // Leaves the focus in the search field when Enter closes the picker; the second
            // opening has to start there instead of on OK.
            child<QLineEdit>(Form3, "Edit1")->setFocus(Qt::TabFocusReason);
            QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Return);
        });
        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        whenModal(Form3, [&] {
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form3));
            second = QApplication::focusWidget();
            QTest::keyClick(child<QLineEdit>(Form3, "Edit1"), Qt::Key_Return);
        });
        QTest::mouseClick(button("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(first, static_cast<QWidget *>(child<QPushButton>(Form3, "okay")));
        QCOMPARE(second, static_cast<QWidget *>(child<QLineEdit>(Form3, "Edit1")));
    }

    void scrollingFollowsTheCurrentRow()
    {
        Session s;
        s.startWith(500);
        Form3->show();
        QTableView *grid = child<QTableView>(Form3, "StringGrid1");
        // The list's rows are the items: view row r shows item r + 1.
        const auto item = [grid](int y) { return grid->rowAt(y) + 1; };
        Form3->selectRow(300); // below the visible part: becomes the last fully visible row
        // The lowest pixel may belong to item 300 or to a partly visible item 301 below it,
        // depending on the viewport's height. Both mean that 300 is the last full row.
        const int bottom = item(grid->viewport()->height() - 1);
        QVERIFY(bottom == 300 || bottom == 301);
        const int topBefore = item(0);
        Form3->selectRow(topBefore + 2); // inside: no scroll
        QCOMPARE(item(0), topBefore);
        Form3->selectRow(10); // above: becomes the top row
        QCOMPARE(item(0), 10);
        Form3->selectRow(0); // the fixed row: current, nothing scrolls
        QCOMPARE(Form3->currentRow(), 0);
        QCOMPARE(item(0), 10);
        QTest::keyClick(grid, Qt::Key_Down); // from the fixed row to the first item
        QCOMPARE(Form3->currentRow(), 1);
        // The fixed row stays above the scrolled rows, one row high.
        QVERIFY(grid->horizontalHeader()->isVisible());
        QCOMPARE(grid->horizontalHeader()->height(), 16);
        QCOMPARE(grid->viewport()->y(), grid->horizontalHeader()->y() + 16);
        Form3->hide();
    }

    void typingInTheGridMovesToNoRow()
    {
        Session s;
        s.startWith(500);
        Form3->show();
        QTableView *grid = child<QTableView>(Form3, "StringGrid1");
        Form3->selectRow(5);
        grid->setFocus();
        // By default an item view jumps to an item whose text begins with the typed keys, and 3
        // could match an ID here. The row must stay at 5 all the same.
        QTest::keyClicks(grid, QStringLiteral("3x1"));
        QCOMPARE(Form3->currentRow(), 5);
        QTest::keyClick(grid, Qt::Key_Down); // the arrows still move
        QCOMPARE(Form3->currentRow(), 6);
        Form3->hide();
    }

    void laterShowingsKeepThePlaceTheUserLeft()
    {
        Session s;
        s.startWith(5);
        for (QDialog *window : {static_cast<QDialog *>(Form3), static_cast<QDialog *>(Form2)}) {
            window->show();
            const QPoint centred = window->pos();
            window->move(centred + QPoint(40, 30)); // dragged by the user
            // Hiding and showing again would reveal a second centring: the window must come back
            // 40 right and 30 down from where its first showing put it.
            window->hide();
            window->show();
            QCOMPARE(window->pos(), centred + QPoint(40, 30));
            window->hide();
        }
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TstPicker)
#include "tst_picker.moc"
