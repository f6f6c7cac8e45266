// The open shop's life-cycle in the real program: sequences of opening,
// dropping, undo, redo, closing and starting again, with the file the shop
// belongs to, the counter, the restore question and the drafts kept; a
// draft restored or dropped, removed once the shop is saved or back to the
// start, a bad draft put aside, the slot claimed while the splash shows, and
// a killed program leaving a waiting draft as it found it.

#include "tests/support/DragAndDrop.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/GuiTestSupport.h"
#include "core/base/Translations.h"

#include <QDirIterator>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>

using namespace guitest;

Q_DECLARE_METATYPE(Language)

namespace {

// The draft files in `folder`.
QStringList drafts(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("draft-*.json")}, QDir::Files, QDir::Name);
}

// Composes one entry and a few fields.
void composeSomething()
{
    box("opt_shop_id")->setText(QStringLiteral("555"));
    box("opt_shop_desc")->setText(QStringLiteral("Лавка"));
    box("prod_id")->setText(QStringLiteral("3"));
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    box("prod_id")->setText(QStringLiteral("4"));
    QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
    inId(2)->setText(QStringLiteral("8")); // a slot filled for the next entry
}

// Shop A (3001.xml, ours, item 7) and shop B (77.xml, item ids up to 12).
const QByteArray kShopA = "<?xml version='1.0' encoding='utf-8'?>\r\n"
                          "<!-- Created with Tradeloom maker v1.2 by Orvend -->\r\n\r\n"
                          "<!-- Оружейная -->\r\n\r\n<list>\r\n"
                          "  <item id=\"7\">\r\n    <production id=\"2\" count=\"1\" enchant=\"0\"/>\r\n  </item>\r\n"
                          "\r\n</list>\r\n";
const QByteArray kShopB = "<?xml version='1.0' encoding='utf-8'?>\r\n<list>\r\n"
                          "  <item id=\"12\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>\r\n"
                          "  <item id=\"5\"><production id=\"3\" count=\"1\" enchant=\"0\"/></item>\r\n"
                          "</list>\r\n";

// Drops `path` as a file manager does (a URL, whose text is its address) on
// `target`.
void dropFile(QWidget *target, const QString &path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    dropOn(target, data);
}

// Starts again as the program does (editor up, drafts taken over), with the
// restore question answered Да; `file` is named on the command line.
void restartWith(Session &s, const QString &file = QString())
{
    s.restart();
    if (!file.isEmpty())
        s.windows->setFileToOpen(file);
    setNextAnswer(true);
    s.startWith(10);
    QTest::qWait(20); // the editor's first turn: the named file or the question
}

} // namespace

class TstRestore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(*qApp); }

    // Each step: "A" / "B" open shop A or B by the menu, "dropB" drops B on
    // the shop text, "add" adds an entry, "fields" types a shop ID and a slot
    // only, "undo" / "redo" press Ctrl+Z / Ctrl+Y in the shop text, "close"
    // closes the editor, "restart" starts again (Да to a question),
    // "restartB" starts again with B named on the command line, "planted"
    // leaves a draft of an ended program whose counter (1) is below its text's
    // item id (9).
    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("file"); // the file the shop belongs to
        QTest::addColumn<QString>("shopId");
        QTest::addColumn<int>("counter");
        QTest::addColumn<bool>("asked"); // the restore question at the last start
        QTest::addColumn<int>("drafts"); // draft files once the editor is closed

        const auto steps = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
        QTest::newRow("opened, closed unchanged: nothing unsaved")
            << steps("A close restart") << "" << "" << 0 << false << 0;
        QTest::newRow("opened and saved state back after undo and redo")
            << steps("A B undo redo") << "77.xml" << "77" << 12 << false << 0;
        QTest::newRow("only fields typed: kept and restored")
            << steps("fields close restart") << "" << "555" << 0 << true << 1;
        QTest::newRow("a named file wins over a draft, which stays")
            << steps("add close restartB") << "77.xml" << "77" << 12 << false << 1;
        QTest::newRow("the draft left is offered at the next start without a file")
            << steps("add close restartB close restart") << "" << "" << 1 << true << 1;
        QTest::newRow("undo of an open brings back the shop's file")
            << steps("A add B undo") << "3001.xml" << "3001" << 12 << false << 1;
        QTest::newRow("redo opens it again") << steps("A add B undo redo") << "77.xml" << "77" << 12 << false << 0;
        QTest::newRow("a file dropped on the shop text opens")
            << steps("A dropB") << "77.xml" << "77" << 12 << false << 0;
        QTest::newRow("restored counter above the text's ids")
            << steps("planted restart") << "" << "" << 9 << true << 1;
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        Session s;
        const QString a = s.dir.filePath(QStringLiteral("3001.xml"));
        const QString b = s.dir.filePath(QStringLiteral("77.xml"));
        QVERIFY(filetest::writeBytes(a, kShopA));
        QVERIFY(filetest::writeBytes(b, kShopB));
        s.startWith(10);
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("A") || step == QLatin1String("B")) {
                setNextFileName(step == QLatin1String("A") ? a : b);
                QTest::mouseClick(button("SpeedButton18"), Qt::LeftButton);
            } else if (step == QLatin1String("dropB")) {
                dropFile(shopText()->viewport(), b);
            } else if (step == QLatin1String("add")) {
                box("prod_id")->setText(QStringLiteral("3"));
                QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
            } else if (step == QLatin1String("fields")) {
                box("opt_shop_id")->setText(QStringLiteral("555"));
                inId(2)->setText(QStringLiteral("8"));
            } else if (step == QLatin1String("undo") || step == QLatin1String("redo")) {
                focusOn(shopText());
                QTest::keyClick(shopText(), step == QLatin1String("undo") ? Qt::Key_Z : Qt::Key_Y,
                                Qt::ControlModifier);
            } else if (step == QLatin1String("close")) {
                Form1->close();
            } else if (step == QLatin1String("restart") || step == QLatin1String("restartB")) {
                restartWith(s, step == QLatin1String("restartB") ? b : QString());
            } else if (step == QLatin1String("planted")) {
                ShopDraft left = draft::startState();
                left.shopText = QStringLiteral("  <item id=\"9\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>\n");
                left.entry.counter = 1;
                left.savedAt = QDateTime::currentDateTimeUtc();
                QVERIFY(QDir().mkpath(s.draftFolder()));
                draft::writeDraft(left, s.draftFolder() + QStringLiteral("/draft-7.json"));
            } else {
                QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
            }
        }
        QTEST(QFileInfo(Form1->shopFile()).fileName(), "file");
        QTEST(box("opt_shop_id")->text(), "shopId");
        QTEST(int(Form1->itemCounter()), "counter");
        const bool asked = std::any_of(s.notices.cbegin(), s.notices.cend(), [](const QString &text) {
            return text.startsWith(QStringLiteral("Восстановить несохранённый магазин"));
        });
        QTEST(asked, "asked");
        QVERIFY(s.errors.isEmpty());
        QVERIFY(!shopText()->toPlainText().contains(QStringLiteral("file:")));
        Form1->close();
        QTEST(int(drafts(s.draftFolder()).size()), "drafts");
    }

    void aClosedEditorsShopComesBackWithItsCounter()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        const ShopDraft before = Form1->state();
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000); // about a second after the change
        Form1->close(); // asks nothing
        QVERIFY(s.errors.isEmpty());

        s.restart();
        setNextAnswer(true);
        s.startWith(10);
        QTRY_COMPARE(s.notices.size(), 1);
        const QString question = s.notices.constFirst();
        QVERIFY2(question.startsWith(QStringLiteral("Восстановить несохранённый магазин от ")), qPrintable(question));
        QVERIFY(question.endsWith(u'?'));
        ShopDraft after = Form1->state();
        after.savedAt = before.savedAt;
        QCOMPARE(after, before);
        QCOMPARE(Form1->itemCounter(), 2);
        box("prod_id")->setText(QStringLiteral("5"));
        QTest::mouseClick(button("SpeedButton1"), Qt::LeftButton);
        QVERIFY(shopText()->toPlainText().contains(QStringLiteral("<item id=\"3\">")));
        QCOMPARE(drafts(s.draftFolder()).size(), 1); // now this program's own
    }

    // The question says which shop it offers, and when its draft was kept
    // with the whole year, in either language.
    void theQuestionNamesTheShopAndItsFile_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("shopId");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("file"); // in the session's folder
        QTest::addColumn<QString>("asked"); // with <time> and <file> to fill in
        QTest::newRow("Russian, a shop of a file")
            << Language::Russian << "3001" << "Оружейная" << "export/3001.xml"
            << "Восстановить несохранённый магазин от 15.12.2026 <time> (ID 3001, «Оружейная», файл <file>)?";
        QTest::newRow("Russian, no ID, no description, no file")
            << Language::Russian << "" << QString(shop::kShopDescPlaceholder) << ""
            << "Восстановить несохранённый магазин от 15.12.2026 <time> (без ID, ещё не сохранялся в файл)?";
        QTest::newRow("English, a shop of a file")
            << Language::English << "77" << "Potions" << "77.xml"
            << "Restore the unsaved shop of 12/15/2026 <time> (ID 77, \"Potions\", file <file>)?";
    }

    void theQuestionNamesTheShopAndItsFile()
    {
        QFETCH(Language, language);
        QFETCH(QString, shopId);
        QFETCH(QString, description);
        QFETCH(QString, file);
        QFETCH(QString, asked);
        installTranslations(*qApp, language);
        const auto russian = qScopeGuard([] { installTranslations(*qApp, Language::Russian); });
        Session s;
        ShopDraft left = draft::startState();
        left.shopId = shopId;
        left.shopDescription = description;
        left.shopText = QStringLiteral("typed\n");
        left.filePath = file.isEmpty() ? QString() : s.dir.filePath(file);
        // Midday: the same day in every time zone the tests run in.
        left.savedAt = QDateTime(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
        QVERIFY(QDir().mkpath(s.draftFolder()));
        draft::writeDraft(left, s.draftFolder() + QStringLiteral("/draft-3.json"));
        setNextAnswer(false);
        s.startWith(10);
        QTRY_COMPARE(s.notices.size(), 1);
        // The time as the locale writes it (its hour is the time zone's).
        const QString time = spokenLocale().toString(left.savedAt.toLocalTime().time(), QLocale::ShortFormat);
        asked.replace(QStringLiteral("<time>"), time).replace(QStringLiteral("<file>"), QDir::toNativeSeparators(left.filePath));
        QCOMPARE(s.notices.constFirst(), asked);
    }

    void noDropsTheDraft()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        Form1->close();
        s.restart();
        setNextAnswer(false);
        s.startWith(10);
        QTRY_COMPARE(s.notices.size(), 1); // asked
        QVERIFY(shopText()->toPlainText().isEmpty());
        QVERIFY(drafts(s.draftFolder()).isEmpty());
        s.restart();
        s.startWith(10); // nothing left to offer: no question
        QTest::qWait(50);
        QVERIFY(s.notices.isEmpty());
    }

    void savingTheShopOrGoingBackToTheStartRemovesTheDraft()
    {
        Session s;
        s.startWith(10);
        composeSomething();
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        const QString path = s.dir.filePath(QStringLiteral("555.xml"));
        setNextFileName(path);
        whenModal(Form2, [] { QTest::mouseClick(child<QPushButton>(Form2, "BitBtn1"), Qt::LeftButton); });
        QTest::mouseClick(button("SpeedButton13"), Qt::LeftButton);
        QVERIFY(QFileInfo::exists(path));
        QTRY_VERIFY_WITH_TIMEOUT(drafts(s.draftFolder()).isEmpty(), 3000); // removed by the draft thread
        Form1->close();
        QVERIFY(drafts(s.draftFolder()).isEmpty()); // saved unchanged: nothing to keep

        s.restart();
        s.startWith(10);
        box("opt_shop_id")->setText(QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        box("opt_shop_id")->clear(); // back to the start: nothing to keep
        QTRY_VERIFY_WITH_TIMEOUT(drafts(s.draftFolder()).isEmpty(), 3000);
    }

    void aBadDraftIsPutAsideAndTheStartGoesOn()
    {
        Session s;
        QVERIFY(QDir().mkpath(s.draftFolder()));
        QVERIFY(filetest::writeBytes(s.draftFolder() + QStringLiteral("/draft-1.json"), "{ not a draft"));
        s.startWith(10);
        QTRY_COMPARE(s.notices.size(), 1);
        const QString notice = s.notices.constFirst();
        QVERIFY2(notice.contains(QStringLiteral("draft-1.json")), qPrintable(notice));
        QVERIFY(Form1->isVisible());
        QVERIFY(drafts(s.draftFolder()).isEmpty());
        QCOMPARE(QDir(s.draftFolder()).entryList({QStringLiteral("draft-1.json.bad-*")}).size(), 1);
    }

    void theDraftSlotIsClaimedWhileTheSplashShows()
    {
        Session s;
        const QString items = s.dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(items, 5);
        s.windows->setCatalogPath(items);
        s.windows->start();
        QVERIFY(ss->isVisible());
        QTRY_VERIFY(QFile::exists(s.draftFolder() + QStringLiteral("/draft-1.lock")));
        QVERIFY(!Form1->isVisible());
        ss->Timer1Timer();
        QTRY_VERIFY(Form1->isVisible());
        composeSomething(); // kept as before
        QTRY_COMPARE_WITH_TIMEOUT(drafts(s.draftFolder()).size(), 1, 3000);
        QVERIFY(s.errors.isEmpty());
        QVERIFY(s.notices.isEmpty());
    }

    // The real program, killed outright after opening the file it was
    // named: it asked nothing, kept no draft for a shop as in its file, and
    // left the draft that was waiting as it found it.
    void aKilledProgramLeavesTheWaitingDraft()
    {
        QTemporaryDir dir;
        const QString items = dir.filePath(QStringLiteral("items.ini"));
        writeCatalog(items, 5);
        const QString shop = dir.filePath(QStringLiteral("3001.xml"));
        QVERIFY(filetest::writeBytes(shop, "<?xml version='1.0' encoding='utf-8'?>\r\n<list>\r\n"
                                           "  <item id=\"4\"><production id=\"1\" count=\"1\" enchant=\"0\"/></item>\r\n"
                                           "</list>\r\n"));
        const QString folder = dir.filePath(QStringLiteral("data/tradeloom-maker"));
        QVERIFY(QDir().mkpath(folder));
        ShopDraft waiting = draft::startState();
        waiting.shopText = QStringLiteral("typed before\n");
        waiting.savedAt = QDateTime::currentDateTimeUtc();
        draft::writeDraft(waiting, folder + QStringLiteral("/draft-1.json"));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TRADELOOM_MAKER), {QStringLiteral("--catalog"), items, shop});
        QVERIFY(program.waitForStarted());
        // The splash waits a second, then the file opens; a draft would
        // follow a second later.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/draft-2.lock")), 5000);
        QTest::qWait(2500);
        ::kill(pid_t(program.processId()), SIGKILL);
        QVERIFY(program.waitForFinished(5000));

        QCOMPARE(drafts(folder), QStringList{QStringLiteral("draft-1.json")});
        DraftStore next;
        next.open(folder);
        const std::optional<ShopDraft> left = next.recoverable();
        QVERIFY(left.has_value());
        QCOMPARE(left->shopText, waiting.shopText);
    }
};

QTEST_MAIN(TstRestore)
#include "tst_restore.moc"
