// The shop and its file, through the real windows: the caption and its mark,
// a change on disk, the final check's edits, a replaced file brought back,
// two programs on one file, and a draft restored over a changed file.

#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"

#include <QMenu>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

using namespace guitest;
using filetest::entries;
using filetest::readAll;
using filetest::writeBytes;

namespace {

const QString kCaption = QStringLiteral("Tradeloom maker v1.2");

QByteArray shopBytes(int itemId, const char *description)
{
    return QByteArray("<?xml version='1.0' encoding='utf-8'?>\r\n") + filetest::creditLine().toUtf8()
           + "\r\n\r\n<!-- " + description + " -->\r\n\r\n<list>\r\n\r\n  <item id=\"" + QByteArray::number(itemId)
           + "\">\r\n    <production id=\"2\" count=\"1\" enchant=\"0\"/>\r\n  </item>\r\n\r\n</list>\r\n";
}

// Writes `bytes` as another program that saves by renaming a new file over
// the old one does.
void writeOver(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    QVERIFY(writeBytes(temporary, bytes));
    QVERIFY(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0);
}

// Saves through the save button: the dialog answered with `path`, then
// `onFinalCheck` acts on the final check (Готово when not given).
void save(const QString &path, std::function<void()> onFinalCheck = {})
{
    setNextFileName(path);
    whenModal(Form2, onFinalCheck ? onFinalCheck : [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
    QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
}

// Asks to save to `path` where the question before it is answered Нет: no
// final check comes.
void saveRefused(const QString &path)
{
    bool finalCheckShown = false;
    const QMetaObject::Connection shown =
        QObject::connect(Form2, &QDialog::finished, Form2, [&] { finalCheckShown = true; });
    setNextAnswer(false);
    setNextFileName(path);
    QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
    QObject::disconnect(shown);
    QVERIFY(!finalCheckShown);
}

QString finalCheckText()
{
    return child<QPlainTextEdit>(Form2, "Memo1")->toPlainText();
}

QString targetLine()
{
    return child<QLabel>(Form2, "target")->text();
}

void typeInShopText(const QString &text)
{
    shopText()->moveCursor(QTextCursor::End);
    shopText()->setFocus();
    QTest::keyClicks(shopText(), text);
}

void undo()
{
    shopText()->setFocus();
    QTest::keyClick(shopText(), Qt::Key_Z, Qt::ControlModifier);
}

QStringList draftFiles(const Session &s)
{
    return QDir(s.draftFolder()).entryList({QStringLiteral("draft-*.json")}, QDir::Files);
}

void makeActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Active as the desktop has it: under a window manager the activation
    // comes back as an event, and one still on its way for another window
    // (shown a moment before) would take it away again.
    QVERIFY(QTest::qWaitForWindowActive(window));
    for (int settled = 0; settled < 3; ++settled) {
        QTest::qWait(50);
        if (QApplication::activeWindow() != window) {
            window->activateWindow();
            QApplication::setActiveWindow(window);
        }
    }
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

} // namespace

class TstShopFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    void theCaptionFollowsOpenEditSaveAndUndo()
    {
        Session s;
        s.startWith(10);
        QCOMPARE(Form1->windowTitle(), kCaption);
        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(writeBytes(path, shopBytes(7, "Оружейная")));

        // Over unsaved work: no question, and the line under the fields says
        // what Ctrl+Z brings back.
        typeInShopText(QStringLiteral("typed"));
        Files->openFile(path);
        QVERIFY(s.notices.isEmpty());
        QVERIFY2(Form1->shopNote().contains(QStringLiteral("Ctrl+Z вернёт несохранённый магазин")), qPrintable(Form1->shopNote()));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("3001.xml[*] — ") + kCaption);
        QTRY_VERIFY(!Form1->isWindowModified());

        typeInShopText(QStringLiteral("x"));
        QTRY_VERIFY(Form1->isWindowModified());
        QVERIFY(Form1->shopNote().isEmpty()); // gone with the change
        undo();
        QTRY_VERIFY(!Form1->isWindowModified()); // back to the file's state

        // A cancelled final check claims nothing.
        typeInShopText(QStringLiteral("y"));
        save(path, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn2"), Qt::LeftButton); });
        QCOMPARE(readAll(path), shopBytes(7, "Оружейная"));
        QTRY_VERIFY(Form1->isWindowModified());
        QVERIFY2(Form1->shopNote().startsWith(QStringLiteral("Не сохранено")), qPrintable(Form1->shopNote()));

        save(path);
        QTRY_VERIFY(!Form1->isWindowModified());
        QVERIFY(readAll(path).contains("y"));

        undo(); // the "y": the shop differs from the file saved with it
        QTRY_VERIFY(Form1->isWindowModified());
        undo(); // the opening: the shop without a file again
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(Form1->windowTitle(), kCaption);
        QVERIFY(!Form1->isWindowModified());
        shopText()->document()->redo();
        QCOMPARE(Form1->windowTitle(), QStringLiteral("3001.xml[*] — ") + kCaption);
        QTRY_VERIFY(Form1->isWindowModified());
        QVERIFY(s.errors.isEmpty());
    }

    void anEditInTheFinalCheckLeavesTheShopDifferingFromItsFile()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(writeBytes(path, shopBytes(7, "Оружейная")));
        Files->openFile(path);
        QString target;
        save(path, [&] {
            target = targetLine();
            auto *memo1 = child<QPlainTextEdit>(Form2, "Memo1");
            memo1->moveCursor(QTextCursor::End);
            QTest::keyClicks(memo1, QStringLiteral("<!-- only in the file -->"));
            QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton);
        });
        QVERIFY2(target.contains(QDir::toNativeSeparators(path)) || target.contains(QStringLiteral("3001.xml")), qPrintable(target));
        QVERIFY2(target.contains(QStringLiteral("только в файл")), qPrintable(target));
        QVERIFY2(!target.contains(QStringLiteral("не этого магазина")), qPrintable(target));
        QVERIFY(readAll(path).endsWith("<!-- only in the file -->"));
        QTRY_VERIFY(Form1->isWindowModified());
        QTRY_COMPARE_WITH_TIMEOUT(draftFiles(s).size(), 1, 3000); // the draft is kept

        // Saved again unchanged: the editor's shop is written, and then it
        // is as its file.
        QString shownAgain;
        save(path, [&] {
            shownAgain = finalCheckText();
            QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton);
        });
        QVERIFY(!shownAgain.contains(QStringLiteral("only in the file")));
        QCOMPARE(readAll(path), shopBytes(7, "Оружейная"));
        QTRY_VERIFY(!Form1->isWindowModified());
        QTRY_VERIFY_WITH_TIMEOUT(draftFiles(s).isEmpty(), 3000);
        QVERIFY(s.notices.isEmpty());
    }

    void aChangeOnDiskIsAskedAboutOnSavingAndOnFocus()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(writeBytes(path, shopBytes(7, "Оружейная")));
        Files->openFile(path);
        makeActive(Form1);
        QWidget elsewhere; // the user works in another window
        makeActive(&elsewhere);

        const QByteArray theirs = shopBytes(9, "Их правка");
        writeOver(path, theirs);
        QTest::qWait(100); // the watch's turn: nothing is asked outside the editor
        QVERIFY(s.notices.isEmpty());

        box("prod_id")->setText(QStringLiteral("3"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        saveRefused(path);
        QCOMPARE(s.notices.size(), 1);
        QVERIFY2(s.notices.constFirst().contains(QStringLiteral("Перезаписать")), qPrintable(s.notices.constFirst()));
        QCOMPARE(readAll(path), theirs);
        QVERIFY(Form1->shopNote().startsWith(QStringLiteral("Не сохранено")));

        // Back in the editor: asked whether to read the file again; Да does,
        // as one step of undo.
        const QString mine = shopText()->toPlainText();
        setNextAnswer(true);
        makeActive(Form1);
        QTRY_COMPARE(s.notices.size(), 2);
        QVERIFY2(s.notices.at(1).contains(QStringLiteral("Загрузить его заново")), qPrintable(s.notices.at(1)));
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"9\">")));
        undo();
        QCOMPARE(shopText()->toPlainText(), mine);

        // Saved now over what it read: no question, the file is the shop's.
        save(path);
        QCOMPARE(s.notices.size(), 2);
        QVERIFY(readAll(path).contains("<item id=\"8\">"));

        // A change while the editor is in front is asked about at once; Нет keeps editing.
        makeActive(Form1);
        writeOver(path, theirs);
        QTRY_COMPARE(s.notices.size(), 3);
        QVERIFY(s.notices.at(2).contains(QStringLiteral("Загрузить его заново")));
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"8\">")));
        QVERIFY(s.errors.isEmpty());
    }

    void aReplacedFileIsKeptAndBroughtBack()
    {
        Session s;
        s.startWith(10);
        const QString shops = s.dir.filePath(QStringLiteral("shops"));
        QVERIFY(QDir().mkpath(shops));
        const QString own = shops + QStringLiteral("/3001.xml");
        const QString other = shops + QStringLiteral("/3002.xml");
        const QByteArray potions = shopBytes(4, "Зелья");
        QVERIFY(writeBytes(own, shopBytes(7, "Оружейная")));
        QVERIFY(writeBytes(other, potions));
        Files->openFile(own);
        QString target;
        save(other, [&] {
            target = targetLine();
            QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton);
        });
        QVERIFY2(target.contains(QStringLiteral("3002.xml")) && target.contains(QStringLiteral("не этого магазина")),
                 qPrintable(target));
        QCOMPARE(readAll(other), shopBytes(7, "Оружейная"));
        // Kept in the program's data folder, nothing beside the shops.
        QCOMPARE(entries(shops), QStringList({QStringLiteral("3001.xml"), QStringLiteral("3002.xml")}));

        QMenu *menu = Form1->openMenu();
        QMenu *back = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->menu() && action->text() == QStringLiteral("Вернуть заменённый файл"))
                back = action->menu();
        }
        QVERIFY(back);
        QCOMPARE(back->actions().size(), 1);
        QVERIFY(back->actions().constFirst()->text().startsWith(QDir::toNativeSeparators(other)));
        setNextAnswer(true);
        back->actions().constFirst()->trigger();
        QCOMPARE(readAll(other), potions);
        QCOMPARE(entries(shops), QStringList({QStringLiteral("3001.xml"), QStringLiteral("3002.xml")}));
        // The editor's shop is 3002.xml's no more; what was written there is kept in turn.
        QTRY_VERIFY(Form1->isWindowModified());
        QCOMPARE(Files->replacedFiles().size(), 1);
        QVERIFY(s.errors.isEmpty());
    }

    // The real program holds the file open; this one, opening it too, is
    // told, and no longer once that program is gone (a lock left by a dead
    // program is not obeyed).
    void aSecondProgramOnTheFileIsTold()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(writeBytes(path, shopBytes(7, "Оружейная")));
        const QString items = s.dir.filePath(QStringLiteral("items.ini"));
        const QString locks = s.dir.filePath(QStringLiteral("data/tradeloom-maker/open"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), s.dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), s.dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), s.dir.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TRADELOOM_MAKER), {QStringLiteral("--catalog"), items, path});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QDir(locks).entryList(QDir::Files).size() == 1, 10000);

        Files->openFile(path);
        QCOMPARE(s.notices.size(), 1);
        QVERIFY2(s.notices.constFirst().contains(QStringLiteral("уже открыт"))
                     && s.notices.constFirst().contains(QString::number(program.processId())),
                 qPrintable(s.notices.constFirst()));

        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(5000));
        const QString other = s.dir.filePath(QStringLiteral("3002.xml"));
        QVERIFY(writeBytes(other, shopBytes(4, "Зелья")));
        Files->openFile(other);
        Files->openFile(path);
        QCOMPARE(s.notices.size(), 1);
        // The dead program's lock file was taken over; letting it go leaves none.
        s.windows.reset();
        QVERIFY(QDir(locks).entryList(QDir::Files).isEmpty());
    }

    void aDraftRestoredOverAChangedFileSaysSo()
    {
        Session s;
        s.startWith(10);
        const QString path = s.dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(writeBytes(path, shopBytes(7, "Оружейная")));
        Files->openFile(path);
        typeInShopText(QStringLiteral("mine"));
        Form1->close();
        QCOMPARE(draftFiles(s).size(), 1);
        writeOver(path, shopBytes(9, "Их правка"));

        s.restart();
        setNextAnswer(true);
        s.startWith(10);
        QTRY_COMPARE(s.notices.size(), 2);
        QVERIFY(s.notices.at(0).startsWith(QStringLiteral("Восстановить")));
        QVERIFY2(s.notices.at(1).contains(QStringLiteral("изменён на диске")), qPrintable(s.notices.at(1)));
        QVERIFY(shopText()->toPlainText().endsWith(QStringLiteral("mine")));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("3001.xml[*] — ") + kCaption);
        QTRY_VERIFY(Form1->isWindowModified());
        // Saving over it asks.
        saveRefused(path);
        QCOMPARE(s.notices.size(), 3);
        QVERIFY(s.notices.at(2).contains(QStringLiteral("Перезаписать")));
        QCOMPARE(readAll(path), shopBytes(9, "Их правка"));
    }
};

QTEST_MAIN(TstShopFile)
#include "tst_shopfile.moc"
