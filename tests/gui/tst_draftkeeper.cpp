// The draft keeper: drafts written on a thread of their own, so the editor
// never waits for the disk; a failed write told once, keeping the old draft;
// closing waits for the last draft, within a time limit.

#include "tests/support/FileTestSupport.h"
#include "core/io/AtomicFile.h"
#include "gui/DraftKeeper.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>

using filetest::readAll;

namespace {

QSemaphore g_release;
std::atomic<bool> g_waitedInVain{false};

// A disk that answers only when the test says so (or after 10 s, noted).
qint64 heldWrite(QIODevice &device, const char *data, qint64 size)
{
    if (!g_release.tryAcquire(1, 10'000))
        g_waitedInVain = true;
    return device.write(data, size);
}

qint64 diskFull(QIODevice &, const char *, qint64)
{
    errno = ENOSPC;
    return -1;
}

ShopDraft withText(const QString &text)
{
    ShopDraft d;
    d.shopText = text;
    return d;
}

} // namespace

class TestDraftKeeper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { atomicfile::detail::setWriteFunction(nullptr); }
    void writtenOffTheEditorsThread();
    void failureToldOnceOldDraftKept();
};

void TestDraftKeeper::writtenOffTheEditorsThread()
{
    QTemporaryDir dir;
    ShopDraft state = withText(QStringLiteral("typed"));
    DraftKeeper keeper([&state] { return state; });
    auto store = std::make_unique<DraftStore>();
    store->open(dir.path());
    const QString path = store->path();
    keeper.adopt(std::move(store));

    atomicfile::detail::setWriteFunction(&heldWrite);
    g_waitedInVain = false;
    keeper.flush(); // returns while the disk holds the write
    state.shopText = QStringLiteral("typed on");
    keeper.flush(); // replaces the waiting state
    g_release.release(2);
    QVERIFY(keeper.finish(std::chrono::seconds(20)));
    QVERIFY2(!g_waitedInVain, "flush() waited for the disk");
    QCOMPARE(draft::readDraft(path).shopText, QStringLiteral("typed on"));

    // The last draft is written when the keeper goes, even just handed over.
    atomicfile::detail::setWriteFunction(nullptr);
    state.shopText = QStringLiteral("at closing");
    keeper.flush();
    QVERIFY(keeper.finish(DraftKeeper::kExitWait));
    QCOMPARE(draft::readDraft(path).shopText, QStringLiteral("at closing"));
}

void TestDraftKeeper::failureToldOnceOldDraftKept()
{
    QTemporaryDir dir;
    ShopDraft state = withText(QStringLiteral("the last good draft"));
    DraftKeeper keeper([&state] { return state; });
    QSignalSpy told(&keeper, &DraftKeeper::notKept);
    auto store = std::make_unique<DraftStore>();
    store->open(dir.path());
    const QString path = store->path();
    keeper.adopt(std::move(store));
    keeper.flush();
    QVERIFY(keeper.finish(DraftKeeper::kExitWait));
    const QByteArray old = readAll(path);

    atomicfile::detail::setWriteFunction(&diskFull);
    for (const QString &text : {QStringLiteral("one"), QStringLiteral("two")}) {
        state.shopText = text;
        keeper.flush();
        QVERIFY(!keeper.finish(DraftKeeper::kExitWait));
    }
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 5000);
    QCoreApplication::processEvents();
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.front().front().toString().endsWith(systemReason(ENOSPC)), qPrintable(told.front().front().toString()));
    QCOMPARE(readAll(path), old);
}

QTEST_GUILESS_MAIN(TestDraftKeeper)
#include "tst_draftkeeper.moc"
