#include "core/base/Background.h"

#include <QObject>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// Holds a job until the test lets it go.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }
};

} // namespace

class TestBackground : public QObject
{
    Q_OBJECT

private slots:
    void callsBackOnTheOwnersThread();
    void stops_data();
    void stops();
    void ownerGoesFirst();
    void faultEndsTheJobOnly();
};

// The work runs off the owner's thread; what it posts runs on the owner's
// thread, after what it wrote is there to read.
void TestBackground::callsBackOnTheOwnersThread()
{
    QObject owner;
    Background background(&owner, 5s);
    auto result = std::make_shared<int>(0);
    QThread *workThread = nullptr;
    QThread *calledOn = nullptr;
    int seen = -1;
    const std::shared_ptr<Background::Job> job = background.start([&, result](Background::Job &self) {
        workThread = QThread::currentThread();
        *result = 42;
        self.post([&, result] {
            calledOn = QThread::currentThread();
            seen = *result;
        });
    });
    QVERIFY(job->wait(5s));
    QVERIFY(job->done());
    QCOMPARE(*result, 42);
    QVERIFY(workThread && workThread != QThread::currentThread());
    QTRY_COMPARE(seen, 42);
    QCOMPARE(calledOn, QThread::currentThread());
    QVERIFY(background.waitAll(5s));
}

void TestBackground::stops_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("the job") << false;
    QTest::newRow("every job") << true;
}

// A job that runs until told to stop ends once its flag is set, by the job
// or by its owner for all.
void TestBackground::stops()
{
    QFETCH(bool, all);
    QObject owner;
    Background background(&owner, 5s);
    std::atomic_bool started{false};
    const auto spin = [&started](Background::Job &job) {
        started = true;
        while (!job.stopFlag().load())
            QThread::yieldCurrentThread();
    };
    const std::shared_ptr<Background::Job> first = background.start(spin);
    const std::shared_ptr<Background::Job> second = background.start(spin);
    QTRY_VERIFY(started.load());
    QVERIFY(!first->done());
    QVERIFY(!background.waitAll(0ms));
    if (all) {
        background.stopAll();
    } else {
        first->stop();
        QVERIFY(first->wait(5s));
        QVERIFY(!second->stopped());
        second->stop();
    }
    QVERIFY(first->wait(5s));
    QVERIFY(second->wait(5s));
    QVERIFY(first->stopped() && second->stopped());
    QVERIFY(background.waitAll(5s));
}

// The owner's end stops its jobs and waits a bounded time: a job that does
// not end in it goes on alone, and what it posts then reaches no one.
void TestBackground::ownerGoesFirst()
{
    auto gate = std::make_shared<Gate>();
    auto called = std::make_shared<std::atomic_int>(0);
    std::shared_ptr<Background::Job> job;
    {
        auto owner = std::make_unique<QObject>();
        Background background(owner.get(), 10ms);
        job = background.start([gate, called](Background::Job &self) {
            gate->pass();
            self.post([called] { ++*called; });
        });
        // `background` goes first, before its owner: it returns although the
        // job is held.
    }
    QVERIFY(job->stopped());
    QVERIFY(!job->done());
    gate->release();
    QVERIFY(job->wait(5s));
    QCoreApplication::processEvents();
    QCOMPARE(called->load(), 0);
}

// What the work throws ends that job; the threads go on with the next.
void TestBackground::faultEndsTheJobOnly()
{
    QObject owner;
    Background background(&owner, 5s);
    const std::shared_ptr<Background::Job> failing =
        background.start([](Background::Job &) { throw std::runtime_error("fault"); });
    QVERIFY(failing->wait(5s));
    std::atomic_bool ran{false};
    const std::shared_ptr<Background::Job> next = background.start([&ran](Background::Job &) { ran = true; });
    QVERIFY(next->wait(5s));
    QVERIFY(ran.load());
}

QTEST_GUILESS_MAIN(TestBackground)
#include "tst_background.moc"
