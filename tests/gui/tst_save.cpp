// Saving: the save dialog, the final check and the file, end to end through
// the real windows, the typical run of a user included.

#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

using namespace guitest;

using filetest::entries;
using filetest::readAll;

namespace {

// Answers the save dialog with `path` (or cancels it when `path` is null),
// then, when `onFinalCheck` is given, lets it act on the final check.
void answerSave(const QString &path, std::function<void()> onFinalCheck = {})
{
    // The handler is armed before the dialog opens and runs later, after this function has
    // returned, so `path` and `onFinalCheck` are captured by value. Callers arm it first and click
    // the save button afterwards.
    whenModal(Files->saveDialog(), [path, onFinalCheck] {
        // Null means cancel, so pass QString() for it. No final check is awaited on this branch,
        // and `onFinalCheck` is dropped.
        if (path.isNull()) {
            Files->saveDialog()->reject();
            return;
        }
        // The handler for the final check has to be armed before accept(), because accepting the
        // dialog is what leads on to Form2.
        if (onFinalCheck)
            whenModal(Form2, onFinalCheck);
        // Typed into the name box, as a user does.
        Files->saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        // QFileDialog declares accept() protected, while QDialog has it public. The cast makes the
        // call compile, and being virtual it still runs the file dialog's own version.
        static_cast<QDialog *>(Files->saveDialog())->accept();
    });
}

// Presses Done in the final check and checks nothing itself: the window may stay open afterwards,
// as it does when the file can't be written. It takes no arguments, so it can be handed straight
// to answerSave() or whenModal().
void pressDone()
{
    QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton);
}

} // namespace

// Each test builds its own Session, with its own directory, windows and list of errors. A save
// always follows one order: arm the handlers, click SpeedButton13, then check what the handlers
// recorded. The current folder is the state that tests share, as it belongs to the process.
class TstSave : public QObject
{
    Q_OBJECT

    QString m_startDir;

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once, before any Session creates windows.
        setUpApplication(*qApp);
        // Kept because the tests, and saving itself, change the current folder of the process.
        m_startDir = QDir::currentPath();
    }
    // Qt Test calls this after each test and each data row, failed ones included, so no test
    // inherits a current folder that lay in another session's directory.
    void cleanup() { QDir::setCurrent(m_startDir); }

    void theTypicalRun()
    {
        Session s;
        // The dialog's first folder depends on the current folder: with an "export" folder inside
        // it, the dialog is expected to start there.
        QDir::setCurrent(s.dir.path());
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("export")));
        // The two ids get names here. Picking 12 below must bring its name into the description
        // field, and from there into the comment above the entry.
        s.startWith(100, {{12, QStringLiteral("Меч Рассвета")}, {57, QStringLiteral("Iron Ore")}});
        QApplication::setActiveWindow(Form1);

        QTest::keyClicks(box("opt_shop_id"), QStringLiteral("12345"));
        QTest::mouseClick(box("opt_shop_desc"), Qt::LeftButton); // the placeholder goes
        box("opt_shop_desc")->insert(QStringLiteral("Оружейная лавка")); // typed (QTest types ASCII only)
        pickWith(button("SpeedButton2"), QStringLiteral("12"));
        QCOMPARE(box("prod_desc")->text(), QStringLiteral("Меч Рассвета"));
        // The ingredient has a name as well, but the expected text further down holds only its id:
        // the comment of an entry comes from the production.
        pickWith(button("SpeedButton3"), QStringLiteral("57"));
        box("in_count_1")->setText(QStringLiteral("100"));
        // Puts the composed entry into the shop text. What is saved later is that text, not the
        // fields.
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);

        // The handlers only record values, and the comparisons follow after the click. A failed
        // QCOMPARE inside a lambda would return from the lambda alone and let the test run on.
        QString dialogTitle, dialogDir, dialogName, filterOnOpen;
        QString shown, status;
        // Capturing by reference works here because the click on SpeedButton13 below returns only
        // when both windows are closed, while these locals still exist.
        whenModal(Files->saveDialog(), [&] {
            dialogTitle = Files->saveDialog()->windowTitle();
            dialogDir = Files->saveDialog()->directory().absolutePath();
            // "fileNameEdit" is the object name inside Qt's own file dialog, so this lookup needs
            // that dialog and not the native one of the platform.
            dialogName = Files->saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            filterOnOpen = Files->saveDialog()->selectedNameFilter();
            whenModal(Form2, [&] {
                shown = child<QPlainTextEdit>(Form2, "Memo1")->toPlainText();
                status = child<QLabel>(Form2, "xmlStatus")->text();
                pressDone();
            });
            static_cast<QDialog *>(Files->saveDialog())->accept(); // the proposed name in the proposed folder
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);

        QCOMPARE(dialogTitle, QStringLiteral("Save XML Tradeloom"));
        QCOMPARE(dialogDir, QDir(s.dir.filePath(QStringLiteral("export"))).absolutePath());
        // The proposed name is the shop id typed above, 12345, with ".xml" added.
        QCOMPARE(dialogName, QStringLiteral("12345.xml"));
        QCOMPARE(filterOnOpen, QStringLiteral("Multisell Tradeloom files (*.xml)"));
        QCOMPARE(status, QStringLiteral("XML без ошибок"));
        const QString expected = QStringLiteral("<?xml version='1.0' encoding='utf-8'?>\n") + filetest::creditLine()
                                 + QStringLiteral(
            "\n"
            "\n"
            "<!-- Оружейная лавка -->\n"
            "\n"
            "<list>\n"
            "\n"
            "  <!-- Меч Рассвета -->\n"
            "  <item id=\"1\">\n"
            "    <ingredient id=\"57\" count=\"100\" enchant=\"0\"/>\n"
            "    <production id=\"12\" count=\"1\" enchant=\"0\"/>\n"
            "  </item>\n"
            "\n"
            "</list>\n");
        QCOMPARE(shown, expected);
        const QString saved = s.dir.filePath(QStringLiteral("export/12345.xml"));
        // The window holds "\n" and the file "\r\n". Replacing after the conversion to UTF-8 is
        // exact, since the byte of "\n" never occurs inside a multi-byte character such as the
        // Cyrillic ones here.
        QByteArray bytes = expected.toUtf8();
        bytes.replace("\n", "\r\n");
        // Compares every byte, so a byte order mark or an extra line at the end would fail too.
        QCOMPARE(readAll(saved), bytes);
        QVERIFY(s.errors.isEmpty());
        QVERIFY(!Form2->isVisible());
    }

    void cancellingTheDialogOpensNoFinalCheck()
    {
        Session s;
        s.startWith(3);
        bool finalCheckShown = false;
        // The signal comes when the dialog closes, so a final check that was opened and closed
        // again during the click still leaves its mark, which isVisible() afterwards would miss.
        QObject::connect(Form2, &QDialog::finished, Form2, [&] { finalCheckShown = true; });
        answerSave(QString());
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QVERIFY(!finalCheckShown);
        QVERIFY(s.errors.isEmpty());
    }

    void editsInTheFinalCheckReachTheFileOnly()
    {
        Session s;
        s.startWith(3);
        box("prod_id")->setText(QStringLiteral("2"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        // Taken before the save, to prove later that typing in the final check did not flow back
        // into the shop.
        const QString typedShop = shopText()->toPlainText();
        const QString path = s.dir.filePath(QStringLiteral("edited.xml"));
        QString status;
        answerSave(path, [&] {
            // The edit goes in front of the XML declaration, so a single prefix check on the file
            // proves that it was written.
            QTextCursor cursor = child<QPlainTextEdit>(Form2, "Memo1")->textCursor();
            cursor.movePosition(QTextCursor::Start);
            child<QPlainTextEdit>(Form2, "Memo1")->setTextCursor(cursor);
            QTest::keyClicks(child<QPlainTextEdit>(Form2, "Memo1"), QStringLiteral("<!-- a -- b -->"));
            QTest::keyClick(child<QPlainTextEdit>(Form2, "Memo1"), Qt::Key_Return); // a new line, not "Done"
            QTest::keyClick(child<QPlainTextEdit>(Form2, "Memo1"), Qt::Key_Escape); // nothing
            QVERIFY(Form2->isVisible());
            // The status may follow the typing with a delay, so it is polled instead of read once.
            // The full text is compared after the windows have closed.
            QTRY_VERIFY(child<QLabel>(Form2, "xmlStatus")->text().startsWith(QStringLiteral("Ошибка XML")));
            status = child<QLabel>(Form2, "xmlStatus")->text();
            // Done still writes the file although the status shows an error: the check informs and
            // does not block.
            pressDone();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QVERIFY(readAll(path).startsWith("<!-- a -- b -->\r\n<?xml version='1.0'"));
        // Columns count from 1. In "<!-- a -- b -->" the opening takes columns 1 to 4, the space
        // 5, "a" 6 and the next space 7, so column 8 is the first dash of the "--" that XML
        // forbids inside a comment.
        QCOMPARE(status, QStringLiteral("Ошибка XML: строка 1, столбец 8"));
        QCOMPARE(shopText()->toPlainText(), typedShop);

        // Shown again: rebuilt from the shop, the edit is gone. Cancel writes nothing.
        QString shownAgain;
        // The bytes of the first save, edit included. Writing the rebuilt text on Cancel would
        // change them.
        const QByteArray before = readAll(path);
        answerSave(path, [&] {
            shownAgain = child<QPlainTextEdit>(Form2, "Memo1")->toPlainText();
            QTest::mouseClick(child<QPushButton>(Form2, "BitBtn2"), Qt::LeftButton);
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QVERIFY(shownAgain.startsWith(QStringLiteral("<?xml")));
        QCOMPARE(readAll(path), before);
    }

    void savingTwiceGivesTwoCompleteFilesAndReplacesWithoutAsking()
    {
        Session s;
        s.startWith(3);
        const QString a = s.dir.filePath(QStringLiteral("a.xml"));
        const QString b = s.dir.filePath(QStringLiteral("b"));
        // The first save holds no entry yet. One is added before the next two, so the final
        // content of this file can only come from the third save.
        answerSave(a, pressDone);
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        box("prod_id")->setText(QStringLiteral("1"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        answerSave(b, pressDone); // no extension typed: ".xml" is added
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        answerSave(a, pressDone); // onto the existing file, no question
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);

        const QByteArray first = readAll(a);
        const QByteArray second = readAll(b + QStringLiteral(".xml"));
        // The third save over the old file must equal a save to a fresh name. Remains of the
        // shorter first version, or text appended to it, would make the two differ.
        QCOMPARE(first, second);
        // A count of one for the declaration and for the closing tag rules out two documents in
        // one file, which the comparison above would miss if both files had them.
        QCOMPARE(first.count("<?xml"), 1);
        QCOMPARE(first.count("</list>"), 1);
        QVERIFY(first.contains("<item id=\"1\">"));
        QVERIFY(s.errors.isEmpty());
        // The chosen folder became the current folder.
        QCOMPARE(QDir::currentPath(), QDir(s.dir.path()).absolutePath());
    }

    void withoutExportTheDialogStartsInDocumentsThenWhereTheUserLastSaved()
    {
        Session s;
        s.startWith(3);
        QDir::setCurrent(s.dir.path()); // no "export" here, as when started from the menu
        // Without "export" the dialog falls back to a "Documents" folder in the session's
        // directory, which is created here so that there is one to find.
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("Documents")));
        QString firstFolder;
        whenModal(Files->saveDialog(), [&] {
            firstFolder = Files->saveDialog()->directory().absolutePath();
            Files->saveDialog()->reject();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(firstFolder, QDir(s.dir.filePath(QStringLiteral("Documents"))).absolutePath());

        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("shops")));
        answerSave(s.dir.filePath(QStringLiteral("shops/a.xml")), pressDone);
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);

        // The next run, started elsewhere, starts where the user saved.
        s.windows.reset();
        // The old windows are destroyed before the new ones are built. A plain assignment would
        // construct the new set first, and both would exist for a moment.
        s.windows = std::make_unique<AppWindows>();
        // The new windows start without a shop, so they are set up again like the first ones.
        s.startWith(3);
        // The save made its folder the current one. Moving away shows that the next run knows
        // "shops" from what was remembered, not from the current folder.
        QDir::setCurrent(QDir::tempPath());
        QString nextFolder;
        whenModal(Files->saveDialog(), [&] {
            nextFolder = Files->saveDialog()->directory().absolutePath();
            Files->saveDialog()->reject();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(nextFolder, QDir(s.dir.filePath(QStringLiteral("shops"))).absolutePath());
    }

    // Each row runs the test of the same name once, with the name of the button that opens the
    // dialog in question.
    void withoutDocumentsTheDialogsStartHomeAndMakeNoFolder_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("save") << QStringLiteral("SpeedButton13");
        QTest::newRow("open") << QStringLiteral("SpeedButton18");
    }

    void withoutDocumentsTheDialogsStartHomeAndMakeNoFolder()
    {
        QFETCH(QString, buttonName);
        Session s;
        s.startWith(3);
        QDir::setCurrent(s.dir.path());
        QString folder;
        // The row decides which dialog comes up, so a function is passed that asks for the active
        // modal widget, instead of a fixed dialog.
        whenModal([] { return QApplication::activeModalWidget(); }, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            folder = dialog->directory().absolutePath();
            dialog->reject();
        });
        QTest::mouseClick(button(buttonName.toLatin1().constData()), Qt::LeftButton);
        QCOMPARE(folder, QDir(s.dir.path()).absolutePath());
        // Looking for a start folder must not create one: "Documents" is still absent after the
        // dialog was shown.
        QVERIFY(!QFileInfo::exists(s.dir.filePath(QStringLiteral("Documents"))));
    }

    void everyCharacterReachesTheFileUnchanged()
    {
        Session s;
        s.startWith(3);
        // Qt's toPlainText() turns a no-break space into a plain space and a line separator into a
        // newline. These two characters therefore show whether the text took a path to the file
        // that keeps them.
        const QString nbsp(QChar(0x00A0));
        const QString lineSeparator(QChar::LineSeparator);
        box("opt_shop_desc")->setText(QStringLiteral("Лавка") + nbsp + QStringLiteral("№1"));
        box("prod_id")->setText(QStringLiteral("7"));
        box("prod_desc")->setText(QStringLiteral("Меч") + lineSeparator + QStringLiteral("II"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        // The third sample goes straight into the shop text, past the fields, so both ways of
        // entering text are covered.
        shopText()->moveCursor(QTextCursor::End);
        shopText()->insertPlainText(QStringLiteral("<!--") + nbsp + QStringLiteral("-->\n"));
        const QString path = s.dir.filePath(QStringLiteral("chars.xml"));
        answerSave(path, pressDone);
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        const QByteArray bytes = readAll(path);
        QVERIFY(bytes.contains((QStringLiteral("<!-- Лавка") + nbsp + QStringLiteral("№1 -->")).toUtf8()));
        // The separator has to stay inside the comment as U+2028. Had it become a line break, the
        // comment would be split over two lines.
        QVERIFY(bytes.contains((QStringLiteral("  <!-- Меч") + lineSeparator + QStringLiteral("II -->")).toUtf8()));
        // The real newline after this comment still becomes "\r\n", unlike the separator above.
        QVERIFY(bytes.contains((QStringLiteral("<!--") + nbsp + QStringLiteral("-->\r\n")).toUtf8()));
    }

    void aFailedSaveKeepsTheFinalCheckOpenWithItsEdits()
    {
        Session s;
        s.startWith(3);
        // The folder exists while the dialog is accepted and goes away only during the final
        // check, so the failure happens at the writing and not in the dialog.
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("gone")));
        const QString path = s.dir.filePath(QStringLiteral("gone/shop.xml"));
        bool stayedOpen = false;
        QString keptText;
        answerSave(path, [&] {
            QVERIFY(QDir(s.dir.filePath(QStringLiteral("gone"))).removeRecursively());
            auto *memo1 = child<QPlainTextEdit>(Form2, "Memo1");
            memo1->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo1, QStringLiteral("<!-- edited -->"));
            // This first Done fails for want of the folder. The state is read at once, before the
            // second try closes the window.
            pressDone();
            stayedOpen = Form2->isVisible();
            keptText = memo1->toPlainText();
            // Put the folder back: the second try writes the edited text.
            QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("gone")));
            pressDone();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        // Exactly one error is expected, from the first try. The second adds none.
        QCOMPARE(s.errors, QStringList{QStringLiteral("Не удаётся создать файл \"%1\". Нет такого файла или каталога.")
                                           .arg(QFileInfo(path).absoluteFilePath())});
        QVERIFY(stayedOpen);
        QVERIFY(keptText.endsWith(QStringLiteral("<!-- edited -->")));
        QVERIFY(!Form2->isVisible());
        // The file ends with the typed text itself: no newline is added when the text has none at
        // its end.
        QVERIFY(readAll(path).endsWith("<!-- edited -->"));
    }

    void theNameShownIsTheNameWrittenWhateverTheFileType()
    {
        Session s;
        s.startWith(3);
        QVERIFY(QDir(s.dir.path()).mkdir(QStringLiteral("export")));
        QDir::setCurrent(s.dir.path());
        box("opt_shop_id")->setText(QStringLiteral("12345"));
        QString shownName;
        whenModal(Files->saveDialog(), [&] {
            auto *types = Files->saveDialog()->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            types->setFocus(); // as the user does: "all files (*.*)", the second entry
            QTest::keyClick(types, Qt::Key_Down);
            // Gives the event loop time to act on the new file type, which could change the
            // proposed name, before that name is read.
            QTest::qWait(20);
            shownName = Files->saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            whenModal(Form2, pressDone);
            static_cast<QDialog *>(Files->saveDialog())->accept();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(shownName, QStringLiteral("12345.xml"));
        // Lists the whole folder, so a file under a second name, such as one without the
        // extension, would show up here.
        QCOMPARE(entries(s.dir.filePath(QStringLiteral("export"))), QStringList{QStringLiteral("12345.xml")});
    }

    void theFilterChoiceIsKeptAndAllFilesShowsEveryFile()
    {
        Session s;
        s.startWith(3);
        QDir::setCurrent(s.dir.path());
        // A name without a dot is the telling case: taken literally, the pattern "*.*" would not
        // match it.
        QFile plain(s.dir.filePath(QStringLiteral("README")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QString kept;
        whenModal(Files->saveDialog(), [] {
            // As the user does: the second entry of the file type box.
            auto *types = Files->saveDialog()->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentIndex(), 1);
            // Lets the change of type take effect before the dialog closes. The dialog is then
            // cancelled, so the choice has to survive without a save.
            QTest::qWait(50);
            Files->saveDialog()->reject();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        bool seesPlainFile = false;
        whenModal(Files->saveDialog(), [&] {
            kept = Files->saveDialog()->selectedNameFilter();
            auto *model = Files->saveDialog()->findChild<QFileSystemModel *>();
            // An empty list of name filters means the model hides no file by its name, so README
            // is listed too.
            seesPlainFile = model->nameFilters().isEmpty();
            Files->saveDialog()->reject();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QCOMPARE(kept, QStringLiteral("all files (*.*)"));
        QVERIFY(seesPlainFile);
    }
};

// Supplies main(). The moc file is included below because a class with Q_OBJECT is declared in a
// .cpp file and its generated code needs that declaration.
QTEST_MAIN(TstSave)
#include "tst_save.moc"
