/*
 * Checks each kind of value driver against a network stack that every test builds afresh, with
 * messages dispatched by hand. Table-driven tests choose a driver by name through MakeDriver, act
 * on it through tAction closures and read it back as text through ValueText, so one test body
 * covers switch, meter, string, ubyte, uword and vector drivers. Listen links a probe so that each
 * send can be inspected. Deliver injects a message as if a unit sent it. Drain dispatches the
 * router first and only then delivers the posted notifications, the order in which values are
 * stored before anyone is told.
 */
#include "Quendle/Drivers/ValueDrivers.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/QT/NetworkStack.h"
#include "tests/support/HexData.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/ValueObject.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <thread>

namespace
{

using tAction = std::function<void(cZUNetDriverBase*)>;

/// A driver of the named kind: "switch", "meter", "string", "ubyte", "uword" or "vector".
std::unique_ptr<cZUNetDriverBase> MakeDriver(const QString& kind, const char* name)
{
    if (kind == "switch")
        return std::make_unique<cZUNetBooleanSwitchDriver>(nullptr, name);
    if (kind == "meter")
        return std::make_unique<cZUNetMeterDriver>(nullptr, name);
    if (kind == "string")
        return std::make_unique<cZUNetStringDriver>(nullptr, name);
    if (kind == "ubyte")
        return std::make_unique<cZUNetUBYTEDriver>(nullptr, name);
    if (kind == "uword")
        return std::make_unique<cZUNetUWORDDriver>(nullptr, name);
    // Every kind not matched above, "vector" included, ends up here.
    return std::make_unique<cZUNetVectorUBYTEDriver>(nullptr, name);
}

/// The driver's value as text, whatever its kind.
QString ValueText(cZUNetDriverBase* driver)
{
    // Tried in the same order as MakeDriver; qobject_cast returns null for any other kind, so only
    // the branch that matches returns.
    if (auto* d = qobject_cast<cZUNetBooleanSwitchDriver*>(driver))
        return d->Value() ? "true" : "false";
    // The float is widened to double so QString::number prints it in its short form, such as
    // 145.996 or -110, as the table rows expect.
    if (auto* d = qobject_cast<cZUNetMeterDriver*>(driver))
        return QString::number(double(d->Value()));
    if (auto* d = qobject_cast<cZUNetStringDriver*>(driver))
        return QString::fromStdString(d->Value());
    if (auto* d = qobject_cast<cZUNetUBYTEDriver*>(driver))
        return QString::number(d->Value());
    if (auto* d = qobject_cast<cZUNetUWORDDriver*>(driver))
        return QString::number(d->Value());
    // Only the vector kind reaches this point.
    const std::vector<UBYTE> bytes = qobject_cast<cZUNetVectorUBYTEDriver*>(driver)->Value();
    // The rows expect ToHex to print upper-case byte pairs separated by spaces, so {0x0a, 0x0b}
    // reads "0A 0B".
    return ToHex(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())));
}

/// Watches the driver's one `ValueChanged` signal, whatever its arguments.
std::unique_ptr<QSignalSpy> SpyOnValueChanged(cZUNetDriverBase* driver)
{
    // The search starts at methodOffset, so it sees only the methods declared by the driver's own
    // class and skips those of its bases.
    const QMetaObject* meta = driver->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // The signal is found by name because its signature differs between kinds: some carry the
        // value as an argument and some carry none.
        if (method.methodType() == QMetaMethod::Signal && method.name() == "ValueChanged")
            return std::make_unique<QSignalSpy>(driver, ("2" + method.methodSignature()).constData());
    }
    // Null means the driver's own class declares no ValueChanged; tests that need the spy check it
    // with QVERIFY.
    return nullptr;
}

// Each factory copies its value and static_casts the driver. Nothing checks that the driver is of
// the matching kind, so the table rows must pair every factory with the kind it fits.
tAction SetSwitch(bool v)
{
    return [v](cZUNetDriverBase* d) { static_cast<cZUNetBooleanSwitchDriver*>(d)->SetValue(v); };
}
tAction SetByte(UBYTE v)
{
    return [v](cZUNetDriverBase* d) { static_cast<cZUNetUBYTEDriver*>(d)->SetValue(v); };
}
// With always set, SetValueAndSendNetworkMessage is used. changeRule shows that it sends even an
// unchanged value and raises no signal. Plain SetValue sends only when the value changes.
tAction SetWord(UWORD v, bool always = false)
{
    return [v, always](cZUNetDriverBase* d) {
        auto* driver = static_cast<cZUNetUWORDDriver*>(d);
        always ? driver->SetValueAndSendNetworkMessage(v) : driver->SetValue(v);
    };
}
tAction SetString(const std::string& v, bool always = false)
{
    return [v, always](cZUNetDriverBase* d) {
        auto* driver = static_cast<cZUNetStringDriver*>(d);
        always ? driver->SetValueAndSendNetworkMessage(v) : driver->SetValue(v);
    };
}
tAction SetBytes(const std::vector<UBYTE>& v, bool always = false)
{
    return [v, always](cZUNetDriverBase* d) {
        auto* driver = static_cast<cZUNetVectorUBYTEDriver*>(d);
        always ? driver->SetValueAndSendNetworkMessage(v) : driver->SetValue(v);
    };
}
// Meters take their level as a float in dB. changeRule shows that a meter never sends.
tAction SetLevel(float v)
{
    return [v](cZUNetDriverBase* d) { static_cast<cZUNetMeterDriver*>(d)->SetValue(v); };
}

} // namespace

// Lets std::function values travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(tAction)

class tst_ValueDrivers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test gets a new stack with the system builder but without the SyscallThread flag used
    // by the thread tests. Messages therefore wait until the test calls Drain.
    void init();
    // The stack is stopped before it is destroyed.
    void cleanup();

    void sentBytes_data();
    void sentBytes();
    void changeRule_data();
    void changeRule();
    void receivedValues_data();
    void receivedValues();
    void burstFromTheNetworkIsToldOnceWithItsLastValue_data();
    void burstFromTheNetworkIsToldOnceWithItsLastValue();
    void driverThatGoesWhileNotifiedIsToldNothing();
    void listenerIsToldOfEveryChangeBeforeTheSignal_data();
    void listenerIsToldOfEveryChangeBeforeTheSignal();
    void switchDeltaIsNotHandled();
    void wordHasNoValueUntilTheUnitSends();
    void equalValueGoesOnButNotBackToItsSender();
    void linkMakesBothDirectionsAndRemoveUndoesThem_data();
    void linkMakesBothDirectionsAndRemoveUndoesThem();
    void onlyAddingALinkReportsFailure();
    void namesStayUniqueWhenWidgetIdsRepeat();
    void registrationFailureIsReported();
    void valuesThatDoNotFitAMessageAreRefused_data();
    void valuesThatDoNotFitAMessageAreRefused();
    void setAndSendAreOneStep();
    void slotReadingTheValueDoesNotBlock();

private:
    /// Dispatches what the router holds, then delivers the drivers' notifications, as the next turn
    /// of the event loop would.
    int Drain()
    {
        // 100000 is only an upper bound on how many messages one call dispatches, far above what
        // any test here queues.
        const int dispatched = gRegistryRouter->SyscallPollAtMost(100000);
        // Posted events carry the drivers' deferred ValueChanged notifications, so they must
        // follow the dispatch. The burst test shows that the signal appears only at this point.
        QCoreApplication::sendPostedEvents();
        return dispatched;
    }
    bool DrainUntilBuilderIdle();
    /// A probe that every send of `driver` reaches (a one-way local link).
    std::unique_ptr<cProbeObject> Listen(cNetObject& driver);
    /// Sends `data` to the driver's parameter 0 from `from` and dispatches it.
    void Deliver(cNetObject& driver, const QByteArray& data, const cNetObject& from, UWORD method = PARAMETER_BASE);

    // Rebuilt by init and torn down by cleanup around every test function.
    std::unique_ptr<cNetworkStack> mStack;
};

void tst_ValueDrivers::init()
{
    mStack = std::make_unique<cNetworkStack>(cNetworkStack::SystemBuilder);
}

void tst_ValueDrivers::cleanup()
{
    mStack->Stop();
    mStack.reset();
}

bool tst_ValueDrivers::DrainUntilBuilderIdle()
{
    // A dispatch can queue further messages or builder work, so draining repeats until both are
    // quiet. After 1000 rounds it gives up and returns false, which callers check with QVERIFY.
    for (int i = 0; i < 1000; ++i) {
        Drain();
        if (!gSystemBuilder->IsBusy() && gRegistryRouter->GetNumberOfMessagesInBuffer() == 0)
            return true;
    }
    return false;
}

std::unique_ptr<cProbeObject> tst_ValueDrivers::Listen(cNetObject& driver)
{
    // The prefixed name is cut to ZUNET_MAX_NAME_LENGTH because longer names fail to register, as
    // registrationFailureIsReported shows.
    auto probe = std::make_unique<cProbeObject>(
        QByteArray("listener of ").append(driver.GetName()).left(ZUNET_MAX_NAME_LENGTH).constData(), 1);
    sParameterLinkingCommand command;
    // QVERIFY returns from its enclosing function on failure, which needs a void return. The
    // lambda provides one inside this function, which returns a pointer.
    [&] {
        QVERIFY(command.SetSourcePath(driver.GetName()));
        QVERIFY(command.SetDestinationPath(probe->GetName()));
    }();
    // Links the driver's parameter 0 to the probe's parameter 0, in one direction only.
    command.mSourceParam = PARAMETER_BASE;
    command.mDestParam = PARAMETER_BASE;
    // The builder's command list is changed under the same poll lock that dispatch holds.
    SyscallMessagesPollLock();
    gSystemBuilder->AddLinkCommandToList(command, false);
    SyscallMessagesPollUnLock();
    // Once the builder is idle, the link exists.
    DrainUntilBuilderIdle();
    // Anything the probe received while linking is dropped, so tests count only the sends they
    // cause.
    probe->mReceived.clear();
    return probe;
}

void tst_ValueDrivers::Deliver(cNetObject& driver, const QByteArray& data, const cNetObject& from, UWORD method)
{
    // The source handle is `from`, so the driver treats the message as coming from that object.
    // This is how equalValueGoesOnButNotBackToItsSender can check that nothing is echoed to the
    // sender.
    cZUNetMessage message = MessageWithData(ZUNET_LOCAL_CONNECTION, driver.GetHandle(), from.GetHandle(), method, data);
    SyscallSendMessage(message);
    Drain();
}

void tst_ValueDrivers::sentBytes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<tAction>("action");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("switch on") << "switch" << SetSwitch(true) << HexBytes("01");
    QTest::newRow("byte 7") << "ubyte" << SetByte(7) << HexBytes("07");
    QTest::newRow("byte 255") << "ubyte" << SetByte(255) << HexBytes("ff");
    // Words go out big-endian: 0x1234 becomes 12 34.
    QTest::newRow("word 0x1234") << "uword" << SetWord(0x1234) << HexBytes("12 34");
    QTest::newRow("word 0") << "uword" << SetWord(0) << HexBytes("00 00");
    // A fresh word reads 65535 (see "word, short" below), so plain SetValue(0xFFFF) would be no
    // change. Only the send-anyway call puts it on the wire.
    QTest::newRow("word 0xFFFF, sent anyway") << "uword" << SetWord(0xFFFF, true) << HexBytes("ff ff");
    // Strings carry their terminating NUL, so "abc" is four bytes.
    QTest::newRow("string abc") << "string" << SetString("abc") << HexBytes("61 62 63 00");
    // The empty string equals a fresh driver's value, so only sending anyway produces a message,
    // which holds just the NUL.
    QTest::newRow("empty string, sent anyway") << "string" << SetString("", true) << HexBytes("00");
    QTest::newRow("vector") << "vector" << SetBytes({ 1, 0, 0xFF }) << HexBytes("01 00 ff");
    // An empty vector is sent as a message with an empty payload.
    QTest::newRow("empty vector, sent anyway") << "vector" << SetBytes({}, true) << QByteArray();
}

void tst_ValueDrivers::sentBytes()
{
    QFETCH(QString, kind);
    QFETCH(tAction, action);
    QFETCH(QByteArray, bytes);
    auto driver = MakeDriver(kind, "driver");
    auto probe = Listen(*driver);
    action(driver.get());
    Drain();
    // Each action produces exactly one message.
    QCOMPARE(probe->mReceived.size(), 1);
    const cZUNetMessage& sent = probe->mReceived.first();
    QCOMPARE(sent.mMethod, PARAMETER_BASE);
    QCOMPARE(sent.mSource, driver->GetHandle());
    QCOMPARE(sent.mConnectionId, ZUNET_LOCAL_CONNECTION);
    // Comparing hex text makes a failure print readable bytes.
    QCOMPARE(ToHex(MessageData(sent)), ToHex(bytes));
}

void tst_ValueDrivers::changeRule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<tAction>("change");
    QTest::addColumn<tAction>("again");
    QTest::addColumn<tAction>("againAndSend"); // null where the driver has no such call
    QTest::addColumn<bool>("sends");
    // The switch starts off, so setting it on is a change.
    QTest::newRow("switch") << "switch" << SetSwitch(true) << SetSwitch(true) << tAction() << true;
    QTest::newRow("switch back off") << "switch" << SetSwitch(false) << SetSwitch(false) << tAction() << true;
    QTest::newRow("byte") << "ubyte" << SetByte(9) << SetByte(9) << tAction() << true;
    QTest::newRow("word") << "uword" << SetWord(5) << SetWord(5) << SetWord(5, true) << true;
    QTest::newRow("string") << "string" << SetString("x") << SetString("x") << SetString("x", true) << true;
    QTest::newRow("vector") << "vector" << SetBytes({ 4 }) << SetBytes({ 4 }) << SetBytes({ 4 }, true) << true;
    // A meter changes and signals but never sends, so `sends` is false.
    QTest::newRow("meter, never sends") << "meter" << SetLevel(-3.5f) << SetLevel(-3.5f) << tAction() << false;
}

void tst_ValueDrivers::changeRule()
{
    QFETCH(QString, kind);
    QFETCH(tAction, change);
    QFETCH(tAction, again);
    QFETCH(tAction, againAndSend);
    QFETCH(bool, sends);
    auto driver = MakeDriver(kind, "driver");
    auto probe = Listen(*driver);
    auto spy = SpyOnValueChanged(driver.get());
    QVERIFY(spy);

    change(driver.get());
    Drain();
    const int changedSignals = spy->count();
    const int changedMessages = probe->mReceived.size();
    // "switch back off" starts from the initial value: nothing changes at all.
    QCOMPARE(changedSignals, QString(QTest::currentDataTag()) == "switch back off" ? 0 : 1);
    // Kinds that send do so once per signal; a meter sends nothing.
    QCOMPARE(changedMessages, sends ? changedSignals : 0);

    // Setting the same value again raises no signal and sends no message.
    again(driver.get());
    Drain();
    QCOMPARE(spy->count(), changedSignals);
    QCOMPARE(probe->mReceived.size(), changedMessages);

    // Sending anyway puts one more message on the wire but raises no signal.
    if (againAndSend) {
        againAndSend(driver.get());
        Drain();
        QCOMPARE(spy->count(), changedSignals);
        QCOMPARE(probe->mReceived.size(), changedMessages + 1);
    }
}

void tst_ValueDrivers::receivedValues_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("signals");
    QTest::addColumn<bool>("passedOn");
    QTest::newRow("switch 01") << "switch" << HexBytes("01") << "true" << 1 << true;
    // Any nonzero byte turns the switch on.
    QTest::newRow("switch 02 is on") << "switch" << HexBytes("02") << "true" << 1 << true;
    QTest::newRow("switch 00, as it was") << "switch" << HexBytes("00") << "false" << 0 << true;
    // Bytes after the first do not affect the value, but the whole payload is passed on.
    QTest::newRow("switch, extra bytes") << "switch" << HexBytes("01 ff") << "true" << 1 << true;
    // Data too short for the kind is dropped: the value is untouched, nothing is passed on, and an
    // error is traced.
    QTest::newRow("switch, short") << "switch" << QByteArray() << "false" << 0 << false;
    // The meter rows fit level = signed 16-bit wire value / 256 + 18 dB. For example, 0xEE00 is
    // -4608, giving -18 + 18 = 0 dB, the starting level, so no signal. 0x8000 gives -128 + 18 =
    // -110 dB, and 0x7FFF gives 127.996 + 18 = 145.996 dB.
    QTest::newRow("meter 0 is +18 dB") << "meter" << HexBytes("00 00") << "18" << 1 << true;
    QTest::newRow("meter EE00 is 0 dB, as it was") << "meter" << HexBytes("ee 00") << "0" << 0 << true;
    QTest::newRow("meter -32768 is -110 dB") << "meter" << HexBytes("80 00") << "-110" << 1 << true;
    QTest::newRow("meter top") << "meter" << HexBytes("7f ff") << "145.996" << 1 << true;
    QTest::newRow("meter, short") << "meter" << HexBytes("12") << "0" << 0 << false;
    QTest::newRow("byte") << "ubyte" << HexBytes("07") << "7" << 1 << true;
    QTest::newRow("byte, short") << "ubyte" << QByteArray() << "0" << 0 << false;
    // 0x1234 is 4660.
    QTest::newRow("word") << "uword" << HexBytes("12 34") << "4660" << 1 << true;
    QTest::newRow("word 0") << "uword" << HexBytes("00 00") << "0" << 1 << true;
    // A short word keeps 65535, the value a fresh word reads.
    QTest::newRow("word, short") << "uword" << HexBytes("12") << "65535" << 0 << false;
    QTest::newRow("string") << "string" << HexBytes("61 62 63 00") << "abc" << 1 << true;
    // The string stops at the first NUL.
    QTest::newRow("string, bytes after the NUL") << "string" << HexBytes("61 00 62 63") << "a" << 1 << true;
    QTest::newRow("string without NUL") << "string" << HexBytes("61 62") << "ab" << 1 << true;
    // Empty data gives the empty string, which is no change. It is still long enough to be passed
    // on.
    QTest::newRow("string, empty data") << "string" << QByteArray() << "" << 0 << true;
    QTest::newRow("vector") << "vector" << HexBytes("01 02 03") << "01 02 03" << 1 << true;
    QTest::newRow("vector, empty") << "vector" << QByteArray() << "" << 0 << true;
}

void tst_ValueDrivers::receivedValues()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, data);
    QFETCH(QString, value);
    QFETCH(int, signals);
    QFETCH(bool, passedOn);
    auto driver = MakeDriver(kind, "driver");
    auto probe = Listen(*driver);
    auto spy = SpyOnValueChanged(driver.get());
    cProbeObject unit("unit object");
    cTraceCapture trace;

    Deliver(*driver, data, unit);
    QCOMPARE(ValueText(driver.get()), value);
    QCOMPARE(spy->count(), signals);
    // A dropped message reaches neither the value nor the listener, so only the error trace shows
    // it.
    QCOMPARE(probe->mReceived.size(), passedOn ? 1 : 0);
    // A passed-on message carries exactly the bytes that were received.
    if (passedOn)
        QCOMPARE(ToHex(MessageData(probe->mReceived.first())), ToHex(data));
    else
        QCOMPARE(trace.CountContaining("ERROR: Message too short, dropped: Method: 4096"), 1);
}

void tst_ValueDrivers::burstFromTheNetworkIsToldOnceWithItsLastValue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QByteArray>>("burst"); // parameter data, one message each
    QTest::addColumn<QString>("last");
    QList<QByteArray> words;
    QList<QByteArray> bytes;
    QList<QByteArray> texts;
    QList<QByteArray> levels;
    for (int i = 1; i <= 200; ++i) {
        // i as two big-endian bytes, so 200 becomes "00 c8".
        words << HexBytes(QString("%1 %2").arg(i >> 8, 2, 16, QChar('0')).arg(i & 0xFF, 2, 16, QChar('0')));
        bytes << QByteArray(1, char(i));
        // NUL-terminated, as a unit sends strings.
        texts << QByteArray("text ").append(QByteArray::number(i)).append('\0');
        // "ff" followed by i is the wire value -256 + i, so the expected last level is
        // LevelFromWire(-256 + 200).
        levels << HexBytes(QString("ff %1").arg(i, 2, 16, QChar('0')));
    }
    QTest::newRow("word") << "uword" << words << "200";
    QTest::newRow("byte") << "ubyte" << bytes << "200";
    QTest::newRow("string") << "string" << texts << "text 200";
    QTest::newRow("meter") << "meter" << levels
                           << QString::number(double(cZUNetMeterDriver::LevelFromWire(-256 + 200)));
    // The vector takes the same two-byte messages as a raw payload, so the last one reads "00 C8".
    QTest::newRow("vector") << "vector" << words << "00 C8";
    // The switch starts off, goes off, on, off, on, and ends changed, so it is told once with
    // "true".
    QTest::newRow("switch, off and on, ending on")
        << "switch" << QList<QByteArray> { HexBytes("00"), HexBytes("01"), HexBytes("00"), HexBytes("01") } << "true";
}

void tst_ValueDrivers::burstFromTheNetworkIsToldOnceWithItsLastValue()
{
    QFETCH(QString, kind);
    QFETCH(QList<QByteArray>, burst);
    QFETCH(QString, last);
    auto driver = MakeDriver(kind, "driver");
    auto spy = SpyOnValueChanged(driver.get());
    cProbeObject unit("unit object");
    auto send = [&](const QByteArray& data) {
        cZUNetMessage message
            = MessageWithData(ZUNET_LOCAL_CONNECTION, driver->GetHandle(), unit.GetHandle(), PARAMETER_BASE, data);
        SyscallSendMessage(message);
    };

    for (const QByteArray& data : burst)
        send(data);
    // Only dispatch happens here; no posted events are delivered yet.
    gRegistryRouter->SyscallPollAtMost(100000);
    // Every value is stored as it comes; the user side is told in the next turn, once.
    QCOMPARE(ValueText(driver.get()), last);
    QCOMPARE(spy->count(), 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy->count(), 1);
    // Signals that carry an argument pass the last value; for kinds whose signal has no argument
    // the list is empty.
    if (!spy->first().isEmpty())
        QCOMPARE(spy->first().first().toString(), last);
    // A second turn has nothing left to tell.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy->count(), 1);

    // A change after the delivery is told in a turn of its own.
    send(burst.first());
    // Drain includes a turn of the event loop, so the new value is told at once.
    Drain();
    QCOMPARE(spy->count(), 2);
}

void tst_ValueDrivers::driverThatGoesWhileNotifiedIsToldNothing()
{
    auto first = std::make_unique<cZUNetUWORDDriver>(nullptr, "first");
    auto second = std::make_unique<cZUNetUWORDDriver>(nullptr, "second");
    auto third = std::make_unique<cZUNetUWORDDriver>(nullptr, "third");
    int secondTold = 0;
    int thirdTold = 0;
    // The first one's slot takes the second away in the middle of the turn that tells both.
    connect(first.get(), &cZUNetUWORDDriver::ValueChanged, this, [&] { second.reset(); });
    connect(second.get(), &cZUNetUWORDDriver::ValueChanged, this, [&] { ++secondTold; });
    connect(third.get(), &cZUNetUWORDDriver::ValueChanged, this, [&] { ++thirdTold; });
    // SetValueFromNetwork stores the value and queues one notification, as dispatch does.
    first->SetValueFromNetwork(1);
    second->SetValueFromNetwork(2);
    third->SetValueFromNetwork(3);
    // The third driver is deleted before the turn, so its queued notification must go with it.
    third.reset();
    QCoreApplication::sendPostedEvents();
    // The first driver's slot ran and deleted the second before the second's notification came up.
    QVERIFY(!second);
    QCOMPARE(secondTold, 0);
    QCOMPARE(thirdTold, 0);
    // The first driver's value is still its stored 1.
    QCOMPARE(first->Value(), UWORD(1));
}

void tst_ValueDrivers::listenerIsToldOfEveryChangeBeforeTheSignal_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<tAction>("set"); // a change on the user side
    QTest::addColumn<QString>("setText");
    QTest::addColumn<QByteArray>("received"); // then one from the network
    QTest::addColumn<QString>("receivedText");
    QTest::newRow("switch") << "switch" << SetSwitch(true) << "true" << HexBytes("00") << "false";
    QTest::newRow("meter") << "meter" << SetLevel(-3.5f) << "-3.5" << HexBytes("ff 10")
                           << QString::number(double(cZUNetMeterDriver::LevelFromWire(-256 + 16)));
    // The length of 3 includes the NUL.
    QTest::newRow("string") << "string" << SetString("abc") << "abc" << QByteArray("xy", 3) << "xy";
    QTest::newRow("ubyte") << "ubyte" << SetByte(7) << "7" << HexBytes("09") << "9";
    // 01 02 is 258.
    QTest::newRow("uword") << "uword" << SetWord(300) << "300" << HexBytes("01 02") << "258";
    QTest::newRow("vector") << "vector" << SetBytes({ 1, 2 }) << "01 02" << HexBytes("0a 0b") << "0A 0B";
}

// The owner's listener stands in for a connection to the signal: told of each change, on either
// side, with the value already held, before anything connected to the signal.
void tst_ValueDrivers::listenerIsToldOfEveryChangeBeforeTheSignal()
{
    QFETCH(QString, kind);
    QFETCH(tAction, set);
    QFETCH(QString, setText);
    QFETCH(QByteArray, received);
    QFETCH(QString, receivedText);

    // Records each value it is told together with how many signals had gone out by then, which
    // shows the order of listener calls and signals.
    struct sListener : cDriverListener {
        QSignalSpy* mSpy = nullptr;
        QStringList mTold; // the value and how many signals had gone out then
        void DriverChanged(cZUNetDriverBase& driver) override
        {
            mTold << ValueText(&driver) + " after " + QString::number(mSpy->count());
        }
    };
    auto driver = MakeDriver(kind, "driver");
    auto spy = SpyOnValueChanged(driver.get());
    sListener listener;
    listener.mSpy = spy.get();
    driver->SetListener(&listener);
    cProbeObject unit("unit object");

    set(driver.get());
    Deliver(*driver, received, unit);
    Deliver(*driver, received, unit); // unchanged: nothing to tell
    QCOMPARE(listener.mTold, QStringList({ setText + " after 0", receivedText + " after 1" }));
    QCOMPARE(spy->count(), 2);

    // Once detached, the listener is not called. set applies its first value again, which differs
    // from the received one, so a third signal still goes out.
    driver->SetListener(nullptr);
    set(driver.get());
    QCOMPARE(listener.mTold.size(), 2);
    QCOMPARE(spy->count(), 3);
}

void tst_ValueDrivers::switchDeltaIsNotHandled()
{
    cZUNetBooleanSwitchDriver driver(nullptr, "switch");
    auto probe = Listen(driver);
    cProbeObject unit("unit object");
    QSignalSpy changed(&driver, &cZUNetBooleanSwitchDriver::ValueChanged);
    cTraceCapture trace;
    // The method one above PARAMETER_BASE is not handled by a switch: it is traced as an error and
    // changes nothing.
    Deliver(driver, HexBytes("01"), unit, PARAMETER_BASE + 1);
    QCOMPARE(trace.Count("ERROR: M_SWITCH_DELTA not handled"), 1);
    QCOMPARE(driver.Value(), false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(probe->mReceived.size(), 0);
}

void tst_ValueDrivers::wordHasNoValueUntilTheUnitSends()
{
    cZUNetUWORDDriver driver(nullptr, "level");
    // A word has no value until something sets it; HasValue tells that state apart from a real
    // 65535.
    QCOMPARE(driver.Value(), cZUNetUWORDDriver::NO_VALUE);
    QVERIFY(!driver.HasValue());
    cValueObject unit("unit level");
    unit.SetValue(32768);
    // With the fourth argument true, the driver takes the unit's current value once the builder
    // has run, as the next checks show.
    QueueDriverLink(driver, "unit level", PARAMETER_BASE, true, false, nullptr);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(driver.Value(), UWORD(32768));
    QVERIFY(driver.HasValue());
}

void tst_ValueDrivers::equalValueGoesOnButNotBackToItsSender()
{
    cZUNetUWORDDriver driver(nullptr, "level");
    cValueObject unit("unit level");
    unit.SetValue(100);
    QueueDriverLink(driver, "unit level", PARAMETER_BASE, true, false, nullptr);
    QVERIFY(DrainUntilBuilderIdle());
    auto listener = Listen(driver);
    QSignalSpy changed(&driver, &cZUNetUWORDDriver::ValueChanged);

    // The unit says its value again: no signal, still passed on, never back to the unit.
    SyscallMessagesPollLock();
    // The unit object sends under the poll lock, as the syscall thread would.
    unit.SetValue(100);
    SyscallMessagesPollUnLock();
    Drain();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(listener->mReceived.size(), 1);
    // The driver passes the value to its listener but sends nothing back to the handle it came
    // from.
    QCOMPARE(unit.Updates(), 0);

    // A new value from the unit: one signal, passed on, still not back.
    SyscallMessagesPollLock();
    unit.SetValue(200);
    SyscallMessagesPollUnLock();
    Drain();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(driver.Value(), UWORD(200));
    QCOMPARE(listener->mReceived.size(), 2);
    QCOMPARE(unit.Updates(), 0);

    // A value set here reaches both.
    driver.SetValue(300);
    Drain();
    QCOMPARE(unit.Value(), UWORD(300));
    QCOMPARE(unit.Updates(), 1);
    QCOMPARE(listener->mReceived.size(), 3);
}

void tst_ValueDrivers::linkMakesBothDirectionsAndRemoveUndoesThem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sync");
    QTest::newRow("switch, synced") << "switch" << true;
    QTest::newRow("meter, not synced") << "meter" << false;
}

void tst_ValueDrivers::linkMakesBothDirectionsAndRemoveUndoesThem()
{
    QFETCH(QString, kind);
    QFETCH(bool, sync);
    auto driver = MakeDriver(kind, "driver");
    cValueObject unit("unit object", 3);
    // The value 0x0100 is nonzero for the switch and 256 / 256 + 18 = 19 dB for the meter.
    unit.SetValue(0x0100, 2); // parameter 2: on for the switch, +19 dB for the meter
    auto link = [&](bool remove) {
        // Link is called on the concrete type; the rows cover only the switch and the meter.
        if (auto* d = qobject_cast<cZUNetBooleanSwitchDriver*>(driver.get()))
            d->Link("unit object", PARAMETER_BASE + 2, remove, nullptr);
        else
            qobject_cast<cZUNetMeterDriver*>(driver.get())->Link("unit object", PARAMETER_BASE + 2, remove, nullptr);
    };
    link(false);
    QVERIFY(DrainUntilBuilderIdle());

    // Unit to driver, and the mirror from driver to unit.
    const std::vector<sInformListItem>* toDriver = unit.GetInformList(PARAMETER_BASE + 2);
    QCOMPARE(int(toDriver->size()), 1);
    QCOMPARE(toDriver->front().mHandle, driver->GetHandle());
    QCOMPARE(toDriver->front().mMethod, PARAMETER_BASE);
    const std::vector<sInformListItem>* toUnit = driver->GetInformList(PARAMETER_BASE);
    QCOMPARE(int(toUnit->size()), 1);
    QCOMPARE(toUnit->front().mHandle, unit.GetHandle());
    // The driver's mirror entry targets the unit's parameter 2.
    QCOMPARE(toUnit->front().mMethod, UWORD(PARAMETER_BASE + 2));
    // Only the switch asks for the unit's value at once.
    QCOMPARE(ValueText(driver.get()), sync ? QString("true") : QString("0"));

    // With remove set to true, both entries are taken out again.
    link(true);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(int(unit.GetInformList(PARAMETER_BASE + 2)->size()), 0);
    QCOMPARE(int(driver->GetInformList(PARAMETER_BASE)->size()), 0);
}

void tst_ValueDrivers::onlyAddingALinkReportsFailure()
{
    cZUNetBooleanSwitchDriver driver(nullptr, "switch");
    int failures = 0;
    auto callback = [&failures](sParameterLinkingCommand*) { ++failures; };
    cTraceCapture trace;
    // Removing a link to a missing object reports nothing through the callback.
    driver.Link("no such object", PARAMETER_BASE, true, callback);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(failures, 0);
    // Adding one reports a single failure.
    driver.Link("no such object", PARAMETER_BASE, false, callback);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(failures, 1);
}

void tst_ValueDrivers::namesStayUniqueWhenWidgetIdsRepeat()
{
    cTraceCapture trace;
    // Repeated names get a suffix: the second gets ~2 and the third ~3, while RequestedName keeps
    // the name as asked.
    cZUNetUWORDDriver first(nullptr, "zunet_fader5");
    cZUNetUWORDDriver second(nullptr, "zunet_fader5");
    cZUNetUWORDDriver third(nullptr, "zunet_fader5");
    QCOMPARE(QString(first.GetName()), "zunet_fader5");
    QCOMPARE(QString(second.GetName()), "zunet_fader5~2");
    QCOMPARE(QString(third.GetName()), "zunet_fader5~3");
    QCOMPARE(second.RequestedName(), std::string("zunet_fader5"));
    QVERIFY(!second.RegistrationFailed());
    QCOMPARE(
        trace.Count("Notification: Net object name \"zunet_fader5\" is in use, registering \"zunet_fader5~2\""), 1);

    // Each drives its own parameter: a link made by the second's name leaves the first alone.
    cValueObject channel2("channel 2 level");
    channel2.SetValue(1234);
    QueueDriverLink(second, "channel 2 level", PARAMETER_BASE, true, false, nullptr);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(second.Value(), UWORD(1234));
    // The first driver keeps NO_VALUE, because the link went to the second driver only.
    QCOMPARE(first.Value(), cZUNetUWORDDriver::NO_VALUE);

    // A name at the longest is cut to make room for the mark.
    const std::string longest(ZUNET_MAX_NAME_LENGTH, 'n');
    cZUNetBooleanSwitchDriver a(nullptr, longest.c_str());
    cZUNetBooleanSwitchDriver b(nullptr, longest.c_str());
    // Two characters are cut so that "~2" keeps the name at the maximum length.
    QCOMPARE(std::string(b.GetName()), longest.substr(0, ZUNET_MAX_NAME_LENGTH - 2) + "~2");
    QVERIFY(!b.RegistrationFailed());

    // A name freed is used again as asked.
    {
        cZUNetUBYTEDriver gone(nullptr, "zunet_button1");
    }
    // Once the earlier driver is gone, its name is free again.
    cZUNetUBYTEDriver again(nullptr, "zunet_button1");
    QCOMPARE(QString(again.GetName()), "zunet_button1");

    // Many repeats: each gets the lowest suffix free, a suffix given back is the next one used, and
    // the base name freed is used as asked while its suffixed twins live on.
    std::vector<std::unique_ptr<cZUNetUBYTEDriver>> repeats;
    // 2000 copies get the base name and then ~2 through ~2000.
    for (int i = 0; i < 2000; ++i)
        repeats.push_back(std::make_unique<cZUNetUBYTEDriver>(nullptr, "zunet_meter7"));
    QCOMPARE(QString(repeats[1]->GetName()), "zunet_meter7~2");
    QCOMPARE(QString(repeats[1999]->GetName()), "zunet_meter7~2000");
    // This frees ~1501 and ~701.
    repeats[1500].reset();
    repeats[700].reset();
    // The lowest free suffix, ~701, is used first.
    repeats[700] = std::make_unique<cZUNetUBYTEDriver>(nullptr, "zunet_meter7");
    QCOMPARE(QString(repeats[700]->GetName()), "zunet_meter7~701");
    // Then ~1501.
    repeats[1500] = std::make_unique<cZUNetUBYTEDriver>(nullptr, "zunet_meter7");
    QCOMPARE(QString(repeats[1500]->GetName()), "zunet_meter7~1501");
    // With no gaps left, the next suffix is ~2001.
    repeats.push_back(std::make_unique<cZUNetUBYTEDriver>(nullptr, "zunet_meter7"));
    QCOMPARE(QString(repeats.back()->GetName()), "zunet_meter7~2001");
    // The base name is freed while ~2 through ~2001 live on, and the next driver takes the base
    // name.
    repeats[0].reset();
    repeats[0] = std::make_unique<cZUNetUBYTEDriver>(nullptr, "zunet_meter7");
    QCOMPARE(QString(repeats[0]->GetName()), "zunet_meter7");
    // Every name is freed, so numbering starts over at the base name and then ~2.
    repeats.clear();
    cZUNetUBYTEDriver afterAll(nullptr, "zunet_meter7");
    cZUNetUBYTEDriver secondAfterAll(nullptr, "zunet_meter7");
    QCOMPARE(QString(secondAfterAll.GetName()), "zunet_meter7~2");
}

void tst_ValueDrivers::registrationFailureIsReported()
{
    cTraceCapture trace;
    // One character over the maximum, so registration fails.
    const std::string tooLong(ZUNET_MAX_NAME_LENGTH + 1, 'x');
    cZUNetUWORDDriver driver(nullptr, tooLong.c_str());
    QVERIFY(driver.RegistrationFailed());
    QCOMPARE(trace.Count(QString("ERROR: Driver \"%1\" could not be registered").arg(tooLong.c_str())), 1);
    // Still safe to use: nothing is linked, nothing is sent.
    driver.SetValue(3);
    QCOMPARE(driver.Value(), UWORD(3));
}

void tst_ValueDrivers::valuesThatDoNotFitAMessageAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("refused");
    // The string payload includes its NUL: 65534 characters make 65535 bytes and fit, while 65535
    // characters would need 65536 bytes and are refused. Vectors fit up to 65535 bytes.
    QTest::newRow("string, 65534 characters") << "string" << 65534 << false;
    QTest::newRow("string, 65535 characters") << "string" << 65535 << true;
    QTest::newRow("string, 70000 characters") << "string" << 70000 << true;
    QTest::newRow("vector, 65535 bytes") << "vector" << 65535 << false;
    QTest::newRow("vector, 65536 bytes") << "vector" << 65536 << true;
}

void tst_ValueDrivers::valuesThatDoNotFitAMessageAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(int, size);
    QFETCH(bool, refused);
    auto driver = MakeDriver(kind, "driver");
    auto probe = Listen(*driver);
    auto spy = SpyOnValueChanged(driver.get());
    cTraceCapture trace;
    // Each size is set twice, first plainly and then sending anyway. When refused, both calls
    // trace an error and the value stays empty. Otherwise the first call changes the value (one
    // signal, one message) and the second sends the same value again, making two messages.
    for (bool always : { false, true }) {
        if (kind == "string")
            SetString(std::string(std::size_t(size), 'a'), always)(driver.get());
        else
            SetBytes(std::vector<UBYTE>(std::size_t(size), 0x5A), always)(driver.get());
    }
    Drain();
    if (refused) {
        QCOMPARE(spy->count(), 0);
        QCOMPARE(probe->mReceived.size(), 0);
        QCOMPARE(ValueText(driver.get()), QString());
        QCOMPARE(trace.CountContaining("ERROR: Value of driver refused:"), 2);
    } else {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(probe->mReceived.size(), 2);
        // For strings, mLength counts the NUL.
        QCOMPARE(int(probe->mReceived.first().mLength), kind == "string" ? size + 1 : size);
    }
}

void tst_ValueDrivers::setAndSendAreOneStep()
{
    cZUNetUWORDDriver driver(nullptr, "level");
    cValueObject unit("unit level");
    unit.SetValue(10);
    QueueDriverLink(driver, "unit level", PARAMETER_BASE, true, false, nullptr);
    QVERIFY(DrainUntilBuilderIdle());
    QCOMPARE(driver.Value(), UWORD(10));

    // This thread plays the syscall thread inside a dispatch; the user sets 20 meanwhile.
    SyscallMessagesPollLock();
    // The user thread blocks inside SetValue while this thread holds the lock.
    std::thread user([&driver] { driver.SetValue(20); });
    // 50 ms gives the user thread time to reach the lock.
    QTest::qSleep(50);
    QCOMPARE(driver.Value(), UWORD(10)); // the user's value waits for the dispatch to end
    cZUNetMessage fromUnit = MessageWithData(
        ZUNET_LOCAL_CONNECTION, driver.GetHandle(), unit.GetHandle(), PARAMETER_BASE, HexBytes("00 1e"));
    // The unit's 30 (00 1e) is handled directly, as dispatch would handle it under the lock.
    driver.EntrypointMessage(fromUnit); // the unit's 30
    // Unlocking lets the user's 20 in after the unit's 30.
    SyscallMessagesPollUnLock();
    user.join();
    Drain();
    // The user's value came last on both sides: the driver does not show a value the unit left.
    QCOMPARE(driver.Value(), UWORD(20));
    QCOMPARE(unit.Value(), UWORD(20));
}

void tst_ValueDrivers::slotReadingTheValueDoesNotBlock()
{
    cZUNetStringDriver driver(nullptr, "text");
    QStringList seen;
    // The slot reads Value() inside its own notification.
    connect(&driver, &cZUNetStringDriver::ValueChanged, this,
        [&](const QString& value) { seen << value << QString::fromStdString(driver.Value()); });
    driver.SetValue("set");
    cProbeObject unit("unit object");
    // The length of 4 includes the NUL.
    Deliver(driver, QByteArray("got", 4), unit);
    // Each signal's argument matches what Value() returns in the slot, and the read in the slot
    // returned rather than blocking.
    QCOMPARE(seen, QStringList({ "set", "set", "got", "got" }));
}

// A QCoreApplication without a GUI is enough for the posted events that carry the notifications.
QTEST_GUILESS_MAIN(tst_ValueDrivers)
#include "tst_valuedrivers.moc"
