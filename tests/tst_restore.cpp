// Drafts in the real program: the editor's state kept a second after a
// change, offered at the next start and restored (the counter too) or
// dropped, removed once the shop is saved, a bad draft put aside, the slot
// claimed while the splash shows, and a program killed outright losing at
// most the last two seconds.

#include "FileTestSupport.h"
#include "GuiTestSupport.h"

#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace guitest;

namespace {

// The draft files in `folder`.
QStringList drafts(const QString &folder)
{
    // The pattern has to match the whole name, so "draft-1.lock" and "draft-1.json.bad-..." are
    // not counted. A folder that does not exist gives an empty list, so "no drafts" also holds
    // before anything was written.
    return QDir(folder).entryList({QStringLiteral("draft-*.json")}, QDir::Files, QDir::Name);
}

// Composes one entry and a few fields.
void composeSomething()
{
    // Two clicks add two entries, which is why the counter is expected to be 2 after a restore.
    // The value left in the slot belongs to no entry yet, so it checks that unfinished input is
    // kept too.
    box("opt_shop_id")->setText(QStringLiteral("555"));
    box("opt_shop_desc")->setText(QStringLiteral("Лавка"));
    box("prod_id")->setText(QStringLiteral("3"));
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    box("prod_id")->setText(QStringLiteral("4"));
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    inId(2)->setText(QStringLiteral("8")); // a slot filled for the next entry
}

} // namespace

// The tests that use a Session get a fresh one each, so no draft passes from one test to the next.
// The kill test runs the real program as a separate process instead.
class TstRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    void aClosedEditorsShopComesBackWithItsCounter()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        // Taken before closing, while the windows still hold the composed state, to be compared
        // with what the next start restores.
        const ShopDraft before = Form1->draft();
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000); // about a second after the change
        Form1->close(); // asks nothing
        QVERIFY(s.errors.isEmpty());

        s.restart();
        QString question;
        // The answer is set up before the start, because the question is modal and the test could
        // not click it from the lines below.
        whenModal([] { return QApplication::activeModalWidget(); }, [&question] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            question = box->text();
            QCOMPARE(box->button(QMessageBox::Yes)->text(), QStringLiteral("Да"));
            QCOMPARE(box->button(QMessageBox::No)->text(), QStringLiteral("Нет"));
            box->button(QMessageBox::Yes)->click();
        });
        s.startWith(10);
        QTRY_VERIFY(!question.isEmpty());
        QVERIFY2(question.startsWith(QStringLiteral("Восстановить несохранённый магазин от ")), qPrintable(question));
        QVERIFY(question.endsWith(u'?'));
        ShopDraft after = Form1->draft();
        // The two drafts are taken at different moments, so the time is made equal and the
        // comparison covers the other fields.
        after.savedAt = before.savedAt;
        QCOMPARE(after, before);
        QCOMPARE(Form1->itemCounter(), 2);
        // With the counter restored to 2, the next entry must get id 3. A counter that began again
        // from zero would give 1 and repeat an id already in the shop.
        box("prod_id")->setText(QStringLiteral("5"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"3\">")));
        QCOMPARE(drafts(s.draftFolder()).size(), 1); // now this program's own
    }

    void noDropsTheDraft()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        // There is no wait for the draft file here, so the question at the next start depends on
        // closing the editor to keep the change.
        Form1->close();
        s.restart();
        bool asked = false;
        whenModal([] { return QApplication::activeModalWidget(); }, [&asked] {
            asked = true;
            qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->button(QMessageBox::No)->click();
        });
        s.startWith(10);
        QTRY_VERIFY(asked);
        QVERIFY(shopText()->toPlainText().isEmpty());
        QVERIFY(drafts(s.draftFolder()).isEmpty());
        s.restart();
        s.startWith(10); // nothing left to offer: no question
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void savingTheShopOrEmptyingItRemovesTheDraft()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        const QString path = s.dir.filePath(QStringLiteral("555.xml"));
        // The handler for Form2 is set up inside this one, before the dialog is accepted, since
        // Form2 has to be answered during the save. The accept call goes through QDialog, where it
        // is public.
        whenModal(Form1->saveDialog(), [path] {
            whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
            Form1->saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
            static_cast<QDialog *>(Form1->saveDialog())->accept();
        });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QVERIFY(QFileInfo::exists(path));
        // Checked at once, without waiting: the save itself must remove the draft. Clearing the
        // shop, further down, is given up to three seconds.
        QVERIFY(drafts(s.draftFolder()).isEmpty());
        Form1->close();
        QVERIFY(drafts(s.draftFolder()).isEmpty()); // saved unchanged: nothing to keep

        s.restart();
        s.startWith(10);
        composeSomething();
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        QTest::mouseClick(button("SpeedButton14"), Qt::LeftButton); // the shop cleared
        QTRY_VERIFY_WITH_TIMEOUT(drafts(s.draftFolder()).isEmpty(), 3000);
    }

    void aBadDraftIsPutAsideAndTheStartGoesOn()
    {
        Session s;
        QVERIFY(QDir().mkpath(s.draftFolder()));
        // The text opens like JSON but does not parse. It is written before the start, so the
        // start finds it as a leftover draft.
        QVERIFY(filetest::writeBytes(s.draftFolder() + QStringLiteral("/draft-1.json"), "{ not a draft"));
        QString notice;
        answerNotice(notice);
        s.startWith(10);
        QTRY_VERIFY(!notice.isEmpty());
        QVERIFY2(notice.contains(QStringLiteral("draft-1.json")), qPrintable(notice));
        QVERIFY(Form1->isVisible());
        QVERIFY(drafts(s.draftFolder()).isEmpty());
        // Together with the empty list above, this shows that the bad file was renamed and not
        // deleted.
        QCOMPARE(QDir(s.draftFolder()).entryList({QStringLiteral("draft-1.json.bad-*")}).size(), 1);
    }

    void theDraftSlotIsClaimedWhileTheSplashShows()
    {
        Session s;
        const QString items = s.dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(items, 5);
        // The steps of the start are made one by one here, so that the test can look at the moment
        // between the splash and the editor.
        s.windows->setCatalogPath(items);
        s.windows->start();
        QVERIFY(ss->isVisible());
        QTRY_VERIFY(QFile::exists(s.draftFolder() + QStringLiteral("/draft-1.lock")));
        QVERIFY(!Form1->isVisible());
        // Calling the timer's handler directly ends the splash without waiting for the timer.
        ss->Timer1Timer();
        QTRY_VERIFY(Form1->isVisible());
        composeSomething(); // kept as before
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        QVERIFY(s.errors.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aKilledProgramLosesAtMostTwoSeconds()
    {
        QTemporaryDir dir;
        const QString items = dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(items, 5);
        const QString shop = dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(filetest::writeBytes(shop, "<?xml version='1.0' encoding='utf-8'?>\r\n<list>\r\n"
                                           "  <item id=\"4\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>\r\n"
                                           "</list>\r\n"));
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The program needs no display this way, and the two XDG folders keep its data inside the
        // temporary folder, away from the user's own drafts.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
        // Opening the file changes the shop: that is the work a kill must not lose.
        program.start(QStringLiteral(TRADELOOM_MAKER), {QStringLiteral("--catalog"), items, shop});
        QVERIFY(program.waitForStarted());
        const QString folder = dir.filePath(QStringLiteral("data/tradeloom-maker"));
        // The splash waits a second, then the file opens; two seconds more at most.
        QTRY_COMPARE_WITH_TIMEOUT(drafts(folder).size(), 1, 4000);
        ::kill(pid_t(program.processId()), SIGKILL);
        // SIGKILL cannot be caught, so nothing is saved on the way out. The process must be gone
        // before its folder is opened as the next start would open it.
        QVERIFY(program.waitForFinished(5000));

        DraftStore next;
        next.open(folder);
        const std::optional<ShopDraft> left = next.recoverable();
        QVERIFY(left.has_value());
        QVERIFY(left->shopText.contains(QStringLiteral("<item id=\"4\">")));
        // The shop holds one entry, but its id is 4, so the counter follows the id and not the
        // number of entries.
        QCOMPARE(left->itemCounter, 4);
    }
};

QTEST_MAIN(TstRestore)
#include "tst_restore.moc"
