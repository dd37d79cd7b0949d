/*
 * Tests the worker thread that answers config requests by streaming a config file back in numbered
 * chunks. There are two kinds of request: a full reply sends the file as it stands. A runner reply
 * builds a cut-down document with the units, the layouts that fit a device type, user and scene,
 * and the resources those layouts use. The helpers queue a request, pump the router fixture until
 * the probe runner has a final chunk or a failure, then join the chunk payloads and check their
 * numbering. The tests cover chunk boundaries, failures, scene-change notices, dropping a closed
 * connection's queued replies, idle waits, and reading many chunks in one call.
 */
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Global/ReplyWorkerThread.h"
#include "tests/support/HexData.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/quendle/TestConfigManager.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Quendle;

namespace
{

// The fixed start that every expected runner reply begins with, up to and including the opened
// Units element; Expected appends the rest.
const QByteArray kUnitsHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<QuendleConfig version=\"1.3.1\" appVersion=\"1.3.1\" allowUserList=\"true\">\n"
                              "    <UIOptions showTitle=\"1\"/>\n"
                              "    <Units>\n";

/// A reply as the runner sees it: the chunks' bytes concatenated, checked for numbering.
struct sDownload {
    // Payloads of the successful chunks in arrival order, each without its 4-byte header.
    QByteArray mBytes;
    // Counts only M_REPLY_OK messages of at least 4 bytes; a failure message adds nothing.
    int mChunks = 0;
    bool mFailed = false;
    // Becomes false once any chunk's index is not the count seen so far, or exceeds the last index
    // it announces.
    bool mNumberingOk = true;
};

// Joins a received reply. Each chunk starts with two UWORDs: its own index and the last index. For
// example, a three-chunk reply must arrive as (0,2), (1,2), (2,2). A failure only sets the flag,
// and later messages are still read.
sDownload Collect(const QVector<cZUNetMessage>& received)
{
    sDownload download;
    for (const cZUNetMessage& message : received) {
        if (message.mMethod == M_REPLY_FAIL) {
            download.mFailed = true;
            continue;
        }
        // Other methods, and messages too short to hold the header, are skipped rather than
        // treated as errors.
        if (message.mMethod != M_REPLY_OK || message.mLength < 4)
            continue;
        const int index = message.GetDataBufferUWORD(0);
        const int last = message.GetDataBufferUWORD(2);
        if (index != download.mChunks || index > last)
            download.mNumberingOk = false;
        ++download.mChunks;
        download.mBytes.append(reinterpret_cast<const char*>(message.mDataBuffer) + 4, message.mLength - 4);
    }
    return download;
}

// A reply is over when a failure arrives or when a chunk's index equals its last index. An empty
// file still ends, because its single chunk is (0,0).
bool ChunksComplete(const QVector<cZUNetMessage>& received)
{
    for (const cZUNetMessage& message : received) {
        if (message.mMethod == M_REPLY_FAIL)
            return true;
        if (message.mMethod == M_REPLY_OK && message.mLength >= 4
            && message.GetDataBufferUWORD(0) == message.GetDataBufferUWORD(2))
            return true;
    }
    return false;
}

} // namespace

// Every test gets a fresh copy of the runner config in a temporary directory, a started worker,
// and a probe runner to receive replies.
class tst_ReplyWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void runnerReply_data();
    void runnerReply();
    void heldResourcesAreLeftOut();
    void chunking_data();
    void chunking();
    void missingAndUnreadableFiles();
    void sceneChangeTellsOnlyRunnersWhoseLayoutsChange();
    void connectionEndDropsQueuedReplies();
    void waitUntilIdleReturnsWithEveryReplySent();
    void chunksAskedForManyAtOnce_data();
    void chunksAskedForManyAtOnce();

private:
    // Queues a runner reply addressed to the probe runner and blocks until the whole download has
    // arrived; held names resources the runner already has.
    sDownload Request(UBYTE deviceType, const std::string& user, const std::set<int>& held = {});
    // Each call clears the runner's received list, so the next request is collected on its own.
    sDownload WaitForReply();
    // Builds the exact bytes a runner reply should contain for the given units and layouts block
    // and resource ids.
    QByteArray Expected(const QByteArray& unitsAndLayouts, const QList<int>& resources);

    std::unique_ptr<cRouterFixture> mRouter;
    std::unique_ptr<cFakeUnitServices> mServices;
    std::unique_ptr<cReplyWorkerThread> mWorker;
    std::unique_ptr<cProbeObject> mRunner;
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
};

void tst_ReplyWorker::init()
{
    mRouter = std::make_unique<cRouterFixture>();
    mServices = std::make_unique<cFakeUnitServices>();
    mDir = std::make_unique<QTemporaryDir>();
    // The file is a copy so that tests can rewrite it, delete it or put a directory in its place
    // without touching the test data.
    mPath = mDir->filePath(QStringLiteral("config.xml"));
    QVERIFY(QFile::copy(TestDataPath(QStringLiteral("config/runner.xml")), mPath));
    // This worker gets no file lock; the scene-change and connection-end tests build their own
    // worker with one.
    mWorker = std::make_unique<cReplyWorkerThread>(0, 0, mPath, nullptr);
    mWorker->start();
    mRunner = std::make_unique<cProbeObject>("Runner");
    mRunner->mSwallowAll = true;
}

void tst_ReplyWorker::cleanup()
{
    // The worker goes first, while the runner, services and router it may still be delivering to
    // are all alive.
    mWorker.reset();
    mRunner.reset();
    mServices.reset();
    mRouter.reset();
}

sDownload tst_ReplyWorker::WaitForReply()
{
    // QTRY_VERIFY returns from the enclosing function on failure, which cannot compile in a
    // function that returns sDownload; the void lambda takes that return. The comma operator
    // drains the router on every retry before checking for a final chunk.
    [&] { QTRY_VERIFY_WITH_TIMEOUT((mRouter->Drain(), ChunksComplete(mRunner->mReceived)), 10000); }();
    // A last drain picks up anything routed after the condition first held.
    mRouter->Drain();
    const sDownload download = Collect(mRunner->mReceived);
    mRunner->mReceived.clear();
    return download;
}

sDownload tst_ReplyWorker::Request(UBYTE deviceType, const std::string& user, const std::set<int>& held)
{
    cZUNetMessage reply;
    // The arguments are connection id, destination, source and method; the destination is the
    // probe runner's handle, so the chunks come back to it.
    reply.SetAddress(0, mRunner->GetHandle(), 0, M_REPLY_OK);
    mWorker->AddRunnerReplyToQueue(reply, deviceType, user, held);
    return WaitForReply();
}

// Each resource line is copied whole from the config file, with its indentation and newline, and
// placed in the order of resources rather than file order. An id with no line adds nothing.
QByteArray tst_ReplyWorker::Expected(const QByteArray& unitsAndLayouts, const QList<int>& resources)
{
    QFile file(mPath);
    file.open(QIODevice::ReadOnly);
    QMap<int, QByteArray> resourceLines;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        for (int id : resources) {
            if (line.contains("<Resource id=\"" + QByteArray::number(id) + "\""))
                resourceLines[id] = line;
        }
    }
    QByteArray out = kUnitsHead + unitsAndLayouts + "    <Resources>\n";
    for (int id : resources)
        out += resourceLines.value(id);
    // The closing tag has no newline after it, matching the last line of the file as served.
    return out + "    </Resources>\n</QuendleConfig>";
}

void tst_ReplyWorker::runnerReply_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("scene");
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QByteArray>("layouts");
    QTest::addColumn<QList<int>>("resources");

    // Unit 1 carries the finder address that runnerReply sets on the fake services for mixer-a.
    const QByteArray units
        = "        <Unit id=\"1\" nameOrIpAddress=\"mixer-a\" type=\"tarvo\"  unitFinderIpAddress=\"10.77.0.5\"  "
          "primaryUnit=\"1\"/>\n"
          "        <Unit id=\"2\" nameOrIpAddress=\"mixer-b\" type=\"corvo32\"  primaryUnit=\"0\"/>\n"
          "        <Unit id=\"3\" nameOrIpAddress=\"10.77.0.9\" type=\"corvo16\" primaryUnit=\"0\"/>\n"
          "    </Units>\n"
          "    <Layouts>\n";
    const QByteArray band
        = "        <Layout name=\"Band desk\" allUsers=\"0\" users=\"Alice,Bob\" desktop=\"1\" phone=\"0\" "
          "tablet=\"0\" "
          "allScenes=\"1\">\n"
          "            <Widget id=\"1\" type=\"image\" imageResourceId=\"7\" x=\"0\" y=\"0\" w=\"0.5\" h=\"0.5\"/>\n"
          "            <Widget id=\"2\" type=\"image\" imageResourceId=\"7\" x=\"0.5\" y=\"0\" w=\"0.5\" h=\"0.5\"/>\n"
          "        </Layout>\n";
    const QByteArray everyone
        = "        <Layout name=\"Everyone desk\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
          "            <Widget id=\"1\" type=\"zunet_button\" onResourceId=\"8\" offResourceId=\"9\" x=\"0\" y=\"0\" "
          "w=\"1\" h=\"1\"/>\n"
          "        </Layout>\n";
    const QByteArray portrait
        = "        <Layout name=\"Phone portrait\" allUsers=\"1\" phone=\"1\" orientation=\"1\" scenes=\"3-5\">\n"
          "            <Widget id=\"1\" type=\"image\" imageResourceId=\"10\" x=\"0\" y=\"0\" w=\"1\" h=\"1\"/>\n"
          "        </Layout>\n";
    const QByteArray landscape
        = "        <Layout name=\"Phone landscape\" allUsers=\"1\" phone=\"1\" orientation=\"2\" allScenes=\"1\"/>\n";
    const QByteArray intro = "        <Layout name=\"Phone intro\" allUsers=\"1\" phone=\"1\" orientation=\"0\" "
                             "scenes=\"&quot;Intro*&quot;\"/>\n";
    const QByteArray close = "    </Layouts>\n";

    // Bob is listed on Band desk, whose two widgets share image 7; resource 7 must appear only
    // once.
    QTest::newRow("desktop, listed user: first match only")
        << 0 << "Bob" << 0 << "" << units + band + close << QList<int> { 7 };
    // Matching on the user list is case-sensitive: "bob" is not Bob, so only the all-users layout
    // fits and brings its on and off images 8 and 9.
    QTest::newRow("desktop, user not listed")
        << 0 << "bob" << 0 << "" << units + everyone + close << QList<int> { 8, 9 };
    QTest::newRow("phone, landscape only, file's closing line")
        << 1 << "Carol" << 0 << "" << units + landscape + close << QList<int> {};
    // Scene 4 lies inside scenes "3-5", so the portrait layout joins the landscape one.
    QTest::newRow("phone, scene range covers both orientations")
        << 1 << "Carol" << 4 << "" << units + portrait + landscape + close << QList<int> { 10 };
    // With scene 5 the test expects the "3-5" layout to be left out, leaving only landscape.
    QTest::newRow("phone, scene 5 is past the range")
        << 1 << "Carol" << 5 << "" << units + landscape + close << QList<int> {};
    // The scene name "Intro 2" matches the quoted pattern Intro*, so the intro layout is sent as
    // well as the all-scenes landscape.
    QTest::newRow("phone, wildcard scene name")
        << 1 << "Carol" << 1 << "Intro 2" << units + landscape + intro + close << QList<int> {};
    // With no matching layout the Layouts element is still opened and closed, empty.
    QTest::newRow("tablet, no match") << 2 << "Carol" << 0 << "" << units + close << QList<int> {};
}

void tst_ReplyWorker::runnerReply()
{
    QFETCH(int, deviceType);
    QFETCH(QString, user);
    QFETCH(int, scene);
    QFETCH(QString, sceneName);
    QFETCH(QByteArray, layouts);
    QFETCH(QList<int>, resources);

    // The unit finder reports mixer-a at the address the expected unit line holds.
    mServices->SetFoundUnit(QStringLiteral("mixer-a"), QStringLiteral("10.77.0.5"));
    mWorker->SetCurrentSceneNumberAndName(UWORD(scene), sceneName.toStdString(), {}, 0);
    const sDownload download = Request(UBYTE(deviceType), user.toStdString());
    QVERIFY(!download.mFailed);
    QVERIFY(download.mNumberingOk);
    QCOMPARE(QString::fromUtf8(download.mBytes), QString::fromUtf8(Expected(layouts, resources)));

    // Besides an exact byte match, the reply must parse as well-formed XML and must not contain
    // the word the full file holds; see connectionEndDropsQueuedReplies.
    QXmlStreamReader reader(download.mBytes);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY(!download.mBytes.contains("password"));
}

void tst_ReplyWorker::heldResourcesAreLeftOut()
{
    // Carol is not on any user list, so she gets the all-users desk layout with resources 8 and 9.
    // Holding 8 leaves exactly one resource, 9.
    const sDownload download = Request(0, "Carol", { 8 });
    QVERIFY(download.mBytes.contains("<Resource id=\"9\""));
    QVERIFY(!download.mBytes.contains("<Resource id=\"8\""));
    QCOMPARE(download.mBytes.count("<Resource "), 1);
}

void tst_ReplyWorker::chunking_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("chunks");
    // The boundaries the test expects: 32000 bytes fit one chunk, 32001 need two, 64001 need
    // three. An empty file still gives one chunk.
    QTest::newRow("empty file") << 0 << 1;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("exactly one chunk") << 32000 << 1;
    QTest::newRow("one byte more") << 32001 << 2;
    QTest::newRow("three chunks") << 64001 << 3;
}

void tst_ReplyWorker::chunking()
{
    QFETCH(int, size);
    QFETCH(int, chunks);
    QByteArray content(size, 'x');
    // A repeating a–z pattern, so a chunk sent out of order or twice changes the joined bytes.
    for (int i = 0; i < size; ++i)
        content[i] = char('a' + i % 26);
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    const cZUNetMessage reply = LocalReplyOk(mRunner->GetHandle());
    // A full reply sends the file byte for byte, so the joined payload must equal what was
    // written.
    mWorker->AddFullReplyToQueue(reply);
    const sDownload download = WaitForReply();
    QCOMPARE(download.mChunks, chunks);
    QVERIFY(download.mNumberingOk);
    QCOMPARE(download.mBytes, content);
}

void tst_ReplyWorker::missingAndUnreadableFiles()
{
    // A missing file is not an error: the reply is one empty chunk.
    QFile::remove(mPath);
    sDownload download = Request(0, "Bob");
    QCOMPARE(download.mChunks, 1);
    QVERIFY(download.mBytes.isEmpty());

    // A file that exists but cannot be opened: a directory of that name.
    QDir(mDir->path()).mkdir(QStringLiteral("config.xml"));
    // A file inside the directory makes the config path a directory that is not empty.
    QFile(mPath + "/x").open(QIODevice::WriteOnly);
    cTraceCapture traces;
    download = Request(0, "Bob");
    QVERIFY(download.mFailed);
    QCOMPARE(download.mChunks, 0);
    // An unopenable file ends the reply with a failure, no chunks and exactly one error trace.
    QCOMPARE(traces.Count(QStringLiteral("ERROR: Could not open quendle config file")), 1);
}

void tst_ReplyWorker::sceneChangeTellsOnlyRunnersWhoseLayoutsChange()
{
    // The worker holds the file lock while it works; holding it here keeps the worker from
    // starting on the first scene change before the second one is queued.
    QMutex fileLock;
    // The test's worker is replaced by one that shares fileLock, which this test can then hold to
    // keep items queued.
    mWorker.reset(new cReplyWorkerThread(0, 0, mPath, &fileLock));
    mWorker->start();
    cProbeObject desk("Desk runner");
    desk.mSwallowAll = true;
    auto requestFor = [&](cProbeObject& runner, UBYTE deviceType) {
        const cZUNetMessage reply = LocalReplyOk(runner.GetHandle());
        mWorker->AddRunnerReplyToQueue(reply, deviceType, "Carol", {});
    };
    // Each runner first receives its own reply, so the worker has a device type and user on record
    // for it.
    requestFor(*mRunner, Phone);
    WaitForReply();
    requestFor(desk, Desktop);
    QTRY_VERIFY((mRouter->Drain(), ChunksComplete(desk.mReceived)));
    desk.mReceived.clear();

    // Each entry is connection 0, the runner's handle, its device type and user.
    const std::list<sRunnerInformItem> runners { { 0, mRunner->GetHandle(), Phone, "Carol" },
        { 0, desk.GetHandle(), Desktop, "Carol" } };
    // Two changes queued before the worker gets to them: one pass, for the newer scene.
    cProbeObject blocker("Blocker");
    blocker.mSwallowAll = true;
    const cZUNetMessage blockerReply = LocalReplyOk(blocker.GetHandle());
    fileLock.lock();
    mWorker->AddFullReplyToQueue(blockerReply); // taken (or still queued): waits for the lock
    mWorker->AddSceneChangedQueueItem(runners, 9, "", 77);
    mWorker->SetCurrentSceneNumberAndName(4, "Verse", runners, 77);
    fileLock.unlock();
    // Waits until exactly one message has reached the phone runner.
    QTRY_VERIFY((mRouter->Drain(), mRunner->mReceived.size() == 1));
    // The notice is M_SCENE_CHANGED with source 77, the last argument given, and an empty payload.
    // Only the phone runner gets one; the desk runner's all-scenes layout is the same in every
    // scene.
    QCOMPARE(mRunner->mReceived[0].mMethod, UWORD(M_SCENE_CHANGED));
    QCOMPARE(mRunner->mReceived[0].mSource, UWORD(77));
    QCOMPARE(mRunner->mReceived[0].mLength, UWORD(0));
    QCOMPARE(mWorker->GetCurrentSceneNumber(), UWORD(4));
    QCOMPARE(mWorker->GetCurrentSceneName(), std::string("Verse"));

    // The worker handles items in order: once a later reply is out, the scene pass is over.
    cProbeObject fence("Fence");
    fence.mSwallowAll = true;
    const cZUNetMessage reply = LocalReplyOk(fence.GetHandle());
    mWorker->AddFullReplyToQueue(reply);
    QTRY_VERIFY((mRouter->Drain(), ChunksComplete(fence.mReceived)));
    QCOMPARE(mRunner->mReceived.size(), 1);
    QCOMPARE(desk.mReceived.size(), 0);
    // The worker holds a pointer to the local mutex, so it must be destroyed before the mutex goes
    // out of scope.
    mWorker.reset(); // before the file lock goes
}

void tst_ReplyWorker::connectionEndDropsQueuedReplies()
{
    // Hold the worker on the file lock so the replies stay queued.
    QMutex fileLock;
    mWorker.reset(new cReplyWorkerThread(0, 0, mPath, &fileLock));
    mWorker->start();
    fileLock.lock();
    const cZUNetMessage reply = LocalReplyOk(mRunner->GetHandle());
    mWorker->AddRunnerReplyToQueue(reply, Desktop, "Bob", {}); // taken (or still queued): waits for the lock
    mWorker->AddRunnerReplyToQueue(reply, Desktop, "Bob", {}); // stays queued
    // Ends connection 0 while both runner replies are held. The test then requires that neither
    // reaches the runner, even one the worker had already taken.
    mWorker->ConnectionTerminated(0);
    fileLock.unlock();
    // The file lock is released, so this reply is served at once.
    mWorker->AddFullReplyToQueue(reply); // a newcomer's request after the end goes through
    const sDownload download = WaitForReply();
    QCOMPARE(download.mChunks, 1);
    QVERIFY(download.mBytes.startsWith("<?xml"));
    QVERIFY(download.mBytes.contains("password")); // the whole file: only the second request was served
}

void tst_ReplyWorker::waitUntilIdleReturnsWithEveryReplySent()
{
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    cProbeObject editor("Editor");
    editor.mSwallowAll = true;
    mWorker->AddFullReplyToQueue(LocalReplyOk(editor.GetHandle()));
    mWorker->AddRunnerReplyToQueue(LocalReplyOk(mRunner->GetHandle()), Desktop, "Carol", {});
    // WaitUntilIdle returns only after both queued replies have been handed to the router in full,
    // so a single drain below is enough.
    mWorker->WaitUntilIdle();
    // No waiting from here on: both replies are in the queue whole.
    mRouter->Drain();
    const sDownload editorDownload = Collect(editor.mReceived);
    QVERIFY(editorDownload.mNumberingOk);
    QCOMPARE(editorDownload.mBytes, whole);
    QVERIFY(ChunksComplete(mRunner->mReceived));
    QVERIFY(Collect(mRunner->mReceived).mBytes.startsWith("<?xml"));

    // An idle worker: the wait returns at once, and a connection's end leaves it idle.
    mWorker->WaitUntilIdle();
    mWorker->ConnectionTerminated(0);
    // After ConnectionTerminated, a worker with nothing queued must still report idle; otherwise
    // this call would block the test.
    mWorker->WaitUntilIdle();
}

void tst_ReplyWorker::chunksAskedForManyAtOnce_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<qint64>("fileSize"); // the file as it is when the chunks are read
    QTest::addColumn<int>("wholeChunks"); // before M_REPLY_FAIL; -1: no failure
    // Each file size is tried with one, three and sixteen chunk slots per call, so whether ranges
    // are read together cannot depend on batch size.
    for (int most : { 1, 3, 16 }) {
        const QByteArray name = QByteArray::number(most) + " at once";
        QTest::newRow(name + ", whole file") << most << qint64(200000) << -1;
        // The second range lies past the end: the chunk that holds its first byte fails.
        QTest::newRow(name + ", second range gone") << most << qint64(90000) << 2;
        // Half of the second range is left: the chunk with its missing part fails.
        QTest::newRow(name + ", second range cut") << most << qint64(120000) << 2;
    }
}

// A link asks the reply for many chunks at once; their bytes from the file, in ranges apart and
// side by side, are read together. The chunks are those one at a time gives, and bytes the file no
// longer holds end the reply with a failure after the whole chunks before them.
void tst_ReplyWorker::chunksAskedForManyAtOnce()
{
    QFETCH(int, most);
    QFETCH(qint64, fileSize);
    QFETCH(int, wholeChunks);
    // Every byte is derived from its position, so a range read from the wrong offset compares
    // unequal.
    QByteArray content(200000, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char((i * 2654435761u) >> 11);
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    sRunnerConfigPlan plan;
    // The planned reply is middle text, the file ranges in order, then the tail. Ranges 5000+35000
    // and 40000+35000 touch, giving 70000 bytes in a row; the third starts at 100000. The total is
    // 1000+70000+50000+500 = 121500.
    plan.mMiddle = QByteArray(1000, 'm');
    // Two ranges side by side, one apart.
    plan.mResourcePositions = { 5000, 40000, 100000 };
    plan.mResourceLengths = { 35000, 35000, 50000 };
    plan.mTail = QByteArray(500, 't');
    const QByteArray expected
        = plan.mMiddle + content.mid(5000, 70000) + content.mid(100000, 50000) + plan.mTail; // 121500 bytes
    // The source is opened before the resize, so the open handle reads a file that has already
    // shrunk.
    auto source = std::make_unique<QFile>(mPath);
    QVERIFY(source->open(QIODevice::ReadOnly));
    QVERIFY(QFile::resize(mPath, fileSize));
    cZUNetMessage reply;
    reply.SetAddress(5, 6, 7, M_REPLY_OK);
    cReplyChunks chunks(reply, std::move(source), plan);

    // One buffer per slot, each as large as the largest chunk payload.
    std::vector<std::vector<UBYTE>> buffers(std::size_t(most), std::vector<UBYTE>(chunks.MostDataLength()));
    std::vector<UBYTE*> data;
    for (auto& buffer : buffers)
        data.push_back(buffer.data());
    std::vector<cZUNetMessage> messages(buffers.size());
    QVector<cZUNetMessage> received;
    for (int round = 0; round < 100; ++round) {
        // Every message must keep the reply's connection, destination and source: 5, 6 and 7.
        const int given = chunks.NextMany(messages.data(), data.data(), most);
        QVERIFY(given >= 0 && given <= most);
        for (int i = 0; i < given; ++i) {
            QCOMPARE(messages[std::size_t(i)].mConnectionId, UWORD(5));
            QCOMPARE(messages[std::size_t(i)].mDestination, UWORD(6));
            QCOMPARE(messages[std::size_t(i)].mSource, UWORD(7));
            // Payloads are copied out because the buffers are reused on the next round.
            cZUNetMessage copy(messages[std::size_t(i)].mLength);
            copy.mMethod = messages[std::size_t(i)].mMethod;
            if (copy.mLength > 0)
                std::memcpy(copy.mDataBuffer, data[std::size_t(i)], copy.mLength);
            received.append(copy);
        }
        // Fewer than most means the reply has ended, and a further call must then give nothing.
        // The 100-round limit stops a runaway loop.
        if (given < most)
            break;
    }
    QCOMPARE(chunks.NextMany(messages.data(), data.data(), most), 0);
    const sDownload download = Collect(received);
    QVERIFY(download.mNumberingOk);
    if (wholeChunks < 0) {
        QVERIFY(!download.mFailed);
        // Without a failure, 121500 bytes arrive as four chunks, the last numbered 3.
        QCOMPARE(download.mChunks, 4);
        QCOMPARE(download.mBytes, expected);
        QCOMPARE(received.last().GetDataBufferUWORD(0), UWORD(3));
    } else {
        QVERIFY(download.mFailed);
        QCOMPARE(received.last().mMethod, UWORD(M_REPLY_FAIL));
        QCOMPARE(download.mChunks, wholeChunks);
        // Only the whole chunks before the failure arrive, and they hold exactly the leading bytes
        // of the expected reply.
        QCOMPARE(download.mBytes, expected.left(wholeChunks * kChunkSize));
    }
}

QTEST_GUILESS_MAIN(tst_ReplyWorker)
#include "tst_replyworker.moc"
