// Opening a saved shop in the real editor: the Open button and Ctrl+O, a
// file named on the command line, a dropped file, undo of an opening, and a
// file that is no multisell list.

#include "tests/support/DragAndDrop.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <QFileDialog>
#include <QMimeData>

using namespace guitest;
using filetest::readAll;
using filetest::writeBytes;

namespace {

// Laid out just as the editor saves a shop, with its line ends, blank lines and credit line,
// because openThenSaveWritesTheSameBytes compares the saved file with it byte for byte. A change
// in the saved format has to be made here too.
const QByteArray kShop = "<?xml version='1.0' encoding='utf-8'?>\r\n"
                         "" + filetest::creditLine().toUtf8() + "\r\n"
                         "\r\n"
                         "<!-- Оружейная -->\r\n"
                         "\r\n"
                         "<list>\r\n"
                         "\r\n"
                         "  <!-- Sword -->\r\n"
                         "  <item id=\"7\">\r\n"
                         "    <production id=\"2\" count=\"1\" enchant=\"0\"/>\r\n"
                         "  </item>\r\n"
                         "\r\n"
                         "</list>\r\n";

// What the editor shows of kShop: the inside of the list with plain line ends. The blank line
// after the opening tag is kept, the one before the closing tag is not, and the comment above the
// list goes to the description field.
const QString kShopText = QStringLiteral("\n  <!-- Sword -->\n  <item id=\"7\">\n"
                                         "    <production id=\"2\" count=\"1\" enchant=\"0\"/>\n  </item>\n");

// The shop above as 3001.xml in the session's folder.
QString writeShop(const Session &s)
{
    // The name matters: checkOpened expects the shop ID 3001, which stands nowhere inside the
    // file.
    const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
    // QVERIFY returns without a value and so cannot be used in a function that returns a path;
    // qFatal ends the run instead.
    if (!writeBytes(path, kShop))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Answers the open dialog with `path`.
void answerOpen(const QString &path)
{
    // To be called before the click or key that opens the dialog.
    setNextFileName(path);
}

// The state after kShop was opened, whichever way it came in. The counter is 7 from the item's id,
// not 1 from the number of items. A failed check returns from this helper only, and the calling
// test goes on.
void checkOpened(const QString &path)
{
    QCOMPARE(shopText()->toPlainText(), kShopText);
    QCOMPARE(box("opt_shop_desc")->text(), QStringLiteral("Оружейная"));
    QCOMPARE(box("opt_shop_id")->text(), QStringLiteral("3001"));
    QCOMPARE(Form1->itemCounter(), 7);
    QCOMPARE(Form1->shopFile(), QFileInfo(path).absoluteFilePath());
}

} // namespace

// Each test makes its own Session, with its own folder, and starts the editor with a small
// catalog. A shop is then opened by button, key, command line, drop or a direct call of
// Files->openFile, and checkOpened compares the result where the standard shop is used.
class TstOpenShop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    // The product and ingredient fields are filled first, to show that opening replaces the shop
    // but leaves alone what the user was about to add.
    void theButtonAndCtrlOOpenAShopKeepingTheProductAndSlots()
    {
        Session s;
        s.startWith(10);
        const QString path = writeShop(s);
        QVERIFY(button("SpeedButton18")->toolTip() == QStringLiteral("Открыть магазин"));
        box("prod_id")->setText(QStringLiteral("5"));
        inId(3)->setText(QStringLiteral("9"));
        answerOpen(path);
        QTest::mouseClick(button("SpeedButton18"), Qt::LeftButton);
        checkOpened(path);
        QCOMPARE(box("prod_id")->text(), QStringLiteral("5")); // not set by the file: kept
        QCOMPARE(inId(3)->text(), QStringLiteral("9"));
        QVERIFY(s.errors.isEmpty());

        // Again with Ctrl+O, over a shop typed meanwhile.
        shopText()->setPlainText(QStringLiteral("typed\n"));
        QApplication::setActiveWindow(Form1);
        // The shortcut goes to the active window, and activation may take a few turns of the event
        // loop.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(Form1));
        answerOpen(path);
        QTest::keyClick(Form1, Qt::Key_O, Qt::ControlModifier);
        checkOpened(path);
    }

    // An entry is added first, so that the text to come back to is not empty. One Ctrl+Z must
    // restore it whole, which fails if opening clears and fills the text in two steps.
    void anOpeningIsOneEditThatCtrlZTakesBack()
    {
        Session s;
        s.startWith(10);
        const QString path = writeShop(s);
        box("prod_id")->setText(QStringLiteral("4"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        const QString before = shopText()->toPlainText();
        Files->openFile(path);
        QCOMPARE(shopText()->toPlainText(), kShopText);
        shopText()->setFocus();
        QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(shopText()->toPlainText(), before);
        // Adding goes on after the file's last entry.
        box("prod_id")->setText(QStringLiteral("4"));
        Files->openFile(path);
        // The file's last id is 7, so the next entry gets 8.
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"8\">")));
    }

    void openThenSaveWritesTheSameBytes()
    {
        Session s;
        s.startWith(10);
        const QString path = writeShop(s);
        Files->openFile(path);
        QString proposed;
        // The two windows come one after the other, so the hook for Form2 is set inside the hook
        // for the save dialog, before the dialog is accepted. Set up later, nothing would answer
        // Form2.
        whenModal(Files->saveDialog(), [&] {
            proposed = Files->saveDialog()->selectedFiles().value(0);
            whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
            // QFileDialog makes accept protected, while in QDialog it is public, hence the cast.
            static_cast<QDialog *>(Files->saveDialog())->accept();
        });
        // Changed on disk since: the save asks first, and Да writes the shop.
        QVERIFY(writeBytes(path, "changed on disk"));
        setNextAnswer(true);
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(proposed, QFileInfo(path).absoluteFilePath()); // back where it came from
        QCOMPARE(readAll(path), kShop);
        // Opening this file gave no notice, so the single one is the question about overwriting.
        QCOMPARE(s.notices.size(), 1);
        QVERIFY2(s.notices.constFirst().contains(QStringLiteral("Перезаписать")), qPrintable(s.notices.constFirst()));
    }

    void aFileOnTheCommandLineOpensOnceTheEditorIsUp()
    {
        Session s;
        const QString path = writeShop(s);
        // Handed over before the editor starts. The file is opened some time after the start,
        // which is why the text is waited for.
        s.windows->setFileToOpen(path);
        s.startWith(10);
        QTRY_COMPARE(shopText()->toPlainText(), kShopText);
        checkOpened(path);
    }

    // A file dropped anywhere on the editor opens (the first local file of
    // several) and never inserts its address; plain text still goes in.
    void aDroppedFileOpensWhereverItLands_data()
    {
        // Empty means the main window and "memo" the shop text; any other value is the name of a
        // field.
        QTest::addColumn<QString>("target");
        QTest::newRow("the window") << "";
        QTest::newRow("the shop text") << "memo";
        QTest::newRow("an enchant field") << "in_ench_1";
        QTest::newRow("the shop ID") << "opt_shop_id";
    }

    void aDroppedFileOpensWhereverItLands()
    {
        QFETCH(QString, target);
        Session s;
        s.startWith(10);
        const QString path = writeShop(s);
        // A text area takes drops through its viewport, the inner widget, and not through the
        // outer frame.
        QWidget *on = target.isEmpty()              ? static_cast<QWidget *>(Form1)
                      : target == QLatin1String("memo") ? shopText()->viewport()
                                                        : static_cast<QWidget *>(box(target));
        QMimeData data;
        // A web address comes first and must be passed over. The last file does not exist, so an
        // attempt to open it as well would show among the errors.
        data.setUrls({QUrl(QStringLiteral("https://example.org/a.xml")), QUrl::fromLocalFile(path),
                      QUrl::fromLocalFile(s.dir.filePath(QStringLiteral("other.xml")))});
        QVERIFY(dropOn(on, data));
        checkOpened(path);
        QCOMPARE(inEnch(1)->text(), QStringLiteral("0"));
        QVERIFY(s.errors.isEmpty());
    }

    // The counterpart of the drops above: text without addresses goes into the field and does not
    // count as opening a shop.
    void draggedPlainTextGoesIntoAField()
    {
        Session s;
        s.startWith(10);
        QLineEdit *field = box("prod_desc");
        field->clear();
        QMimeData data;
        data.setText(QStringLiteral("Меч"));
        dropOn(field, data);
        QCOMPARE(field->text(), QStringLiteral("Меч"));
        QVERIFY(Form1->shopFile().isEmpty());
    }

    // A file written elsewhere keeps its list tag when saved, and what saving
    // drops is said once, when it opens.
    void aForeignFileKeepsItsListTagAndHearsWhatGoes()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("9.xml"));
        QVERIFY(writeBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE list>\n<!-- old -->\n<!-- Лавка -->\n"
                                 "<list maxCount=\"10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xsi:noNamespaceSchemaLocation=\"multisell.xsd\">\n"
                                 "  <item id=\"3\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>\n"
                                 "</list>\n"));
        Files->openFile(path);
        QCOMPARE(s.notices.size(), 1);
        QVERIFY2(s.notices.constFirst().contains(QStringLiteral("DOCTYPE"))
                     && s.notices.constFirst().contains(QStringLiteral("(1)"))
                     && s.notices.constFirst().contains(QDir::toNativeSeparators(path)),
                 qPrintable(s.notices.constFirst()));
        // Saved over the file it came from, which nobody has changed since, so unlike in
        // openThenSaveWritesTheSameBytes no question comes up.
        setNextFileName(path);
        whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        const QByteArray saved = readAll(path);
        QVERIFY2(saved.contains("\r\n<list maxCount=\"10\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                "xsi:noNamespaceSchemaLocation=\"multisell.xsd\">\r\n"),
                 saved.constData());
        QVERIFY(!saved.contains("DOCTYPE"));
        Files->openFile(path); // ours now: nothing more goes
        // Still the one notice from the first opening: neither the save nor the second opening
        // added another.
        QCOMPARE(s.notices.size(), 1);
    }

    void aFileThatIsNoListChangesNothing()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("broken.xml"));
        QVERIFY(writeBytes(path, "<list>\n  <item id=\"1\">\n</list>\n"));
        shopText()->setPlainText(QStringLiteral("kept\n"));
        box("opt_shop_id")->setText(QStringLiteral("77"));
        answerOpen(path);
        QTest::mouseClick(button("SpeedButton18"), Qt::LeftButton);
        QCOMPARE(s.errors.size(), 1);
        // The file is named: the reader's fault says only where in it.
        QVERIFY2(s.errors.constFirst().startsWith(QDir::toNativeSeparators(path)
                                                  + QStringLiteral(": Не список мультиселла: строка 3, столбец")),
                 qPrintable(s.errors.constFirst()));
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("kept\n"));
        QCOMPARE(box("opt_shop_id")->text(), QStringLiteral("77"));
        // An empty path means that no shop file is open, so a later save does not aim at the
        // broken one.
        QVERIFY(Form1->shopFile().isEmpty());
    }
};

QTEST_MAIN(TstOpenShop)
#include "tst_openshop.moc"
