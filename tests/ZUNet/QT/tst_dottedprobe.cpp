/*
 * Tests cTestDottedIPAddress, a probe of a dotted IPv4 address that runs on a thread of its own
 * once Start is called, emits FinishedSignal and leaves GetState at Reachable or Failed, with
 * GetFailure giving Refused, TimedOut or Unreachable. Each test builds a probe, often with a
 * cFakeUnit or a cFullBacklogListener at the address, counts FinishedSignal through
 * sFinishedCounter, and waits by polling that count or by calling WaitUntilFinished. init resets
 * ZUNetTestSettings, so a probe time-out set by one test does not carry into the next.
 */
#include "ZUNet/QT/TestDottedIPAddress.h"
#include "ZUNet/QT/TestSettings.h"
#include "tests/support/FakeUnit.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/TestNetwork.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
/// Counts FinishedSignal as the probe's thread emits it.
struct sFinishedCounter {
    explicit sFinishedCounter(cTestDottedIPAddress& probe)
    {
        // With no context object the lambda runs directly on the emitting thread, which is why
        // mCount is atomic.
        QObject::connect(&probe, &cTestDottedIPAddress::FinishedSignal, [this] { ++mCount; });
    }
    int count() const { return mCount.load(); }
    std::atomic<int> mCount { 0 };
};
} // namespace

class tst_DottedProbe : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { ZUNetTestSettings::Reset(); }
    void reachableUnitGetsByeThenEndOfStream();
    void nothingListeningFailsAtOnce();
    void silentAddressFailsAfterTheTimeOut();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void startTwiceProbesOnce();
    void waitUntilFinishedFromAnotherThread();
    void neverStartedProbeIsDeletedCleanly();
};

void tst_DottedProbe::reachableUnitGetsByeThenEndOfStream()
{
    cFakeUnit unit(QHostAddress("127.0.0.2"));
    cTestDottedIPAddress probe(nullptr, "127.0.0.2");
    sFinishedCounter finished(probe);
    // A probe that has not been started already reports Running.
    QCOMPARE(probe.GetState(), cTestDottedIPAddress::Running);
    probe.Start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(probe.GetState(), cTestDottedIPAddress::Reachable);
    QCOMPARE(probe.GetFailure(), cTestDottedIPAddress::NoFailure);
    QTRY_VERIFY(unit.Ended(0));
    // The fake unit's first connection must have received exactly these seven bytes, compared as
    // space-separated hex, and Ended(0) shows that the probe then closed the stream.
    QCOMPARE(unit.Received(0).toHex(' '), QByteArray("e0 00 03 42 59 45 e7"));
    // The pause gives a stray second FinishedSignal time to arrive before the count is checked
    // again.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 1);
}

void tst_DottedProbe::nothingListeningFailsAtOnce()
{
    cTestDottedIPAddress probe(nullptr, "127.0.0.3");
    sFinishedCounter finished(probe);
    QElapsedTimer timer;
    timer.start();
    probe.Start();
    probe.WaitUntilFinished();
    // With nothing listening the connection is refused at once, so WaitUntilFinished returns well
    // inside a second.
    QVERIFY(timer.elapsed() < 1000);
    QCOMPARE(probe.GetState(), cTestDottedIPAddress::Failed);
    QTRY_COMPARE(finished.count(), 1);
}

void tst_DottedProbe::silentAddressFailsAfterTheTimeOut()
{
    // The real 4000 ms is shortened; a listener with a full queue drops the probe's SYNs.
    ZUNetTestSettings::SetProbeTimeout(300);
    cFullBacklogListener silent("127.0.0.4", 51321);
    QVERIFY(silent.IsValid());
    cTestDottedIPAddress probe(nullptr, "127.0.0.4");
    sFinishedCounter finished(probe);
    QElapsedTimer timer;
    timer.start();
    probe.Start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    // A bound of 250 ms rather than 300 ms leaves room for timer granularity while still showing
    // that the time-out, not a refusal, ended the probe.
    QVERIFY(timer.elapsed() >= 250);
    QCOMPARE(probe.GetState(), cTestDottedIPAddress::Failed);
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
}

void tst_DottedProbe::failureSaysWhy_data()
{
    QTest::addColumn<QString>("address");
    // A listener there whose queue is full, so that it drops the probe's SYNs.
    QTest::addColumn<bool>("silentListener");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("failure");
    QTest::newRow("nothing listening") << "127.0.0.3" << false << 0 << int(cTestDottedIPAddress::Refused);
    QTest::newRow("listener that never answers") << "127.0.0.4" << true << 300 << int(cTestDottedIPAddress::TimedOut);
    // On the namespace's own network, where nobody answers ARP: the kernel gives up after about 3 s,
    // within a time-out long enough not to come first.
    QTest::newRow("nobody on the network there")
        << "10.77.0.9" << false << 10000 << int(cTestDottedIPAddress::Unreachable);
}

void tst_DottedProbe::failureSaysWhy()
{
    QFETCH(QString, address);
    QFETCH(bool, silentListener);
    QFETCH(int, timeoutMs);
    QFETCH(int, failure);
    ZU_REQUIRE_PRIVATE_TEST_NETWORK();
    ZUNetTestSettings::SetProbeTimeout(timeoutMs);
    std::unique_ptr<cFullBacklogListener> silent;
    if (silentListener) {
        silent = std::make_unique<cFullBacklogListener>(address.toLatin1().constData(), 51321);
        QVERIFY(silent->IsValid());
    }
    cTestDottedIPAddress probe(nullptr, address.toStdString());
    // Before Start the failure is NoFailure, so the value checked after the run comes from the run
    // itself.
    QCOMPARE(probe.GetFailure(), cTestDottedIPAddress::NoFailure);
    probe.Start();
    probe.WaitUntilFinished();
    QCOMPARE(probe.GetState(), cTestDottedIPAddress::Failed);
    QCOMPARE(int(probe.GetFailure()), failure);
}

void tst_DottedProbe::startTwiceProbesOnce()
{
    cFakeUnit unit(QHostAddress("127.0.0.2"));
    cTestDottedIPAddress probe(nullptr, "127.0.0.2");
    sFinishedCounter finished(probe);
    probe.Start();
    // The second Start comes while the probe is running and the third after it has finished;
    // AcceptedCount of 1 and a single signal show that neither call probed again.
    probe.Start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    probe.Start();
    QTest::qWait(100);
    QCOMPARE(unit.AcceptedCount(), 1);
    QCOMPARE(finished.count(), 1);
}

void tst_DottedProbe::waitUntilFinishedFromAnotherThread()
{
    cFakeUnit unit(QHostAddress("127.0.0.2"));
    cTestDottedIPAddress probe(nullptr, "127.0.0.2");
    // seen starts at -1, which matches no state, so QTRY waits until the waiter thread has stored
    // a real result.
    std::atomic<int> seen { -1 };
    // The waiter may block before Start is called, so WaitUntilFinished has to wake whenever the
    // probe's thread finishes.
    std::thread waiter([&] {
        probe.WaitUntilFinished();
        seen = probe.GetState();
    });
    probe.Start();
    QTRY_COMPARE(seen.load(), int(cTestDottedIPAddress::Reachable));
    waiter.join();
    probe.WaitUntilFinished(); // returns at once when finished
}

void tst_DottedProbe::neverStartedProbeIsDeletedCleanly()
{
    QPointer<QObject> parent = new QObject;
    auto* probe = new cTestDottedIPAddress(parent, "127.0.0.2");
    QCOMPARE(probe->GetState(), cTestDottedIPAddress::Running);
    // The probe is a QObject child of parent, so deleting the parent deletes the probe too,
    // without it ever having been started.
    delete parent; // takes the probe and its worker
    QVERIFY(parent.isNull());
}

QTEST_GUILESS_MAIN(tst_DottedProbe)
#include "tst_dottedprobe.moc"
