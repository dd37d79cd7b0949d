/*
 * Qt tests for cSyscallThread, the QThread that delivers router messages and runs system-builder
 * link commands posted from other threads. init gives each test a fresh cRouterFixture and cleanup
 * drops it. Tests that need gSystemBuilder drop the fixture first, bracket their work with
 * InitialiseSyscall and UninitialiseSyscall, and then rebuild the fixture so cleanup still has one
 * to reset. Handlers run on the syscall thread and report through atomics or a mutex and condition
 * variable, while QTRY_ macros poll from the test thread. Tests that quit or destroy the thread
 * leave the router's syscall poll flag false and set it back to true before returning.
 */
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/QT/SyscallThread.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/ValueObject.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

/// Counts what reaches it and on which thread; safe to read from the test thread.
class cCountingObject : public cNetObject
{
public:
    explicit cCountingObject(const char* name, bool tickScan = false, bool tockScan = false)
        : cNetObject(name, 1, tickScan, tockScan)
    {
    }
    ~cCountingObject() override { Unregister(); }
    void EntrypointMessage(cZUNetMessage&) override
    {
        // Records the running thread so a test can compare it with the cSyscallThread object,
        // which is itself a QThread.
        mThread.store(QThread::currentThread());
        ++mMessages;
    }
    void ActionTick() override { ++mTicks; }
    void ActionTock() override { ++mTocks; }
    std::atomic<QThread*> mThread { nullptr };
    std::atomic<int> mMessages { 0 };
    std::atomic<int> mTicks { 0 };
    std::atomic<int> mTocks { 0 };
};

// Builds a message of size 2 that holds value at data offset 0 and is addressed to the destination
// handle's PARAMETER_BASE; tests use the value only to tell posts apart.
cZUNetMessage ValueMessage(UWORD destination, UWORD value)
{
    cZUNetMessage m(2);
    m.SetDataBufferUWORD(value, 0);
    m.SetAddress(0, destination, 0, PARAMETER_BASE);
    return m;
}

} // namespace

class tst_SyscallThread : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dispatchesOnItsOwnThread();
    void startTwiceStartsOnce();
    void everyPostWakesIt();
    void batchedPostsWakeItOnce_data();
    void batchedPostsWakeItOnce();
    void quitWhileAsleepOrBusy();
    void postersOutliveTheThread();
    void quitAbortsQueuedLinks();
    void linkedValuesTravelOnTheThread();
    void linksQueuedWhileTheThreadWorks();

private:
    // Reset by tests that call InitialiseSyscall and rebuilt by them before returning, so cleanup
    // always finds one to reset.
    std::unique_ptr<cRouterFixture> mRouter;
};

void tst_SyscallThread::init()
{
    mRouter.reset(new cRouterFixture());
}

void tst_SyscallThread::cleanup()
{
    mRouter.reset();
}

void tst_SyscallThread::dispatchesOnItsOwnThread()
{
    // The wait condition exists only while a cSyscallThread does: absent here, present once one is
    // constructed, and gone again after it is destroyed.
    QVERIFY(!gSyscallWaitCondition.load());
    cCountingObject object("object");
    {
        cSyscallThread thread;
        QVERIFY(gSyscallWaitCondition.load());
        // Posted before StartSyscall, so the message must wait in the queue and be picked up once
        // the thread first runs.
        mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), 1)); // queued before the start
        thread.StartSyscall();
        QTRY_COMPARE(object.mMessages.load(), 1);
        QCOMPARE(object.mThread.load(), static_cast<QThread*>(&thread));
    }
    QVERIFY(!gSyscallWaitCondition.load());
    mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), 2)); // no thread to wake: harmless
    // Nothing polls after the thread is gone, so the second message stays queued and the count is
    // still 1.
    QCOMPARE(object.mMessages.load(), 1);
}

void tst_SyscallThread::startTwiceStartsOnce()
{
    cSyscallThread thread;
    std::atomic<int> starts { 0 };
    connect(
        &thread, &QThread::started, this, [&starts] { ++starts; }, Qt::DirectConnection);
    thread.StartSyscall();
    thread.StartSyscall();
    QVERIFY(thread.IsSyscallRunning());
    thread.QuitSyscallAndWait();
    QVERIFY(thread.isFinished());
    // The second StartSyscall on a running thread must not emit started again.
    QCOMPARE(starts.load(), 1);
}

void tst_SyscallThread::everyPostWakesIt()
{
    // One message at a time from another thread, each awaited before the next: a lost wake-up
    // leaves a message undelivered and the wait below times out.
    cValueObject object("object");
    std::mutex mutex;
    std::condition_variable delivered;
    int last = -1;
    // Runs on the syscall thread; it stores the value under the mutex so the poster's wait
    // predicate sees it, and then notifies.
    object.mOnValue = [&](UWORD value) {
        std::lock_guard<std::mutex> locker(mutex);
        last = value;
        delivered.notify_one();
    };
    cSyscallThread thread;
    thread.StartSyscall();
    std::atomic<int> lost { -1 };
    std::thread poster([&] {
        // Stops at 3000 posts or at the first lost message, whichever comes first.
        for (int i = 0; i < 3000 && lost.load() < 0; ++i) {
            mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), UWORD(i)));
            std::unique_lock<std::mutex> locker(mutex);
            // The predicate guards against spurious wake-ups; only a 5-second timeout for index i
            // records i as lost.
            if (!delivered.wait_for(locker, std::chrono::seconds(5), [&] { return last == i; }))
                lost.store(i);
        }
    });
    poster.join();
    QCOMPARE(lost.load(), -1);
    thread.QuitSyscallAndWait();
}

void tst_SyscallThread::batchedPostsWakeItOnce_data()
{
    // Each row posts count messages, each constructed with length. The byte rows use kMostBytes /
    // 32768 messages of 32768 each to reach the batch's byte limit, and one message fewer to stay
    // below it, where only the end of the batch wakes the thread.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("flushed");
    QTest::addColumn<bool>("wokenBeforeTheEnd");
    QTest::newRow("a few, woken at the end") << 3 << 2 << false << false;
    QTest::newRow("flushed") << 3 << 2 << true << true;
    QTest::newRow("as many as a batch holds") << int(cRegistryRouter::cWakeBatch::kMostMessages) << 2 << false << true;
    QTest::newRow("as many bytes as a batch holds")
        << int(cRegistryRouter::cWakeBatch::kMostBytes / 32768) << 32768 << false << true;
    QTest::newRow("one short of the bytes")
        << int(cRegistryRouter::cWakeBatch::kMostBytes / 32768) - 1 << 32768 << false << false;
}

// Posts in a batch wake the sleeping thread once: as the batch ends, when flushed, or as soon as it
// holds enough; none is left undelivered.
void tst_SyscallThread::batchedPostsWakeItOnce()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(bool, flushed);
    QFETCH(bool, wokenBeforeTheEnd);
    cCountingObject object("object");
    cSyscallThread thread;
    thread.StartSyscall();
    mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), 1));
    // The first delivery proves the thread is running; the following wait lets it fall asleep, so
    // the batch's posts meet a sleeper that only a wake can rouse.
    QTRY_COMPARE(object.mMessages.load(), 1);
    QTest::qWait(50); // asleep again
    {
        const cRegistryRouter::cWakeBatch batch;
        {
            const cRegistryRouter::cWakeBatch nested; // ending it wakes nothing
        }
        for (int i = 0; i < count; ++i) {
            cZUNetMessage message { UWORD(length) };
            message.SetAddress(0, object.GetHandle(), 0, PARAMETER_BASE);
            mRouter->Router().PostLocalMessage(std::move(message));
        }
        if (flushed)
            cRegistryRouter::cWakeBatch::Flush();
        if (wokenBeforeTheEnd) {
            QTRY_COMPARE(object.mMessages.load(), 1 + count);
        } else {
            // Waits long enough to show that nothing was delivered while the batch stays open.
            QTest::qWait(100);
            QCOMPARE(object.mMessages.load(), 1);
        }
    }
    // The outer batch has just gone out of scope, and its end must wake the thread for whatever is
    // still queued.
    QTRY_COMPARE(object.mMessages.load(), 1 + count);
    // Outside a batch every post wakes it again.
    mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), 2));
    QTRY_COMPARE(object.mMessages.load(), 2 + count);
}

void tst_SyscallThread::quitWhileAsleepOrBusy()
{
    cCountingObject object("object");
    for (int round = 0; round < 200; ++round) {
        cSyscallThread thread;
        thread.StartSyscall();
        // Odd rounds quit with 50 messages pending, so the thread is busy; even rounds quit a
        // thread that is idle.
        if (round % 2) {
            for (int i = 0; i < 50; ++i)
                mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), UWORD(i)));
        }
        thread.QuitSyscallAndWait(); // must return whether the thread slept or worked
        QVERIFY(thread.isFinished());
        QVERIFY(!mRouter->Router().GetSyscallPollCanRun());
    }
    mRouter->Router().SetSyscallPollCanRun(true);
}

void tst_SyscallThread::postersOutliveTheThread()
{
    // Connection threads keep posting (and so waking) while the syscall thread is stopped and
    // deleted: the wait condition they wake must still be there.
    cCountingObject object("object");
    std::atomic<bool> stop { false };
    std::thread poster([&] {
        while (!stop.load())
            mRouter->Router().PostLocalMessage(ValueMessage(object.GetHandle(), 1));
    });
    for (int round = 0; round < 50; ++round) {
        auto thread = std::make_unique<cSyscallThread>();
        thread->StartSyscall();
        // The count never falls, so each round waits until its own thread has delivered at least
        // one more message than the rounds before.
        QTRY_VERIFY(object.mMessages.load() > round);
        // Destroys the running thread directly, without QuitSyscallAndWait, while the poster keeps
        // posting.
        thread.reset();
    }
    stop.store(true);
    poster.join();
    mRouter->Router().SetSyscallPollCanRun(true);
}

void tst_SyscallThread::quitAbortsQueuedLinks()
{
    // Drops the fixture so that InitialiseSyscall sets up the global router and gSystemBuilder by
    // itself.
    mRouter.reset();
    InitialiseSyscall(CONNECTION_TERMINATED_ABORT_COMMANDS, true);
    {
        cSyscallThread thread;
        thread.StartSyscall();
        sParameterLinkingCommand command;
        command.SetSourcePath("missing"); // never found, no callback: sought again and again
        command.SetDestinationPath("missing too");
        gSystemBuilder->AddLinkCommandToList(command, false);
        // The same command is queued twice, and GetRequested must count both.
        gSystemBuilder->AddLinkCommandToList(command, false);
        QTRY_VERIFY(gSystemBuilder->IsBusy());
        // Quitting with both commands still pending must abort them: the builder goes idle, its
        // queue empties, and the requested count stays 2.
        thread.QuitSyscallAndWait();
        QVERIFY(!gSystemBuilder->IsBusy());
        QCOMPARE(gSystemBuilder->GetQueueLength(), 0);
        QCOMPARE(gSystemBuilder->GetRequested(), ULONG(2));
    }
    UninitialiseSyscall();
    mRouter.reset(new cRouterFixture());
}

void tst_SyscallThread::linkedValuesTravelOnTheThread()
{
    mRouter.reset();
    InitialiseSyscall(CONNECTION_TERMINATED_ABORT_COMMANDS, true);
    {
        cValueObject a("a");
        cValueObject b("b");
        cSyscallThread thread;
        thread.StartSyscall();
        sParameterLinkingCommand command;
        command.SetSourcePath("a");
        command.SetDestinationPath("b");
        command.mSourceParam = PARAMETER_BASE;
        command.mDestParam = PARAMETER_BASE;
        gSystemBuilder->AddLinkCommandToList(command, true);
        QTRY_VERIFY(!gSystemBuilder->IsBusy());
        QTRY_COMPARE(int(gSystemBuilder->GetMade()), 1);
        // SetValue from the test thread is bracketed by the poll lock and unlock, so it does not
        // overlap the syscall thread's polling.
        SyscallMessagesPollLock();
        a.SetValue(300);
        SyscallMessagesPollUnLock();
        QTRY_COMPARE(b.Value(), UWORD(300));
        SyscallMessagesPollLock();
        b.SetValue(301);
        SyscallMessagesPollUnLock();
        QTRY_COMPARE(a.Value(), UWORD(301));
        thread.QuitSyscallAndWait();
    }
    UninitialiseSyscall();
    mRouter.reset(new cRouterFixture());
}

void tst_SyscallThread::linksQueuedWhileTheThreadWorks()
{
    // Commands arrive from this thread while the builder works on earlier ones on the syscall
    // thread; bursts start here whenever it has gone idle in between.
    mRouter.reset();
    InitialiseSyscall(CONNECTION_TERMINATED_ABORT_COMMANDS, true);
    {
        constexpr int kPairs = 300;
        std::vector<std::unique_ptr<cValueObject>> objects;
        for (int i = 0; i < kPairs; ++i) {
            // Objects are stored in pairs, "s<i>" at 2i and "d<i>" at 2i+1, and that order is what
            // the checks below rely on.
            objects.push_back(std::make_unique<cValueObject>(QByteArray("s" + QByteArray::number(i)).constData()));
            objects.push_back(std::make_unique<cValueObject>(QByteArray("d" + QByteArray::number(i)).constData()));
        }
        cSyscallThread thread;
        thread.StartSyscall();
        for (int i = 0; i < kPairs; ++i) {
            sParameterLinkingCommand command;
            command.SetSourcePath(objects[2 * i]->GetName());
            command.SetDestinationPath(objects[2 * i + 1]->GetName());
            command.mSourceParam = PARAMETER_BASE;
            command.mDestParam = PARAMETER_BASE;
            gSystemBuilder->AddLinkCommandToList(command, i % 2 == 0);
            // Yielding every 37 commands gives the syscall thread a chance to go idle, so later
            // commands start new bursts.
            if (i % 37 == 0)
                std::this_thread::yield();
        }
        QTRY_COMPARE(int(gSystemBuilder->GetMade()), kPairs);
        QTRY_VERIFY(!gSystemBuilder->IsBusy());
        thread.QuitSyscallAndWait();
        for (int i = 0; i < kPairs; ++i) {
            // Each source's inform list must hold exactly one entry, and that entry must point to
            // its own destination.
            const auto* list = objects[2 * i]->GetInformList(PARAMETER_BASE);
            QCOMPARE(int(list->size()), 1);
            QCOMPARE(list->front().mHandle, objects[2 * i + 1]->GetHandle());
            QCOMPARE(int(objects[2 * i + 1]->GetNumberOfInformListItems(PARAMETER_BASE)), i % 2 == 0 ? 1 : 0);
        }
    }
    UninitialiseSyscall();
    mRouter.reset(new cRouterFixture());
}

QTEST_GUILESS_MAIN(tst_SyscallThread)
#include "tst_syscallthread.moc"
