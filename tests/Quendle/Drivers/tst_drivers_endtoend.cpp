// Drivers linked to the unit side running as a separate process (the tests' unit program), by
// unit paths, over a real connection.
#include "Quendle/Drivers/ValueDrivers.h"
#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/QT/NetworkStack.h"
#include "tests/support/MessageData.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/UnitProcess.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{

const QByteArray kUnitAddress = "10.77.0.2";

// A driver's notification arrives on a later event-loop turn than its value: waits until `spy` has
// `expected` signals, then dispatches and delivers what is still queued, so a second notification
// would show in the count returned.
void Settle()
{
    for (int turn = 0; turn < 10; ++turn) {
        gRegistryRouter->SyscallPollAtMost(1000);
        QTest::qWait(5);
    }
}

int SettledCount(const QSignalSpy& spy, int expected)
{
    (void)DispatchUntil([&] { return spy.count() >= expected; });
    Settle();
    return spy.count();
}

QByteArray OnUnit(const char* object)
{
    return kUnitAddress + "/" + object;
}

} // namespace

class tst_DriversEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void repeatedWidgetIdsDriveTheirOwnUnitParameters();
    void crossingChangesEndOnTheUnitsValue_data();
    void crossingChangesEndOnTheUnitsValue();
    void changeRightAfterLinkingHolds_data();
    void changeRightAfterLinkingHolds();
};

void tst_DriversEndToEnd::initTestCase()
{
    ZU_REQUIRE_PRIVATE_TEST_NETWORK();
}

void tst_DriversEndToEnd::repeatedWidgetIdsDriveTheirOwnUnitParameters()
{
    auto stack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder);
    cUnitProcess unit;
    QVERIFY(unit.Start({ "--listen", QString::fromLatin1(kUnitAddress) }));
    const UWORD connectionId = NetworkFindConnection(kUnitAddress.constData());
    QCOMPARE(connectionId, UWORD(1));
    {
        // Two layouts with a fader of the same id, each bound to another channel, and a view of
        // the first channel.
        cZUNetUWORDDriver channel1(nullptr, "zunet_fader1");
        cZUNetUWORDDriver channel2(nullptr, "zunet_fader1");
        cZUNetUWORDDriver view(nullptr, "zunet_view1");
        cProbeObject probe("probe");
        QSignalSpy changed1(&channel1, &cZUNetUWORDDriver::ValueChanged);
        QueueDriverLink(channel1, OnUnit("Value1").constData(), PARAMETER_BASE, true, false, nullptr);
        QueueDriverLink(channel2, OnUnit("Value2").constData(), PARAMETER_BASE, true, false, nullptr);
        QueueDriverLink(view, OnUnit("Value1").constData(), PARAMETER_BASE, true, false, nullptr);
        // Everything the view passes on also goes to the unit's counter.
        sParameterLinkingCommand toCounter;
        QVERIFY(toCounter.SetSourcePath(view.GetName()));
        QVERIFY(toCounter.SetDestinationPath(OnUnit("Counter").constData()));
        toCounter.mSourceParam = PARAMETER_BASE;
        toCounter.mDestParam = PARAMETER_BASE;
        SyscallMessagesPollLock();
        gSystemBuilder->AddLinkCommandToList(toCounter, false);
        SyscallMessagesPollUnLock();

        // Sync over the connection: each has its own channel's value. The change notice is posted
        // after the value is stored, so it is waited for too.
        QVERIFY(DispatchUntil([&] {
            return channel1.Value() == 100 && channel2.Value() == 200 && view.Value() == 100 && !changed1.isEmpty();
        }));
        QVERIFY(DispatchUntil([&] { return !gSystemBuilder->IsBusy(); }));
        QCOMPARE(SettledCount(changed1, 1), 1);

        // The unit's counter, asked for what it has seen.
        UWORD counter = ZUNET_NO_HANDLE;
        cZUNetMessage find = MessageWithData(
            connectionId, ZUNET_REGISTRY_HANDLE, probe.GetHandle(), M_REG_FIND_OBJECT, QByteArray("Counter", 8));
        SyscallSendMessage(find);
        QVERIFY(DispatchUntil([&] { return !probe.mReceived.isEmpty(); }));
        QVERIFY(probe.mReceived.last().ReadUWORD(0, counter));
        auto counted = [&] {
            const int before = probe.mReceived.size();
            cZUNetMessage ask = MessageWithData(connectionId, counter, probe.GetHandle(), PARAMETER_BASE + 1);
            SyscallSendMessage(ask);
            ULONG count = 0;
            if (DispatchUntil([&] { return probe.mReceived.size() > before; }))
                (void)probe.mReceived.last().ReadULONG(0, count);
            return count;
        };
        const ULONG countedBefore = counted();

        // A move of the first fader reaches channel 1 on the unit, which tells the view; the view
        // passes it on to the counter once. Channel 2 is untouched.
        channel1.SetValue(555);
        QVERIFY(DispatchUntil([&] { return view.Value() == 555 && changed1.count() >= 2; }));
        QCOMPARE(channel2.Value(), UWORD(200));
        QCOMPARE(channel1.Value(), UWORD(555));
        QCOMPARE(SettledCount(changed1, 2), 2);
        QCOMPARE(counted(), countedBefore + 1);
        stack->Stop();
    }
    QVERIFY(unit.Stop());
    stack.reset();
}

void tst_DriversEndToEnd::crossingChangesEndOnTheUnitsValue_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::newRow("stream links") << false;
    QTest::newRow("datagram links") << true;
}

void tst_DriversEndToEnd::crossingChangesEndOnTheUnitsValue()
{
    // Two controls move one gain at once: the unit passes each change on to every link but the
    // one it came from, so the changes cross on the wire and the control whose change the unit
    // took first ends showing the other's. Taken again from the unit as their gestures end, both
    // show what the unit holds.
    QFETCH(bool, datagram);
    auto stack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder);
    cUnitProcess unit;
    QVERIFY(unit.Start({ "--listen", QString::fromLatin1(kUnitAddress) }));
    QCOMPARE(NetworkFindConnection(kUnitAddress.constData()), UWORD(1));
    {
        cZUNetUWORDDriver first(nullptr, "fader_a");
        cZUNetUWORDDriver second(nullptr, "fader_b");
        // Sees every change the unit takes, in the unit's order: it ends on the unit's value.
        cZUNetUWORDDriver view(nullptr, "view");
        for (cZUNetUWORDDriver* driver : { &first, &second, &view }) {
            sParameterLinkingCommand command = sParameterLinkingCommand::Make(
                OnUnit("Value1").constData(), PARAMETER_BASE, driver->GetName(), PARAMETER_BASE, true);
            command.mDataGram = datagram;
            cPollLocker locker;
            gSystemBuilder->AddLinkCommandToList(command, true);
        }
        QVERIFY(DispatchUntil([&] {
            return !gSystemBuilder->IsBusy() && first.Value() == 100 && second.Value() == 100 && view.Value() == 100;
        }));

        // Both move before either hears of the other's move.
        first.SetValue(1000);
        second.SetValue(2000);
        QVERIFY(DispatchUntil([&] { return view.Value() == 2000 && first.Value() == 2000; }));
        const UWORD held = view.Value();
        // The crossing: the second control shows the first's change, which the unit no longer holds.
        QVERIFY(DispatchUntil([&] { return second.Value() == 1000; }));

        first.TakeValueAgain();
        second.TakeValueAgain();
        QVERIFY(DispatchUntil([&] { return first.Value() == held && second.Value() == held; }));
        // Still linked once each way: a later change reaches both and nothing doubles.
        const int before = view.GetInformList(PARAMETER_BASE) ? int(view.GetInformList(PARAMETER_BASE)->size()) : -1;
        first.SetValue(3000);
        QVERIFY(DispatchUntil([&] { return second.Value() == 3000 && view.Value() == 3000; }));
        QCOMPARE(before, 1);
        {
            cPollLocker locker;
            QCOMPARE(int(first.GetInformList(PARAMETER_BASE)->size()), 1);
            QCOMPARE(int(second.GetInformList(PARAMETER_BASE)->size()), 1);
        }
        stack->Stop();
    }
    QVERIFY(unit.Stop());
    stack.reset();
}

void tst_DriversEndToEnd::changeRightAfterLinkingHolds_data()
{
    QTest::addColumn<bool>("takenAgain");
    QTest::newRow("a new link") << false;
    QTest::newRow("the value taken again") << true;
}

void tst_DriversEndToEnd::changeRightAfterLinkingHolds()
{
    // A control changed as soon as its link is asked for (a new page's first touch, a fader's next
    // gesture right after the last one ended): the unit answers the link with the value it holds
    // before the change, which arrives after the change was shown. The control must end on its
    // change, which the unit took and passed on to every other view.
    QFETCH(bool, takenAgain);
    auto stack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder);
    cUnitProcess unit;
    QVERIFY(unit.Start({ "--listen", QString::fromLatin1(kUnitAddress) }));
    QCOMPARE(NetworkFindConnection(kUnitAddress.constData()), UWORD(1));
    {
        cZUNetUWORDDriver view(nullptr, "view");
        auto link = [](cZUNetUWORDDriver& driver) {
            cPollLocker locker;
            gSystemBuilder->AddLinkCommandToList(sParameterLinkingCommand::Make(OnUnit("Value2").constData(),
                                                     PARAMETER_BASE, driver.GetName(), PARAMETER_BASE, true),
                true);
        };
        link(view);
        QVERIFY(DispatchUntil([&] { return !gSystemBuilder->IsBusy() && view.Value() == 200; }));
        // The race is lost or won by a poll; several rounds make a lost one near certain.
        for (int round = 1; round <= 8; ++round) {
            const UWORD changed = UWORD(1000 + round);
            cZUNetUWORDDriver control(nullptr, "control");
            link(control);
            if (takenAgain) {
                QVERIFY(DispatchUntil([&] { return !gSystemBuilder->IsBusy() && control.Value() == view.Value(); }));
                Settle();
                control.TakeValueAgain();
            } else {
                QVERIFY(DispatchUntil([&] { return !gSystemBuilder->IsBusy(); }));
            }
            control.SetValue(changed);
            QVERIFY2(DispatchUntil([&] { return view.Value() == changed; }), qPrintable(QString::number(round)));
            Settle();
            QCOMPARE(control.Value(), changed);
            // Still linked both ways, once: the unit's next change reaches it.
            view.SetValue(UWORD(changed + 100));
            QVERIFY(DispatchUntil([&] { return control.Value() == UWORD(changed + 100); }));
            cPollLocker locker;
            QCOMPARE(int(control.GetInformList(PARAMETER_BASE)->size()), 1);
        }
        stack->Stop();
    }
    QVERIFY(unit.Stop());
    stack.reset();
}

QTEST_GUILESS_MAIN(tst_DriversEndToEnd)
#include "tst_drivers_endtoend.moc"
