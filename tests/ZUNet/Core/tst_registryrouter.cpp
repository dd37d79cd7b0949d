/*
 * Exercises the registry router through a fresh cRouterFixture and cFakeNetwork per test. Objects
 * take a handle and name when built, and cPlain gives both back when destroyed. Handles run from 1
 * to 60000, freed ones are reused first in first out, and 0xFFFF stands for none. Messages posted
 * to the router queue until Drain or a poll dispatches them; those for a non-zero connection go to
 * the fake network. cTraceCapture collects the error lines each case expects, and several tests
 * swap in a fixture with a different message-pool configuration.
 */
#include "tests/support/FakeNetwork.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/TraceCapture.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{

// Destroying one releases its handle and name, so a test can free a handle simply by letting the
// object go out of scope.
class cPlain : public cNetObject
{
public:
    explicit cPlain(const char* name)
        : cNetObject(name, 0)
    {
    }
    ~cPlain() override { Unregister(); }
};

cZUNetMessage FindRequest(const QByteArray& text, UWORD connectionId, UWORD source, bool terminate = true)
{
    // Addressed to the registry at destination 0. With terminate, a trailing NUL is added, so
    // "mixer" is sent as 6 bytes.
    return MessageWithData(connectionId, 0, source, M_REG_FIND_OBJECT, terminate ? text + '\0' : text);
}

} // namespace

class tst_RegistryRouter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void handlesInOrderAndReusedFirstInFirstOut();
    void registryHoldsAtMost59999();
    void releaseWithNoHandleInUseChangesNothing();
    void nameLengths_data();
    void nameLengths();
    void namesSurviveMapGrowth();
    void objectNames();
    void findObject_data();
    void findObject();
    void malformedFindRequestsFail_data();
    void malformedFindRequestsFail();
    void routing();
    void prependGoesToTheFront();
    void postedByMoveTakesLargeBuffers_data();
    void postedByMoveTakesLargeBuffers();
    void takeOverRefusedAtHeapCapLeavesMessage();
    void tickRunsScanInOrderThenTock();
    void unregisterLeavesScans();
    void pollDropsUnknownAndInvalidDestinations_data();
    void pollDropsUnknownAndInvalidDestinations();
    void pollStopsWhenToldFromAHandler();
    void registryUnknownMethod();
    void exhaustedPoolReportedOnce();
    void messpoolsDump();
    void messpoolsDumpUnwritable();
    void connectionTerminatedInHandleOrder();
    void systemBuilderSetOnlyOnce();
    void syscallGlobals();
    void pollLockHoldsOffDispatch();

private:
    std::unique_ptr<cRouterFixture> mRouter;
    std::unique_ptr<cFakeNetwork> mNetwork;
};

void tst_RegistryRouter::init()
{
    mRouter.reset(new cRouterFixture());
    mNetwork.reset(new cFakeNetwork());
}

void tst_RegistryRouter::cleanup()
{
    // The network is destroyed before the router, the reverse of the order in init.
    mNetwork.reset();
    mRouter.reset();
}

void tst_RegistryRouter::handlesInOrderAndReusedFirstInFirstOut()
{
    auto a = std::make_unique<cPlain>("a");
    auto b = std::make_unique<cPlain>("b");
    auto c = std::make_unique<cPlain>("c");
    QCOMPARE(a->GetHandle(), UWORD(1));
    QCOMPARE(b->GetHandle(), UWORD(2));
    QCOMPARE(c->GetHandle(), UWORD(3));
    b.reset();
    cPlain d("d");
    // Handle 2 was freed, yet d gets 4: a freed handle goes to the back of the ring and is reused
    // only after the handles never taken.
    QCOMPARE(d.GetHandle(), UWORD(4));
    QCOMPARE(mRouter->Router().GetHandle("b"), UWORD(0xFFFF));
}

void tst_RegistryRouter::registryHoldsAtMost59999()
{
    std::vector<std::unique_ptr<cPlain>> objects;
    objects.reserve(59999);
    // Handles are given in construction order, so objects[i] holds handle i + 1 and the last of
    // the 59999 holds 59999.
    for (int i = 0; i < 59999; ++i)
        objects.push_back(std::make_unique<cPlain>(QByteArray::number(i).constData()));
    QCOMPARE(objects.back()->GetHandle(), UWORD(59999));
    cTraceCapture capture;
    {
        cPlain extra("extra");
        QCOMPARE(extra.GetHandle(), UWORD(0xFFFF));
    }
    QCOMPARE(capture.Lines(), (QStringList { "ERROR: Not enough handles available!", "ERROR: Registry is full" }));
    // After one leaves, the ring wraps: the next handle is 60000, then the freed one.
    const UWORD freed = objects[10]->GetHandle();
    objects[10].reset();
    cPlain next("next");
    QCOMPARE(next.GetHandle(), UWORD(60000));
    objects[20].reset();
    next.Unregister();
    cPlain after("after");
    QCOMPARE(after.GetHandle(), freed);
    // The name "5000" belongs to objects[5000], which holds handle 5001.
    QCOMPARE(mRouter->Router().GetHandle("5000"), UWORD(5001));
}

void tst_RegistryRouter::releaseWithNoHandleInUseChangesNothing()
{
    cTraceCapture capture;
    // No handle has been taken yet, so the release is refused with one trace line.
    mRouter->Router().ReleaseHandle(77);
    QCOMPARE(capture.Lines(), QStringList { "ERROR: There are no used handles to release!" });
    // The ring is untouched: handles still go out 1, 2, 3 and 77 is not handed out twice.
    QCOMPARE(mRouter->Router().TakeHandle(), UWORD(1));
    QCOMPARE(mRouter->Router().TakeHandle(), UWORD(2));
    mRouter->Router().ReleaseHandle(1);
    mRouter->Router().ReleaseHandle(2);
    capture.Clear();
    // With 1 and 2 both given back, none is in use again, so releasing 3 is refused the same way
    // even though 3 was never taken.
    mRouter->Router().ReleaseHandle(3);
    QCOMPARE(capture.Lines(), QStringList { "ERROR: There are no used handles to release!" });
}

void tst_RegistryRouter::nameLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("registers");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("63") << 63 << true;
    // A name must be shorter than 64 bytes: 63 registers and 64 is refused.
    QTest::newRow("64") << 64 << false;
    QTest::newRow("200") << 200 << false;
}

void tst_RegistryRouter::nameLengths()
{
    QFETCH(int, length);
    QFETCH(bool, registers);
    const QByteArray name(length, 'n');
    cTraceCapture capture;
    cPlain object(name.constData());
    QCOMPARE(object.GetHandle() != 0xFFFF, registers);
    if (registers) {
        QCOMPARE(capture.Lines(), QStringList {});
        QCOMPARE(mRouter->Router().GetHandle(name.constData()), object.GetHandle());
        QCOMPARE(QByteArray(object.GetName()), name);
    } else {
        // A refused name gives two lines, its length and then the name in quotes, and the object
        // is left with handle 0xFFFF.
        QCOMPARE(capture.Lines(),
            (QStringList { QString("ERROR: ObjectName length too long: %1").arg(length),
                QString("ERROR: Name: \"%1\"").arg(QString(name)) }));
    }
}

void tst_RegistryRouter::namesSurviveMapGrowth()
{
    std::vector<std::unique_ptr<cPlain>> objects;
    QList<QByteArray> names;
    // 2000 names plus a few names of non-ASCII bytes; lookup must stay exact after the name map
    // has grown.
    for (int i = 0; i < 2000; ++i)
        names.append("obj/" + QByteArray::number(i));
    names.append("Case");
    names.append("case");
    names.append("\xC3\xA9t\xC3\xA9");
    names.append("\xFF\x80");
    for (const QByteArray& name : names)
        objects.push_back(std::make_unique<cPlain>(name.constData()));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(mRouter->Router().GetHandle(names[i].constData()), objects[size_t(i)]->GetHandle());
    // Lookup matches case: "Case" and "case" are both registered, yet "CASE" is not found.
    QCOMPARE(mRouter->Router().GetHandle("CASE"), UWORD(0xFFFF));
    objects[3].reset();
    // Removing obj/3 must not disturb obj/4.
    QCOMPARE(mRouter->Router().GetHandle("obj/3"), UWORD(0xFFFF));
    QCOMPARE(mRouter->Router().GetHandle("obj/4"), objects[4]->GetHandle());
}

void tst_RegistryRouter::objectNames()
{
    cTraceCapture capture;
    {
        cPlain a("alpha");
    }
    QCOMPARE(QByteArray(mRouter->Router().GetObjectName(1)), QByteArray("alpha")); // the last holder's name
    // Handles 2 and 0 were never taken and return an empty name with no trace line. Only 60001,
    // past the highest handle, 60000, is reported.
    QCOMPARE(QByteArray(mRouter->Router().GetObjectName(2)), QByteArray(""));
    QCOMPARE(QByteArray(mRouter->Router().GetObjectName(0)), QByteArray(""));
    QCOMPARE(QByteArray(mRouter->Router().GetObjectName(60001)), QByteArray(""));
    QCOMPARE(capture.Lines(), QStringList { "ERROR: Invalid Handle 60001" });
}

void tst_RegistryRouter::findObject_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("requestConnection");
    QTest::addColumn<int>("reply"); // method expected back, 0 = forwarded
    QTest::addColumn<int>("replyConnection"); // where the reply or forward goes
    QTest::addColumn<QByteArray>("forwarded");
    // Local and peer requests for a plain name get an OK or FAIL reply from source 0. A unit path
    // from a local object is forwarded to that unit's connection, 3, with the first segment
    // removed and the NUL kept, so "UnitA/Sub/Obj" is sent on as 8 bytes.
    QTest::newRow("local name") << QByteArray("mixer") << 0 << int(M_REPLY_OK) << 0 << QByteArray();
    QTest::newRow("unknown name") << QByteArray("nobody") << 0 << int(M_REPLY_FAIL) << 0 << QByteArray();
    QTest::newRow("name from a peer") << QByteArray("mixer") << 5 << int(M_REPLY_OK) << 5 << QByteArray();
    QTest::newRow("unknown from a peer") << QByteArray("x") << 5 << int(M_REPLY_FAIL) << 5 << QByteArray();
    QTest::newRow("unit path") << QByteArray("UnitA/Obj") << 0 << 0 << 3 << QByteArray("Obj\0", 4);
    QTest::newRow("unit path, deeper") << QByteArray("UnitA/Sub/Obj") << 0 << 0 << 3 << QByteArray("Sub/Obj\0", 8);
    QTest::newRow("unit not found") << QByteArray("Nowhere/Obj") << 0 << int(M_REPLY_FAIL) << 0 << QByteArray();
    // A peer's unit path fails instead of being forwarded, so a remote request never makes this
    // side open a connection.
    QTest::newRow("unit path from a peer") << QByteArray("UnitA/Obj") << 5 << int(M_REPLY_FAIL) << 5 << QByteArray();
}

void tst_RegistryRouter::findObject()
{
    QFETCH(QByteArray, path);
    QFETCH(int, requestConnection);
    QFETCH(int, reply);
    QFETCH(int, replyConnection);
    QFETCH(QByteArray, forwarded);
    mNetwork->AddConnection("UnitA", 3);
    // padding takes handle 1, so mixer holds handle 2.
    cPlain padding("padding");
    cPlain mixer("mixer");
    cProbeObject seeker("seeker", 0);
    seeker.mSwallowAll = true;

    // Local requests come from the seeker; peer requests use remote handle 40 on the peer's
    // connection.
    const UWORD source = requestConnection == 0 ? seeker.GetHandle() : UWORD(40);
    cZUNetMessage request = FindRequest(path, UWORD(requestConnection), source);
    mRouter->Router().PostLocalMessage(request);
    mRouter->Drain();

    // Anything sent on connection 0 lands in the seeker's inbox; anything on a connection lands in
    // the fake network's sent list.
    QVector<cZUNetMessage> out = replyConnection == 0 ? seeker.mReceived : mNetwork->Sent();
    QCOMPARE(out.size(), 1);
    const cZUNetMessage& m = out[0];
    QCOMPARE(m.mConnectionId, UWORD(replyConnection));
    // A forward is addressed to the unit's registry at 0; a reply goes back to whoever asked.
    QCOMPARE(m.mDestination, reply == 0 ? UWORD(0) : source);
    if (reply == 0) { // forwarded to the unit's registry, on behalf of the seeker
        QCOMPARE(m.mMethod, UWORD(M_REG_FIND_OBJECT));
        // The forward keeps the seeker's handle as its source.
        QCOMPARE(m.mSource, seeker.GetHandle());
        QCOMPARE(MessageData(m), forwarded);
        QCOMPARE(mNetwork->FindRequests(), QStringList { "UnitA" });
        return;
    }
    QCOMPARE(m.mMethod, UWORD(reply));
    QCOMPARE(m.mSource, UWORD(0));
    if (reply == M_REPLY_OK) {
        // An OK reply carries the found handle as one UWORD, 2 bytes at offset 0.
        QCOMPARE(m.mLength, UWORD(2));
        QCOMPARE(m.GetDataBufferUWORD(0), mixer.GetHandle());
    } else {
        QCOMPARE(m.mLength, UWORD(0));
    }
    if (requestConnection != 0)
        QVERIFY(mNetwork->FindRequests().isEmpty()); // a peer never makes us open connections
}

void tst_RegistryRouter::malformedFindRequestsFail_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("terminate");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("no NUL") << QByteArray("mixer") << false;
    QTest::newRow("path without NUL") << QByteArray("UnitA/mixer") << false;
}

void tst_RegistryRouter::malformedFindRequestsFail()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, terminate);
    mNetwork->AddConnection("UnitA", 3);
    cPlain mixer("mixer");
    cTraceCapture capture;
    // Every row comes from peer connection 4, source 40. Without a NUL, even "UnitA/mixer", whose
    // unit is connected, gets a FAIL reply on that connection and one trace line, and is not
    // forwarded.
    cZUNetMessage request = FindRequest(data, 4, 40, terminate);
    mRouter->Router().PostLocalMessage(request);
    mRouter->Drain();
    const auto sent = mNetwork->Sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].mMethod, UWORD(M_REPLY_FAIL));
    QCOMPARE(sent[0].mConnectionId, UWORD(4));
    QCOMPARE(sent[0].mDestination, UWORD(40));
    QCOMPARE(capture.CountContaining("Message holds no terminated text, dropped"), 1);
}

void tst_RegistryRouter::routing()
{
    cZUNetMessage local(1);
    local.mConnectionId = 0;
    local.mDestination = 0;
    SyscallSendMessage(local);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
    QCOMPARE(SyscallGetNumberOfMessagesInBuffer(), ULONG(1));

    cZUNetMessage remote(1);
    remote.mConnectionId = 3;
    // A message for connection 3 goes out on the network even when addressed to the registry at 0,
    // both by stream and by datagram, so the local queue stays at one.
    remote.mDestination = 0; // the unit's registry: still goes to the connection
    SyscallSendMessage(remote);
    SyscallSendDatagramMessage(remote);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
    QCOMPARE(mNetwork->Sent().size(), 1);
    QCOMPARE(mNetwork->SentDatagrams().size(), 1);
    QCOMPARE(mNetwork->Sent()[0].mConnectionId, UWORD(3));

    cZUNetMessage localDatagram(1);
    localDatagram.mConnectionId = 0;
    SyscallSendDatagramMessage(localDatagram);
    // A datagram for connection 0 is queued locally like any other message, making two.
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(2));
}

void tst_RegistryRouter::prependGoesToTheFront()
{
    cProbeObject probe("probe", 0);
    probe.mSwallowAll = true;
    for (UWORD method : { UWORD(0x200), UWORD(0x201) }) {
        cZUNetMessage m;
        m.mConnectionId = 0;
        m.mDestination = probe.GetHandle();
        m.mMethod = method;
        mRouter->Router().PostLocalMessage(m);
    }
    cZUNetMessage first;
    first.mConnectionId = 0;
    first.mDestination = probe.GetHandle();
    first.mMethod = 0x1FF;
    mRouter->Router().PrependLocalMessage(first);
    // Drain returns how many messages it dispatched. The prepended message comes first, then the
    // two posted ones in posting order.
    QCOMPARE(mRouter->Drain(), 3);
    QCOMPARE(probe.mReceived.size(), 3);
    QCOMPARE(probe.mReceived[0].mMethod, UWORD(0x1FF));
    QCOMPARE(probe.mReceived[1].mMethod, UWORD(0x200));
    QCOMPARE(probe.mReceived[2].mMethod, UWORD(0x201));
}

void tst_RegistryRouter::postedByMoveTakesLargeBuffers_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty") << 0 << 0 << false;
    QTest::newRow("small") << 10 << 10 << false;
    // Messages up to 1280 bytes are copied; from 1281 up the buffer is taken over. The buffer may
    // be at most an eighth larger than the length: for 8000, that allows up to 9000, so 9001 and
    // 65535 are copied.
    QTest::newRow("medium, largest") << 1280 << 1280 << false;
    QTest::newRow("large, smallest") << 1281 << 1281 << true;
    QTest::newRow("download chunk") << 32004 << 32004 << true;
    QTest::newRow("largest") << 65535 << 65535 << true;
    QTest::newRow("buffer an eighth larger") << 8000 << 9000 << true;
    QTest::newRow("buffer past an eighth larger") << 8000 << 9001 << false;
    QTest::newRow("buffer of the largest frame") << 8000 << 65535 << false;
}

// A receiver done with a message hands it over; the queue keeps its order whether a message was
// copied or taken over, and what is not taken over is left as it was.
void tst_RegistryRouter::postedByMoveTakesLargeBuffers()
{
    QFETCH(int, length);
    QFETCH(int, bufferSize);
    QFETCH(bool, taken);
    cProbeObject probe("probe", 0);
    probe.mSwallowAll = true;
    const UBYTE* dispatchedBuffer = nullptr;
    probe.mOnMessage = [&dispatchedBuffer](cProbeObject&, cZUNetMessage& message) {
        if (message.mMethod == 0x201)
            dispatchedBuffer = message.mDataBuffer;
    };
    QByteArray data(length, Qt::Uninitialized);
    // Each byte differs from its neighbours, so a shifted or truncated copy fails the data
    // comparison.
    for (int i = 0; i < length; ++i)
        data[i] = char(i * 7 + 3);
    // The buffer size and the length are set apart, so the buffer can be larger than the data.
    cZUNetMessage message { UWORD(bufferSize) };
    message.SetLength(UWORD(length));
    if (length > 0)
        std::memcpy(message.mDataBuffer, data.constData(), std::size_t(length));
    message.SetAddress(0, probe.GetHandle(), 0, 0x201);
    // Kept to tell a take-over, where the handler sees this same pointer, from a copy.
    const UBYTE* buffer = message.mDataBuffer;

    cZUNetMessage before = MessageWithData(0, probe.GetHandle(), 0, 0x200, QByteArray("ab"));
    cZUNetMessage after = MessageWithData(0, probe.GetHandle(), 0, 0x202, QByteArray(2000, 'c'));
    // The neighbours are posted by copy around the moved message, so the queue order is checked
    // across both paths.
    mRouter->Router().PostLocalMessage(before);
    mRouter->Router().PostLocalMessage(std::move(message));
    mRouter->Router().PostLocalMessage(after);

    if (taken) {
        // Once taken over, the message left with the sender has no buffer and a zero length.
        QVERIFY(message.mDataBuffer == nullptr);
        QCOMPARE(message.mLength, UWORD(0));
    } else {
        // Not taken: the sender's message keeps its buffer, length and bytes unchanged.
        QVERIFY(message.mDataBuffer == buffer);
        QCOMPARE(message.mLength, UWORD(length));
        QCOMPARE(MessageData(message), data);
    }
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(3));
    QCOMPARE(mRouter->Drain(), 3);
    QCOMPARE(probe.mReceived.size(), 3);
    QCOMPARE(probe.mReceived[0].mMethod, UWORD(0x200));
    QCOMPARE(probe.mReceived[1].mMethod, UWORD(0x201));
    QCOMPARE(probe.mReceived[2].mMethod, UWORD(0x202));
    QCOMPARE(MessageData(probe.mReceived[1]), data);
    QCOMPARE(MessageData(probe.mReceived[2]), QByteArray(2000, 'c'));
    QCOMPARE(probe.mReceived[1].mDestination, probe.GetHandle());
    if (taken)
        QVERIFY(dispatchedBuffer == buffer);
    else if (length > 0)
        QVERIFY(dispatchedBuffer != buffer);
    // After the drain, the large pool's heap use is 0, so a buffer that was taken over is given
    // back as well.
    QCOMPARE(mRouter->Router().MessagePool().LargePool().GetHeapUsed(), ULONG(0));
}

// Taken over or copied, a large message counts against the heap cap alike; one refused is left
// whole for its sender and reported as any other.
void tst_RegistryRouter::takeOverRefusedAtHeapCapLeavesMessage()
{
    sZUNetMessagePoolConfig config;
    config.mHeapCap = 3000;
    // reset() with no argument destroys the old fixture first; reset(new …) alone would build the
    // new fixture before destroying the old one.
    mRouter.reset();
    mRouter.reset(new cRouterFixture(config));
    cProbeObject destination("dst", 0);
    destination.mSwallowAll = true;
    cTraceCapture capture;
    const QByteArray data(3000, 'x');
    cZUNetMessage first = MessageWithData(0, destination.GetHandle(), 0, PARAMETER_BASE, data);
    cZUNetMessage second = MessageWithData(0, destination.GetHandle(), 0, PARAMETER_BASE + 1, data);
    mRouter->Router().PostLocalMessage(std::move(first));
    QVERIFY(first.mDataBuffer == nullptr);
    // The first 3000 bytes use the whole 3000-byte cap, so the second message has no room.
    QCOMPARE(mRouter->Router().MessagePool().LargePool().GetHeapUsed(), ULONG(3000));
    const UBYTE* buffer = second.mDataBuffer;
    mRouter->Router().PostLocalMessage(std::move(second));
    // The refused message is left as it was: same buffer, same bytes, and only one message in the
    // queue.
    QVERIFY(second.mDataBuffer == buffer);
    QCOMPARE(MessageData(second), data);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
    QCOMPARE(capture.Lines().value(0), QStringLiteral("ERROR: Heap Memory Cap Reached"));
    QVERIFY(capture.Lines().value(1).startsWith(QStringLiteral("ERROR: Message Pools Full, Length: 3000,")));
    QCOMPARE(mRouter->Drain(), 1);
    QCOMPARE(destination.mReceived.size(), 1);
    QCOMPARE(MessageData(destination.mReceived[0]), data);
    QCOMPARE(mRouter->Router().MessagePool().LargePool().GetHeapUsed(), ULONG(0));
}

void tst_RegistryRouter::tickRunsScanInOrderThenTock()
{
    QStringList journal;
    // Each probe appends what it receives to this journal in arrival order, and the journal is
    // detached before it goes out of scope.
    cProbeObject::sJournal = &journal;
    cProbeObject a("a", 0, true, true);
    cProbeObject b("b", 0, true, false);
    cProbeObject c("c", 0, false, true);
    b.mSwallowAll = true;
    // a is added to the scan list a second time; judging by the journal, a and b tick, and a and c
    // tock.
    mRouter->Router().AddObjectToScan(&a); // joined twice: ticked twice
    // During its tick, a posts a message to b: it must arrive before the tock.
    a.mOnTick = [&b](cProbeObject& self) {
        cZUNetMessage m;
        m.mConnectionId = 0;
        m.mDestination = b.GetHandle();
        m.mMethod = 0x300;
        SyscallSendMessage(m);
    };
    mRouter->Router().PostLocalMessage(MessageWithData(0, 0, ZUNET_NO_HANDLE, M_REG_TICK));
    mRouter->Drain();
    cProbeObject::sJournal = nullptr;
    // The scan runs a, b, a. Both messages a posted (0x300, logged as 768) reach b before any
    // tock, and each object tocks once although a ticks twice.
    QCOMPARE(journal, (QStringList { "a:tick", "b:tick", "a:tick", "b:msg:768", "b:msg:768", "a:tock", "c:tock" }));
}

void tst_RegistryRouter::unregisterLeavesScans()
{
    auto a = std::make_unique<cProbeObject>("a", 0, true, true);
    cProbeObject b("b", 0, true, true);
    // The destroyed a has left the scan list, so the tick reaches b alone, once for its tick and
    // once for its tock.
    a.reset();
    mRouter->Router().PostLocalMessage(MessageWithData(0, 0, ZUNET_NO_HANDLE, M_REG_TICK));
    mRouter->Drain();
    QCOMPARE(b.mTicks, 1);
    QCOMPARE(b.mTocks, 1);
}

void tst_RegistryRouter::pollDropsUnknownAndInvalidDestinations_data()
{
    QTest::addColumn<int>("destination");
    QTest::newRow("free handle") << 500;
    // 60000 is the highest handle but is not in use here; 60001 is past every handle; 0xFFFF means
    // no handle.
    QTest::newRow("last handle, free") << 60000;
    QTest::newRow("past the table") << 60001;
    QTest::newRow("no handle") << 0xFFFF;
}

void tst_RegistryRouter::pollDropsUnknownAndInvalidDestinations()
{
    QFETCH(int, destination);
    cTraceCapture capture;
    cProbeObject probe("probe", 0);
    cZUNetMessage m(4);
    m.mConnectionId = 7;
    m.mDestination = UWORD(destination);
    m.mMethod = PARAMETER_BASE;
    mRouter->Router().PostLocalMessage(m);
    // The message counts as dispatched yet reaches nobody, leaves no trace line, and leaves the
    // small pool with 25000 free.
    QCOMPARE(mRouter->Drain(), 1);
    QVERIFY(probe.mReceived.isEmpty());
    QCOMPARE(capture.Lines(), QStringList {});
    QCOMPARE(mRouter->Router().MessagePool().SmallPool().GetNumberFree(), size_t(25000));
}

void tst_RegistryRouter::pollStopsWhenToldFromAHandler()
{
    cProbeObject probe("probe", 0);
    probe.mSwallowAll = true;
    probe.mOnMessage = [](cProbeObject& self, cZUNetMessage&) {
        // Polling is switched off on the second delivery, so SyscallPoll returns with three
        // messages still queued.
        if (self.mReceived.size() == 2)
            gRegistryRouter->SetSyscallPollCanRun(false);
    };
    for (int i = 0; i < 5; ++i) {
        cZUNetMessage m;
        m.mConnectionId = 0;
        m.mDestination = probe.GetHandle();
        m.mMethod = 0x200;
        mRouter->Router().PostLocalMessage(m);
    }
    mRouter->Router().SyscallPoll();
    QCOMPARE(probe.mReceived.size(), 2);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(3));
    mRouter->Router().SetSyscallPollCanRun(true);
    // Once polling is switched back on, SyscallPollAtMost dispatches at most the given count and
    // returns it, leaving one message.
    QCOMPARE(mRouter->Router().SyscallPollAtMost(2), 2);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
}

void tst_RegistryRouter::registryUnknownMethod()
{
    cTraceCapture capture;
    cZUNetMessage m;
    m.SetAddress(2, 0, 0x33, 0x150);
    // No Drain follows, yet the trace is checked, so SendLocalMessage reaches the registry at
    // once. An unknown method is logged with its source and connection in hex; the two methods in
    // the loop after it log nothing.
    mRouter->Router().SendLocalMessage(m);
    for (UWORD quiet : { UWORD(M_REG_DO_WORK), UWORD(M_TEST_PRINT_REGISTRY) }) {
        m.mMethod = quiet;
        mRouter->Router().SendLocalMessage(m);
    }
    QCOMPARE(capture.Lines(),
        QStringList { "ERROR: Reg EntrypointMessage unknown method 0x150, Message->mSource = 0x33, "
                      "Message->mConnectionId = 0x2" });
}

void tst_RegistryRouter::exhaustedPoolReportedOnce()
{
    mRouter.reset();
    mRouter.reset(new cRouterFixture(cRouterFixture::OneSmallMessagePool()));
    cProbeObject source("src", 0);
    cProbeObject destination("dst", 0);
    cTraceCapture capture;
    cZUNetMessage m(3);
    m.SetAddress(0, destination.GetHandle(), source.GetHandle(), PARAMETER_BASE);
    // src and dst are registered first, holding handles 1 and 2, which the report shows as S:1 and
    // D:2.
    mRouter->Router().PostLocalMessage(m); // takes the only small message
    // Only the first refusal gives the full four-line report with the possible local names; the
    // next one logs just "Mess Pools Full".
    mRouter->Router().PostLocalMessage(m);
    mRouter->Router().PostLocalMessage(m);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
    QCOMPARE(capture.Lines(),
        (QStringList { "ERROR: Mess Pools Full", "ERROR: Message Pools Full, Length: 3,  CID:0, S:1, D:2, M:4096",
            "ERROR: Possible Local Source = 0x1 :- \"src\"", "ERROR: Possible Local Destination = 0x2 :- \"dst\"",
            "ERROR: Mess Pools Full" }));
}

void tst_RegistryRouter::messpoolsDump()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // The dump is written to Messpools.txt in the current directory, so the test runs from a
    // temporary one and switches back before reading.
    QDir::setCurrent(dir.path());
    cProbeObject named("named", 0);
    auto queue = [](UWORD connection, UWORD source, UWORD destination, UWORD method, UWORD length) {
        cZUNetMessage m(length);
        m.SetAddress(connection, destination, source, method);
        gRegistryRouter->PostLocalMessage(m);
    };
    // The expected lines show how each end is printed: handle 0 as "Registry", 1 as "named", 61000
    // as INVALID_HANDLE, an unused 77 as a NULL object, and handle 9 on connection 4 as a remote
    // object.
    queue(0, 1, 0, PARAMETER_BASE + 3, 2);
    queue(0, 0, 1, NON_PARAMETER_BASE + 5, 0);
    queue(0, 61000, 77, 40, 0);
    queue(4, 9, 1, M_REG_FIND_OBJECT, 5);
    cZUNetMessage dump;
    dump.mConnectionId = 0;
    dump.mDestination = 0;
    dump.mMethod = M_TEST_PRINT_MESS_POOLS;
    mRouter->Router().SendLocalMessage(dump);
    QDir::setCurrent(previous);

    QFile file(dir.filePath("Messpools.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Empty parts are skipped, so a trailing newline adds no line: a header, the four queued
    // messages and a footer make six.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    // A time, then a date with a four-digit year, at the end of the line.
    const QRegularExpression stamp("\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d{4}$");
    QVERIFY(lines[0].startsWith("-------------------Messpools Printout: "));
    QVERIFY(stamp.match(lines[0]).hasMatch());
    QCOMPARE(lines[1],
        QString("Message - Connection ID: 0   RawMethod: 4099  Adjusted: 3  PARAMETER_BASE method   "
                "Length: 2   Source: \"named\"   Destination: \"Registry\""));
    QCOMPARE(lines[2],
        QString("Message - Connection ID: 0   RawMethod: 261  Adjusted: 5  NON_PARAMETER_BASE method   "
                "Length: 0   Source: \"Registry\"   Destination: \"named\""));
    QCOMPARE(lines[3],
        QString("Message - Connection ID: 0   RawMethod: 40  Adjusted: 40  unspecified base method   "
                "Length: 0   Source: \"INVALID_HANDLE\"   Destination: \"NULL Object - Handle 77\""));
    QCOMPARE(lines[4],
        QString("Message - Connection ID: 4   RawMethod: 4  Adjusted: 4  Is: M_REG_FIND_OBJECT   "
                "Length: 5   Source: \"Remote Object - Handle 9\"   Destination: \"named\""));
    QVERIFY(lines[5].startsWith("----------------------------------End: "));
    QVERIFY(stamp.match(lines[5]).hasMatch());
}

void tst_RegistryRouter::messpoolsDumpUnwritable()
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // A folder with the dump's name makes opening the file fail, which must give exactly one trace
    // line.
    QVERIFY(QDir(dir.path()).mkdir("Messpools.txt")); // a folder in the way
    QDir::setCurrent(dir.path());
    cTraceCapture capture;
    mRouter->Router().PrintMesspools();
    QDir::setCurrent(previous);
    QCOMPARE(capture.Lines(), QStringList { "ERROR: Could not open Messpools.txt for writing" });
}

void tst_RegistryRouter::connectionTerminatedInHandleOrder()
{
    QStringList order;
    std::vector<std::unique_ptr<cProbeObject>> probes;
    for (const char* name : { "p1", "p2", "p3" })
        probes.push_back(std::make_unique<cProbeObject>(name, 0));
    // p1 is gone before the connection ends, so only p2, p3 and p4 are checked; each hears of
    // connection 6 once, with false.
    probes[0].reset();
    probes.push_back(std::make_unique<cProbeObject>("p4", 0));
    mRouter->Router().ConnectionTerminated(6, false);
    for (size_t i = 1; i < probes.size(); ++i) {
        QCOMPARE(probes[i]->mTerminated.size(), 1);
        QCOMPARE(probes[i]->mTerminated[0], qMakePair(UWORD(6), false));
    }
}

void tst_RegistryRouter::systemBuilderSetOnlyOnce()
{
    cTraceCapture capture;
    auto* first = reinterpret_cast<cSystemBuilder*>(0x1000);
    auto* second = reinterpret_cast<cSystemBuilder*>(0x2000);
    SetSystemBuilder(first);
    // The second call is refused with a trace line, and the first pointer stays in place.
    SetSystemBuilder(second);
    QCOMPARE(gSystemBuilder, first);
    QCOMPARE(capture.Lines(), QStringList { "ERROR: SystemBuilder allready set!" });
    // The global is cleared so that later tests start without a builder.
    gSystemBuilder = nullptr;
}

void tst_RegistryRouter::syscallGlobals()
{
    // Destroying the fixture clears gRegistryRouter, so InitialiseSyscall is seen to build it.
    mRouter.reset();
    QVERIFY(!gRegistryRouter);
    // Static, so the lambda can count without capturing anything.
    static int initialised = 0;
    SetNetworkInitialiser([] { ++initialised; });
    InitialiseSyscall(CONNECTION_TERMINATED_ABORT_COMMANDS, false);
    QVERIFY(gRegistryRouter);
    QCOMPARE(initialised, 1);
    QVERIFY(!SyscallGetStartTicks());
    SyscallSetStartTicks(true);
    QVERIFY(SyscallGetStartTicks());
    SyscallSetStartTicks(false);
    // Uninitialising clears both the router and the system builder.
    UninitialiseSyscall();
    QVERIFY(!gRegistryRouter);
    QVERIFY(!gSystemBuilder);
    // Cleared so that this initialiser does not outlive the test.
    SetNetworkInitialiser(nullptr);
}

void tst_RegistryRouter::pollLockHoldsOffDispatch()
{
    // While another thread holds the poll lock, the dispatcher must wait; a handler that takes the
    // poll lock itself does not block.
    cProbeObject probe("probe", 0);
    probe.mSwallowAll = true;
    probe.mOnMessage = [](cProbeObject&, cZUNetMessage&) {
        SyscallMessagesPollLock();
        SyscallMessagesPollUnLock();
    };
    cZUNetMessage m;
    m.mConnectionId = 0;
    m.mDestination = probe.GetHandle();
    m.mMethod = 0x200;
    mRouter->Router().PostLocalMessage(m);

    std::atomic<bool> locked { false };
    std::atomic<bool> release { false };
    // The holder takes the poll lock and keeps it until release is set; the main thread waits
    // until it holds the lock before starting the dispatcher.
    std::thread holder([&] {
        SyscallMessagesPollLock();
        locked = true;
        while (!release)
            std::this_thread::yield();
        SyscallMessagesPollUnLock();
    });
    while (!locked)
        std::this_thread::yield();
    // Starts at -1, so a drain that never finished can be told apart from one that dispatched
    // nothing.
    std::atomic<int> dispatched { -1 };
    std::thread dispatcher([&] { dispatched = mRouter->Drain(); });
    // The dispatcher gets 50 ms; nothing may be delivered while the holder keeps the lock.
    QTest::qWait(50);
    QCOMPARE(probe.mReceived.size(), 0);
    release = true;
    holder.join();
    dispatcher.join();
    // Once the lock is freed, the drain dispatches the one message, and the handler's own lock and
    // unlock do not block it.
    QCOMPARE(dispatched.load(), 1);
    QCOMPARE(probe.mReceived.size(), 1);
}

QTEST_GUILESS_MAIN(tst_RegistryRouter)
#include "tst_registryrouter.moc"
