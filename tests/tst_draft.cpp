// Drafts: the editor's state written, restored and removed; two programs at
// once in one folder; a program that died; a draft that cannot be read.

#include "FileTestSupport.h"
#include "core/AppError.h"
#include "core/ShopDraft.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// Tests the draft file format and the store that shares one folder between several running
// programs. draft::writeDraft() and readDraft() handle a single file; a DraftStore takes a
// numbered slot with a lock file on open(), saves to its own path and offers through recoverable()
// a draft left by a program that is no longer running. Several stores in one process stand for
// several programs, and the end of a block stands for closing one. init() gives each test a new
// folder, and the declaration here lets ShopDraft be a column of a test table.
Q_DECLARE_METATYPE(ShopDraft)

using filetest::entries;
using filetest::readAll;
using filetest::writeBytes;

namespace {

// Every field away from its default, with texts that JSON must escape.
ShopDraft fullState()
{
    ShopDraft d;
    d.shopId = QStringLiteral("3001");
    d.shopDescription = QStringLiteral("Оружейник \"Кузня\" \\ <test>");
    d.entry.product = {QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Лёгкий щит")};
    // All nine slots get the cleared state first; then the first and the last are changed, so a
    // loop that misses either end of the array is noticed.
    d.entry.ingredients.fill(shop::clearedSlot());
    d.entry.ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    // Not a number, an empty text and a tab: the fields are kept as typed, without checking or
    // trimming.
    d.entry.ingredients[8] = {QStringLiteral("x"), QString(), QStringLiteral("\t")};
    d.entry.clearFields = true;
    // Mixes both line endings, a character outside the 16-bit range and a control character, and
    // ends without a line break. A round trip must not normalise any of them.
    d.shopText = QStringLiteral("\n  <!-- Щит 😀 -->\r\n  <item id=\"1\">\n\u0001 last line");
    d.listTag = QStringLiteral("<list maxCount=\"10\"\n      xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    // The lowest 32-bit value, -2147483648. badDraft_data() also searches the JSON for exactly
    // this number, so changing it here breaks those rows.
    d.entry.counter = std::numeric_limits<std::int32_t>::min();
    d.filePath = QStringLiteral("/home/user/export/3001.xml");
    return d;
}

ShopDraft withText(const QString &shopText)
{
    ShopDraft d;
    d.shopText = shopText;
    return d;
}

// The lock file a program leaves when it is killed: a real lock's contents
// with the process ID of a process that has ended.
void leaveLockOfDeadProgram(const QString &lockPath)
{
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    QVERIFY(child.waitForStarted());
    // Read before waiting for the end, because QProcess gives 0 as the ID once the process has
    // finished.
    const qint64 pid = child.processId();
    QVERIFY(child.waitForFinished());

    QByteArray contents;
    {
        // A real lock supplies the lines after the process ID in the form QLockFile expects. It is
        // released at the end of the block, which removes the probe file again.
        QLockFile probe(lockPath + QStringLiteral(".probe"));
        QVERIFY(probe.tryLock(0));
        contents = readAll(lockPath + QStringLiteral(".probe"));
    }
    const qsizetype eol = contents.indexOf('\n');
    QVERIFY(eol > 0);
    // Replaces the first line and keeps the rest from its line break on: "1234\nrest" with a dead
    // process 987 becomes "987\nrest". QLockFile can then see that the owner has ended and treat
    // the lock as stale.
    QVERIFY(writeBytes(lockPath, QByteArray::number(pid) + contents.mid(eol)));
}

} // namespace

class TestDraft : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTrip();
    void restoredAfterClose();
    void removedIsNotOffered();
    void onlyWorkIsOffered_data();
    void onlyWorkIsOffered();
    void secondProgram();
    void programThatDied();
    void newestIsOffered();
    void badDraft_data();
    void badDraft();
    void folderCannotBeMade();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // init() does not create this folder. Tests that begin with open() thereby check that the
    // store makes it; tests that place files beforehand call mkpath() themselves.
    QString folder() const { return m_dir->filePath(QStringLiteral("drafts")); }
};

void TestDraft::init()
{
    // Assigning the new directory destroys the previous one together with its files, so no draft
    // or lock passes from one row to the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDraft::roundTrip()
{
    ShopDraft state = fullState();
    // Fixed, with 678 milliseconds and in UTC, so that lost fractions or a changed time zone would
    // make the comparison fail.
    state.savedAt = QDateTime(QDate(2026, 12, 15), QTime(13, 4, 5, 678), Qt::UTC);
    const QString path = m_dir->filePath(QStringLiteral("d.json"));
    draft::writeDraft(state, path);
    QCOMPARE(draft::readDraft(path), state);
}

void TestDraft::restoredAfterClose()
{
    ShopDraft state = fullState();
    QString written;
    {
        DraftStore program;
        program.open(folder());
        QVERIFY(!program.recoverable());
        // save() returns the time it put into the draft. The local copy takes it over, as the
        // later comparison includes savedAt.
        state.savedAt = program.save(state);
        QVERIFY(state.savedAt.isValid());
        written = program.path();
    } // closed: the draft stays

    DraftStore next;
    next.open(folder());
    QCOMPARE(next.recoverable(), std::optional<ShopDraft>(state));
    QCOMPARE(next.recoverable()->entry.counter, std::numeric_limits<std::int32_t>::min());
    QVERIFY(next.path() != written); // its own draft never overwrites the offered one

    // Yes: the state goes into the new program's draft, the old one goes.
    const QDateTime time = next.save(*next.recoverable());
    // Comes after the save on purpose: until the new draft is on disk, the old file is the one
    // stored copy of the work. In the other order a crash in between would lose it.
    next.discardRecovered();
    QVERIFY(!next.recoverable());
    QVERIFY(!QFileInfo::exists(written));
    ShopDraft restored = state;
    // Saving again stamps a new time, so that is the one field in which the restored draft may
    // differ from the old state.
    restored.savedAt = time;
    QCOMPARE(draft::readDraft(next.path()), restored);
}

void TestDraft::removedIsNotOffered()
{
    {
        DraftStore program;
        program.open(folder());
        program.save(withText(QStringLiteral("x")));
        program.remove();
        // path() still names the slot's file after remove(); just the file is gone.
        QVERIFY(!QFileInfo::exists(program.path()));
    }
    DraftStore next;
    next.open(folder());
    QVERIFY(!next.recoverable());
    // The lock belongs to the store that is still open. It took slot 1 again, and no draft or
    // other file is left behind.
    QCOMPARE(entries(folder()), QStringList{QStringLiteral("draft-1.lock")});
}

void TestDraft::onlyWorkIsOffered_data()
{
    QTest::addColumn<ShopDraft>("state");
    QTest::addColumn<bool>("offered");
    // An untouched editor is no work worth offering. Each of the other two rows changes one side,
    // the fields or the text, and either is enough.
    QTest::newRow("the start state") << draft::startState() << false;
    ShopDraft fieldsOnly = draft::startState();
    fieldsOnly.shopId = QStringLiteral("3001");
    fieldsOnly.entry.ingredients[2].id = QStringLiteral("57");
    QTest::newRow("fields typed, no shop text") << fieldsOnly << true;
    ShopDraft textOnly = draft::startState();
    textOnly.shopText = QStringLiteral("typed\n");
    QTest::newRow("shop text only") << textOnly << true;
}

void TestDraft::onlyWorkIsOffered()
{
    QFETCH(ShopDraft, state);
    QFETCH(bool, offered);
    {
        DraftStore program;
        program.open(folder());
        program.save(state);
    }
    DraftStore next;
    next.open(folder());
    QCOMPARE(next.recoverable().has_value(), offered);
    // A draft without work is readable, so it must not be treated like a damaged one and moved
    // aside.
    QVERIFY(next.setAside().empty());
    if (!offered) // cleared away, slot taken again
        QCOMPARE(entries(folder()), QStringList{QStringLiteral("draft-1.lock")});
}

void TestDraft::secondProgram()
{
    // Stays open to the end of the test and so holds its lock the whole time. Its bytes are
    // compared twice to show that the other stores leave its draft alone.
    DraftStore first;
    first.open(folder());
    first.save(withText(QStringLiteral("first")));
    const QByteArray firstBytes = readAll(first.path());

    {
        DraftStore second;
        second.open(folder());
        QVERIFY(!second.recoverable()); // the first is still running
        QVERIFY(second.path() != first.path());
        second.save(withText(QStringLiteral("second")));
        QCOMPARE(readAll(first.path()), firstBytes);
    }

    // The second closed: the next program offers its draft, and a fourth
    // started meanwhile does not offer it too.
    DraftStore third;
    // Opening also claims the draft left by the second program. The claim lasts while this store
    // is open, which is why the fourth one is offered nothing.
    third.open(folder());
    QVERIFY(third.recoverable());
    QCOMPARE(third.recoverable()->shopText, QStringLiteral("second"));
    DraftStore fourth;
    fourth.open(folder());
    QVERIFY(!fourth.recoverable());
    // A set drops duplicates, so a size of 3 means the three open stores write to three different
    // files.
    QCOMPARE(QSet<QString>({first.path(), third.path(), fourth.path()}).size(), 3);
    QCOMPARE(readAll(first.path()), firstBytes);
}

void TestDraft::programThatDied()
{
    QVERIFY(QDir().mkpath(folder()));
    ShopDraft state = withText(QStringLiteral("typed before the crash"));
    // Set by hand because writeDraft() stores the state as it is given; the stamp otherwise comes
    // from DraftStore::save().
    state.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(state, folder() + QStringLiteral("/draft-1.json"));
    leaveLockOfDeadProgram(folder() + QStringLiteral("/draft-1.lock"));

    DraftStore next;
    next.open(folder());
    QCOMPARE(next.recoverable(), std::optional<ShopDraft>(state));
    // Slot 1 still holds the offered draft, so the new program writes to slot 2 and does not
    // overwrite it.
    QCOMPARE(next.path(), folder() + QStringLiteral("/draft-2.json"));
}

void TestDraft::newestIsOffered()
{
    QVERIFY(QDir().mkpath(folder()));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int slot = 1; slot <= 3; ++slot) {
        ShopDraft state = withText(QString::number(slot));
        // Slots 1, 2 and 3 get one second before now, 60 seconds after and three seconds before.
        // From newest to oldest that is 2, 1, 3, which matches neither the slot numbers nor the
        // order of writing.
        state.savedAt = now.addSecs(slot == 2 ? 60 : -slot);
        draft::writeDraft(state, folder() + QStringLiteral("/draft-%1.json").arg(slot));
    }
    DraftStore next;
    next.open(folder());
    QCOMPARE(next.recoverable()->shopText, QStringLiteral("2"));
    next.discardRecovered();

    // The others stay for later starts.
    DraftStore later;
    later.open(folder());
    // Slot 2 was discarded; of the two left, slot 1 is two seconds newer than slot 3.
    QCOMPARE(later.recoverable()->shopText, QStringLiteral("1"));
}

void TestDraft::badDraft_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QByteArray good = draft::toJson(fullState());
    // Replaces the first match in a good draft. If the text is absent, the result is no JSON, so a
    // row with a precise reason fails and does not quietly test an unchanged draft. The patterns
    // rely on the spacing that toJson() writes.
    const auto changed = [&](const char *from, const char *to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        return at < 0 ? QByteArray("<not found>") : b.replace(at, qsizetype(qstrlen(from)), to);
    };
    QTest::newRow("cut short") << good.left(good.size() / 2) << QStringLiteral("Not a draft of this program: ");
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // text at once.
    QTest::newRow("binary") << QByteArray("\0\xff\x01", 3) << QStringLiteral("Not a draft of this program: ");
    QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("Not a draft of this program: no JSON object");
    QTest::newRow("another program's JSON")
        << QByteArray("{\"version\": 1}") << QStringLiteral("Not a draft of this program: no \"format\": "
                                                           "\"tradeloom-maker draft\"");
    QTest::newRow("a later version") << changed("\"version\": 1", "\"version\": 2")
                                     << QStringLiteral("Not a draft of this program: version 2, this program reads "
                                                       "version 1");
    QTest::newRow("a field missing") << changed("\"shopText\"", "\"shopTexts\"")
                                     << QStringLiteral("Not a draft of this program: \"shopText\" is missing");
    QTest::newRow("a field of the wrong type") << changed("\"clearFields\": true", "\"clearFields\": 1")
                                               << QStringLiteral("Not a draft of this program: \"clearFields\" has "
                                                                 "the wrong type");
    QTest::newRow("counter not whole") << changed("\"itemCounter\": -2147483648", "\"itemCounter\": 1.5")
                                       << QStringLiteral("Not a draft of this program: \"itemCounter\" is no 32-bit "
                                                         "whole number");
    // One above the largest 32-bit value, 2147483647.
    QTest::newRow("counter too large") << changed("\"itemCounter\": -2147483648", "\"itemCounter\": 2147483648")
                                       << QStringLiteral("Not a draft of this program: \"itemCounter\" is no 32-bit "
                                                         "whole number");
    // Puts a 0 before the nine slots. It is no valid slot either, but the wrong number of slots is
    // the reason expected.
    QTest::newRow("ten slots") << changed("\"slots\": [", "\"slots\": [ 0,")
                                 << QStringLiteral("Not a draft of this program: 10 slots instead of 9");
}

void TestDraft::badDraft()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/draft-1.json");
    QVERIFY(writeBytes(path, bytes));

    DraftStore next;
    next.open(folder()); // never stops the start
    QVERIFY(!next.recoverable());
    QCOMPARE(next.setAside().size(), size_t(1));
    const DraftStore::SetAside &aside = next.setAside().front();
    QCOMPARE(aside.path, path);
    // A prefix is enough, since for text that is no JSON the parser's own words follow.
    QVERIFY2(aside.reason.startsWith(reason), qPrintable(aside.reason));
    QVERIFY2(QFileInfo(aside.movedTo).fileName().startsWith(QStringLiteral("draft-1.json.bad-")),
             qPrintable(aside.movedTo));
    // Moving aside keeps the bytes unchanged, so the user's work can still be looked at by hand.
    QCOMPARE(readAll(aside.movedTo), bytes);
    QCOMPARE(next.path(), path); // the slot is free again
    QVERIFY(!QFileInfo::exists(path));
}

void TestDraft::folderCannotBeMade()
{
    // A plain file where a parent folder is needed makes creation fail for every user, whereas
    // withdrawn permissions would not stop an administrator.
    const QString file = m_dir->filePath(QStringLiteral("plain-file"));
    QVERIFY(writeBytes(file, "x"));
    DraftStore store;
    QVERIFY_THROWS_EXCEPTION(AppError, store.open(file + QStringLiteral("/drafts")));
    QVERIFY(!store.isOpen());
    // After a failed open() a save neither throws nor writes; the invalid time tells the caller
    // that nothing was stored.
    QVERIFY(!store.save(fullState()).isValid()); // runs without drafts
}

QTEST_GUILESS_MAIN(TestDraft)
#include "tst_draft.moc"
