/*
 * Tests the lost-comms receiver and sender workers against a recording peer that stands in for the
 * connection manager. The receiver keeps a time-to-live per registered connection id that starts
 * at 30, goes back to 30 on each received message and drops by one on each AgeTTL. It signals a
 * low warning when the value falls to 25 and an all-clear when it rises above that again. At zero,
 * or when the peer reports the TCP queue stalled beyond 30 periods, it reports the id lost to the
 * peer exactly once. The sender sends a one-byte keep-alive to each active id in id order. The
 * controller tests run the workers on their own threads, so they poll with QTRY_ and reset the
 * global test settings afterwards.
 */
#include "ZUNet/QT/LostComms.h"
#include "ZUNet/QT/TestSettings.h"
#include "tests/support/TraceCapture.h"

#include <QtTest>

#include <mutex>
#include <vector>

namespace
{

/// Stands in for the connection manager and records what the lost-comms workers ask of it.
class cRecordingPeer : public cLostCommsPeer
{
public:
    // Workers call this from their own threads, so each record is taken under the mutex; the
    // payload is copied, so the caller's buffer need not outlive the call.
    void SendNetworkDatagramMessage(const UBYTE* payload, UWORD length, UWORD connectionId) override
    {
        std::lock_guard<std::mutex> locker(mMutex);
        mSent.push_back({ connectionId, QByteArray(reinterpret_cast<const char*>(payload), length) });
    }
    // mOnLost runs while mMutex is held, so it must not call Sent, Lost, StallLimits or any other
    // locking member of this peer; std::mutex is not recursive and that would deadlock.
    void LostCommsForConnectionID(UWORD connectionId) override
    {
        std::lock_guard<std::mutex> locker(mMutex);
        mLost.push_back(connectionId);
        if (mOnLost)
            mOnLost(connectionId);
    }
    // Id 4 gets a host string that each test can set, so the trace text can be checked against it;
    // any other id gets "host " and its number.
    std::string GetHostStringFromConnectionID(UWORD connectionId) override
    {
        return connectionId == 4 ? mHostOfFour : "host " + std::to_string(connectionId);
    }
    /// A TCP queue has not moved for `mStalledForMs` on the connections in `mStalled`.
    bool IsTransmitStalled(UWORD connectionId, std::chrono::milliseconds limit) override
    {
        // Every query is logged with its limit, so a test can check which ids were asked and with
        // which limit.
        std::lock_guard<std::mutex> locker(mMutex);
        mStallLimits.push_back({ connectionId, limit.count() });
        // The comparison is strict: a stall of exactly the limit, such as 30000 ms against 30000,
        // does not count as stalled.
        return mStalled.contains(connectionId) && mStalledForMs > limit.count();
    }
    // This returns a copy taken under the lock, so the test thread can read it while a worker
    // thread may still be appending; Sent and Lost work the same way.
    QList<QPair<UWORD, qint64>> StallLimits()
    {
        std::lock_guard<std::mutex> locker(mMutex);
        return mStallLimits;
    }

    struct sSent {
        UWORD mConnectionId;
        QByteArray mPayload;
    };
    std::vector<sSent> Sent()
    {
        std::lock_guard<std::mutex> locker(mMutex);
        return mSent;
    }
    std::vector<UWORD> Lost()
    {
        std::lock_guard<std::mutex> locker(mMutex);
        return mLost;
    }

    // These public fields are set before any worker runs and are read without the lock.
    std::string mHostOfFour = "unit four";
    std::function<void(UWORD)> mOnLost;
    QSet<UWORD> mStalled;
    qint64 mStalledForMs = 0;

private:
    std::mutex mMutex;
    std::vector<sSent> mSent;
    std::vector<UWORD> mLost;
    QList<QPair<UWORD, qint64>> mStallLimits;
};

// The priority raise always reports failure, so a test can check that the failure is traced and
// keep-alives still go out.
class cUnprivilegedSender : public cLostCommsSenderWorker
{
public:
    using cLostCommsSenderWorker::cLostCommsSenderWorker;

protected:
    bool RaisePriority() override { return false; }
};

using tWarning = QPair<UWORD, bool>;

// Each recorded UnitLowTTLWarning emission becomes a pair of connection id and low flag, which can
// be compared as a list.
QList<tWarning> Warnings(const QSignalSpy& spy)
{
    QList<tWarning> out;
    for (const QList<QVariant>& arguments : spy)
        out.append({ UWORD(arguments.at(0).toUInt()), arguments.at(1).toBool() });
    return out;
}

} // namespace

class tst_LostComms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ageingWarnsThenDeclaresLost();
    void lostCommsTraceNamesTheConnectionLiterally();
    void stalledTransmitQueueDeclaresLost_data();
    void stalledTransmitQueueDeclaresLost();
    void lostCommsNotReportedWhenSwitchedOff();
    void doubleRegistrationKeepsTheFirst();
    void keepAliveForUnwatchedIdChangesNothing();
    void closedIdAgesNoMore();
    void idsOutsideTheTableAreRefused_data();
    void idsOutsideTheTableAreRefused();
    void senderSendsKeepAlivesInIdOrder();
    void senderTracesRefusedPriorityAndKeepsSending();
    void receiverThreadAgesOnItsTimer();
};

// Trace: TTL starts at 30. Four ageings give 26 and no warning; the fifth gives 25 and a low
// warning. A message resets to 30, and one ageing gives 29 and the all-clear. After another reset,
// 29 ageings leave 1; the 30th reaches 0 and the id is declared lost.
void tst_LostComms::ageingWarnsThenDeclaresLost()
{
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    QSignalSpy warnings(&receiver, &cLostCommsReceiverWorker::UnitLowTTLWarning);
    receiver.NewUDPConnectionSlot(4);
    QCOMPARE(int(receiver.GetTimeToLive(4)), 30);

    for (int i = 0; i < 4; ++i)
        receiver.AgeTTL();
    QCOMPARE(warnings.count(), 0);
    receiver.AgeTTL(); // 25: low
    QCOMPARE(Warnings(warnings), QList<tWarning>({ { 4, true } }));

    receiver.ReceivedMessageSlot(4);
    QCOMPARE(int(receiver.GetTimeToLive(4)), 30);
    receiver.AgeTTL(); // 29: no longer low
    QCOMPARE(Warnings(warnings), QList<tWarning>({ { 4, true }, { 4, false } }));

    receiver.ReceivedMessageSlot(4);
    for (int i = 0; i < 29; ++i)
        receiver.AgeTTL();
    QVERIFY(peer.Lost().empty());
    receiver.AgeTTL();
    QCOMPARE(peer.Lost(), std::vector<UWORD>({ 4 }));
    QCOMPARE(Warnings(warnings).last(), tWarning(4, true));
    for (int i = 0; i < 40; ++i)
        receiver.AgeTTL();
    QCOMPARE(peer.Lost().size(), std::size_t(1)); // declared exactly once
}

void tst_LostComms::lostCommsTraceNamesTheConnectionLiterally()
{
    cTraceCapture trace;
    cRecordingPeer peer;
    // The host string holds printf directives, and the trace must show them unchanged. Id 3
    // receives a message every period, so only id 4 runs out after 30 ageings.
    peer.mHostOfFour = "10.0.0.4 %d%s - Server Side";
    cLostCommsReceiverWorker receiver(&peer);
    receiver.NewUDPConnectionSlot(3);
    receiver.NewUDPConnectionSlot(4);
    receiver.ReceivedMessageSlot(3);
    for (int i = 0; i < 30; ++i) {
        receiver.ReceivedMessageSlot(3);
        receiver.AgeTTL();
    }
    QCOMPARE(peer.Lost(), std::vector<UWORD>({ 4 }));
    QCOMPARE(trace.Lines(), QStringList({ "Notification: Communication lost to unit - 10.0.0.4 %d%s - Server Side" }));
}

// The rows check two things at both periods: the limit passed to the peer is 30 times the period,
// and only a stall longer than that limit closes the connection.
void tst_LostComms::stalledTransmitQueueDeclaresLost_data()
{
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<qint64>("stalledForMs");
    QTest::addColumn<bool>("lost");
    QTest::newRow("product period, 30 periods and more") << 1000 << qint64(30001) << true;
    QTest::newRow("product period, exactly 30 periods") << 1000 << qint64(30000) << false;
    QTest::newRow("product period, 29 periods") << 1000 << qint64(29000) << false;
    QTest::newRow("test period, 30 periods and more") << 100 << qint64(3001) << true;
    QTest::newRow("test period, 29 periods") << 100 << qint64(2900) << false;
}

void tst_LostComms::stalledTransmitQueueDeclaresLost()
{
    // A unit whose keep-alives keep coming but which takes nothing from its TCP link is as good
    // as lost: 30 periods without the queue moving close it at the next ageing.
    QFETCH(int, periodMs);
    QFETCH(qint64, stalledForMs);
    QFETCH(bool, lost);
    cTraceCapture trace;
    cRecordingPeer peer;
    peer.mStalled = { 4 };
    peer.mStalledForMs = stalledForMs;
    // The second argument sets the ageing period in milliseconds, and the stall limit is derived
    // from it.
    cLostCommsReceiverWorker receiver(&peer, periodMs);
    QSignalSpy warnings(&receiver, &cLostCommsReceiverWorker::UnitLowTTLWarning);
    receiver.NewUDPConnectionSlot(3);
    receiver.NewUDPConnectionSlot(4);
    receiver.ReceivedMessageSlot(3);
    receiver.ReceivedMessageSlot(4); // its keep-alives are on time
    receiver.AgeTTL();
    // Each watched connection is asked with the limit of 30 periods.
    QCOMPARE(peer.StallLimits(), (QList<QPair<UWORD, qint64>> { { 3, 30 * periodMs }, { 4, 30 * periodMs } }));
    // The message resets id 3 to 30 before the ageing, so one AgeTTL leaves 29.
    QCOMPARE(int(receiver.GetTimeToLive(3)), 29);
    if (!lost) {
        QCOMPARE(int(receiver.GetTimeToLive(4)), 29);
        QVERIFY(peer.Lost().empty());
        QCOMPARE(warnings.count(), 0);
        QCOMPARE(trace.Lines(), QStringList());
        return;
    }
    QCOMPARE(peer.Lost(), std::vector<UWORD>({ 4 }));
    // The stalled id is closed at once with TTL 0 and a single low warning, although its
    // keep-alives had kept it at 29.
    QCOMPARE(int(receiver.GetTimeToLive(4)), 0);
    QCOMPARE(Warnings(warnings), QList<tWarning>({ { 4, true } }));
    QCOMPARE(trace.Lines(), QStringList({ "Notification: Communication lost to unit - unit four" }));
    // Declared once: a keep-alive for the closed id does not bring it back.
    receiver.ReceivedMessageSlot(4);
    for (int i = 0; i < 40; ++i) {
        receiver.ReceivedMessageSlot(3);
        receiver.AgeTTL();
    }
    QCOMPARE(peer.Lost(), std::vector<UWORD>({ 4 }));
    // Id 3 is aged 40 more times but refreshed each time, so it stays at 29 and is never declared
    // lost.
    QCOMPARE(int(receiver.GetTimeToLive(3)), 29); // the other connection's queue moves: still watched
}

void tst_LostComms::lostCommsNotReportedWhenSwitchedOff()
{
    cTraceCapture trace;
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    receiver.NewUDPConnectionSlot(4);
    // Switching reporting off only silences the trace line; the peer is still told the connection
    // is lost.
    receiver.SetReportLostComms(4, false);
    QVERIFY(!receiver.GetReportLostComms(4));
    for (int i = 0; i < 30; ++i)
        receiver.AgeTTL();
    QCOMPARE(peer.Lost(), std::vector<UWORD>({ 4 })); // still closed, only not written
    QCOMPARE(trace.Lines(), QStringList());
    receiver.NewUDPConnectionSlot(4);
    QVERIFY(receiver.GetReportLostComms(4)); // registration switches it back on
}

void tst_LostComms::doubleRegistrationKeepsTheFirst()
{
    cTraceCapture trace;
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    cLostCommsSenderWorker sender(&peer);
    // Registering an already active id is refused in both workers with an error trace. The TTL of
    // 29 after one ageing shows that the first registration was kept, not restarted.
    sender.NewUDPConnectionSlot(4);
    receiver.NewUDPConnectionSlot(4);
    receiver.AgeTTL();
    sender.NewUDPConnectionSlot(4);
    receiver.NewUDPConnectionSlot(4);
    QCOMPARE(trace.Lines(),
        QStringList({ "ERROR: Lost Comms Sender already active, ConnectionId 4",
            "ERROR: Lost Comms Receiver Unit Already in Use, ConnectionId 4" }));
    QCOMPARE(int(receiver.GetTimeToLive(4)), 29); // not restarted
    QVERIFY(sender.IsActive(4));
}

void tst_LostComms::keepAliveForUnwatchedIdChangesNothing()
{
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    // A message for an unregistered id does not register it: its TTL stays 0, and ageing never
    // declares it lost.
    receiver.ReceivedMessageSlot(7);
    QCOMPARE(int(receiver.GetTimeToLive(7)), 0);
    for (int i = 0; i < 40; ++i)
        receiver.AgeTTL();
    QVERIFY(peer.Lost().empty());
}

void tst_LostComms::closedIdAgesNoMore()
{
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    QSignalSpy warnings(&receiver, &cLostCommsReceiverWorker::UnitLowTTLWarning);
    receiver.NewUDPConnectionSlot(4);
    // Ten ageings take the TTL from 30 to 20, past 25, so exactly one low warning fires. After the
    // close, neither further ageing nor a late message changes anything.
    for (int i = 0; i < 10; ++i)
        receiver.AgeTTL();
    receiver.ConnectionClosedSlot(4);
    for (int i = 0; i < 40; ++i)
        receiver.AgeTTL();
    QVERIFY(peer.Lost().empty());
    QCOMPARE(warnings.count(), 1);
    receiver.ReceivedMessageSlot(4); // a late keep-alive does not revive it
    QCOMPARE(int(receiver.GetTimeToLive(4)), 0);
}

void tst_LostComms::idsOutsideTheTableAreRefused_data()
{
    QTest::addColumn<int>("connectionId");
    // The rows are 0, 71 and 0xFFFF, all of which the workers refuse.
    QTest::newRow("0") << 0;
    QTest::newRow("71") << 71;
    QTest::newRow("0xFFFF") << 0xFFFF;
}

void tst_LostComms::idsOutsideTheTableAreRefused()
{
    QFETCH(int, connectionId);
    cTraceCapture trace;
    cRecordingPeer peer;
    cLostCommsReceiverWorker receiver(&peer);
    cLostCommsSenderWorker sender(&peer);
    const UWORD id = UWORD(connectionId);
    receiver.NewUDPConnectionSlot(id);
    sender.NewUDPConnectionSlot(id);
    receiver.ReceivedMessageSlot(id);
    receiver.ConnectionClosedSlot(id);
    sender.ConnectionClosedSlot(id);
    receiver.SetReportLostComms(id, false);
    QVERIFY(!receiver.GetReportLostComms(id));
    sender.SendMessages();
    for (int i = 0; i < 31; ++i)
        receiver.AgeTTL();
    QVERIFY(peer.Sent().empty());
    QVERIFY(peer.Lost().empty());
    // Of all the calls made with the refused id, exactly two write the invalid-id error. Nothing
    // is sent and nothing is declared lost.
    QCOMPARE(trace.Count(QStringLiteral("ERROR: Invalid Connection ID %1").arg(connectionId)), 2);
}

void tst_LostComms::senderSendsKeepAlivesInIdOrder()
{
    cRecordingPeer peer;
    cLostCommsSenderWorker sender(&peer);
    // Ids are registered as 5 then 2, but the keep-alives go out as 2 then 5, each the same single
    // byte. After id 2 is closed, only id 5 gets the next one.
    sender.NewUDPConnectionSlot(5);
    sender.NewUDPConnectionSlot(2);
    sender.TimerFired();
    const auto sent = peer.Sent();
    QCOMPARE(int(sent.size()), 2);
    QCOMPARE(int(sent[0].mConnectionId), 2);
    QCOMPARE(int(sent[1].mConnectionId), 5);
    QCOMPARE(sent[0].mPayload, QByteArray("\x03", 1));
    QCOMPARE(sent[1].mPayload, QByteArray("\x03", 1));
    sender.ConnectionClosedSlot(2);
    sender.TimerFired();
    QCOMPARE(int(peer.Sent().size()), 3);
    QCOMPARE(int(peer.Sent().back().mConnectionId), 5);
}

void tst_LostComms::senderTracesRefusedPriorityAndKeepsSending()
{
    cTraceCapture trace;
    cRecordingPeer peer;
    {
        // The worker runs at a 10 ms period. Waiting for two sends shows that sending continues
        // after the refused priority raise. The controller is destroyed at the end of the block,
        // before the trace is counted.
        cLostCommsSenderController controller(new cUnprivilegedSender(&peer, 10));
        controller.NewUDPConnection(9);
        QTRY_VERIFY(peer.Sent().size() >= 2);
    }
    QCOMPARE(trace.Count("ERROR: Unable to set LostCommsSender priority"), 1);
    QCOMPARE(int(peer.Sent().front().mConnectionId), 9);
}

void tst_LostComms::receiverThreadAgesOnItsTimer()
{
    // The test-only period applies to the threads; the close the manager makes on lost comms runs
    // on the receiver's own thread, as the real manager does.
    ZUNetTestSettings::SetLostCommsPeriod(5);
    cTraceCapture trace;
    cRecordingPeer peer;
    std::unique_ptr<cLostCommsReceiverController> controller;
    // The lambda captures the controller by reference because the controller is created on the
    // next line; it must exist before any id can age out and call back.
    peer.mOnLost = [&controller](UWORD id) { controller->ConnectionClosed(id); };
    controller.reset(new cLostCommsReceiverController(&peer));
    QSignalSpy warnings(controller.get(), &cLostCommsReceiverController::UnitLowTTLWarning);
    controller->NewUDPConnection(4);
    QTRY_COMPARE(peer.Lost(), std::vector<UWORD>({ 4 }));
    QTRY_COMPARE(warnings.count(), 1);
    QCOMPARE(Warnings(warnings).first(), tWarning(4, true));
    // The controller is destroyed before the global period is reset and the trace is counted;
    // after the reset the period reads 1000 again.
    controller.reset();
    ZUNetTestSettings::Reset();
    QCOMPARE(GetLostCommsPeriod(), 1000);
    QCOMPARE(trace.Count("Notification: Communication lost to unit - unit four"), 1);
}

QTEST_GUILESS_MAIN(tst_LostComms)
#include "tst_lostcomms.moc"
