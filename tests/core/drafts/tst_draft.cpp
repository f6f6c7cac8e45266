// Drafts: the editor's state written, restored and removed; two programs at
// once in one folder; a program that died; a draft that cannot be read;
// anything planted in the draft or settings folder, set aside without
// waiting; a write that fails keeping the old draft; a folder that is
// read-only or full still offering a draft.

#include "tests/support/FileTestSupport.h"
#include "core/base/AppError.h"
#include "core/io/AtomicFile.h"
#include "core/io/SettingsFile.h"
#include "core/drafts/ShopDraft.h"
#include "core/base/Translations.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests DraftStore and the draft, atomicfile and settingsfile functions on real files, locks and
// mounts. A new temporary directory is made before each test row, and DraftStore objects in one
// folder below it play programs that run after each other or together. A store works in a numbered
// slot, draft-N.json beside draft-N.lock; destroying the store ends that program and leaves its
// draft, which a later open() can offer through recoverable(). The helpers make what a store would
// not make itself: a dead process's lock, planted files, failing writes, a tiny file system. The
// tests then judge by the store's answers and by the exact list of files left in the folder.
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
    // All slots are cleared first, then the first (0) and the last (8) of the nine are set, so a
    // loop that misses either end shows up in the comparison.
    d.entry.ingredients.fill(shop::clearedSlot());
    d.entry.ingredients[0] = {QStringLiteral("57"), QStringLiteral("100"), QStringLiteral("0")};
    d.entry.ingredients[8] = {QStringLiteral("x"), QString(), QStringLiteral("\t")};
    d.entry.clearFields = true;
    // Mixes \n and \r\n, has a character that takes two UTF-16 units and a control character, and
    // ends without a line break. Any tidying of line ends or odd characters on the way to disk and
    // back would make the comparison fail.
    d.shopText = QStringLiteral("\n  <!-- Щит 😀 -->\r\n  <item id=\"1\">\n\u0001 last line");
    d.listTag = QStringLiteral("<list maxCount=\"10\"\n      xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    // The lowest 32-bit value, -2147483648. badDraft_data() searches the JSON for this very
    // number, so the two must change together.
    d.entry.counter = std::numeric_limits<std::int32_t>::min();
    d.filePath = QStringLiteral("/home/user/export/3001.xml");
    d.fileDigest = QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    return d;
}

// Sets nothing but the text. savedAt stays unset, so a test that calls draft::writeDraft() itself
// and cares about the time has to fill it in, while DraftStore::save() returns the time it used.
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
    // The process has to have existed and ended: a made-up number could belong to something
    // running. The ID is read before waitForFinished(), because QProcess gives 0 once the child is
    // gone. A QVERIFY that fails here leaves just this helper; the calling test is marked failed
    // but carries on.
    QProcess child;
    child.start(QStringLiteral("/bin/true"), {});
    QVERIFY(child.waitForStarted());
    const qint64 pid = child.processId();
    QVERIFY(child.waitForFinished());

    QByteArray contents;
    {
        // The contents are read while the probe is still locked, since QLockFile deletes its file
        // when it unlocks at the end of this block.
        QLockFile probe(lockPath + QStringLiteral(".probe"));
        QVERIFY(probe.tryLock(0));
        contents = readAll(lockPath + QStringLiteral(".probe"));
    }
    // The first line holds the process ID and is the one part swapped. With child 1300,
    // "1234\napp\nhost\n" becomes "1300\napp\nhost\n": mid(eol) keeps the line break and all that
    // follows.
    const qsizetype eol = contents.indexOf('\n');
    QVERIFY(eol > 0);
    QVERIFY(writeBytes(lockPath, QByteArray::number(pid) + contents.mid(eol)));
}

// Runs `work` beside the test and waits at most 10 s for it, so that a
// store stuck on a FIFO fails the test instead of hanging it. The stuck
// thread is left behind; the process ends it.
bool finishesInTime(std::function<void()> work)
{
    // The thread owns both the work and the promise, so it touches nothing in this frame after a
    // timeout. For the same reason callers must capture shared pointers or copies, not references
    // to their locals. A future taken from a promise does not block when destroyed, unlike one
    // from std::async. An exception that escapes `work` ends the whole process.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread([work = std::move(work), done = std::move(done)]() mutable {
        work();
        done.set_value();
    }).detach();
    return finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
}

// The kind of file at `path` (S_IFREG, S_IFIFO...), without following a link; 0 when there is none.
mode_t fileType(const QString &path)
{
    // lstat rather than stat, so that a link reports S_IFLNK whether or not its target exists;
    // stat would report the device behind /dev/zero and fail on a dangling link.
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// Each kind catches a different careless open: a FIFO blocks until the other end is opened,
// /dev/zero never reaches an end, a dangling link lets a create make a file somewhere else, and an
// oversized file is one byte past what a draft may hold.
enum class Plant { Fifo, LinkToZero, DanglingLink, Oversized };

// Puts a thing of `kind` at `path`; `outside` is where a dangling link points.
bool plant(Plant kind, const QString &path, const QString &outside)
{
    const QByteArray native = QFile::encodeName(path);
    switch (kind) {
    case Plant::Fifo:
        return ::mkfifo(native.constData(), 0644) == 0;
    case Plant::LinkToZero:
        return ::symlink("/dev/zero", native.constData()) == 0;
    case Plant::DanglingLink:
        return ::symlink(QFile::encodeName(outside).constData(), native.constData()) == 0;
    case Plant::Oversized: { // sparse: takes no room
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.resize(draft::maxBytes() + 1);
    }
    }
    return false;
}

// A short write, then the disk full.
qint64 fullAfterAFew(QIODevice &device, const char *data, qint64 size)
{
    // The bytes really reach the device, at most 7 of them, so a partial file exists when the
    // failure is reported. errno is set after the write, which could otherwise change it.
    device.write(data, std::min<qint64>(size, 7));
    errno = ENOSPC;
    return -1;
}

// Reports no progress and leaves errno alone. The caller must neither loop for ever on the 0 nor
// build its message from a stale errno; failedWriteKeepsOldDraft() expects it to be told as
// ENOSPC.
qint64 writesNothing(QIODevice &, const char *, qint64)
{
    return 0;
}

// Without root the mount is not even tried and the result is false, which callers turn into a
// skip. The mount hides whatever the directory held, so files have to be written after it.
bool mountTmpfs(const QString &at, const char *options)
{
    return ::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
}

// An empty `at` means nothing was mounted, so a test can declare this first and fill in `at` once
// the mount has succeeded. Declared before the stores, it is destroyed after them. MNT_DETACH
// takes the mount away even if something in it is still open; otherwise the temporary directory
// could not be removed.
struct Unmount
{
    QString at;
    ~Unmount()
    {
        if (!at.isEmpty())
            ::umount2(QFile::encodeName(at).constData(), MNT_DETACH);
    }
};

} // namespace

// Lets these types be columns of test data. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace, though Plant lives in it.
Q_DECLARE_METATYPE(Plant)
Q_DECLARE_METATYPE(atomicfile::detail::WriteFn)

class TestDraft : public QObject
{
    Q_OBJECT

private slots:
    // The core's messages in English, as the command line prints them.
    void initTestCase() { installTranslations(*QCoreApplication::instance(), Language::English); }
    void init();
    void roundTrip();
    void restoredAfterClose();
    void removedIsNotOffered();
    void onlyWorkIsOffered_data();
    void onlyWorkIsOffered();
    void secondProgram();
    void programThatDied();
    void newestIsOffered();
    void staleLocksAreRemoved();
    void badDraft_data();
    void badDraft();
    void folderCannotBeMade();
    void planted_data();
    void planted();
    void plantedSettings_data();
    void plantedSettings();
    void tooLargeToKeep();
    void failedWriteKeepsOldDraft_data();
    void failedWriteKeepsOldDraft();
    void diskFullKeepsOldDraft();
    void unlockableFolderStillOffers_data();
    void unlockableFolderStillOffers();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // This directory does not exist at first. DraftStore::open() makes it; a test that puts files
    // there before opening a store has to call mkpath() itself.
    QString folder() const { return m_dir->filePath(QStringLiteral("drafts")); }
};

// Qt Test calls this before each test function and again for each data row, so no row sees files
// of another. Replacing m_dir deletes the directory before it, which is why mounts and permissions
// must be undone by the end of a test.
void TestDraft::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDraft::roundTrip()
{
    ShopDraft state = fullState();
    // The time has milliseconds, 678, so a format that kept whole seconds would lose part of it.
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
        // save() stamps the draft with its own time and returns it. The test copies that into
        // `state`, or the comparison with the offered draft below would fail on savedAt alone.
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
    // Discarded after the save, not before: the state is then on disk in one file or the other at
    // every moment, even if the program dies between the two calls.
    next.discardRecovered();
    QVERIFY(!next.recoverable());
    QVERIFY(!QFileInfo::exists(written));
    // The second save gave the draft a new time; everything else has to equal what the first
    // program wrote.
    ShopDraft restored = state;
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
        QVERIFY(!QFileInfo::exists(program.path()));
    }
    DraftStore next;
    next.open(folder());
    QVERIFY(!next.recoverable());
    // The one file left is the lock `next` itself holds: with the draft gone, slot 1 was free to
    // be taken again.
    QCOMPARE(entries(folder()), QStringList{QStringLiteral("draft-1.lock")});
}

// The start state can be saved like any other, but offering it would ask the user about nothing.
// The other two rows change it in one area each, so neither the fields nor the shop text may be
// the sole test for work worth offering.
void TestDraft::onlyWorkIsOffered_data()
{
    QTest::addColumn<ShopDraft>("state");
    QTest::addColumn<bool>("offered");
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
    // A draft without work is no bad draft: it goes without being reported. When a draft is
    // offered it keeps its slot, so the folder list below is checked for the other case alone.
    QVERIFY(next.setAside().empty());
    if (!offered) // cleared away, slot taken again
        QCOMPARE(entries(folder()), QStringList{QStringLiteral("draft-1.lock")});
}

void TestDraft::secondProgram()
{
    // Two stores in one process stand for two programs, so a store's lock must also shut out
    // another store of the same process.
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
    // The second's draft is now waiting while the first's is still in use, so `third` must choose
    // by who holds the slot, not by which files exist. Being offered the draft also claims it: its
    // file is still there when `fourth` opens, yet `fourth` gets nothing.
    third.open(folder());
    QVERIFY(third.recoverable());
    QCOMPARE(third.recoverable()->shopText, QStringLiteral("second"));
    DraftStore fourth;
    fourth.open(folder());
    QVERIFY(!fourth.recoverable());
    // A set drops equal entries, so a size of 3 proves that no two of the running stores write to
    // the same file.
    QCOMPARE(QSet<QString>({first.path(), third.path(), fourth.path()}).size(), 3);
    QCOMPARE(readAll(first.path()), firstBytes);
}

void TestDraft::programThatDied()
{
    QVERIFY(QDir().mkpath(folder()));
    ShopDraft state = withText(QStringLiteral("typed before the crash"));
    state.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(state, folder() + QStringLiteral("/draft-1.json"));
    // A lock file alone must not count as a running program; here the process it names has ended,
    // so the draft beside it is to be offered.
    leaveLockOfDeadProgram(folder() + QStringLiteral("/draft-1.lock"));

    DraftStore next;
    next.open(folder());
    QCOMPARE(next.recoverable(), std::optional<ShopDraft>(state));
    // Slot 1 still holds the waiting draft, so the new program moves on to slot 2 rather than
    // write over it.
    QCOMPARE(next.path(), folder() + QStringLiteral("/draft-2.json"));
}

// Lock files of slots with no draft that no program holds go when a program
// starts; those a program holds (flock or a record lock), those of a waiting
// draft and this program's own stay; a discarded draft's goes with it.
void TestDraft::staleLocksAreRemoved()
{
    QVERIFY(QDir().mkpath(folder()));
    const auto lockPath = [this](int slot) { return folder() + QStringLiteral("/draft-%1.lock").arg(slot); };
    // Slot 3 is free, 4 and 5 get held below, 6 gets a draft, and 9 lies beyond a gap: a sweep
    // that stopped at the first missing number would leave it behind.
    for (int slot : {3, 4, 5, 6, 9})
        QVERIFY(writeBytes(lockPath(slot), QByteArray()));
    ShopDraft waiting = withText(QStringLiteral("typed before the crash"));
    waiting.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(waiting, folder() + QStringLiteral("/draft-6.json"));
    // Held as another program holds them: an open file of its own each.
    Fd byFlock(::open(QFile::encodeName(lockPath(4)).constData(), O_RDWR | O_CLOEXEC));
    QVERIFY(byFlock.valid() && ::flock(byFlock.get(), LOCK_EX | LOCK_NB) == 0);
    Fd byRecord(::open(QFile::encodeName(lockPath(5)).constData(), O_RDWR | O_CLOEXEC));
    // Zeroed, so l_start and l_len are 0, which locks the whole file, and l_pid is 0, as
    // F_OFD_SETLK requires. Such a lock belongs to the open file and not to the process, so it
    // conflicts with the store's own attempts here; a plain F_SETLK lock would not, within one
    // process.
    struct flock record{};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    QVERIFY(byRecord.valid() && ::fcntl(byRecord.get(), F_OFD_SETLK, &record) == 0);

    DraftStore store;
    store.open(folder());
    QCOMPARE(store.path(), folder() + QStringLiteral("/draft-1.json"));
    QVERIFY(store.recoverable());
    // Locks 3 and 9 are gone. 4 and 5 are held, 6 goes with its waiting draft, and 1 is the
    // store's own, taken as the lowest free slot.
    QCOMPARE(entries(folder()), QStringList({QStringLiteral("draft-1.lock"), QStringLiteral("draft-4.lock"),
                                             QStringLiteral("draft-5.lock"), QStringLiteral("draft-6.json"),
                                             QStringLiteral("draft-6.lock")}));
    store.discardRecovered();
    QCOMPARE(entries(folder()), QStringList({QStringLiteral("draft-1.lock"), QStringLiteral("draft-4.lock"),
                                             QStringLiteral("draft-5.lock")}));

    // Let go, the held ones go at the next start; this program's stays.
    byFlock.reset();
    byRecord.reset();
    DraftStore next;
    // `store` is still running and keeps slot 1, so `next` takes slot 2. Locks 4 and 5 lost their
    // holders when the descriptors closed, so they can go.
    next.open(folder());
    QCOMPARE(entries(folder()), QStringList({QStringLiteral("draft-1.lock"), QStringLiteral("draft-2.lock")}));
}

void TestDraft::newestIsOffered()
{
    QVERIFY(QDir().mkpath(folder()));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int slot = 1; slot <= 3; ++slot) {
        ShopDraft state = withText(QString::number(slot));
        // Slot 1 is saved at now - 1 s, slot 2 at now + 60 s, slot 3 at now - 3 s, so the order by
        // age is 2, 1, 3. The newest is neither the first slot nor the last one written, so going
        // by number or by file time would offer the wrong draft.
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
    QCOMPARE(later.recoverable()->shopText, QStringLiteral("1"));
}

void TestDraft::badDraft_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QByteArray good = draft::toJson(fullState());
    // Replaces the first match of `from`. If the JSON no longer contains it, the bytes become
    // "<not found>", which is no JSON, so the row fails on its expected reason instead of passing
    // with an unchanged draft.
    const auto changed = [&](const char *from, const char *to) {
        QByteArray b = good;
        const qsizetype at = b.indexOf(from);
        return at < 0 ? QByteArray("<not found>") : b.replace(at, qsizetype(qstrlen(from)), to);
    };
    QTest::newRow("cut short") << good.left(good.size() / 2) << QStringLiteral("Not a draft of this program: ");
    // The length is given because the first byte is a zero, which would end the string at once.
    QTest::newRow("binary") << QByteArray("\0\xff\x01", 3) << QStringLiteral("Not a draft of this program: ");
    QTest::newRow("an array") << QByteArray("[1, 2]") << QStringLiteral("Not a draft of this program: no JSON object");
    QTest::newRow("another program's JSON")
        << QByteArray("{\"version\": 1}") << QStringLiteral("Not a draft of this program: no \"format\": "
                                                           "\"tradeloom-maker draft\"");
    QTest::newRow("a later version") << changed("\"version\": 1", "\"version\": 2")
                                     << QStringLiteral("Not a draft of this program: version 2, this program reads "
                                                       "version 1");
    // Renaming the key leaves the JSON well formed and the value in place, so the missing name is
    // the one thing to complain about.
    QTest::newRow("a field missing") << changed("\"shopText\"", "\"shopTexts\"")
                                     << QStringLiteral("Not a draft of this program: \"shopText\" is missing");
    QTest::newRow("a field of the wrong type") << changed("\"clearFields\": true", "\"clearFields\": 1")
                                               << QStringLiteral("Not a draft of this program: \"clearFields\" has "
                                                                 "the wrong type");
    QTest::newRow("counter not whole") << changed("\"itemCounter\": -2147483648", "\"itemCounter\": 1.5")
                                       << QStringLiteral("Not a draft of this program: \"itemCounter\" is no 32-bit "
                                                         "whole number");
    // 2147483648 is one more than the largest 32-bit signed number, 2147483647. A conversion that
    // wrapped would turn it into -2147483648 and accept it.
    QTest::newRow("counter too large") << changed("\"itemCounter\": -2147483648", "\"itemCounter\": 2147483648")
                                       << QStringLiteral("Not a draft of this program: \"itemCounter\" is no 32-bit "
                                                         "whole number");
    // The extra 0 in front makes ten elements and is itself no slot. The expected reason is the
    // count, so the count has to be checked before the elements are.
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
    // Compared from the start only, since some rows leave off the parser's own words about where
    // the JSON broke.
    QVERIFY2(aside.reason.startsWith(reason), qPrintable(aside.reason));
    QVERIFY2(QFileInfo(aside.movedTo).fileName().startsWith(QStringLiteral("draft-1.json.bad-")),
             qPrintable(aside.movedTo));
    // The user's bytes must survive unchanged under the new name: a file this program cannot read
    // may still be worth something by hand.
    QCOMPARE(readAll(aside.movedTo), bytes);
    QCOMPARE(next.path(), path); // the slot is free again
    QVERIFY(!QFileInfo::exists(path));
}

void TestDraft::folderCannotBeMade()
{
    // A plain file as the parent makes creating the folder fail for root too, which a permission
    // bit would not.
    const QString file = m_dir->filePath(QStringLiteral("plain-file"));
    QVERIFY(writeBytes(file, "x"));
    DraftStore store;
    QVERIFY_THROWS_EXCEPTION(AppError, store.open(file + QStringLiteral("/drafts")));
    QVERIFY(!store.isOpen());
    // After the failed open, save() returns an invalid time instead of throwing, so the editor can
    // go on calling it.
    QVERIFY(!store.save(fullState()).isValid()); // runs without drafts
}

// Both links give ELOOP, the error of an open that refuses to follow a link, so the reason does
// not depend on where the link points. The lock rows matter as much as the draft rows, because the
// lock is opened as well.
void TestDraft::planted_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Plant>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("FIFO draft") << "draft-1.json" << Plant::Fifo << "Not a regular file";
    QTest::newRow("link to /dev/zero as draft") << "draft-1.json" << Plant::LinkToZero << systemReason(ELOOP);
    QTest::newRow("dangling link as draft") << "draft-1.json" << Plant::DanglingLink << systemReason(ELOOP);
    QTest::newRow("oversized draft") << "draft-1.json" << Plant::Oversized << "The file is larger than 129 MB";
    QTest::newRow("FIFO lock") << "draft-1.lock" << Plant::Fifo << "Not a regular file";
    QTest::newRow("link to /dev/zero as lock") << "draft-1.lock" << Plant::LinkToZero << systemReason(ELOOP);
    QTest::newRow("dangling link as lock") << "draft-1.lock" << Plant::DanglingLink << systemReason(ELOOP);
}

void TestDraft::planted()
{
    QFETCH(QString, name);
    QFETCH(Plant, kind);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(folder()));
    const QString path = folder() + u'/' + name;
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    QVERIFY(plant(kind, path, outside));
    // Noted before the store runs, to compare with the file after it has been moved. For a link
    // this is the link's own type, so following it and moving the target would be noticed.
    const mode_t plantedType = fileType(path);

    // Shared with the worker thread: if open() gets stuck, this function returns while that thread
    // still uses the store.
    auto store = std::make_shared<DraftStore>();
    QVERIFY2(finishesInTime([store, this] { store->open(folder()); }), "the store waited on a planted file");
    QVERIFY(store->isOpen());
    QVERIFY(!store->recoverable());
    QCOMPARE(store->setAside().size(), size_t(1));
    const DraftStore::SetAside &aside = store->setAside().front();
    QCOMPARE(aside.path, path);
    QVERIFY2(aside.reason.endsWith(reason), qPrintable(aside.reason));
    QVERIFY2(QFileInfo(aside.movedTo).fileName().startsWith(name + QStringLiteral(".bad-")), qPrintable(aside.movedTo));
    QCOMPARE(fileType(aside.movedTo), plantedType); // moved as it was, never opened

    // The slot is free again, and its files are ours.
    QCOMPARE(store->path(), folder() + QStringLiteral("/draft-1.json"));
    QCOMPARE(fileType(folder() + QStringLiteral("/draft-1.lock")), mode_t(S_IFREG));
    const ShopDraft state = withText(QStringLiteral("after"));
    // Saving has a time limit too, as it would block in the same way if the planted file were
    // still in the slot.
    QVERIFY(finishesInTime([store, state] { store->save(state); }));
    QCOMPARE(fileType(store->path()), mode_t(S_IFREG));
    // exists() follows links, but `outside` is the target's own path, so this sees a file created
    // through the dangling link.
    QVERIFY(!QFileInfo::exists(outside)); // nothing made where a link pointed
}

void TestDraft::plantedSettings_data()
{
    QTest::addColumn<Plant>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << Plant::Fifo << "Not a regular file";
    QTest::newRow("link to /dev/zero") << Plant::LinkToZero << systemReason(ELOOP);
    QTest::newRow("dangling link") << Plant::DanglingLink << systemReason(ELOOP);
}

void TestDraft::plantedSettings()
{
    QFETCH(Plant, kind);
    QFETCH(QString, reason);
    const QString path = m_dir->filePath(QStringLiteral("settings.ini"));
    const QString outside = m_dir->filePath(QStringLiteral("outside"));
    const QString key = QStringLiteral("files/folder");
    QVERIFY(plant(kind, path, outside));

    auto read = std::make_shared<settingsfile::Access>();
    QVERIFY2(finishesInTime([read, path, key] { *read = settingsfile::read(path, key); }),
             "reading the settings waited on a planted file");
    QCOMPARE(read->value, QString());
    QCOMPARE(read->problem, reason);
    QVERIFY(read->movedTo.startsWith(path + QStringLiteral(".bad-")));

    // Planting works a second time only because the read moved the first one away: mkfifo() and
    // symlink() both fail on a path that exists.
    QVERIFY(plant(kind, path, outside)); // again, for the writer
    // The comma, quotes and semicolon have a meaning in INI files, and the last word is not ASCII,
    // so the value comes back whole only if it is quoted and encoded properly.
    const QString folderName = QStringLiteral("/home/user/export, \"shops\"; ёж");
    auto written = std::make_shared<settingsfile::Access>();
    QVERIFY2(finishesInTime([written, path, key, folderName] { *written = settingsfile::write(path, key, folderName); }),
             "writing the settings waited on a planted file");
    QCOMPARE(written->problem, reason);
    QCOMPARE(fileType(path), mode_t(S_IFREG));
    QVERIFY(!QFileInfo::exists(outside));
    // The file just written must read back without a problem: the earlier one was set aside and is
    // not reported again.
    const settingsfile::Access back = settingsfile::read(path, key);
    QCOMPARE(back.problem, QString());
    QCOMPARE(back.value, folderName);
}

void TestDraft::tooLargeToKeep()
{
    // Every draft written can be read back: one past the bound is refused.
    const QString path = m_dir->filePath(QStringLiteral("d.json"));
    draft::writeDraft(withText(QStringLiteral("old")), path);
    const QByteArray old = readAll(path);
    // Each quote takes two bytes in the JSON, so the text alone fills the bound and the rest of
    // the draft goes past it. For a bound of 100 that is 50 quotes, 100 bytes. Measuring the text
    // before escaping would see half the bound and let it through.
    ShopDraft huge = withText(QString(qsizetype(draft::maxBytes() / 2), u'"')); // each written as \"
    try {
        draft::writeDraft(huge, path);
        QFAIL("a draft larger than the bound was written");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("larger than a draft holds")), qPrintable(e.message()));
    }
    QCOMPARE(readAll(path), old);
}

void TestDraft::failedWriteKeepsOldDraft_data()
{
    QTest::addColumn<atomicfile::detail::WriteFn>("write");
    QTest::newRow("a short write, then the disk full") << &fullAfterAFew;
    QTest::newRow("nothing written, no reason given") << &writesNothing;
}

void TestDraft::failedWriteKeepsOldDraft()
{
    QFETCH(atomicfile::detail::WriteFn, write);
    DraftStore store;
    store.open(folder());
    // Saved with the real write function, so there is a good draft to lose before the failing one
    // is put in.
    store.save(withText(QStringLiteral("the last good draft")));
    const QByteArray old = readAll(store.path());

    atomicfile::detail::setWriteFunction(write);
    // The write function is shared by the whole process, and QFAIL and QVERIFY2 leave by return.
    // The guard puts it back on each way out, or later tests would fail to write.
    const auto restore = qScopeGuard([] { atomicfile::detail::setWriteFunction(nullptr); });
    try {
        store.save(fullState());
        QFAIL("a failed write reported success");
    } catch (const AppError &e) {
        QVERIFY2(e.message().endsWith(systemReason(ENOSPC)), qPrintable(e.message()));
    }
    QCOMPARE(readAll(store.path()), old);
    // No half-written temporary file may stay behind: on a full disk it would hold the room the
    // next save needs.
    QCOMPARE(entries(folder()), QStringList({QStringLiteral("draft-1.json"), QStringLiteral("draft-1.lock")}));
}

void TestDraft::diskFullKeepsOldDraft()
{
    QVERIFY(QDir().mkpath(folder()));
    Unmount mounted;
    if (!mountTmpfs(folder(), "size=64k"))
        QSKIP("no tmpfs to be had: the write seam above stands in");
    mounted.at = folder();

    DraftStore store;
    store.open(folder());
    store.save(withText(QStringLiteral("the last good draft")));
    const QByteArray old = readAll(store.path());
    // 70000 characters of one byte each against 64k, 65536 bytes: it cannot fit even in an empty
    // file system, while the short draft before it does.
    ShopDraft larger = withText(QString(70000, u'x')); // more than the disk holds
    try {
        store.save(larger);
        QFAIL("a draft that does not fit reported success");
    } catch (const AppError &e) {
        QVERIFY2(e.message().endsWith(systemReason(ENOSPC)), qPrintable(e.message()));
    }
    QCOMPARE(readAll(store.path()), old);
    QCOMPARE(entries(folder()), QStringList({QStringLiteral("draft-1.json"), QStringLiteral("draft-1.lock")}));
}

// Three ways to be unable to lock, all with a readable draft. A lock file left by a dead program
// is a case of its own, as the store then meets an existing file instead of failing to create one.
void TestDraft::unlockableFolderStillOffers_data()
{
    QTest::addColumn<bool>("withLockFile"); // the dead program's lock file is still there
    QTest::addColumn<bool>("full");         // no inode left rather than read-only
    QTest::newRow("read-only, lock file left") << true << false;
    QTest::newRow("read-only, no lock file") << false << false;
    QTest::newRow("full, no lock file") << false << true;
}

void TestDraft::unlockableFolderStillOffers()
{
    QFETCH(bool, withLockFile);
    QFETCH(bool, full);
    QVERIFY(QDir().mkpath(folder()));
    Unmount mounted;
    if (::geteuid() == 0) { // permissions stop no root: a file system of its own
        if (!mountTmpfs(folder(), full ? "size=1m,nr_inodes=4" : "size=1m"))
            QSKIP("no tmpfs to be had");
        mounted.at = folder();
    } else if (full) {
        QSKIP("a full folder needs a tmpfs of its own");
    }

    // The draft and the lock file have to be written now, before the folder is made read-only or
    // filled up below.
    ShopDraft state = withText(QStringLiteral("typed before the crash"));
    state.savedAt = QDateTime::currentDateTimeUtc();
    draft::writeDraft(state, folder() + QStringLiteral("/draft-1.json"));
    if (withLockFile)
        leaveLockOfDeadProgram(folder() + QStringLiteral("/draft-1.lock"));

    QString expected;
    if (full) {
        // Files until no inode is left.
        for (int i = 0; i < 10; ++i)
            writeBytes(folder() + QStringLiteral("/filler-%1").arg(i), QByteArray());
        // Ten tries are more than the four inodes allowed, so the later ones fail; that is the
        // aim, and their results are not checked. Room for data is left, but no new file can be
        // made.
        expected = systemReason(ENOSPC);
    } else if (::geteuid() == 0) {
        const QByteArray native = QFile::encodeName(folder());
        // Remounting changes the file system already in place, so the draft written above stays. A
        // new mount would cover it with an empty one.
        QVERIFY(::mount(nullptr, native.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
        expected = systemReason(EROFS);
    } else {
        QVERIFY(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner));
        expected = systemReason(EACCES);
    }
    // Without write permission the temporary directory could not delete what is in the folder. On
    // a read-only mount the call just fails, and the unmount, which runs later, clears everything.
    const auto writable = qScopeGuard([this] {
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    DraftStore next;
    next.open(folder());
    // Offering and keeping drafts are separate: the old one is read without a lock, while isOpen()
    // is false because this program has no slot. Unlike a folder that cannot be made, this does
    // not throw; unavailable() carries the reason.
    QCOMPARE(next.recoverable(), std::optional<ShopDraft>(state));
    QVERIFY(!next.isOpen());
    QVERIFY2(next.unavailable().startsWith(QStringLiteral("Cannot lock")) && next.unavailable().endsWith(expected),
             qPrintable(next.unavailable()));
    QVERIFY(!next.save(state).isValid()); // runs without drafts of its own
}

// Makes a QCoreApplication without a display, which is enough here; initTestCase() needs that
// instance to install the translations.
QTEST_GUILESS_MAIN(TestDraft)
#include "tst_draft.moc"
