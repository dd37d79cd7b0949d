/*
 * Qt Test suite for cSystemBuilder, which takes parameter-linking commands onto a queue, finds
 * each command's source and destination (locally through the registry router, or on a remote unit
 * through find requests sent over the fake network) and then sends the link message. Each test
 * starts with a fresh router fixture, a fake network on which UnitA is connection 3 and UnitB is
 * connection 4, and a builder in abort mode. Draining the router runs the builder's dispatch.
 * AnswerUnitFinds stands in for the remote units by posting replies to the find requests seen so
 * far, so tests alternate Drain and AnswerUnitFinds until a link is made. The checks cover message
 * bytes, value propagation, searches that fail, the three ways an ended connection empties the
 * queue, aborts, the pool-full trace and release callbacks.
 */
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/FakeNetwork.h"
#include "tests/support/HexData.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/ValueObject.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace
{

// Both parameters default to PARAMETER_BASE, which the trace checks print as 4096. The setters'
// bool results are dropped, so callers pass paths short enough to be accepted;
// tooLongPathIsRefused checks those results directly.
sParameterLinkingCommand Command(
    const char* source, const char* destination, UWORD sourceParam = PARAMETER_BASE, UWORD destParam = PARAMETER_BASE)
{
    sParameterLinkingCommand command;
    command.SetSourcePath(source);
    command.SetDestinationPath(destination);
    command.mSourceParam = sourceParam;
    command.mDestParam = destParam;
    return command;
}

// The destination is printed in hex without padding and every other field in decimal, so handle
// 0x42 on connection 4 from builder handle 1 with method 6 and length 10 reads "C4 D42 S1 M6 L10",
// the form the expected strings use.
QString Header(const cZUNetMessage& m)
{
    return QStringLiteral("C%1 D%2 S%3 M%4 L%5")
        .arg(m.mConnectionId)
        .arg(m.mDestination, 0, 16)
        .arg(m.mSource)
        .arg(m.mMethod)
        .arg(m.mLength);
}

// Gives the payload as the spaced hex text that linkMessageBytes_data compares against, for
// example "00 04 00 42 ...".
QString Data(const cZUNetMessage& m)
{
    return ToHex(MessageData(m));
}

} // namespace

class tst_SystemBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test: fresh fixtures, UnitA as connection 3 and UnitB as connection 4 (the
    // ids behind the "C3"/"C4" headers), the answer cursor at zero, and an abort-mode builder.
    void init();
    // Tears down in the reverse order of creation: builder first, then network, then router.
    void cleanup();

    void createdByInitialiseSyscall();
    void burstStartsOnCallerThenRunsOnDispatch();
    void eachBurstSearchesAfresh();
    void linkMessageBytes_data();
    void linkMessageBytes();
    void linkedValuesTravel();
    void notFoundWithoutCallbackTracesOnceAndRetries();
    void notFoundWithCallbackGivesUp();
    void removalOfMissingObjectIsDropped();
    void tooLongPathIsRefused_data();
    void tooLongPathIsRefused();
    void connectionEndDropsOnlyItsCommands();
    void connectionEndMatchesTheWholeUnitName();
    void connectionEndAbandonsSearchWithoutStaleAnswer();
    void connectionEndWhileWaitingOnIt();
    void connectionEndIsToldWhileTheNameIsKnown();
    void lostUnitWithADozenQueued_data();
    void lostUnitWithADozenQueued();
    void dropUnitCommandsBehaviour();
    void delegateChoosesTheBehaviour();
    void longGiveUpChains_data();
    void longGiveUpChains();
    void abortDiscardsEverything();
    void poolsFullReportNamesCurrentLink();
    void releaseAfterEarlierCommands_data();
    void releaseAfterEarlierCommands();

private:
    // Replaces the builder, so a test can choose the connection-terminated behaviour after init
    // has already built one.
    void MakeBuilder(eConnectionTerminatedBehaviour behaviour);
    /// Answers the unit-side find requests the fake network saw since the last call.
    void AnswerUnitFinds(const QMap<QString, UWORD>& handles);

    // Router fixture. Drain delivers the posted messages, which is how the builder's dispatch
    // runs.
    std::unique_ptr<cRouterFixture> mRouter;
    // Fake network with named connections. It records sent messages and find requests and can end
    // a connection.
    std::unique_ptr<cFakeNetwork> mNetwork;
    std::unique_ptr<cSystemBuilder> mBuilder;
    // Index of the first sent message not yet looked at by AnswerUnitFinds. It carries over
    // between calls so that no find request is answered twice.
    int mAnsweredSends = 0;
};

void tst_SystemBuilder::init()
{
    mRouter.reset(new cRouterFixture());
    mNetwork.reset(new cFakeNetwork());
    mNetwork->AddConnection("UnitA", 3);
    mNetwork->AddConnection("UnitB", 4);
    mAnsweredSends = 0;
    MakeBuilder(CONNECTION_TERMINATED_ABORT_COMMANDS);
}

void tst_SystemBuilder::cleanup()
{
    mBuilder.reset();
    mNetwork.reset();
    mRouter.reset();
}

// The explicit reset destroys the old builder before the new one is constructed. With reset(new
// ...) alone, the new builder, registering the same name, would exist while the old one was still
// alive. The null delegate leaves the behaviour argument as the only choice.
void tst_SystemBuilder::MakeBuilder(eConnectionTerminatedBehaviour behaviour)
{
    mBuilder.reset();
    mBuilder.reset(new cSystemBuilder("ZUNet System Builder", 0, 40, behaviour, nullptr));
}

// Only M_REG_FIND_OBJECT requests get a reply. The object name is read from data buffer string 0.
// A name in the map gets M_REPLY_OK with its handle; any other name gets M_REPLY_FAIL with handle
// 0, the QMap default. Each reply goes back to the request's connection and sender, and is only
// delivered by the next Drain.
void tst_SystemBuilder::AnswerUnitFinds(const QMap<QString, UWORD>& handles)
{
    const auto sent = mNetwork->Sent();
    for (; mAnsweredSends < sent.size(); ++mAnsweredSends) {
        const cZUNetMessage& request = sent[mAnsweredSends];
        if (request.mMethod != M_REG_FIND_OBJECT)
            continue;
        const QString name = QString::fromUtf8(request.GetDataBufferString(0));
        const bool known = handles.contains(name);
        mRouter->Router().PostLocalMessage(UnitReply(known ? M_REPLY_OK : M_REPLY_FAIL, request.mConnectionId,
            request.mSource, handles.value(name), known ? 2 : 0));
    }
}

// The fixture's builder and router are dropped first, so that InitialiseSyscall creates the
// globals itself. Afterwards the registry lookup by name must give the global builder's handle.
// UninitialiseSyscall must then clear both globals even with a command still queued.
void tst_SystemBuilder::createdByInitialiseSyscall()
{
    mBuilder.reset();
    mRouter.reset();
    InitialiseSyscall(CONNECTION_TERMINATED_ABORT_COMMANDS, true);
    QVERIFY(gSystemBuilder);
    QCOMPARE(gRegistryRouter->GetHandle("ZUNet System Builder"), gSystemBuilder->GetHandle());
    gSystemBuilder->AddLinkCommandToList(Command("a", "b"), false); // destroyed with the builder
    UninitialiseSyscall();
    QVERIFY(!gSystemBuilder);
    QVERIFY(!gRegistryRouter);
    // Puts a router back so the fixture is complete again for cleanup.
    mRouter.reset(new cRouterFixture());
}

// The first command added to an idle builder starts the search on the caller's thread, so one find
// is already posted when AddLinkCommandToList returns. Commands added while busy only queue. The
// buffer stays at one message and the head stays "s1" until Drain runs them all.
void tst_SystemBuilder::burstStartsOnCallerThenRunsOnDispatch()
{
    std::vector<std::unique_ptr<cValueObject>> objects;
    for (const char* name : { "s1", "d1", "s2", "d2", "s3", "d3" })
        objects.push_back(std::make_unique<cValueObject>(name));
    mBuilder->AddLinkCommandToList(Command("s1", "d1"), false);
    QVERIFY(mBuilder->IsBusy());
    QCOMPARE(mBuilder->GetState(), int(cSystemBuilder::STATE_SEEKING_SOURCE));
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1)); // the first find, sent from here
    mBuilder->AddLinkCommandToList(Command("s2", "d2"), false);
    mBuilder->AddLinkCommandToList(Command("s3", "d3"), false);
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(1));
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString("s1"));

    mRouter->Drain();
    // Even indices are the sources s1, s2, s3. Each must have exactly one inform entry, pointing
    // at the destination that follows it in the list.
    for (int i = 0; i < 6; i += 2) {
        const auto* list = objects[i]->GetInformList(PARAMETER_BASE);
        QCOMPARE(int(list->size()), 1);
        QCOMPARE(list->front().mHandle, objects[i + 1]->GetHandle());
    }
    // Three requested, three made, none queued: the whole burst finished within one Drain.
    QCOMPARE(mBuilder->GetRequested(), ULONG(3));
    QCOMPARE(mBuilder->GetMade(), ULONG(3));
    QCOMPARE(mBuilder->GetQueued(), UWORD(0));
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(mBuilder->GetState(), int(cSystemBuilder::STATE_IDLE));
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString());
}

// The first command is fully made before the old "s" is destroyed.
void tst_SystemBuilder::eachBurstSearchesAfresh()
{
    auto source = std::make_unique<cValueObject>("s");
    cValueObject destination("d");
    mBuilder->AddLinkCommandToList(Command("s", "d"), false);
    mRouter->Drain();
    // "s" comes back under another handle; a new burst must not use the old answer.
    source.reset();
    // "other" is created after the old "s" is gone and before the new one. The last two checks
    // then require the second link to land on the new "s" and nothing on "other".
    cValueObject other("other");
    source = std::make_unique<cValueObject>("s");
    mBuilder->AddLinkCommandToList(Command("s", "d", PARAMETER_BASE, PARAMETER_BASE), false);
    mRouter->Drain();
    QCOMPARE(int(source->GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    QCOMPARE(int(other.GetNumberOfInformListItems(PARAMETER_BASE)), 0);
}

void tst_SystemBuilder::linkMessageBytes_data()
{
    // Source "UnitA/src" is handle 0x21 over connection 3, destination "UnitB/dst" handle 0x42 over
    // connection 4; source parameter 0x1005, destination parameter 0x1000. Builder handle is 1.
    QTest::addColumn<bool>("sync");
    QTest::addColumn<bool>("dataGram");
    QTest::addColumn<bool>("bidirect");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QStringList>("messages"); // header | data, in send order
    // Each link goes to the unit holding the source, from builder handle 1. The rows show method 6
    // for a link and 7 for a removal, both with ten data bytes.
    const QString toSource = "C3 D21 S1 M%1 L10|";
    const QString toDestination = "C4 D42 S1 M%1 L10|";
    // Per the rows: connection 00 04, handle 00 42, parameters 10 00 and 10 05, then the datagram
    // byte and the sync byte. The "datagram" row sets the first of these and the "sync" row the
    // second.
    const QString forward = "00 04 00 42 10 00 10 05 %1 %2";
    // The reverse link mirrors the addresses and parameters and carries the datagram byte, but its
    // last byte stays 00 even when the row asks for sync.
    const QString backward = "00 03 00 21 10 05 10 00 %1 00";
    QTest::newRow("plain") << false << false << false << false
                           << QStringList { toSource.arg(6) + forward.arg("00", "00") };
    QTest::newRow("sync") << true << false << false << false
                          << QStringList { toSource.arg(6) + forward.arg("00", "01") };
    QTest::newRow("datagram") << false << true << false << false
                              << QStringList { toSource.arg(6) + forward.arg("01", "00") };
    QTest::newRow("sync datagram") << true << true << false << false
                                   << QStringList { toSource.arg(6) + forward.arg("01", "01") };
    QTest::newRow("bidirect") << false << false << true << false
                              << QStringList { toSource.arg(6) + forward.arg("00", "00"),
                                     toDestination.arg(6) + backward.arg("00") };
    QTest::newRow("bidirect sync datagram")
        << true << true << true << false
        << QStringList { toSource.arg(6) + forward.arg("01", "01"), toDestination.arg(6) + backward.arg("01") };
    // Removals keep both flag bytes at 00, whatever sync and datagram were asked for.
    QTest::newRow("remove") << false << false << false << true
                            << QStringList { toSource.arg(7) + forward.arg("00", "00") };
    QTest::newRow("remove sync datagram bidirect")
        << true << true << true << true
        << QStringList { toSource.arg(7) + forward.arg("00", "00"), toDestination.arg(7) + backward.arg("00") };
}

void tst_SystemBuilder::linkMessageBytes()
{
    QFETCH(bool, sync);
    QFETCH(bool, dataGram);
    QFETCH(bool, bidirect);
    QFETCH(bool, remove);
    QFETCH(QStringList, messages);
    QCOMPARE(mBuilder->GetHandle(), UWORD(1));
    sParameterLinkingCommand command = Command("UnitA/src", "UnitB/dst", 0x1005, 0x1000);
    command.mSync = sync;
    command.mDataGram = dataGram;
    command.mRemove = remove;
    mBuilder->AddLinkCommandToList(command, bidirect);
    // Three rounds: each Drain lets the builder act on the replies posted in the round before, so
    // the source find, the destination find and the link or links go out in turn.
    for (int round = 0; round < 3; ++round) {
        mRouter->Drain();
        AnswerUnitFinds({ { "src", 0x21 }, { "dst", 0x42 } });
    }
    QStringList links;
    // Find requests are skipped, leaving only link or unlink messages in the order they were sent.
    for (const cZUNetMessage& m : mNetwork->Sent()) {
        if (m.mMethod != M_REG_FIND_OBJECT)
            links << Header(m) + "|" + Data(m);
    }
    QCOMPARE(links, messages);
    // Even with mDataGram set, nothing goes out as a datagram; the flag only appears in the
    // payload.
    QVERIFY(mNetwork->SentDatagrams().isEmpty());
    // A bidirectional command still counts as one made link.
    QCOMPARE(mBuilder->GetMade(), ULONG(1));
}

void tst_SystemBuilder::linkedValuesTravel()
{
    cValueObject a("a");
    cValueObject b("b");
    cValueObject c("c");
    cValueObject d("d");
    a.SetValue(11);
    sParameterLinkingCommand oneWay = Command("a", "b");
    oneWay.mSync = true;
    mBuilder->AddLinkCommandToList(oneWay, false);
    mBuilder->AddLinkCommandToList(Command("c", "d"), true);
    mRouter->Drain();
    QCOMPARE(b.Value(), UWORD(11)); // Sync: the current value at once

    // a is linked only to b, so b's own value 7 is overwritten by a's 5 on delivery, and a keeps
    // 5. For c and d each direction propagates: d's 22 reaches c.
    a.SetValue(5);
    b.SetValue(7); // not linked back
    c.SetValue(21);
    mRouter->Drain();
    d.SetValue(22);
    mRouter->Drain();
    QCOMPARE(b.Value(), UWORD(5));
    QCOMPARE(a.Value(), UWORD(5));
    QCOMPARE(c.Value(), UWORD(22));
    QCOMPARE(d.Value(), UWORD(22));

    // A bidirectional removal undoes both directions, so changes to c and d after it cause no
    // updates on the other side. The repeated a-to-b link is checked on the last line.
    sParameterLinkingCommand unlink = Command("c", "d");
    unlink.mRemove = true;
    mBuilder->AddLinkCommandToList(unlink, true);
    mBuilder->AddLinkCommandToList(Command("a", "b"), false);
    mRouter->Drain();
    const int updates = c.Updates() + d.Updates();
    c.SetValue(1);
    d.SetValue(2);
    mRouter->Drain();
    QCOMPARE(c.Updates() + d.Updates(), updates);
    QCOMPARE(int(a.GetNumberOfInformListItems(PARAMETER_BASE)), 1); // linking twice adds no second entry
}

// With no callback, a source that can't be found is sought again and again: the bounded drain uses
// all 60 steps and the command stays queued. The three trace lines appear only once across all
// those retries.
void tst_SystemBuilder::notFoundWithoutCallbackTracesOnceAndRetries()
{
    cValueObject destination("d");
    cTraceCapture capture;
    sParameterLinkingCommand command = Command("missing", "d");
    command.mSync = true;
    mBuilder->AddLinkCommandToList(command, false);
    QVERIFY(mRouter->Drain(60) == 60); // keeps searching
    QCOMPARE(capture.Lines(),
        (QStringList { "ERROR: Can't find = \"missing\"", "ERROR: mSourcePath = \"missing\", mDestinationPath = \"d\"",
            "ERROR: SourceParam: 4096,  DestParam: 4096,  Remove: False,  Sync: True,  Bidirect: False,  "
            "DataGram: False," }));
    QVERIFY(mBuilder->IsBusy());
    QCOMPARE(mBuilder->GetQueueLength(), 1);

    // Once an object with that name exists, the next retry finds it and the link is made. The
    // trace stays at its three lines.
    cValueObject source("missing");
    mRouter->Drain();
    QCOMPARE(int(source.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(capture.Lines().size(), 3);
}

// With a completion callback, a not-found command is given up instead of retried. The callback
// gets the failed command, nothing is traced, the next command still runs, and the given-up one
// counts in GetMade.
void tst_SystemBuilder::notFoundWithCallbackGivesUp()
{
    cValueObject s1("s1");
    cValueObject s2("s2");
    cValueObject d2("d2");
    QStringList calls;
    sParameterLinkingCommand first = Command("s1", "missing");
    first.mCompletionCallback = [&calls](sParameterLinkingCommand* command) {
        calls << QStringLiteral("%1>%2").arg(command->mSourcePath, command->mDestinationPath);
    };
    sParameterLinkingCommand second = Command("s2", "d2");
    second.mCompletionCallback = first.mCompletionCallback;
    cTraceCapture capture;
    mBuilder->AddLinkCommandToList(first, false);
    mBuilder->AddLinkCommandToList(second, false);
    mRouter->Drain();
    QCOMPARE(calls, QStringList { "s1>missing" }); // a made link never calls back
    QCOMPARE(int(s2.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    QCOMPARE(int(s1.GetNumberOfInformListItems(PARAMETER_BASE)), 0);
    QCOMPARE(mBuilder->GetMade(), ULONG(2));
    QCOMPARE(mBuilder->GetQueued(), UWORD(0));
    QCOMPARE(capture.Lines(), QStringList {});
}

// A removal whose object is missing is traced once (three lines) and dropped without retrying. It
// still counts as made.
void tst_SystemBuilder::removalOfMissingObjectIsDropped()
{
    cTraceCapture capture;
    sParameterLinkingCommand command = Command("missing", "d");
    command.mRemove = true;
    mBuilder->AddLinkCommandToList(command, false);
    mRouter->Drain();
    QCOMPARE(capture.Count("ERROR: Can't find = \"missing\""), 1);
    QCOMPARE(capture.Lines().size(), 3);
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(mBuilder->GetMade(), ULONG(1));
}

void tst_SystemBuilder::tooLongPathIsRefused_data()
{
    QTest::addColumn<bool>("longSource");
    QTest::newRow("source") << true;
    QTest::newRow("destination") << false;
}

void tst_SystemBuilder::tooLongPathIsRefused()
{
    // The path is 6 + 122 = 128 characters, one over the limit, so the matching setter returns
    // false while the other accepts its short path.
    QFETCH(bool, longSource);
    // Cut to 127 characters this would be "UnitA/" + 121 x: an object that may well exist.
    const QByteArray longPath = "UnitA/" + QByteArray(122, 'x');
    sParameterLinkingCommand command;
    QCOMPARE(command.SetSourcePath(longSource ? longPath.constData() : "s"), !longSource);
    QCOMPARE(command.SetDestinationPath(longSource ? "d" : longPath.constData()), longSource);
    int calls = 0;
    command.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
    cTraceCapture capture;
    // The refused command is rejected inside AddLinkCommandToList itself: its callback has run
    // once and it is traced before the call returns. It is not counted as requested, leaves the
    // builder idle and posts nothing.
    mBuilder->AddLinkCommandToList(command, false);
    QCOMPARE(calls, 1);
    QCOMPARE(capture.CountContaining("ERROR: Link path too long (at most 127 characters)"), 1);
    QCOMPARE(mBuilder->GetRequested(), ULONG(0));
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(mRouter->Router().GetNumberOfMessagesInBuffer(), ULONG(0));

    // Exactly 127 characters is still accepted.
    QVERIFY(command.SetSourcePath(QByteArray(127, 's').constData()));
}

// UnitA appears in the source of the first command and the destination of the third, so both go
// through connection 3.
void tst_SystemBuilder::connectionEndDropsOnlyItsCommands()
{
    cValueObject d1("d1");
    cValueObject d2("d2");
    cValueObject s3("s3");
    cValueObject s4("s4");
    cValueObject d4("d4");
    QStringList calls;
    auto callback = [&calls](sParameterLinkingCommand* command) {
        calls << QStringLiteral("%1>%2").arg(command->mSourcePath, command->mDestinationPath);
    };
    for (auto command :
        { Command("UnitA/x", "d1"), Command("UnitB/y", "d2"), Command("s3", "UnitA/z"), Command("s4", "d4") }) {
        command.mCompletionCallback = callback;
        mBuilder->AddLinkCommandToList(command, false);
    }
    mRouter->Drain(); // the search for UnitA/x went out over connection 3
    mNetwork->Clear();
    // In abort mode, both UnitA commands are dropped when connection 3 ends. They count as made (2
    // of 4 requested), and the queue keeps UnitB/y at its head and the local s4 link.
    mNetwork->EndConnection("UnitA", true);
    // Discarded without callbacks, as an abort discards.
    QCOMPARE(calls, QStringList());
    QCOMPARE(mBuilder->GetQueueLength(), 2);
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString("UnitB/y"));
    QCOMPARE(mBuilder->GetRequested(), ULONG(4));
    QCOMPARE(mBuilder->GetMade(), ULONG(2));
    QCOMPARE(mBuilder->GetQueued(), UWORD(2));
    QVERIFY(mBuilder->IsBusy());

    // The other unit's link and the local one are still made.
    for (int round = 0; round < 3; ++round) {
        mRouter->Drain();
        AnswerUnitFinds({ { "y", 0x50 } });
    }
    QCOMPARE(int(s4.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    const auto sent = mNetwork->Sent();
    QCOMPARE(Header(sent.back()), QString("C4 D50 S%1 M6 L10").arg(mBuilder->GetHandle()));
    QCOMPARE(mBuilder->GetMade(), ULONG(4));
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(calls.size(), 0);
    // Nothing was sought through the lost unit again.
    QCOMPARE(mNetwork->FindRequests(), QStringList { "UnitB" });
}

// No Drain runs, so all six are still queued when connection 5 ends.
void tst_SystemBuilder::connectionEndMatchesTheWholeUnitName()
{
    // "Unit" ends: only paths whose part before the first "/" is exactly "Unit" go through it.
    mNetwork->AddConnection("Unit", 5);
    cValueObject unit("Unit");
    cValueObject d("d");
    QStringList calls;
    auto callback = [&calls](sParameterLinkingCommand* command) {
        calls << QStringLiteral("%1>%2").arg(command->mSourcePath, command->mDestinationPath);
    };
    // Only "Unit/y" and "Unit/v" are dropped, leaving four. "Unit" has no "/" and names the local
    // object. In "d/Unit/z" the part before the first "/" is "d". "Uni" and "UnitA" are different
    // names.
    for (auto command : { Command("UnitA/x", "d"), Command("Unit", "d"), Command("d", "Unit/y"),
             Command("d/Unit/z", "d"), Command("Uni/w", "d"), Command("Unit/v", "UnitA/u") }) {
        command.mCompletionCallback = callback;
        mBuilder->AddLinkCommandToList(command, false);
    }
    mNetwork->EndConnection("Unit", true);
    QCOMPARE(calls, QStringList());
    QCOMPARE(mBuilder->GetQueueLength(), 4);
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString("UnitA/x"));
    QCOMPARE(mBuilder->GetMade(), ULONG(2));
    QCOMPARE(mBuilder->GetQueued(), UWORD(4));
}

void tst_SystemBuilder::connectionEndAbandonsSearchWithoutStaleAnswer()
{
    // The head's source is local and its answer already queued when the unit of its destination
    // goes away; the next command's search must not take that answer as its own.
    cValueObject s1("s1");
    cValueObject s2("s2");
    cValueObject d2("d2");
    int calls = 0;
    sParameterLinkingCommand first = Command("s1", "UnitA/x");
    first.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
    mBuilder->AddLinkCommandToList(first, false);
    mBuilder->AddLinkCommandToList(Command("s2", "d2"), false);
    // A bounded drain of one step.
    mRouter->Drain(1); // the registry has answered "s1"; the answer waits in the queue
    mNetwork->EndConnection("UnitA", false);
    QCOMPARE(calls, 0); // discarded without its callback
    mRouter->Drain();
    QCOMPARE(int(s2.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    QCOMPARE(s2.GetInformList(PARAMETER_BASE)->front().mHandle, d2.GetHandle());
    QCOMPARE(int(s1.GetNumberOfInformListItems(PARAMETER_BASE)), 0);
    QVERIFY(!mBuilder->IsBusy());
    // The cache must map "s2" to s2's own handle, not to the handle from the abandoned answer for
    // "s1".
    UWORD connectionId = 0;
    UWORD handle = 0;
    QVERIFY(mBuilder->TryCacheFind("s2", connectionId, handle));
    QCOMPARE(handle, s2.GetHandle());
}

void tst_SystemBuilder::connectionEndWhileWaitingOnIt()
{
    // The search that waited on the ended connection is given up instead of waiting for ever.
    cValueObject d("d");
    cValueObject s2("s2");
    int calls = 0;
    // This search goes out over connection 3 during the first Drain, and no answer is ever posted
    // for it.
    sParameterLinkingCommand first = Command("UnitA/x", "d");
    first.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
    mBuilder->AddLinkCommandToList(first, false);
    mBuilder->AddLinkCommandToList(Command("s2", "d"), false);
    mRouter->Drain();
    mNetwork->EndConnection("UnitA", true);
    QCOMPARE(calls, 0);
    // s2's link is only made after the ended connection releases the waiting search.
    mRouter->Drain();
    QCOMPARE(int(s2.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    QVERIFY(!mBuilder->IsBusy());
}

void tst_SystemBuilder::connectionEndIsToldWhileTheNameIsKnown()
{
    // The fake ends a connection as the connection manager does: the objects are told under the
    // poll lock while the ended connection's name is given by id but no longer found by name.
    struct cWatcher : cNetObject {
        cWatcher()
            : cNetObject("watcher", 0)
        {
        }
        ~cWatcher() override { Unregister(); }
        void ConnectionTerminated(UWORD connectionId, bool lostComms) override
        {
            mName = NetworkGetHostNameFromConnId(connectionId);
            mFound = DoesNetworkConnectionExist("UnitA");
            mLost = lostComms;
        }
        std::string mName;
        bool mFound = true;
        bool mLost = false;
    } watcher;
    mNetwork->EndConnection("UnitA", true);
    // During the notification, id 3 still gives "UnitA" while the name lookup already fails.
    // Afterwards id 3 gives nothing and UnitB keeps id 4.
    QCOMPARE(watcher.mName, std::string("UnitA"));
    QVERIFY(!watcher.mFound);
    QVERIFY(watcher.mLost);
    QCOMPARE(NetworkGetHostNameFromConnId(3), std::string());
    QCOMPARE(NetworkGetHostNameFromConnId(4), std::string("UnitB"));
}

void tst_SystemBuilder::lostUnitWithADozenQueued_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("requestSent");
    QTest::newRow("abort, search gone out") << int(CONNECTION_TERMINATED_ABORT_COMMANDS) << true;
    QTest::newRow("abort, request still queued here") << int(CONNECTION_TERMINATED_ABORT_COMMANDS) << false;
    QTest::newRow("drop at the head, search gone out") << int(CONNECTION_TERMINATED_DROP_UNIT_COMMANDS) << true;
    QTest::newRow("drop at the head, request still queued here")
        << int(CONNECTION_TERMINATED_DROP_UNIT_COMMANDS) << false;
}

void tst_SystemBuilder::lostUnitWithADozenQueued()
{
    // A dozen links to UnitA, then one to UnitB: UnitA's end takes all twelve out of the queue at
    // once (with their callbacks only when dropped at the head), no connection to UnitA is sought
    // again, not even for a request that had not left this process yet, and UnitB's link is made.
    QFETCH(int, behaviour);
    QFETCH(bool, requestSent);
    MakeBuilder(eConnectionTerminatedBehaviour(behaviour));
    cValueObject d("d");
    int calls = 0;
    for (int i = 1; i <= 12; ++i) {
        sParameterLinkingCommand command = Command(QByteArray("UnitA/v" + QByteArray::number(i)).constData(), "d");
        command.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
        mBuilder->AddLinkCommandToList(command, false);
    }
    mBuilder->AddLinkCommandToList(Command("UnitB/y", "d"), false);
    // Without this Drain, the first find is still in the router's buffer when UnitA ends, so
    // FindRequests is empty.
    if (requestSent)
        mRouter->Drain();
    QCOMPARE(mNetwork->FindRequests(), requestSent ? QStringList { "UnitA" } : QStringList());
    mNetwork->Clear();
    mNetwork->EndConnection("UnitA", true);
    // Abort mode drops the twelve without callbacks; drop-unit mode calls back all twelve.
    QCOMPARE(calls, behaviour == CONNECTION_TERMINATED_ABORT_COMMANDS ? 0 : 12);
    QCOMPARE(mBuilder->GetQueueLength(), 1);
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString("UnitB/y"));
    for (int round = 0; round < 3; ++round) {
        mRouter->Drain();
        AnswerUnitFinds({ { "y", 0x50 } });
    }
    QCOMPARE(mNetwork->FindRequests(), QStringList { "UnitB" });
    QVERIFY(!mBuilder->IsBusy());
    // Thirteen made: the twelve dropped UnitA commands plus the UnitB link.
    QCOMPARE(mBuilder->GetMade(), ULONG(13));
    QCOMPARE(mBuilder->GetQueued(), UWORD(0));
    QCOMPARE(Header(mNetwork->Sent().back()), QString("C4 D50 S%1 M6 L10").arg(mBuilder->GetHandle()));
}

void tst_SystemBuilder::dropUnitCommandsBehaviour()
{
    MakeBuilder(CONNECTION_TERMINATED_DROP_UNIT_COMMANDS);
    cValueObject d("d");
    QStringList calls;
    auto callback = [&calls](sParameterLinkingCommand* command) { calls << command->mSourcePath; };
    // UnitA/w comes after a UnitB command, so it is not at the head when UnitA ends.
    for (auto command :
        { Command("UnitA/x", "d"), Command("UnitA/y", "d"), Command("UnitB/z", "d"), Command("UnitA/w", "d") }) {
        command.mCompletionCallback = callback;
        mBuilder->AddLinkCommandToList(command, false);
    }
    mRouter->Drain();
    mNetwork->Clear();
    // Clear empties the sent list, so the answer cursor must start from zero again.
    mAnsweredSends = 0;
    mNetwork->EndConnection("UnitA", true);
    // The commands at the head naming the lost unit are dropped; the third is sought.
    QCOMPARE(calls, (QStringList { "UnitA/x", "UnitA/y" }));
    QCOMPARE(QString(mBuilder->GetHead().mSourcePath), QString("UnitB/z"));
    mRouter->Drain();
    const auto sent = mNetwork->Sent();
    // The one message sent after the end is the search for UnitB, over connection 4. The queue
    // keeps UnitB/z and UnitA/w.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].mConnectionId, UWORD(4));
    QCOMPARE(mBuilder->GetQueueLength(), 2);
}

void tst_SystemBuilder::delegateChoosesTheBehaviour()
{
    // Records every connection id it is asked about. Connection 3 gets the cast value 2; any other
    // id gets abort.
    struct cDelegate : cConnectionTerminatedBehaviourDelegate {
        eConnectionTerminatedBehaviour GetConnectionTerminatedBehaviour(UWORD connectionId) override
        {
            asked << connectionId;
            return connectionId == 3 ? eConnectionTerminatedBehaviour(2) : CONNECTION_TERMINATED_ABORT_COMMANDS;
        }
        QList<UWORD> asked;
    } delegate;
    mBuilder.reset();
    mBuilder.reset(new cSystemBuilder("ZUNet System Builder", 0, 40, CONNECTION_TERMINATED_ABORT_COMMANDS, &delegate));
    int calls = 0;
    for (auto command : { Command("UnitA/x", "UnitB/y"), Command("UnitB/z", "UnitA/w") }) {
        command.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
        mBuilder->AddLinkCommandToList(command, false);
    }
    mRouter->Drain();
    mNetwork->EndConnection("UnitA", true); // any other value: the queue is left alone
    QCOMPARE(calls, 0);
    QCOMPARE(mBuilder->GetQueueLength(), 2);
    // Under abort, both commands go, since each names UnitB on one side. Neither callback runs.
    mNetwork->EndConnection("UnitB", true);
    QCOMPARE(calls, 0);
    QCOMPARE(mBuilder->GetQueueLength(), 0);
    QVERIFY(!mBuilder->IsBusy());
    // The delegate is asked once per ended connection, in the order they ended.
    QCOMPARE(delegate.asked, (QList<UWORD> { 3, 4 }));
}

void tst_SystemBuilder::longGiveUpChains_data()
{
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<bool>("calledBack");
    QTest::newRow("drop unit commands") << int(CONNECTION_TERMINATED_DROP_UNIT_COMMANDS) << true;
    QTest::newRow("drop commands through the connection") << int(CONNECTION_TERMINATED_ABORT_COMMANDS) << false;
}

void tst_SystemBuilder::longGiveUpChains()
{
    QFETCH(int, behaviour);
    QFETCH(bool, calledBack);
    MakeBuilder(eConnectionTerminatedBehaviour(behaviour));
    constexpr int kCommands = 200000; // a call per dropped command would overflow the stack
    int calls = 0;
    sParameterLinkingCommand command = Command("UnitA/x", "d");
    command.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
    for (int i = 0; i < kCommands; ++i)
        mBuilder->AddLinkCommandToList(command, false);
    // The first search goes out over UnitA before the connection ends, so the ending finds all
    // 200000 commands naming UnitA.
    mRouter->Drain();
    mNetwork->EndConnection("UnitA", true);
    QCOMPARE(calls, calledBack ? kCommands : 0);
    QCOMPARE(mBuilder->GetQueueLength(), 0);
    QVERIFY(!mBuilder->IsBusy());
    // Every dropped command counts as made, whichever behaviour removed it.
    QCOMPARE(mBuilder->GetMade(), ULONG(kCommands));
}

void tst_SystemBuilder::abortDiscardsEverything()
{
    int calls = 0;
    sParameterLinkingCommand command = Command("UnitA/x", "UnitB/y");
    command.mCompletionCallback = [&calls](sParameterLinkingCommand*) { ++calls; };
    for (int i = 0; i < 3; ++i)
        mBuilder->AddLinkCommandToList(command, false);
    mRouter->Drain();
    // Discards the head and the rest of the queue without callbacks. The builder returns to idle
    // with no seek in progress, while the requested count keeps the three.
    mBuilder->AbortAllLinksAndExitbusy();
    QCOMPARE(calls, 0);
    QCOMPARE(mBuilder->GetQueueLength(), 0);
    QCOMPARE(mBuilder->GetState(), int(cSystemBuilder::STATE_IDLE));
    QVERIFY(!mBuilder->IsBusy());
    QVERIFY(!mBuilder->IsSeekBusy());
    QCOMPARE(mBuilder->GetRequested(), ULONG(3));
    QCOMPARE(mBuilder->GetQueued(), UWORD(0));
    // The abandoned search's answer, arriving now, starts nothing.
    AnswerUnitFinds({ { "x", 5 } });
    mRouter->Drain();
    QVERIFY(!mBuilder->IsBusy());
    QCOMPARE(mBuilder->GetState(), int(cSystemBuilder::STATE_IDLE));
}

void tst_SystemBuilder::poolsFullReportNamesCurrentLink()
{
    mBuilder.reset();
    mRouter.reset();
    // The router is rebuilt with a single small message in its pool, and the builder after it so
    // that it uses the new router.
    mRouter.reset(new cRouterFixture(cRouterFixture::OneSmallMessagePool()));
    MakeBuilder(CONNECTION_TERMINATED_ABORT_COMMANDS);
    // Makes this builder the global one, so the pool-full report can name its current link.
    SetSystemBuilder(mBuilder.get());
    sParameterLinkingCommand command = Command("UnitA/src", "dst", 0x1002, 0x1000);
    command.mSync = true;
    // The bidirectional sync command's find takes the only small message, so posting m fails and
    // produces the report.
    mBuilder->AddLinkCommandToList(command, true); // its find takes the only small message
    cTraceCapture capture;
    cZUNetMessage m(3);
    m.SetAddress(0, 0, 0, PARAMETER_BASE);
    mRouter->Router().PostLocalMessage(m);
    // Clears the global before cleanup destroys mBuilder, so it does not point at a freed builder.
    gSystemBuilder = nullptr;
    // The report gives the failing message (length 3, method 4096), the current link with its
    // flags, and the counters: one requested, none made, one queued.
    QCOMPARE(capture.Lines(),
        (QStringList { "ERROR: Mess Pools Full", "ERROR: Message Pools Full, Length: 3,  CID:0, S:0, D:0, M:4096",
            "ERROR: SysBuild is busy. Current link is:",
            "ERROR: mSourcePath = \"UnitA/src\", mDestinationPath = \"dst\"",
            "ERROR: SourceParam: 4098,  DestParam: 4096,  Remove: False,  Sync: True,  Bidirect: True,  DataGram: "
            "False,",
            "ERROR: SysBuild LinkPerformance:-  Requested: 1   Made: 0   Queued: 1" }));
}

namespace
{
/// How the commands queued before a release leave the queue.
enum eEnding { kMade, kGivenUp, kMissingRemoval, kConnectionEnded, kAborted, kBuilderGone };
} // namespace

void tst_SystemBuilder::releaseAfterEarlierCommands_data()
{
    QTest::addColumn<int>("ending");
    // GetMade as read inside the release callback. A value of 2 means both earlier commands had
    // left the queue and the third had not yet been made. A value of 0 means abort or destruction
    // ran the release with nothing made.
    QTest::addColumn<int>("madeWhenReleased");
    QTest::newRow("made") << int(kMade) << 2;
    QTest::newRow("given up") << int(kGivenUp) << 2;
    QTest::newRow("removal of a missing object") << int(kMissingRemoval) << 2;
    QTest::newRow("their connection ended") << int(kConnectionEnded) << 2;
    QTest::newRow("aborted") << int(kAborted) << 0;
    QTest::newRow("builder gone") << int(kBuilderGone) << 0;
}

// A release waits for every command queued before it, however each leaves the queue, and not for
// those queued after it.
void tst_SystemBuilder::releaseAfterEarlierCommands()
{
    QFETCH(int, ending);
    QFETCH(int, madeWhenReleased);
    cValueObject s1("s1");
    cValueObject d1("d1");
    cValueObject s3("s3");
    cValueObject d3("d3");
    int releases = 0;
    ULONG made = 0;
    QVERIFY(!mBuilder->ReleaseAfterQueuedCommands([&] { ++releases; })); // nothing queued: not kept

    // Only how the second command leaves the queue varies: made, given up through its empty
    // callback, dropped as a missing removal, or dropped when UnitA ends.
    sParameterLinkingCommand second = Command("s1", "d1");
    if (ending == kGivenUp) {
        second = Command("s1", "missing");
        second.mCompletionCallback = [](sParameterLinkingCommand*) {};
    } else if (ending == kMissingRemoval) {
        second = Command("missing", "d1");
        second.mRemove = true;
    } else if (ending == kConnectionEnded) {
        second = Command("UnitA/x", "d1");
    }
    cTraceCapture capture;
    mBuilder->AddLinkCommandToList(Command("s1", "d1"), false);
    mBuilder->AddLinkCommandToList(second, false);
    cSystemBuilder* builder = mBuilder.get();
    // With two commands queued, the release is kept and ReleaseAfterQueuedCommands returns true.
    QVERIFY(mBuilder->ReleaseAfterQueuedCommands([&releases, &made, builder] {
        ++releases;
        made = builder->GetMade();
    }));
    // Queued after the release, so the release must not wait for it.
    mBuilder->AddLinkCommandToList(Command("s3", "d3"), false);
    QCOMPARE(releases, 0);

    if (ending == kAborted) {
        mBuilder->AbortAllLinksAndExitbusy();
    } else if (ending == kBuilderGone) {
        // Destroying the builder must still run the pending release once.
        mBuilder.reset();
    } else {
        mRouter->Drain();
        // The second Drain, after UnitA ends, makes the third command, whose link to s3 is checked
        // next.
        if (ending == kConnectionEnded)
            mNetwork->EndConnection("UnitA", true);
        mRouter->Drain();
        QCOMPARE(int(s3.GetNumberOfInformListItems(PARAMETER_BASE)), 1);
    }
    QCOMPARE(releases, 1);
    QCOMPARE(made, ULONG(madeWhenReleased));
    // In every case where the builder survives, the queue ends empty.
    QVERIFY(!mBuilder || mBuilder->GetQueueLength() == 0);
}

QTEST_GUILESS_MAIN(tst_SystemBuilder)
#include "tst_systembuilder.moc"
