// Start-up, the window lifecycle, the error box and the About links, driven
// through the real windows.

#include "tests/support/GuiTestSupport.h"

#include "gui/Contact.h"
#include "core/catalog/Catalog.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace guitest;

namespace {

// Runs the program's event loop until it quits by itself; one that would
// not is ended after 5 s with exit code 42, so the test fails, not hangs.
int execUntilQuit()
{
    // The timer is a local, so it goes away when the loop returns and can't end the loop of a
    // later test. Callers compare the result with 0, the code of a normal quit, which tells the
    // two endings apart.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, qApp, [] { QCoreApplication::exit(42); });
    safety.start(5000);
    return QApplication::exec();
}

} // namespace

// Stands in for the desktop's mail program and browser. QDesktopServices finds the slot by the
// name given as text, so renaming `open` breaks the link test at run time, not at compile time.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

namespace {

// The bytes this program has read from files so far, as the kernel counts
// them (rchar), or -1 without /proc.
qint64 bytesReadSoFar()
{
    // The count covers the whole process, other threads too, and goes up for reads served from the
    // page cache, so it shows what a background reader took in. Only the difference between two
    // calls means anything.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The prefix is six characters long: "rchar: 1234" leaves " 1234", which is trimmed to
        // 1234.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace

// Most tests make their own Session and then reach the windows through the global pointers ss,
// Form1, Form2 and Form3. QTest runs each private slot as a test, except initTestCase, which it
// runs once before them, and the _data slots, which give the rows for the test of the same name.
class TstStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpApplication(*qApp); }

    void windowsAreCreatedHiddenWithTheSplashFirst()
    {
        Session s;
        // Checked first, since the lines below go through these pointers.
        QVERIFY(ss && Form1 && Form3 && Form2);
        QCOMPARE(ss->windowTitle(), QStringLiteral("Tradeloom maker v 1.2 [loading...]"));
        QCOMPARE(ss->size(), QSize(482, 326));
        QVERIFY(ss->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(child<QLabel>(ss, "Label1")->text(), QStringLiteral("Loading..."));
        QCOMPARE(Form1->itemCounter(), 0);
        QVERIFY(!Form1->pickTarget().has_value());
        QVERIFY(!Form1->isVisible() && !Form3->isVisible() && !Form2->isVisible());
        // The picture's colour key cuts the window to its outline.
        QVERIFY(!ss->mask().isEmpty());
        QVERIFY(!ss->mask().contains(QPoint(0, 0)));
        // (241, 163) is the centre of the 482 by 326 window and must stay, while the corner pixel
        // above is cut away.
        QVERIFY(ss->mask().contains(QPoint(241, 163)));
    }

    // Every caption, box and button in the layout's face and size, once the
    // windows are shown (the style sheets resolve faces then).
    void everyControlShowsTheLayoutsFace()
    {
        Session s;
        s.startWith(3);
        Form3->show();
        Form2->show();
        QCoreApplication::processEvents();
        const QMap<QString, int> ownSize = {{QStringLiteral("Label1"), 19}, {QStringLiteral("Label36"), 16},
                                            {QStringLiteral("Label37"), 13}};
        for (QWidget *window : {static_cast<QWidget *>(Form1), static_cast<QWidget *>(Form3),
                                static_cast<QWidget *>(Form2)}) {
            // The search goes through all levels, so controls inside group boxes are checked too.
            for (QWidget *control : window->findChildren<QWidget *>()) {
                if (!qobject_cast<QLabel *>(control) && !qobject_cast<QGroupBox *>(control)
                    && !qobject_cast<QAbstractButton *>(control) && !qobject_cast<QLineEdit *>(control))
                    continue;
                // The sizes of their own count for Form1 alone: its Label36 must be 16 pixels, but
                // a Label36 in another window would have to be 11.
                const int size = window == Form1 ? ownSize.value(control->objectName(), 11) : 11;
                const QString where = window->objectName() + u'.' + control->objectName();
                QVERIFY2(control->font().family() == QStringLiteral("Liberation Sans"), qPrintable(where));
                QVERIFY2(control->font().pixelSize() == size, qPrintable(where));
            }
        }
        Form3->hide();
        Form2->hide();
    }

    void theTickLoadsTheCatalogOnceAndHandsOverToTheEditor()
    {
        Session s;
        ss->show();
        const QString path = s.dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(path, 3, {{2, QStringLiteral("Меч")}});
        ss->setCatalogPath(path);
        QVERIFY(!ss->Timer1.isActive()); // started by start(), not by being made
        ss->start();
        QVERIFY(ss->Timer1.isActive());
        // The tick is called directly, so the test neither waits for the timer nor depends on the
        // event loop. The tick itself must stop the timer, or it would hand over again.
        ss->Timer1Timer();
        QVERIFY(!ss->Timer1.isActive());
        QCOMPARE(child<QLabel>(ss, "Label1")->text(), QStringLiteral("Succeful!"));
        QVERIFY(!ss->isVisible());
        QVERIFY(Form1->isVisible());
        // The row count is one above the item count, because rows are numbered by item id and row
        // 0 is no item: three items give rows 0 to 3, and item 2 is at row 2.
        QCOMPARE(Form3->catalog().rowCount(), 4);
        QCOMPARE(Form3->catalog().name(2), QStringLiteral("Меч"));
        QVERIFY(s.errors.isEmpty());
    }

    void theSplashTimerFiresByItselfAfterASecond()
    {
        Session s;
        const QString path = s.dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(path, 2);
        ss->setCatalogPath(path);
        ss->start();
        // No event has been handled since start(), so an editor visible here would mean a
        // hand-over without the tick.
        QVERIFY(!Form1->isVisible());
        // The macro runs the event loop while it waits, which is what lets the timer fire. The 5 s
        // are only an upper limit.
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 5000);
        QVERIFY(!ss->isVisible());
        QVERIFY(!ss->Timer1.isActive());
    }

    void aMissingCatalogGivesOneErrorRowAndSaysWhereItLooked()
    {
        Session s;
        const QString path = s.dir.filePath(QStringLiteral("no-such-items.ini"));
        s.startWithFile(path);
        // Row 0 and the one "Error!" row. A failed load therefore still leaves a catalog that the
        // editor can open with.
        QCOMPARE(Form3->catalog().rowCount(), 2);
        QCOMPARE(Form3->catalog().name(1), QStringLiteral("Error!"));
        QVERIFY(Form1->isVisible());
        QVERIFY(s.errors.isEmpty());
        // A notice is not an error: it lands in its own list, and it may arrive through the event
        // loop after the start, so the test waits for it.
        QTRY_COMPARE_WITH_TIMEOUT(s.notices.size(), 1, 5000);
        QVERIFY(s.notices.constFirst().contains(path));
    }

    // Item data with a file that gives nothing: the items read are the
    // catalog, and the notice names the file skipped.
    void itemDataWithABrokenFileLoadsTheRestAndSaysWhich()
    {
        Session s;
        const QString folder = s.dir.filePath(QStringLiteral("item data"));
        QVERIFY(QDir().mkpath(folder));
        QFile good(folder + QStringLiteral("/a.xml"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("<list><item id=\"2\" name=\"Clay Cup\"/></list>");
        good.close();
        QFile broken(folder + QStringLiteral("/b.xml"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The item and the list are left open, so the file is not well-formed. Its id 3 is above
        // the good file's, so keeping the half-read item would show in the row count.
        broken.write("<list><item id=\"3\" name=\"Half\">");
        broken.close();
        s.startWithFile(folder);
        // The count follows the highest id, not the number of items: id 2 gives rows 0 to 2. Had
        // item 3 been kept, there would be four.
        QCOMPARE(Form3->catalog().rowCount(), 3);
        QCOMPARE(Form3->catalog().name(2), QStringLiteral("Clay Cup"));
        QCOMPARE(Form3->catalog().readFault(), IniFile::ReadFault::None);
        QTRY_COMPARE_WITH_TIMEOUT(s.notices.size(), 1, 5000);
        QVERIFY2(s.notices.constFirst().contains(folder + QStringLiteral("/b.xml")), qPrintable(s.notices.constFirst()));
    }

    void aCountAboveTheBoundLoadsTheBoundAndSaysSo()
    {
        Session s;
        const QString path = s.dir.filePath(QStringLiteral("items.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The count still fits a signed 32-bit integer (at most 2147483647), so the bound is what
        // stops it, not a failed number conversion.
        file.write("[system]\nitemscount=2000000000\n[items]\n1=Sword\n");
        file.close();
        s.startWithFile(path);
        QCOMPARE(Form3->catalog().rowCount(), Catalog::kMaxCount + 1);
        QTRY_COMPARE_WITH_TIMEOUT(s.notices.size(), 1, 5000);
        // The notice must give both numbers, the count asked for and the count loaded.
        QVERIFY(s.notices.constFirst().contains(QStringLiteral("2000000000")));
        QVERIFY(s.notices.constFirst().contains(QString::number(Catalog::kMaxCount)));
    }

    void closingTheEditorEndsTheProgram()
    {
        Session s;
        s.startWith(2);
        // Queued, so that the window closes once the loop is running. A quit asked for before
        // exec() would have no loop to end.
        QTimer::singleShot(0, Form1, [] { Form1->close(); });
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!Form1->isVisible());
    }

    void closingTheSplashBeforeTheTickEndsTheProgram()
    {
        Session s;
        ss->start();
        // The zero timer is due long before the splash's one-second tick, so the close comes
        // first. The tick must not open the editor afterwards.
        QTimer::singleShot(0, ss, [] { ss->close(); });
        QCOMPARE(execUntilQuit(), 0);
        QVERIFY(!Form1->isVisible()); // the tick never ran
        QVERIFY(!ss->Timer1.isActive());
    }

    // The catalog is read from the splash's making on; the tick, by itself a
    // second later, still sets the last status text and hands over to the
    // editor, whatever the catalog.
    void theSplashReadsTheCatalogAndTheTickHandsOver_data()
    {
        // `rows` is the row count expected, row 0 included: 200'001 stands for 200,000 items, and
        // 2 for the single error row of a path that can't be read as a catalog.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::newRow("large") << "large" << 200'001;
        QTest::newRow("FIFO") << "fifo" << 2;
        QTest::newRow("device") << "device" << 2;
    }

    void theSplashReadsTheCatalogAndTheTickHandsOver()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        Session s;
        QString path = s.dir.filePath(QStringLiteral("items.ini"));
        // The FIFO has no writer, so a plain open for reading would block, and /dev/zero never
        // comes to an end. Reading either as an ordinary file would keep the catalog from ever
        // being finished.
        if (kind == QStringLiteral("large"))
            writeCatalog(path, rows - 1);
        else if (kind == QStringLiteral("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            path = QStringLiteral("/dev/zero");
        ss->setCatalogPath(path);
        ss->start();
        QVERIFY(!Form1->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 10000);
        QCOMPARE(ss->statusText(), QStringLiteral("Succeful!"));
        QVERIFY(!ss->isVisible());
        QVERIFY(!ss->Timer1.isActive());
        QCOMPARE(Form3->catalog().rowCount(), rows);
        // Two rows mean that the load failed, and then the notice has to name the path.
        if (rows == 2) {
            QTRY_VERIFY_WITH_TIMEOUT(!s.notices.isEmpty(), 5000);
            QVERIFY2(s.notices.constFirst().contains(path), qPrintable(s.notices.constFirst()));
        }
        QVERIFY(s.errors.isEmpty());
    }

    // Read while the splash shows, and not again by the tick (the look-up
    // order's default, read until the path is set, is another file).
    void theCatalogFileIsOpenedOnce()
    {
        Session s;
        const QString path = s.dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(path, 1000);
        // The watch is set after the file is written and before the path is handed over, so it
        // counts the program's openings and not the test's own. Non-blocking, because the loop
        // below ends when read() finds no more events and fails.
        const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watcher >= 0);
        QVERIFY(::inotify_add_watch(watcher, QFile::encodeName(path).constData(), IN_OPEN) >= 0);
        ss->setCatalogPath(path);
        ss->start();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 10000);
        // Gives work that the tick may have queued a chance to run, so that a late second opening
        // is counted as well.
        QCoreApplication::processEvents();
        int opened = 0;
        // Aligned for inotify_event, because the records are read in place from this buffer.
        alignas(inotify_event) char events[4096];
        ssize_t n;
        while ((n = ::read(watcher, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                opened += (event->mask & IN_OPEN) != 0;
                // Records vary in length: a 16-byte header, then `len` bytes of name. For a watch
                // on the file itself `len` is 0, so the steps go 0, 16, 32.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watcher);
        QCOMPARE(opened, 1);
        QCOMPARE(Form3->catalog().rowCount(), 1001);
    }

    // The reading is left behind at once: nothing keeps the program alive.
    // Closing tells the reader to stop, so that it reads a few pieces of the
    // file, not all of it, before the windows close (scripts/bench times it).
    void closingTheSplashDuringALongReadEndsPromptly()
    {
        const qint64 readBefore = bytesReadSoFar();
        {
            // The inner block ends the Session before the second count is taken, so anything read
            // while it is torn down is included.
            Session s;
            const QString path = s.dir.filePath(QStringLiteral("items.ini"));
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(512) << 20)); // sparse: no disk, and long to read
            big.close();
            ss->setCatalogPath(path);
            ss->start();
            QTimer::singleShot(0, ss, [] { ss->close(); });
            QCOMPARE(execUntilQuit(), 0);
            QVERIFY(!Form1->isVisible());
        }
        const qint64 read = bytesReadSoFar() - readBefore;
        // The limit is a quarter of the file, 134,217,728 bytes. It is wide because the count
        // includes all else the process reads meanwhile. Without /proc the first count is -1 and
        // the test fails rather than passing unmeasured.
        QVERIFY2(readBefore >= 0 && read < (qint64(512) << 20) / 4, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
        qInfo("%lld bytes read", read);
    }

    void errorBoxText_data()
    {
        // The rows fix the rule by the last character: a letter, a digit, ":" or "?" gets a full
        // stop added, while ".", "!", a double quote and ")" are left as they are. An empty
        // message stays empty.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Grid index out of range" << "Grid index out of range.";
        QTest::newRow("quote") << "'x' is not a valid integer value" << "'x' is not a valid integer value.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("bang") << "Error!" << "Error!";
        QTest::newRow("double quote") << "Cannot create file \"a\"" << "Cannot create file \"a\"";
        QTest::newRow("paren") << "(x)" << "(x)";
        QTest::newRow("digit") << "code 5" << "code 5.";
        QTest::newRow("colon") << "see:" << "see:.";
        QTest::newRow("question") << "why?" << "why?.";
        QTest::newRow("empty") << "" << "";
    }

    void errorBoxText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // The `::` is needed: inside the class the plain name means this test slot, which hides
        // the function under test.
        QCOMPARE(::errorBoxText(message), shown);
    }

    void theErrorBoxIsAStopBoxWithTheTitleAndOk()
    {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        // Set up before the error is thrown, since the box holds up guarded() until it is closed.
        // The handler copies what it sees into locals, and the checks follow once the box is gone.
        whenModal([] { return QApplication::activeModalWidget(); }, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // A failure here returns from the lambda only. The test then goes on and fails on the
            // title, which is still empty.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = int(box->buttons().size());
            QTest::keyClick(box, Qt::Key_Return);
        });
        guarded([] { throw AppError(QStringLiteral("Grid index out of range")); });
        QCOMPARE(title, QStringLiteral("Tradeloom maker"));
        QCOMPARE(text, QStringLiteral("Grid index out of range."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, 1);
    }

    void runningOutOfMemorySaysSoInWords()
    {
        Session s;
        // Here the text lands in the Session's list and no box needs closing. The text is the
        // program's own, not what() of the exception.
        guarded([] { throw std::bad_alloc(); });
        QCOMPARE(s.errors, QStringList{QStringLiteral("Недостаточно памяти.")});
    }

    void aboutAndLinksChangeNothing()
    {
        Session s;
        s.startWith(3);
        UrlCatcher catcher;
        // Both schemes go to the one catcher, so its list also keeps the order in which the links
        // were opened.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        // Marks left in the editor, so that a button which cleared or rewrote the fields would
        // show in the last checks.
        box("prod_id")->setText(QStringLiteral("7"));
        shopText()->setPlainText(QStringLiteral("keep\n"));

        QString aboutText, aboutTitle;
        whenModal([] { return QApplication::activeModalWidget(); }, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            aboutTitle = box->windowTitle();
            aboutText = box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        QTest::mouseClick(button("SpeedButton15"), Qt::LeftButton);
        QTest::mouseClick(button("SpeedButton16"), Qt::LeftButton);
        QTest::mouseClick(button("SpeedButton17"), Qt::LeftButton);
        // Handlers are set for the whole process and the catcher is a local, so they are taken off
        // before it goes. This comes ahead of the checks, because a failed check leaves the
        // function at once.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

        QCOMPARE(aboutTitle, QStringLiteral("Tradeloom maker"));
        QVERIFY(aboutText.startsWith(QStringLiteral("Tradeloom maker v1.2\n")));
        QVERIFY(aboutText.contains(contact::kMail));
        QVERIFY(aboutText.contains(contact::kSite));
        // Three clicks, but two links: the remaining button opens the About box. The mail address
        // must come before the site.
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.at(0), QUrl(QStringLiteral("mailto:") + contact::kMail));
        QCOMPARE(catcher.urls.at(1), QUrl(contact::kSite));
        QCOMPARE(box("prod_id")->text(), QStringLiteral("7"));
        QCOMPARE(shopText()->toPlainText(), QStringLiteral("keep\n"));
        QCOMPARE(Form1->itemCounter(), 0);
    }

    void noticeAndAdvertsQuoteTheContacts()
    {
        Session s;
        // Compared with the constants and not with copies of their text, so a changed contact
        // needs no change here, but a label that no longer uses it fails.
        QVERIFY(child<QLabel>(Form1, "Label34")->text().contains(contact::kMail));
        QVERIFY(child<QLabel>(Form1, "Label36")->text().contains(contact::kMail));
        QVERIFY(child<QLabel>(Form1, "Label37")->text().contains(contact::kSite));
        QVERIFY(child<QLabel>(Form1, "Label38")->text().contains(contact::kMessenger));
        QCOMPARE(child<QLabel>(Form1, "Label1")->text(), QStringLiteral("Здесь могла быть ВАША РЕКЛАМА"));
        QVERIFY(child<QLabel>(Form1, "Label1")->toolTip().contains(contact::kSite));
        QCOMPARE(child<QGroupBox>(Form1, "GroupBox6")->toolTip(), QStringLiteral("Реклама..."));
        QVERIFY(child<QLabel>(Form1, "Label39")->toolTip().isEmpty()); // falls back to the group's hint
    }
};

// The .moc file is included below because the Q_OBJECT classes are defined in this source file and
// not in a header.
QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
