// The shop's faults in the real final-check window: the count and the list
// for a document, the list following what is typed, an entry taking the
// cursor to its place, and the save going ahead whatever is listed.

#include "tests/support/GuiTestSupport.h"

#include <QFile>
#include <QListWidget>
#include <QScopeGuard>

using namespace guitest;

namespace {

QPlainTextEdit *memo1()
{
    return child<QPlainTextEdit>(Form2, "Memo1");
}

QListWidget *findings()
{
    return child<QListWidget>(Form2, "findings");
}

QString warningCount()
{
    return child<QLabel>(Form2, "warningCount")->text();
}

// Copies the texts, so they can still be compared after the list is refilled or the window closed.
QStringList entries()
{
    QStringList texts;
    for (int row = 0; row < findings()->count(); ++row)
        texts << findings()->item(row)->text();
    return texts;
}

// Where Memo1's cursor is, as "line:column" counted from 1.
QString cursorPlace()
{
    // Blocks and positions count from 0, so both get 1 added: block 4, position 23 gives 5:24, the
    // form the expected places are written in.
    const QTextCursor cursor = memo1()->textCursor();
    return QStringLiteral("%1:%2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1);
}

// Shows `document` in the final check and runs `inspect` there; the window
// is closed afterwards (unless `inspect` saved), even when a check failed.
bool finalCheck(const QString &document, const QString &path, std::function<void()> inspect)
{
    // Has to be set up before check(), which does not return until the window is closed; inspect
    // runs in between. A check macro that fails inside inspect leaves inspect alone, not the test,
    // so most values are carried out and compared after the call.
    whenModal(Form2, [inspect] {
        // If inspect saved, the window is hidden already and must not be rejected on top of that.
        const auto close = qScopeGuard([] {
            if (Form2->isVisible())
                Form2->reject();
        });
        inspect();
    });
    // True when the document was written, false when the window was rejected.
    return Form2->check(document, path);
}

// Against the catalog of Session::startWith(5): items 1 to 5, "Предмет N".
// An ingredient that is not an item, a production count of 0.
const QString kFaultyShop = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n"
                                           "<list>\n"
                                           "  <item id=\"1\">\n"
                                           "    <ingredient id=\"9\" count=\"1\" enchant=\"0\"/>\n"
                                           "    <production id=\"2\" count=\"0\" enchant=\"0\"/>\n"
                                           "  </item>\n"
                                           "</list>\n");
const QString kWrongId =
    QStringLiteral("Строка 4: ingredient: id \"9\" — нет такого предмета в каталоге (ID от 1 до 5)");
// Item 2 is in the catalog, so the message can give its name; the unknown 9 above has none.
const QString kCountZero = QStringLiteral("Строка 5: production 2 (Предмет 2): count \"0\" — не целое число больше 0");

} // namespace

class TstFinalCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void theFindingsOfTheShopAreCountedAndListed_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("status");
        // With a fault in the XML the wording says how far the check got: the number of warnings
        // before the fault or, with none, only that the text was checked up to it.
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("listed");

        // 5 is the highest ID in the catalog, so this row also shows that the upper end of the
        // range is accepted.
        QTest::newRow("clean") << QStringLiteral("<list>\n  <item id=\"1\">\n"
                                                 "    <ingredient id=\"5\" count=\"10\" enchant=\"0\"/>\n"
                                                 "    <production id=\"1\" count=\"1\" enchant=\"3\"/>\n"
                                                 "  </item>\n</list>\n")
                               << QStringLiteral("XML без ошибок") << QStringLiteral("Предупреждений нет")
                               << QStringList();
        QTest::newRow("a wrong ID and a count of 0")
            << kFaultyShop << QStringLiteral("XML без ошибок") << QStringLiteral("Предупреждений: 2")
            << QStringList{kWrongId, kCountZero};
        // The fault of the XML is listed, to be reached, but is no warning;
        // the note beside the buttons names the same place.
        QTest::newRow("not well-formed")
            << QStringLiteral("<list>\n  <item id=\"1\">\n"
                              "    <ingredient id=\"9\" count=\"1\" enchant=\"0\"/>\n</list>\n")
            << QStringLiteral("Ошибка XML: строка 4, столбец 7") << QStringLiteral("Предупреждений: 1 до ошибки XML")
            << QStringList{QStringLiteral(
                                "Строка 3: ingredient: id \"9\" — нет такого предмета в каталоге (ID от 1 до 5)"),
                            QStringLiteral("Строка 4: Ошибка XML: Opening and ending tag mismatch.")};
        // Nothing past the fault was checked: no "no warnings".
        QTest::newRow("cut short after a line break")
            << QStringLiteral("<list>\n") << QStringLiteral("Ошибка XML: строка 2, столбец 1")
            << QStringLiteral("Проверено до ошибки XML")
            << QStringList{QStringLiteral("Строка 2: Ошибка XML: Premature end of document.")};
        QTest::newRow("a value on two lines, shown on one")
            << QStringLiteral("<list>\n  <item id=\"1\">\n"
                              "    <ingredient id=\"1\" count=\"1\" enchant=\"a\nb\"/>\n"
                              "    <production id=\"1\" count=\"1\" enchant=\"0\"/>\n  </item>\n</list>\n")
            << QStringLiteral("XML без ошибок") << QStringLiteral("Предупреждений: 1")
            << QStringList{QStringLiteral(
                   "Строка 3: ingredient 1 (Предмет 1): enchant \"a b\" — не целое число от 0 и больше")};
    }
    void theFindingsOfTheShopAreCountedAndListed()
    {
        QFETCH(QString, document);
        QFETCH(QString, status);
        QFETCH(QString, count);
        QFETCH(QStringList, listed);
        Session s;
        s.startWith(5);
        QString statusShown, countShown;
        QStringList listShown;
        // The labels and the list are read while the window is open and compared after it has
        // closed, where a failed comparison ends the test itself.
        finalCheck(document, s.dir.filePath(QStringLiteral("shop.xml")), [&] {
            statusShown = child<QLabel>(Form2, "xmlStatus")->text();
            countShown = warningCount();
            listShown = entries();
        });
        QCOMPARE(statusShown, status);
        QCOMPARE(countShown, count);
        QCOMPARE(listShown, listed);
    }

    void aFixTypedReachesTheListAfterTheDelay()
    {
        Session s;
        s.startWith(5);
        QStringList listedAtOnce, listedLater;
        QString countLater;
        finalCheck(kFaultyShop, s.dir.filePath(QStringLiteral("shop.xml")), [&] {
            QTextCursor cursor = memo1()->textCursor();
            cursor.setPosition(memo1()->document()->findBlockByNumber(3).position() + 20); // on the 9
            memo1()->setTextCursor(cursor);
            QTest::keyClick(memo1(), Qt::Key_Delete);
            QTest::keyClicks(memo1(), QStringLiteral("3"));
            // Read before control returns to the event loop for long, so the list must still show
            // both old findings.
            listedAtOnce = entries();
            // Waits for the delayed check. If it never comes, inspect ends here, listedLater stays
            // empty and the comparison after the call fails too.
            QTRY_COMPARE(warningCount(), QStringLiteral("Предупреждений: 1"));
            listedLater = entries();
        });
        QCOMPARE(listedAtOnce, (QStringList{kWrongId, kCountZero})); // not checked on every keystroke
        QCOMPARE(listedLater, QStringList{kCountZero});
    }

    void anEntryTakesTheCursorToItsPlace_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("click") << false;
        QTest::newRow("Enter") << true;
    }
    void anEntryTakesTheCursorToItsPlace()
    {
        QFETCH(bool, byEnter);
        Session s;
        s.startWith(5);
        const QString path = s.dir.filePath(QStringLiteral("shop.xml"));
        QString before, after;
        bool memoFocused = false, stayedOpen = false;
        const bool written = finalCheck(kFaultyShop, path, [&] {
            before = cursorPlace();
            QListWidget *list = findings();
            if (byEnter) {
                list->setFocus();
                // Row 1 is the second finding, the count of 0. The mouse branch below picks the
                // same one, so both rows of the data share their expected places.
                list->setCurrentRow(1);
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                // visualItemRect is in the viewport's coordinates, so the click goes to the
                // viewport and not to the list itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            }
            after = cursorPlace();
            memoFocused = memo1()->hasFocus();
            stayedOpen = Form2->isVisible(); // Enter in the list is not "Готово"
        });
        QCOMPARE(before, QStringLiteral("8:1"));
        // Four spaces, the 11 characters of the tag's opening, a space, id="2" and another space
        // fill 23 columns; column 24 is the first letter of the count attribute.
        QCOMPARE(after, QStringLiteral("5:24")); // the count of 0
        QVERIFY(memoFocused);
        QVERIFY(stayedOpen);
        // finalCheck rejected the window after inspect, so nothing may have been written by going
        // to an entry.
        QVERIFY(!written);
        QVERIFY(!QFile::exists(path));
    }

    void aLongListIsCutWithTheRestCounted()
    {
        Session s;
        s.startWith(5);
        QString document = QStringLiteral("<list>\n  <item id=\"1\">\n");
        // 1005 is five more than the list shows one by one, so a last row has to stand for the
        // rest.
        for (int i = 0; i < 1005; ++i)
            document += QStringLiteral("    <ingredient id=\"9\" count=\"1\" enchant=\"0\"/>\n");
        document += QStringLiteral("    <production id=\"1\" count=\"1\" enchant=\"0\"/>\n  </item>\n</list>\n");
        QString count;
        QStringList listed;
        QString placeAfterClickOnTheRest;
        finalCheck(document, s.dir.filePath(QStringLiteral("shop.xml")), [&] {
            count = warningCount();
            listed = entries();
            // The last row must be inside the viewport for a click at its centre to reach it.
            findings()->scrollToBottom();
            QListWidgetItem *rest = findings()->item(findings()->count() - 1);
            QTest::mouseClick(findings()->viewport(), Qt::LeftButton, {}, findings()->visualItemRect(rest).center());
            placeAfterClickOnTheRest = cursorPlace();
        });
        QCOMPARE(count, QStringLiteral("Предупреждений: 1005"));
        QCOMPARE(listed.size(), 1001);
        QCOMPARE(listed.at(999), QStringLiteral("Строка 1002: ingredient: id \"9\" — нет такого предмета в каталоге "
                                                "(ID от 1 до 5)"));
        QCOMPARE(listed.last(), QStringLiteral("… и ещё 5"));
        // Two lines before the ingredients, 1005 of them and three after make 1010, so the end is
        // 1011:1. The last row has no single place to go to.
        QCOMPARE(placeAfterClickOnTheRest, QStringLiteral("1011:1")); // stays at the end
    }

    // The notes beside the buttons keep the window's font whatever they say
    // and however often the window is shown, and each stays on its one line,
    // even for a fault far into a large document.
    void theNotesKeepTheirFontOnOneLine()
    {
        Session s;
        s.startWith(5);
        const QString farFault = QStringLiteral("<list>") + QString(100000, u'\n') + QString(100000, u' ')
                                 + QStringLiteral("</lst>\n");
        QStringList seen;
        // Adds to seen before checking, so a failure message can quote the size. A failed check
        // leaves only this lambda, and the calls after it still run.
        const auto look = [&seen](const char *when) {
            for (const char *name : {"xmlStatus", "warningCount"}) {
                const QLabel *note = child<QLabel>(Form2, name);
                const QString shown = QStringLiteral("%1 %2: %3px").arg(QLatin1String(when), QLatin1String(name)).arg(note->font().pixelSize());
                seen << shown;
                QVERIFY2(note->font() == Form2->font(), qPrintable(shown));
                QVERIFY2(!note->wordWrap(), name);
                QVERIFY2(note->fontMetrics().horizontalAdvance(note->text()) <= note->width(), qPrintable(note->text()));
            }
        };
        const QString path = s.dir.filePath(QStringLiteral("shop.xml"));
        QString farNote, farTip;
        finalCheck(kFaultyShop, path, [&] {
            look("first showing");
            // The cursor starts at the document's end, so the stray bracket follows the closed
            // list and breaks the XML. The note changes only after the delayed check, hence the
            // wait.
            QTest::keyClicks(memo1(), QStringLiteral("<"));
            QTRY_VERIFY(child<QLabel>(Form2, "xmlStatus")->text().startsWith(QStringLiteral("Ошибка")));
            look("after an update");
        });
        // Shows the same Form2 again, now with the far fault, to catch a font that changes from
        // one showing to the next.
        finalCheck(farFault, path, [&] {
            look("second showing");
            farNote = child<QLabel>(Form2, "xmlStatus")->text();
            farTip = child<QLabel>(Form2, "xmlStatus")->toolTip();
        });
        // Three looks at two notes each; fewer would mean that a look was cut short or never ran.
        QCOMPARE(seen.size(), 6);
        // So far into the text the note gives the bare numbers, line:column, without the words for
        // them; the tooltip still has the full wording.
        QVERIFY2(QRegularExpression(QStringLiteral("^Ошибка XML: 10000\\d:10000\\d$")).match(farNote).hasMatch(),
                 qPrintable(farNote));
        QVERIFY2(farTip.startsWith(QStringLiteral("Ошибка XML: строка 10000")), qPrintable(farTip));
    }

    void warningsNeverStopTheSave()
    {
        Session s;
        s.startWith(5);
        const QString path = s.dir.filePath(QStringLiteral("shop.xml"));
        QString count;
        const bool written = finalCheck(kFaultyShop, path, [&] {
            count = warningCount();
            // The click saves and closes the window with both warnings still listed, so
            // finalCheck's guard finds it hidden and rejects nothing.
            QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton);
        });
        QCOMPARE(count, QStringLiteral("Предупреждений: 2"));
        QVERIFY(written);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is opened without the Text flag, so the bytes are compared as written: UTF-8,
        // with each line break of the document saved as CR LF.
        QCOMPARE(QString::fromUtf8(file.readAll()), QString(kFaultyShop).replace(u'\n', QStringLiteral("\r\n")));
        QVERIFY(s.errors.isEmpty());
    }
};

QTEST_MAIN(TstFinalCheck)
#include "tst_finalcheck.moc"
