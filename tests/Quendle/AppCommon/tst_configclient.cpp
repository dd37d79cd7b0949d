/*
 * Tests cRunnerQuendleConfigClient in two setups: against a cTestConfigManager in the same
 * process, reached through the router fixture at connection id 0, and against a hand-scripted
 * manager on connection kRemote, whose replies are posted with Inject and whose requests are read
 * back from cWatchedNetwork. init builds a fresh config copy, router, network, services and client
 * for every test, and cleanup destroys them client first. Local tests call StartLocal before
 * signing in; scripted tests call ConnectRemote, which leaves the send log empty. Pump and Inject
 * drain the router, so effects are visible when they return.
 */
#include "Quendle/AppCommon/PasswordHashing.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/AppCommon/StorageWriter.h"
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Global/ConfigManagerRecords.h"
#include "Quendle/Global/ConfigManagerVersion.h"
#include "Quendle/Global/ConfigManagerVersionClient.h"
#include "Quendle/Global/ReplyWorkerThread.h"
#include "Quendle/Global/SaltHash.h"
#include "tests/support/FakeNetwork.h"
#include "tests/support/HexData.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/quendle/NameParamListener.h"
#include "tests/support/quendle/RunnerDownload.h"
#include "tests/support/quendle/TestConfigManager.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <future>

using namespace Quendle;

namespace
{

// The client's own version, 1.3.1; versionGate expects 1.3.0 and 1.3.1 to be accepted against it
// and 1.3.2 and 1.4.0 to be refused.
const std::array<UBYTE, 3> kOwnVersion = { 1, 3, 1 };
constexpr UWORD kRemote = 5; // the manager's connection in the scripted tests
constexpr UWORD kManager = 77; // the manager's handle there
// The handle the scripted registry gives for the unit's version object; version replies in
// ConnectRemote and the reconnect test come from it.
constexpr UWORD kVersionObject = 78;

// Copies the message's mLength data bytes into a QByteArray so requests can be compared as bytes
// or as hex.
QByteArray Data(const cZUNetMessage& message)
{
    return QByteArray(reinterpret_cast<const char*>(message.mDataBuffer), message.mLength);
}

// Builds a download reply from a chunk header carrying index and last index, followed by the
// payload. The progress rows expect (index + 1) / (last + 1) per chunk, so Chunk(1, 3, "b")
// reports 0.5.
QByteArray Chunk(int index, int last, const QByteArray& bytes)
{
    cZUNetMessage header(kChunkHeaderSize);
    WriteChunkHeader(header, UWORD(index), UWORD(last));
    return Data(header) + bytes;
}

/// A runner client whose storage refuses from the n-th chunk on.
class cRefusingClient : public cRunnerQuendleConfigClient
{
public:
    using cRunnerQuendleConfigClient::cRunnerQuendleConfigClient;
    // Very large by default, so the storage never refuses unless a test lowers it.
    int mRefuseFrom = 1 << 30;
    // Counts store calls that went through; a refused call does not add to it.
    int mStored = 0;

protected:
    // Refuses when this call would be number mRefuseFrom or later. With mRefuseFrom at 2, the
    // first call sees 0 + 1 >= 2 as false and stores. The second sees 1 + 1 >= 2 and is refused,
    // which leaves mStored at 1.
    bool AddToDownloadedConfigDataStorage(const char* data, int length) override
    {
        if (mStored + 1 >= mRefuseFrom)
            return false;
        ++mStored;
        return cRunnerQuendleConfigClient::AddToDownloadedConfigDataStorage(data, length);
    }
    // Uses the same count and limit as the copying path, so adopted chunks and copied runs are
    // refused alike.
    bool AddChunkToDownloadedConfigDataStorage(cZUNetMessage& chunk, int offset, int length) override
    {
        if (mStored + 1 >= mRefuseFrom)
            return false;
        ++mStored;
        return cRunnerQuendleConfigClient::AddChunkToDownloadedConfigDataStorage(chunk, offset, length);
    }
};

/// A network whose sends can be watched as they happen.
class cWatchedNetwork : public cFakeNetwork
{
public:
    // Runs the hook before the base class handles the message, so the hook sees each send while
    // the sending call is still on the stack.
    void SendMessage(const cZUNetMessage& message) override
    {
        if (mOnSend)
            mOnSend(message);
        cFakeNetwork::SendMessage(message);
    }
    // Empty by default; nothingSentUnderTheMutex sets it and clears it again before it returns.
    std::function<void(const cZUNetMessage&)> mOnSend;
};

} // namespace

class tst_ConfigClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Against a configuration manager in this process.
    void signInAndDownload();
    void refusedSignIn_data();
    void refusedSignIn();
    void emptyOrMissingConfiguration_data();
    void emptyOrMissingConfiguration();
    void largeConfigurationByteExact();
    void secondDownloadWaitsForTheFirst();
    void failedDownloadStartsTheNextOne();
    void storageRefusalFailsOnce();
    void storageWriterKeepsOrderAndReportsRefusal_data();
    void storageWriterKeepsOrderAndReportsRefusal();
    void nameParameterBinding();
    void noticesReachTheClient();
    void upload();
    void versionGate_data();
    void versionGate();
    void managerNotFound();

    // Against a scripted manager on a connection.
    void requestBytes();
    void oneStepSignInCarriesTheHashTexts();
    void downloadProgressAndChunkChecks_data();
    void downloadProgressAndChunkChecks();
    void repliesOnlyFromTheManager();
    void staleRequestNeverAnsweredAfterReconnect();
    void connectionLostMidDownload();
    void connectionLostMidSignIn();
    void loginTokenReplies_data();
    void loginTokenReplies();
    void malformedNoticesDropped_data();
    void malformedNoticesDropped();
    void pathLengthLimit_data();
    void pathLengthLimit();
    void nothingSentUnderTheMutex();
    void requestEndedBeforeItsSignal();
    void connectionEndFromAnotherThread();

private:
    // In-process manager.
    void StartLocal();
    void Pump(const std::function<bool()>& done, int timeout = 10000);
    bool SignInLocal(const QString& name, const QString& password);
    /// Returns once the manager's worker has finished everything queued before.
    void FenceWorker();
    QByteArray DownloadedBytes();

    // Scripted manager.
    void ConnectRemote(UWORD connectionId = kRemote, UWORD managerVersion = 1);
    void Inject(UWORD connectionId, UWORD source, UWORD method, const QByteArray& data = QByteArray(),
        UWORD destination = 0xFFFF);
    QVector<cZUNetMessage> SentTo(UWORD connectionId, UWORD destination) const;
    cZUNetMessage LastTo(UWORD connectionId = kRemote, UWORD destination = kManager) const;

    // Holds the per-test copy of config/runner.xml; destroying it removes the copy and anything
    // written beside it.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
    std::unique_ptr<cRouterFixture> mRouter;
    std::unique_ptr<cWatchedNetwork> mNetwork;
    std::unique_ptr<cFakeUnitServices> mServices;
    // Created only by StartLocal, so the scripted tests run with no manager in the process.
    std::unique_ptr<cTestConfigManager> mManager;
    // storageRefusalFailsOnce resets this and drives a cRefusingClient of its own instead.
    std::unique_ptr<cRunnerQuendleConfigClient> mClient;
};

void tst_ConfigClient::init()
{
    // Each test starts from a fresh copy of the runner config, because several tests rewrite or
    // delete the file at mPath.
    mDir = std::make_unique<QTemporaryDir>();
    mPath = mDir->filePath(QStringLiteral("config.xml"));
    QVERIFY(CopyTestData(QStringLiteral("config/runner.xml"), mPath));
    mRouter = std::make_unique<cRouterFixture>();
    mNetwork = std::make_unique<cWatchedNetwork>();
    // Two named connections, matching the unit names ConnectRemote uses for kRemote and kRemote +
    // 1.
    mNetwork->AddConnection(QStringLiteral("mixer"), kRemote);
    mNetwork->AddConnection(QStringLiteral("mixer-again"), kRemote + 1);
    mServices = std::make_unique<cFakeUnitServices>();
    // The client is built before any manager exists; each test then finds one through StartLocal
    // or ConnectRemote.
    mClient = std::make_unique<cRunnerQuendleConfigClient>("QuendleConfigClient_0", kOwnVersion);
}

void tst_ConfigClient::cleanup()
{
    // Tears down in the reverse order of creation: the client goes before the manager and services
    // it talked to, and the temporary directory goes last.
    mClient.reset();
    mManager.reset();
    mServices.reset();
    mNetwork.reset();
    mRouter.reset();
    mDir.reset();
}

void tst_ConfigClient::Pump(const std::function<bool()>& done, int timeout)
{
    // The comma expression drains the router and processes queued events before it evaluates
    // done(). QTRY_VERIFY_WITH_TIMEOUT repeats the whole expression until it is true, or fails the
    // test after timeout milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT((mRouter->Drain(), QCoreApplication::processEvents(), done()), timeout);
}

void tst_ConfigClient::StartLocal()
{
    mManager = std::make_unique<cTestConfigManager>(mPath);
    // Three accounts for the sign-in rows: Alice with a password, Bob with a null one, and Mallory
    // created with the extra false argument, which refusedSignIn expects to be refused.
    mManager->AddUser(QStringLiteral("Alice"), QStringLiteral("wonder"));
    mManager->AddUser(QStringLiteral("Bob"), QString());
    mManager->AddUser(QStringLiteral("Mallory"), QStringLiteral("evil"), false);
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    // SeekObject is expected to return false here, while the answer still arrives as
    // SeekSuccessful during Pump.
    QVERIFY(!mClient->SeekObject(kConfigManagerName));
    Pump([&] { return found.count() == 1; });
    // The in-process manager is expected at version 1 on connection id 0.
    QCOMPARE(mClient->ManagerVersion(), 1);
    QCOMPARE(mClient->ManagerConnectionId(), UWORD(0));
}

void tst_ConfigClient::FenceWorker()
{
    // The probe lives on this stack frame, so Pump must see the reply before the function returns.
    cProbeObject fence("Fence");
    fence.mSwallowAll = true;
    const cZUNetMessage reply = LocalReplyOk(fence.GetHandle());
    // The reply joins the worker's queue behind whatever is already there; its arrival at the
    // probe is taken as the sign that the earlier entries were handled.
    mManager->Worker()->AddFullReplyToQueue(reply);
    Pump([&] {
        // Stops on any received message that is not M_REPLY_OK, or on an M_REPLY_OK whose data
        // words read at 0 and 2 are equal.
        for (const cZUNetMessage& m : fence.mReceived) {
            if (m.mMethod != M_REPLY_OK || m.GetDataBufferUWORD(0) == m.GetDataBufferUWORD(2))
                return true;
        }
        return false;
    });
}

bool tst_ConfigClient::SignInLocal(const QString& name, const QString& password)
{
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::AuthenticationFailed);
    // A null password selects the blank-password hash; an empty but non-null string would be
    // hashed as a password instead.
    mClient->Authenticate(
        GetHashedString(name), password.isNull() ? GetHashedBlankPassword() : GetHashedPassword(password));
    // A single drain with no event loop, so a local sign-in must finish within it.
    mRouter->Drain();
    // True only with exactly one Authenticated and no AuthenticationFailed.
    return ok.count() == 1 && failed.count() == 0;
}

QByteArray tst_ConfigClient::DownloadedBytes()
{
    return RunnerDownloadBytes(*mClient);
}

void tst_ConfigClient::signInAndDownload()
{
    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    QVERIFY(!mClient->RequestInProgress());

    QSignalSpy progress(mClient.get(), &cQuendleConfigClient::DownloadProgress);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    // No temporary file exists before the first download.
    QVERIFY(!mClient->ConfigDataTempFile());
    mClient->DownloadRunnerConfig(Desktop, {});
    Pump([&] { return done.count() == 1; });
    // A single progress signal at 1.0 means the whole test config arrived in one chunk.
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first().first().toFloat(), 1.0f);
    const QByteArray bytes = DownloadedBytes();
    QVERIFY(bytes.contains("Band desk"));
    QVERIFY(bytes.endsWith("</QuendleConfig>"));
    // The downloaded runner config must not contain the text password.
    QVERIFY(!bytes.contains("password"));
    // The download also put the client on the manager's runner inform list.
    QCOMPARE(mManager->RunnerInformList().size(), std::size_t(1));

    const QString path = mClient->ConfigDataTempFile()->fileName();
    QVERIFY(QFile::exists(path));
    // Marking the download processed drops the temporary file and ends the download state.
    mClient->SetDownloadHasBeenProcessed();
    QVERIFY(!mClient->ConfigDataTempFile());
    QVERIFY(!mClient->DownloadInProgress());
    // Removed on the client's writer thread, not on the caller's.
    QTRY_VERIFY(!QFile::exists(path));
    // The next download writes a file of its own with the same writer.
    mClient->DownloadRunnerConfig(Desktop, {});
    Pump([&] { return done.count() == 2; });
    // The second download must hold the same bytes as the first.
    QCOMPARE(DownloadedBytes(), bytes);
    const QString next = mClient->ConfigDataTempFile()->fileName();
    // A client that ends removes the file it still holds before it is gone.
    mClient.reset();
    QVERIFY(!QFile::exists(next));
}

void tst_ConfigClient::refusedSignIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    // Bob's account has a blank password, so a null password signs in.
    QTest::newRow("blank password") << "Bob" << QString() << true;
    QTest::newRow("wrong password") << "Alice"
                                    << "wonderland" << false;
    QTest::newRow("unknown user") << "Eve"
                                  << "wonder" << false;
    QTest::newRow("user not valid") << "Mallory"
                                    << "evil" << false;
}

void tst_ConfigClient::refusedSignIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    StartLocal();
    QCOMPARE(SignInLocal(name, password), ok);
    // A refused sign-in is expected to leave reason code 5; a successful one leaves 0.
    QCOMPARE(mClient->FailureReasonCode(), ok ? 0 : 5);
    QVERIFY(!mClient->RequestInProgress());
}

void tst_ConfigClient::emptyOrMissingConfiguration_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("empty file") << true;
    QTest::newRow("no file") << false;
}

void tst_ConfigClient::emptyOrMissingConfiguration()
{
    QFETCH(bool, present);
    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    // Deletes the config. For the empty-file row, opening the path write-only recreates it with no
    // bytes, and the temporary QFile closes it at the end of the statement.
    QFile::remove(mPath);
    if (present)
        QFile(mPath).open(QIODevice::WriteOnly);
    QSignalSpy progress(mClient.get(), &cQuendleConfigClient::DownloadProgress);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    mClient->DownloadRunnerConfig(Desktop, {});
    Pump([&] { return done.count() == 1; });
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first().first().toFloat(), 1.0f);
    // Both rows still end in success, with one progress step at 1.0 and an open, empty temporary
    // file.
    QVERIFY(mClient->ConfigDataTempFile());
    QVERIFY(mClient->ConfigDataTempFile()->isOpen());
    QCOMPARE(DownloadedBytes(), QByteArray());
}

void tst_ConfigClient::largeConfigurationByteExact()
{
    // Several MB of embedded images, one resource per line as the editor writes them.
    QByteArray image(1500000, '\0');
    // Fills 1,500,000 bytes with a pattern; base64 turns them into 2,000,000 characters per
    // resource line.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 131) ^ (i >> 7));
    const QByteArray data = image.toBase64();
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\">\n    <Layouts>\n"
               "        <Layout name=\"Big\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
               "            <Widget id=\"1\" type=\"image\" imageResourceId=\"1\"/>\n"
               "            <Widget id=\"2\" type=\"image\" imageResourceId=\"3\"/>\n"
               "        </Layout>\n    </Layouts>\n    <Resources>\n");
    // Writes resources 1, 2 and 3, though the widgets reference only 1 and 3.
    for (int id = 1; id <= 3; ++id)
        file.write("        <Resource id=\"" + QByteArray::number(id) + "\" data=\"" + data + "\"/>\n");
    file.write("    </Resources>\n</QuendleConfig>");
    file.close();

    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    QSignalSpy progress(mClient.get(), &cQuendleConfigClient::DownloadProgress);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    mClient->DownloadRunnerConfig(Desktop, {});
    // A longer timeout, because about 4 MB of expected data passes through the chunked transfer.
    Pump([&] { return done.count() == 1; }, 30000);

    // The expected download keeps resources 1 and 3 and leaves out resource 2, which no widget in
    // the layout uses.
    const QByteArray expected
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\">\n    <Layouts>\n"
          "        <Layout name=\"Big\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
          "            <Widget id=\"1\" type=\"image\" imageResourceId=\"1\"/>\n"
          "            <Widget id=\"2\" type=\"image\" imageResourceId=\"3\"/>\n"
          "        </Layout>\n    </Layouts>\n    <Resources>\n"
          "        <Resource id=\"1\" data=\""
        + data
        + "\"/>\n"
          "        <Resource id=\"3\" data=\""
        + data
        + "\"/>\n"
          "    </Resources>\n</QuendleConfig>";
    const QByteArray bytes = DownloadedBytes();
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    // Rounds up, so a size one byte past a multiple of kChunkSize needs one more chunk. Each chunk
    // must raise one progress signal, the first at 1 / chunks and the last at 1.0.
    const int chunks = (expected.size() + kChunkSize - 1) / kChunkSize;
    QCOMPARE(progress.count(), chunks);
    QCOMPARE(progress.at(0).first().toFloat(), 1.0f / float(chunks));
    QCOMPARE(progress.last().first().toFloat(), 1.0f);
}

void tst_ConfigClient::secondDownloadWaitsForTheFirst()
{
    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    mClient->DownloadRunnerConfig(Desktop, {});
    // Sent while the first download is still active, so it has to wait instead of going out.
    mClient->DownloadRunnerConfig(Phone, { 7 });
    Pump([&] { return done.count() == 1; });
    QVERIFY(DownloadedBytes().contains("Band desk"));
    // The fence makes sure the manager's worker has nothing left to do. A second success still
    // missing afterwards means the client held the request back, not that the worker was slow.
    FenceWorker();
    QCOMPARE(done.count(), 1); // the queued one waits for the consumer
    // Releasing the first download lets the queued Phone request go out.
    mClient->SetDownloadHasBeenProcessed();
    Pump([&] { return done.count() == 2; });
    QVERIFY(DownloadedBytes().contains("Phone landscape"));
    // The runner inform entry keeps the device type of the first download.
    QCOMPARE(mManager->RunnerInformList().front().mDeviceType, UBYTE(Desktop));
}

void tst_ConfigClient::failedDownloadStartsTheNextOne()
{
    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    QFile::remove(mPath);
    // Puts a directory named config.xml with a file inside at mPath, so the manager cannot read
    // the config as a file.
    QDir(mDir->path()).mkdir(QStringLiteral("config.xml"));
    QFile(mPath + "/x").open(QIODevice::WriteOnly); // exists, not readable as a file
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::DownloadConfigFailed);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    cTraceCapture traces;
    mClient->DownloadRunnerConfig(Desktop, {});
    mClient->DownloadRunnerConfig(Desktop, {}); // queued behind it
    // The failure is over at once: the queued request goes out without waiting for a consumer.
    Pump([&] { return failed.count() == 2; });
    // The failed reads are expected to end with reason code 4 and no temporary file.
    QCOMPARE(mClient->FailureReasonCode(), 4);
    QVERIFY(!mClient->ConfigDataTempFile());
    QVERIFY(!mClient->DownloadInProgress());
    // Restores a readable config; the third download must succeed while the failure count stays at
    // two.
    QVERIFY(QDir(mPath).removeRecursively());
    QVERIFY(QFile::copy(TestDataPath(QStringLiteral("config/runner.xml")), mPath));
    mClient->DownloadRunnerConfig(Desktop, {});
    Pump([&] { return done.count() == 1; });
    QCOMPARE(failed.count(), 2);
}

void tst_ConfigClient::storageRefusalFailsOnce()
{
    StartLocal();
    // Releases the default client so that only the refusing client talks to the manager.
    mClient.reset();
    cRefusingClient client("QuendleConfigClient_1", kOwnVersion);
    QSignalSpy found(&client, &cQuendleConfigClient::SeekSuccessful);
    // This client does its own seek and sign-in, because StartLocal and SignInLocal act on
    // mClient.
    client.SeekObject(kConfigManagerName);
    Pump([&] { return found.count() == 1; });
    client.Authenticate(GetHashedString("Alice"), GetHashedPassword("wonder"));
    mRouter->Drain();

    // Three chunks, the second refused: one failure, and the third is not stored.
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<QuendleConfig>\n    <Layouts>\n        <Layout allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
        + QByteArray(70000, 'w') + "\n        </Layout>\n    </Layouts>\n</QuendleConfig>\n");
    file.close();
    QSignalSpy failed(&client, &cQuendleConfigClient::DownloadConfigFailed);
    QSignalSpy done(&client, &cQuendleConfigClient::DownloadConfigSuccessful);
    // With mRefuseFrom at 2 the first store succeeds and the second is refused, as the count in
    // the override shows.
    client.mRefuseFrom = 2;
    client.DownloadRunnerConfig(Desktop, {});
    Pump([&] { return failed.count() == 1; });
    // After the fence no further chunk can still be on its way, so the counts below are final.
    FenceWorker();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(done.count(), 0);
    QCOMPARE(client.mStored, 1);
    QCOMPARE(client.FailureReasonCode(), 0); // a storage refusal keeps the last reason
    QVERIFY(!client.DownloadInProgress());
    QVERIFY(!client.RequestInProgress());
    // The client lives on this stack frame, not in mClient, so cleanup does not reach it.
    client.Unregister();
}

void tst_ConfigClient::storageWriterKeepsOrderAndReportsRefusal_data()
{
    QTest::addColumn<bool>("toFile");
    QTest::newRow("in-memory device") << false;
    QTest::newRow("file") << true;
}

// The runner's storage writes its blocks on a thread of its own while the next fills: they land
// whole and in order, copied runs and chunks kept in their own buffers alike, reusing the blocks
// written before them, and a file that refuses them fails the end of the download and every block
// after.
void tst_ConfigClient::storageWriterKeepsOrderAndReportsRefusal()
{
    QFETCH(bool, toFile);
    QByteArray written;
    QBuffer buffer(&written);
    QTemporaryFile file;
    // The same writer checks run against an in-memory QBuffer and a real temporary file.
    QIODevice& device = toFile ? static_cast<QIODevice&>(file) : buffer;
    QVERIFY(toFile ? file.open() : buffer.open(QIODevice::WriteOnly));
    // Writes four bytes before the writer exists; the writer must append after them.
    QVERIFY(device.write("head") == 4);
    QByteArray expected = "head";
    {
        cStorageWriter writer(device);
        for (int i = 0; i < 40; ++i) {
            // Every block taken as spare must start empty.
            cStorageBlock block = writer.TakeSpare();
            QVERIFY(block.IsEmpty());
            // The copied run grows by one byte per block and cycles through the letters, so a
            // block that lands out of order or twice shows up in the comparison.
            const QByteArray copied(1000 + i, char('a' + i % 26));
            block.Append(copied.constData(), copied.size());
            expected += copied;
            // Two of every three blocks also adopt a chunk: i = 0 and 1 do, i = 2 does not, and
            // the pattern repeats.
            if (i % 3 != 2) {
                QByteArray data(5000 + i, Qt::Uninitialized);
                for (int j = 0; j < data.size(); ++j)
                    data[j] = char(i + j * 13);
                cZUNetMessage chunk = MessageWithData(data);
                // Adopts data bytes 4 up to size - 4 and takes over the chunk's buffer, which the
                // next line checks.
                block.Adopt(chunk, 4, data.size() - 8);
                QVERIFY(chunk.mDataBuffer == nullptr);
                expected += data.mid(4, data.size() - 8);
                // A separator after the adopted data, so an adopted run followed by a copied run
                // is checked too.
                block.Append("|", 1);
                expected += '|';
            }
            // The block's bytes must equal the tail of expected with the same length.
            QCOMPARE(block.ToByteArray(), expected.right(block.Size()));
            QVERIFY(writer.Write(std::move(block)));
        }
        // Finish returning true means every block reached the device.
        QVERIFY(writer.Finish());
    }
    if (toFile) {
        // Qt's own position follows what went past it.
        QCOMPARE(file.pos(), qint64(expected.size()));
        QCOMPARE(file.size(), qint64(expected.size()));
        // The tail goes after the writer's blocks, then the whole file is read back from the
        // start.
        QVERIFY(file.write("tail") == 4);
        expected += "tail";
        QVERIFY(file.seek(0));
        written = file.readAll();
    }
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);

    // /dev/full opens but fails every write for lack of space. Unbuffered keeps Qt from holding
    // the data back, so the writer meets the refusal itself.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full here");
    cStorageWriter writer(full);
    cStorageBlock refused;
    refused.Append(QByteArray(4096, 'x').constData(), 4096);
    cZUNetMessage chunk = MessageWithData(QByteArray(5000, 'z'));
    refused.Adopt(chunk, 0, 5000);
    // Write still returns true, because the refusal shows only once the writing thread reaches the
    // block; Finish reports it.
    QVERIFY(writer.Write(std::move(refused)));
    QVERIFY(!writer.Finish());
    cStorageBlock after;
    after.Append("y", 1);
    // After a refusal, every later Write is turned down.
    QVERIFY(!writer.Write(std::move(after)));
}

void tst_ConfigClient::nameParameterBinding()
{
    StartLocal();
    // Gives the manager one name and parameter for the fader path and two for the meter path.
    mManager->SetKey("fader/1", { { "Input 1", 4096 } });
    mManager->SetKey("meter/1", { { "Input 1 Meter", 4101 }, { "Input 1 Clip", 4102 } });
    cNameParamListener before;
    mClient->RequestNetObjectNameAndParameter("fader/1", &before);
    Pump([&] { return before.mStatuses.size() == 1; });
    // Before sign-in the request is answered with NameParamNotAuthenticated.
    QCOMPARE(before.mStatuses.first(), int(NameParamNotAuthenticated));

    QVERIFY(SignInLocal("Alice", "wonder"));
    cNameParamListener a;
    cNameParamListener b;
    mClient->RequestNetObjectNameAndParameter("meter/1", &a);
    // Two listeners on one path each get their own answer.
    mClient->RequestNetObjectNameAndParameter("meter/1", &b);
    Pump([&] { return a.mStatuses.size() == 1 && b.mStatuses.size() == 1; });
    const std::list<std::pair<std::string, UWORD>> expected { { "Input 1 Meter", 4101 }, { "Input 1 Clip", 4102 } };
    QVERIFY(a.mAnswers.first() == expected);
    QCOMPARE(a.mStatuses.first(), int(NameParamResolved));

    // An update reaches every listener of its path.
    mManager->SendNameParamChangeMessage(*mManager->ParamChangeInformList().begin(), 0, { { "Input 9 Meter", 4101 } });
    Pump([&] { return a.mStatuses.size() == 2 && b.mStatuses.size() == 2; });
    QCOMPARE(a.mAnswers.last().front().first, std::string("Input 9 Meter"));

    // Removing one of two listeners keeps the subscription; removing the second forgets it.
    mClient->RemoveNetObjectNameAndParameterListener(&a);
    mRouter->Drain();
    // The manager keeps the subscription while b still listens.
    QCOMPARE(mManager->ParamChangeInformList().size(), std::size_t(1));
    mClient->RemoveNetObjectNameAndParameterListener(&b);
    mRouter->Drain();
    QVERIFY(mManager->ParamChangeInformList().empty());

    // A reply for a listener that moved on to another path is dropped.
    cNameParamListener c;
    mClient->RequestNetObjectNameAndParameter("fader/1", &c);
    mClient->RequestNetObjectNameAndParameter("meter/1", &c);
    Pump([&] { return c.mStatuses.size() == 1; });
    // One more round with an always-true check gives a late fader reply the chance to arrive; c
    // must still hold only the meter answer.
    Pump([&] { return true; });
    QCOMPARE(c.mStatuses.size(), 1);
    QVERIFY(c.mAnswers.first() == expected);
}

void tst_ConfigClient::noticesReachTheClient()
{
    StartLocal();
    QVERIFY(SignInLocal("Bob", QString()));
    // Registers the client as a Phone runner; the inform list must then hold one entry.
    mClient->SendAddMeToRunnerInform(Phone);
    mRouter->Drain();
    QCOMPARE(mManager->RunnerInformList().size(), std::size_t(1));
    QSignalSpy updated(mClient.get(), &cQuendleConfigClient::ConfigUpdated);
    QSignalSpy scene(mClient.get(), &cQuendleConfigClient::SceneChanged);
    // A config update must reach the client as ConfigUpdated within one drain.
    mManager->InformRunnersOfConfigUpdate();
    mRouter->Drain();
    QCOMPARE(updated.count(), 1);
    // A phone at scene 0 holds no layout of scene 4: the scene change concerns it.
    mManager->Worker()->SetCurrentSceneNumberAndName(4, "", mManager->RunnerInformList(), mManager->GetHandle());
    Pump([&] { return scene.count() == 1; });
}

void tst_ConfigClient::upload()
{
    StartLocal();
    QVERIFY(SignInLocal("Alice", "wonder"));
    QSignalSpy progress(mClient.get(), &cQuendleConfigClient::UploadProgress);
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::UploadConfigSuccessful);
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::UploadConfigFailed);
    // An upload of about 70,000 bytes, expected in three progress steps ending at 1.0, with the
    // manager writing exactly these bytes to mPath.
    const QByteArray config = "<QuendleConfig>" + QByteArray(70000, 'z') + "</QuendleConfig>";
    mClient->UploadConfig(config);
    mRouter->Drain();
    QCOMPARE(progress.count(), 3);
    QCOMPARE(progress.last().first().toFloat(), 1.0f);
    QCOMPARE(ok.count(), 1);
    QFile file(mPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), config);

    // The manager now rejects what it parses, so the next upload must fail with reason code 4.
    mManager->mParseResult = false;
    mClient->UploadConfig(QByteArray());
    mRouter->Drain();
    QCOMPARE(failed.count(), 1);
    QCOMPARE(mClient->FailureReasonCode(), 4);

    cTraceCapture traces;
    // A status that arrives with no upload in progress must be logged once as an error and raise
    // no success signal.
    mManager->SendStatusMessage(eStatusCodes::Success, 0, mClient->GetHandle());
    mRouter->Drain();
    QCOMPARE(traces.Count(QStringLiteral("ERROR: M_MANAGER_STATUS received when no upload in progress")), 1);
    QCOMPARE(ok.count(), 1);
}

void tst_ConfigClient::versionGate_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.3.0") << 3 << 0 << true;
    QTest::newRow("1.3.1, our own") << 3 << 1 << true;
    QTest::newRow("1.3.2") << 3 << 2 << false;
    QTest::newRow("1.4.0") << 4 << 0 << false;
}

void tst_ConfigClient::versionGate()
{
    QFETCH(int, minor);
    QFETCH(int, sub);
    QFETCH(bool, accepted);
    // A version object and a probe with the manager's name exist only while this function runs.
    cConfigManagerVersion version(kManagerVersionName);
    // Manager version 1, reporting 1.minor.sub.
    version.SetVersion(1, { 1, UBYTE(minor), UBYTE(sub) });
    cProbeObject manager(kConfigManagerName);
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    QSignalSpy notFound(mClient.get(), &cQuendleConfigClient::SeekFailed);
    mClient->SeekObject(kConfigManagerName);
    // Waits for either outcome; refused rows must end with reason code 7 and no SeekSuccessful.
    Pump([&] { return found.count() + notFound.count() == 1; });
    QCOMPARE(found.count(), accepted ? 1 : 0);
    QCOMPARE(mClient->FailureReasonCode(), accepted ? 0 : 7);
}

void tst_ConfigClient::managerNotFound()
{
    QSignalSpy notFound(mClient.get(), &cQuendleConfigClient::SeekFailed);
    // An unknown path must end in SeekFailed with reason code 2.
    mClient->SeekObject("nowhere/Quendle Config Manager");
    Pump([&] { return notFound.count() == 1; });
    QCOMPARE(mClient->FailureReasonCode(), 2);

    // A unit without a version object: version -1, minimum 1.3.0, sign-in in one step.
    cProbeObject manager(kConfigManagerName);
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    mClient->SeekObject(kConfigManagerName);
    Pump([&] { return found.count() == 1; });
    QCOMPARE(mClient->ManagerVersion(), -1);
}

// ---------------------------------------------------------------------------------------------
// Scripted manager on connection kRemote

void tst_ConfigClient::Inject(UWORD connectionId, UWORD source, UWORD method, const QByteArray& data, UWORD destination)
{
    // Sizes the message to the data and copies the data in; an empty array leaves a message with
    // no data.
    cZUNetMessage message(static_cast<UWORD>(data.size()));
    if (!data.isEmpty())
        std::memcpy(message.mDataBuffer, data.constData(), static_cast<std::size_t>(data.size()));
    // 0xFFFF selects the client's own handle; tests that need to reach the version client pass its
    // handle instead.
    message.SetAddress(connectionId, destination == 0xFFFF ? mClient->GetHandle() : destination, source, method);
    mRouter->Router().PostLocalMessage(message);
    // Draining after posting makes the effect visible when Inject returns, without Pump.
    mRouter->Drain();
}

QVector<cZUNetMessage> tst_ConfigClient::SentTo(UWORD connectionId, UWORD destination) const
{
    QVector<cZUNetMessage> out;
    // Filters the recorded sends by connection and destination and keeps their order.
    for (const cZUNetMessage& message : mNetwork->Sent()) {
        if (message.mConnectionId == connectionId && message.mDestination == destination)
            out.append(message);
    }
    return out;
}

cZUNetMessage tst_ConfigClient::LastTo(UWORD connectionId, UWORD destination) const
{
    const QVector<cZUNetMessage> sent = SentTo(connectionId, destination);
    // Returns a default message when nothing was sent, so callers compare its fields and never
    // index an empty vector.
    return sent.isEmpty() ? cZUNetMessage() : sent.last();
}

void tst_ConfigClient::ConnectRemote(UWORD connectionId, UWORD managerVersion)
{
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    const QByteArray unit = connectionId == kRemote ? "mixer" : "mixer-again";
    // Tells the client that the manager was found on this connection under handle kManager, which
    // starts the version check.
    mClient->FoundObject((unit + "/Quendle Config Manager").constData(), connectionId, kManager);
    mRouter->Drain();
    // The unit's registry answers the version seek, then the version object its request.
    cZUNetMessage answer(2);
    // The registry's answer, sent from handle 0 to the client's version client, carries the
    // version object's handle.
    answer.SetDataBufferUWORD(kVersionObject, 0);
    answer.SetAddress(connectionId, mClient->VersionClient()->GetHandle(), 0, M_REPLY_OK);
    mRouter->Router().PostLocalMessage(answer);
    mRouter->Drain();
    QCOMPARE(LastTo(connectionId, kVersionObject).mMethod, UWORD(M_GET_MANAGER_VERSION));
    // Reuses the message as the version object's reply: the manager version word, then the bytes
    // 1, 3 and 0, a version that versionGate accepts.
    answer.SetLength(5);
    answer.SetDataBufferUWORD(managerVersion, 0);
    answer.SetDataBufferUBYTE(1, 2);
    answer.SetDataBufferUBYTE(3, 3);
    answer.SetDataBufferUBYTE(0, 4);
    answer.mSource = kVersionObject;
    mRouter->Router().PostLocalMessage(answer);
    mRouter->Drain();
    QCOMPARE(found.count(), 1);
    QCOMPARE(mClient->ManagerVersion(), int(managerVersion));
    // Clears the send log so that LastTo in each test sees only that test's requests.
    mNetwork->Clear();
}

void tst_ConfigClient::requestBytes()
{
    ConnectRemote();
    // The expected bytes are compared as hex strings so that a mismatch shows which byte differs.
    mClient->DownloadRunnerConfig(Tablet, { 9, 3, 70000, 300 });
    QCOMPARE(ToHex(Data(LastTo())), ToHex(QByteArray::fromHex("02 0003 0003 0009 012C")));
    QCOMPARE(LastTo().mMethod, UWORD(M_GET_RUNNER_CONFIG));
    QCOMPARE(LastTo().mSource, mClient->GetHandle());

    cNameParamListener listener;
    mClient->RequestNetObjectNameAndParameter("fader/3", &listener);
    // Four zero bytes for the first request id, then the path with its NUL.
    QCOMPARE(ToHex(Data(LastTo())), ToHex(QByteArray::fromHex("00000000") + QByteArray("fader/3", 8)));
    mClient->RemoveNetObjectNameAndParameterListener(&listener);
    QCOMPARE(LastTo().mMethod, UWORD(M_FORGET_NAME_PARAM));
    QCOMPARE(Data(LastTo()), QByteArray("fader/3", 8));

    mClient->SendAddMeToRunnerInform(Phone);
    QCOMPARE(LastTo().mMethod, UWORD(M_ADD_RUNNER_TO_INFORM_LIST));
    QCOMPARE(Data(LastTo()), QByteArray(1, '\x01'));

    // Ends the pending download so that the sign-in below goes out at once.
    Inject(kRemote, kManager, M_REPLY_FAIL); // ends the download
    mClient->Authenticate("dXNlcg==", "cGFzcw==");
    QCOMPARE(LastTo().mMethod, UWORD(M_AUTHENTICATE));
    // With manager version 1, the first sign-in step carries no data.
    QCOMPARE(LastTo().mLength, UWORD(0));
    Inject(kRemote, kManager, M_REPLY_FAIL);

    mClient->RequestLoginToken("mixer-b", "10.77.0.7");
    // The unit name and the address, each NUL-terminated: 8 + 10 = 18 bytes.
    QCOMPARE(Data(LastTo()),
        QByteArray("mixer-b\0"
                   "10.77.0.7\0",
            18));
    Inject(kRemote, kManager, M_REPLY_FAIL, QByteArray::fromHex("0006") + QByteArray("mixer-b", 8));

    // The token goes out unchanged as the whole of the request data.
    const QByteArray token = RandomBytes(kTokenLength);
    mClient->AuthenticateByToken(token);
    QCOMPARE(LastTo().mMethod, UWORD(M_AUTHENTICATE_BY_TOKEN));
    QCOMPARE(Data(LastTo()), token);
}

void tst_ConfigClient::oneStepSignInCarriesTheHashTexts()
{
    // With manager version 0, sign-in is one request that holds both hash texts.
    ConnectRemote(kRemote, 0);
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    const std::string user = GetHashedString("Alice");
    const std::string password = GetHashedPassword("wonder");
    mClient->Authenticate(user, password);
    QCOMPARE(Data(LastTo()), QByteArray::fromStdString(user) + '\0' + QByteArray::fromStdString(password) + '\0');
    Inject(kRemote, kManager, M_REPLY_OK);
    QCOMPARE(ok.count(), 1);

    // Version 1: the empty request, then the salted hashes of the decoded hash bytes.
    ConnectRemote(kRemote, 1);
    mClient->Authenticate(user, password);
    QCOMPARE(LastTo().mLength, UWORD(0));
    const QByteArray salt = RandomBytes(kSaltLength);
    // The salt arrives base64-encoded with a NUL. The client must answer with each hash text
    // base64-decoded, salted, hashed and base64-encoded again.
    Inject(kRemote, kManager, M_REPLY_OK, salt.toBase64() + '\0');
    const QByteArray a = SaltHash(QByteArray::fromBase64(QByteArray::fromStdString(user)), salt).toBase64();
    const QByteArray b = SaltHash(QByteArray::fromBase64(QByteArray::fromStdString(password)), salt).toBase64();
    QCOMPARE(LastTo().mMethod, UWORD(M_AUTHENTICATE_PART2));
    QCOMPARE(Data(LastTo()), a + '\0' + b + '\0');
    // Still one success, because the salt reply alone does not complete sign-in.
    QCOMPARE(ok.count(), 1);
    Inject(kRemote, kManager, M_REPLY_OK);
    QCOMPARE(ok.count(), 2);
}

void tst_ConfigClient::downloadProgressAndChunkChecks_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<float>>("progress");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QByteArray>("stored");
    // Four chunks with last index 3 raise progress by a quarter each time and store abcd.
    QTest::newRow("four chunks") << QList<QByteArray> { Chunk(0, 3, "a"), Chunk(1, 3, "b"), Chunk(2, 3, "c"),
        Chunk(3, 3, "d") } << QList<float> { 0.25f, 0.5f, 0.75f, 1.0f }
                                 << true << QByteArray("abcd");
    // The second reply is two bytes, too short for a chunk header, so the download fails after the
    // first chunk's 0.5.
    QTest::newRow("chunk shorter than its header")
        << QList<QByteArray> { Chunk(0, 1, "a"), QByteArray::fromHex("0001") } << QList<float> { 0.5f } << false
        << QByteArray("<no file>");
    // Index 1 never arrives: the first chunk reports 1 / 3, and index 2 then fails the download.
    QTest::newRow("chunk skipped") << QList<QByteArray> { Chunk(0, 2, "a"), Chunk(2, 2, "c") }
                                   << QList<float> { 1.0f / 3 } << false << QByteArray("<no file>");
    // The last index drops from 2 to 1 between chunks, which fails the download.
    QTest::newRow("last index changes") << QList<QByteArray> { Chunk(0, 2, "a"), Chunk(1, 1, "b") }
                                        << QList<float> { 1.0f / 3 } << false << QByteArray("<no file>");
    // An index beyond the last fails the download before any progress is reported.
    QTest::newRow("index past last") << QList<QByteArray> { Chunk(4, 3, "x") } << QList<float> {} << false
                                     << QByteArray("<no file>");
}

void tst_ConfigClient::downloadProgressAndChunkChecks()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<float>, progress);
    QFETCH(bool, succeeded);
    QFETCH(QByteArray, stored);
    ConnectRemote();
    QSignalSpy progressSpy(mClient.get(), &cQuendleConfigClient::DownloadProgress);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::DownloadConfigFailed);
    cTraceCapture traces;
    mClient->DownloadRunnerConfig(Desktop, {});
    for (const QByteArray& chunk : chunks)
        Inject(kRemote, kManager, M_REPLY_OK, chunk);
    QList<float> seen;
    for (const QList<QVariant>& arguments : progressSpy)
        seen.append(arguments.first().toFloat());
    QCOMPARE(seen, progress);
    QCOMPARE(done.count(), succeeded ? 1 : 0);
    QCOMPARE(failed.count(), succeeded ? 0 : 1);
    // For failed rows the helper must find no file and yield the text <no file>.
    QCOMPARE(DownloadedBytes(), stored);
    QVERIFY(!mClient->RequestInProgress());
    // A finished download stays in progress until it is marked processed; a failed one does not.
    QCOMPARE(mClient->DownloadInProgress(), succeeded);
    if (!succeeded)
        QCOMPARE(mClient->FailureReasonCode(), 4);
}

void tst_ConfigClient::repliesOnlyFromTheManager()
{
    ConnectRemote();
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::AuthenticationFailed);
    mClient->AuthenticateByToken(RandomBytes(kTokenLength));
    Inject(kRemote, kManager + 1, M_REPLY_OK); // another object of the unit
    Inject(kRemote + 1, kManager, M_REPLY_OK); // the same handle on another connection
    Inject(kRemote, 0, M_REPLY_OK, QByteArray::fromHex("0009")); // a registry
    QCOMPARE(ok.count(), 0);
    // None of the three replies counted as the answer, so the request is still pending.
    QVERIFY(mClient->RequestInProgress());
    Inject(kRemote, kManager, M_REPLY_FAIL);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(ok.count(), 0);
}

void tst_ConfigClient::staleRequestNeverAnsweredAfterReconnect()
{
    ConnectRemote();
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    QSignalSpy terminated(mClient.get(), qOverload<>(&cQuendleConfigClient::ConnectionTerminated));
    mClient->AuthenticateByToken(RandomBytes(kTokenLength));
    // Dropping the connection must end the pending token sign-in with no Authenticated, set reason
    // code 3 and raise ConnectionTerminated once.
    mRouter->Router().ConnectionTerminated(kRemote, true);
    QCOMPARE(terminated.count(), 1);
    QVERIFY(!mClient->RequestInProgress());
    QCOMPARE(mClient->FailureReasonCode(), 3);

    // The next connection gets the same id: the registry's answer to the new seek is the seek's.
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    QVERIFY(!mClient->SeekObject("mixer/Quendle Config Manager"));
    mRouter->Drain();
    // 0x004D is 77, which is kManager.
    Inject(kRemote, 0, M_REPLY_OK, QByteArray::fromHex("004D"));
    const UWORD versionClient = mClient->VersionClient()->GetHandle();
    // 0x004E is 78, which is kVersionObject; this answer is sent to the version client.
    Inject(kRemote, 0, M_REPLY_OK, QByteArray::fromHex("004E"), versionClient);
    // The version reply: version word 1, then the bytes 1, 3 and 0.
    Inject(kRemote, kVersionObject, M_REPLY_OK, QByteArray::fromHex("0001 01 03 00"), versionClient);
    QCOMPARE(found.count(), 1);
    // The token sign-in from before the drop is never answered on the new connection.
    QCOMPARE(ok.count(), 0);
    QCOMPARE(mClient->ManagerConnectionId(), kRemote);
    QCOMPARE(mClient->ManagerHandle(), kManager);
}

void tst_ConfigClient::connectionLostMidDownload()
{
    ConnectRemote();
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::DownloadConfigFailed);
    QSignalSpy done(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful);
    QSignalSpy terminated(mClient.get(), qOverload<>(&cQuendleConfigClient::ConnectionTerminated));
    mClient->DownloadRunnerConfig(Desktop, {});
    mClient->DownloadRunnerConfig(Desktop, {}); // queued: dies with the connection
    Inject(kRemote, kManager, M_REPLY_OK, Chunk(0, 3, "first"));
    mRouter->Router().ConnectionTerminated(kRemote, true);
    QCOMPARE(terminated.count(), 1);
    // One DownloadConfigFailed covers both the running and the queued request, with reason code 3.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(mClient->FailureReasonCode(), 3);
    QVERIFY(!mClient->RequestInProgress());
    QVERIFY(!mClient->DownloadInProgress());
    QVERIFY(!mClient->ConfigDataTempFile());
    // A chunk that arrives after the drop changes nothing.
    Inject(kRemote, kManager, M_REPLY_OK, Chunk(1, 3, "late"));
    QCOMPARE(done.count() + failed.count(), 1);

    // A new connection signs in and downloads normally.
    mRouter->Router().ConnectionTerminated(kRemote + 1, false); // someone else's: nothing happens
    ConnectRemote(kRemote + 1);
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    mClient->Authenticate(GetHashedString("Alice"), GetHashedPassword("wonder"));
    // The two-step sign-in: the salt reply triggers M_AUTHENTICATE_PART2, and the next OK
    // completes it.
    Inject(kRemote + 1, kManager, M_REPLY_OK, RandomBytes(kSaltLength).toBase64() + '\0');
    QCOMPARE(LastTo(kRemote + 1, kManager).mMethod, UWORD(M_AUTHENTICATE_PART2));
    Inject(kRemote + 1, kManager, M_REPLY_OK);
    QCOMPARE(ok.count(), 1);
    mClient->DownloadRunnerConfig(Desktop, {});
    QCOMPARE(LastTo(kRemote + 1, kManager).mMethod, UWORD(M_GET_RUNNER_CONFIG));
    // A single chunk, index 0 of last 0, completes the download.
    Inject(kRemote + 1, kManager, M_REPLY_OK, Chunk(0, 0, "whole"));
    QCOMPARE(done.count(), 1);
    QCOMPARE(DownloadedBytes(), QByteArray("whole"));
    // The only ConnectionTerminated is the first drop; the end of the unrelated connection raised
    // none.
    QCOMPARE(terminated.count(), 1);
}

void tst_ConfigClient::connectionLostMidSignIn()
{
    ConnectRemote();
    QSignalSpy ok(mClient.get(), &cQuendleConfigClient::Authenticated);
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::AuthenticationFailed);
    QSignalSpy terminated(mClient.get(), qOverload<>(&cQuendleConfigClient::ConnectionTerminated));
    mClient->Authenticate(GetHashedString("Alice"), GetHashedPassword("wonder"));
    // The drop ends the pending sign-in here without either sign-in signal.
    mRouter->Router().ConnectionTerminated(kRemote, false);
    QCOMPARE(terminated.count(), 1);
    QCOMPARE(ok.count() + failed.count(), 0); // reported once, as the connection's end
    QVERIFY(!mClient->RequestInProgress());

    // A version check under way when the connection goes never completes afterwards.
    QSignalSpy found(mClient.get(), &cQuendleConfigClient::SeekSuccessful);
    mClient->FoundObject("mixer-again/Quendle Config Manager", kRemote + 1, kManager);
    mRouter->Drain();
    cZUNetMessage answer(2);
    answer.SetDataBufferUWORD(kVersionObject, 0);
    answer.SetAddress(kRemote + 1, mClient->VersionClient()->GetHandle(), 0, M_REPLY_OK);
    mRouter->Router().PostLocalMessage(answer);
    mRouter->Drain();
    // The version client is waiting for the version object's reply when the connection goes.
    QVERIFY(mClient->VersionClient()->AwaitingReply());
    mRouter->Router().ConnectionTerminated(kRemote + 1, true);
    QVERIFY(!mClient->VersionClient()->AwaitingReply());
    answer.SetLength(5);
    answer.SetDataBufferUWORD(1, 0);
    answer.mSource = kVersionObject;
    // The late version reply finds nothing waiting: no SeekSuccessful follows, and the second
    // connection's end raised a second ConnectionTerminated.
    mRouter->Router().PostLocalMessage(answer);
    mRouter->Drain();
    QCOMPARE(found.count(), 0);
    QCOMPARE(terminated.count(), 2);
}

void tst_ConfigClient::loginTokenReplies_data()
{
    QTest::addColumn<UWORD>("method");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("fallback");
    // A token of kTokenLength bytes, each set to 0x5A.
    const QByteArray token(kTokenLength, '\x5A');
    // The token followed by a NUL-terminated unit name.
    QTest::newRow("token") << UWORD(M_REPLY_OK) << token + QByteArray("mixer-b", 8) << true << 0 << "mixer-b"
                           << "";
    // Without a name in the reply, the reported unit is the one that was asked for.
    QTest::newRow("token, name missing") << UWORD(M_REPLY_OK) << token << true << 0 << "asked"
                                         << "";
    // 63 bytes, which the client must reject with code 6.
    QTest::newRow("token too short") << UWORD(M_REPLY_OK) << token.left(63) << false << 6 << "asked"
                                     << "";
    // Failure replies lead with two code bytes, then the unit name and an optional NUL-terminated
    // fallback text. In each row the expected code matches the second byte.
    QTest::newRow("old manager, fallback")
        << UWORD(M_REPLY_FAIL) << QByteArray("\0\4mixer-b\0SGFzaA==\0", 19) << false << 4 << "mixer-b"
        << "SGFzaA==";
    QTest::newRow("refused, no fallback")
        << UWORD(M_REPLY_FAIL) << QByteArray("\0\6mixer-b\0SGFzaA==\0", 19) << false << 6 << "mixer-b"
        << "";
    // A bare code with no unit name reports the unit that was asked for.
    QTest::newRow("manager's own refusal, code only")
        << UWORD(M_REPLY_FAIL) << QByteArray("\0\0", 2) << false << 0 << "asked"
        << "";
    // A fallback without its NUL is dropped, which leaves the fallback empty.
    QTest::newRow("fallback unterminated")
        << UWORD(M_REPLY_FAIL) << QByteArray("\0\4mixer-b\0SGFz", 14) << false << 4 << "mixer-b"
        << "";
    // A single byte cannot hold a code; the row expects code 6.
    QTest::newRow("one byte") << UWORD(M_REPLY_FAIL) << QByteArray(1, '\4') << false << 6 << "asked"
                              << "";
}

void tst_ConfigClient::loginTokenReplies()
{
    QFETCH(UWORD, method);
    QFETCH(QByteArray, data);
    QFETCH(bool, received);
    QFETCH(int, code);
    QFETCH(QString, unit);
    QFETCH(QString, fallback);
    ConnectRemote();
    QSignalSpy tokens(mClient.get(), &cQuendleConfigClient::LoginTokenReceived);
    QSignalSpy failures(mClient.get(), &cQuendleConfigClient::LoginTokenFailure);
    mClient->RequestLoginToken("asked", "10.77.0.7");
    Inject(kRemote, kManager, method, data);
    // Every row ends the request, whatever the reply was.
    QVERIFY(!mClient->RequestInProgress());
    QCOMPARE(tokens.count(), received ? 1 : 0);
    QCOMPARE(failures.count(), received ? 0 : 1);
    if (received) {
        // The token must be the first kTokenLength bytes of the reply.
        QCOMPARE(tokens.first().at(0).toByteArray(), data.left(kTokenLength));
        QCOMPARE(QString::fromStdString(tokens.first().at(1).value<std::string>()), unit);
        return;
    }
    QCOMPARE(int(failures.first().at(0).value<eReplyFailureCodes>()), code);
    QCOMPARE(QString::fromStdString(failures.first().at(1).value<std::string>()), unit);
    QCOMPARE(QString::fromStdString(failures.first().at(2).value<std::string>()), fallback);
}

void tst_ConfigClient::malformedNoticesDropped_data()
{
    QTest::addColumn<UWORD>("method");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("name reply, count past the data")
        << UWORD(M_NAME_PARAM_REPLY) << QByteArray::fromHex("00000000 0000 0002 41 00 1000");
    QTest::newRow("name reply, name unterminated")
        << UWORD(M_NAME_PARAM_REPLY) << QByteArray::fromHex("00000000 0000 0001 4142");
    QTest::newRow("name reply, header short") << UWORD(M_NAME_PARAM_REPLY) << QByteArray::fromHex("00000000 00");
    QTest::newRow("update, path unterminated") << UWORD(M_NAME_PARAM_UPDATE) << QByteArray("fader/1");
    QTest::newRow("update, parameter missing")
        << UWORD(M_NAME_PARAM_UPDATE) << QByteArray("fader/1\0\0\0\0\1A\0\x10", 14);
    QTest::newRow("status short") << UWORD(M_MANAGER_STATUS) << QByteArray(1, '\0');
    QTest::newRow("upload progress short") << UWORD(M_UPLOAD_PROGRESS) << QByteArray(3, '\0');
}

void tst_ConfigClient::malformedNoticesDropped()
{
    QFETCH(UWORD, method);
    QFETCH(QByteArray, data);
    ConnectRemote();
    cNameParamListener listener;
    // A pending name request and a pending upload give each malformed notice something it could
    // have reached.
    mClient->RequestNetObjectNameAndParameter("fader/1", &listener);
    mClient->UploadConfig("x");
    QSignalSpy replies(mClient.get(), &cQuendleConfigClient::NameAndParamReplyReceived);
    QSignalSpy updates(mClient.get(), &cQuendleConfigClient::NameAndParamUpdateReceived);
    QSignalSpy uploadOk(mClient.get(), &cQuendleConfigClient::UploadConfigSuccessful);
    QSignalSpy uploadFailed(mClient.get(), &cQuendleConfigClient::UploadConfigFailed);
    QSignalSpy uploadProgress(mClient.get(), &cQuendleConfigClient::UploadProgress);
    cTraceCapture traces;
    Inject(kRemote, kManager, method, data);
    // Runs queued events so that a signal delivered late would still be counted.
    QCoreApplication::processEvents();
    QCOMPARE(replies.count() + updates.count() + uploadOk.count() + uploadFailed.count() + uploadProgress.count(), 0);
    QCOMPARE(listener.mStatuses.size(), 0);
    // Each malformed notice must be logged exactly once as dropped.
    QCOMPARE(traces.CountContaining(QStringLiteral("dropped")), 1);
}

void tst_ConfigClient::pathLengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sent");
    // Request id, path and its NUL fill the whole data at 65530.
    QTest::newRow("longest that fits") << 65530 << true;
    QTest::newRow("one too long") << 65531 << false;
}

void tst_ConfigClient::pathLengthLimit()
{
    QFETCH(int, length);
    QFETCH(bool, sent);
    ConnectRemote();
    const std::string path(std::size_t(length), 'p');
    cNameParamListener listener;
    cTraceCapture traces;
    mClient->RequestNetObjectNameAndParameter(path, &listener);
    QCOMPARE(SentTo(kRemote, kManager).size(), sent ? 1 : 0);
    QCOMPARE(traces.CountContaining(QStringLiteral("Object path too long")), sent ? 0 : 1);

    // An answer to the first request id reaches the listener only if its request went out.
    QByteArray answer
        = QByteArray::fromHex("00000000 0000 0001") + QByteArray("Input 1", 8) + QByteArray::fromHex("1000");
    // An answer addressed to request id 0, the id of the request above.
    Inject(kRemote, kManager, M_NAME_PARAM_REPLY, answer);
    QCoreApplication::processEvents();
    QCOMPARE(listener.mStatuses.size(), sent ? 1 : 0);

    // Only a path that was asked for is forgotten.
    mNetwork->Clear();
    mClient->RemoveNetObjectNameAndParameterListener(&listener);
    // The forget request goes out only when the path itself was sent.
    QCOMPARE(SentTo(kRemote, kManager).size(), sent ? 1 : 0);
}

void tst_ConfigClient::nothingSentUnderTheMutex()
{
    ConnectRemote();
    int checked = 0;
    int held = 0;
    // Every send is made while another thread can take the client's mutex (as the lost-comms
    // thread does to end a connection while the connection manager's lock is held).
    mNetwork->mOnSend = [&](const cZUNetMessage&) {
        ++checked;
        // A second thread calls RequestInProgress during the send; a call still unfinished after
        // two seconds counts as held.
        auto other = std::async(std::launch::async, [&] { return mClient->RequestInProgress(); });
        if (other.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            ++held;
        // Waits for the probe thread before the send goes on, so no call outlives the hook.
        other.wait();
    };
    mClient->Authenticate(GetHashedString("Alice"), GetHashedPassword("wonder"));
    Inject(kRemote, kManager, M_REPLY_OK, RandomBytes(kSaltLength).toBase64() + '\0'); // sends 263
    Inject(kRemote, kManager, M_REPLY_OK);
    mClient->DownloadRunnerConfig(Desktop, {});
    mClient->DownloadConfig();
    mClient->SendAddMeToRunnerInform(Desktop);
    mClient->RequestLoginToken("a", "b");
    mClient->UploadConfig("y");
    cNameParamListener listener;
    mClient->RequestNetObjectNameAndParameter("p", &listener);
    mClient->RemoveNetObjectNameAndParameterListener(&listener);
    mNetwork->mOnSend = nullptr;
    // Nine sends come from the calls above, and none of them was made while the probe call was
    // blocked.
    QCOMPARE(checked, 9);
    QCOMPARE(held, 0);
}

void tst_ConfigClient::requestEndedBeforeItsSignal()
{
    ConnectRemote();
    // The receivers start the next request from inside the signal, as the application does.
    bool inProgressSeen = true;
    connect(mClient.get(), &cQuendleConfigClient::Authenticated, this, [&] {
        inProgressSeen = mClient->RequestInProgress();
        // Starts a download from inside Authenticated; it must survive the signal's return.
        mClient->DownloadRunnerConfig(Desktop, {});
    });
    int processed = 0;
    connect(mClient.get(), &cQuendleConfigClient::DownloadConfigSuccessful, this, [&] {
        if (++processed == 1)
            mClient->SetDownloadHasBeenProcessed(); // sends the queued request from inside the signal
    });
    cTraceCapture traces;
    mClient->AuthenticateByToken(RandomBytes(kTokenLength));
    Inject(kRemote, kManager, M_REPLY_OK);
    QVERIFY(!inProgressSeen);
    QVERIFY(mClient->RequestInProgress()); // the download started in the slot survived the signal
    // Waits behind the running download.
    mClient->DownloadRunnerConfig(Phone, {});
    // Completing the first download fires the slot, which marks it processed and so sends the
    // queued Phone request; its first data byte is the device type.
    Inject(kRemote, kManager, M_REPLY_OK, Chunk(0, 0, "one"));
    QCOMPARE(processed, 1);
    QVERIFY(mClient->RequestInProgress());
    QCOMPARE(Data(LastTo()).left(1), QByteArray(1, char(Phone)));
    Inject(kRemote, kManager, M_REPLY_OK, Chunk(0, 0, "two"));
    QCOMPARE(processed, 2);
    // The second download's single chunk replaces the bytes of the first.
    QCOMPARE(DownloadedBytes(), QByteArray("two"));
    // No request was overwritten while signals started new ones.
    QCOMPARE(traces.CountContaining(QStringLiteral("Overwriting existing request method")), 0);
}

void tst_ConfigClient::connectionEndFromAnotherThread()
{
    ConnectRemote();
    QSignalSpy failed(mClient.get(), &cQuendleConfigClient::DownloadConfigFailed);
    mClient->DownloadRunnerConfig(Desktop, {});
    // The lost-comms thread ends the connection under the poll lock.
    std::thread lostComms([&] {
        // Holds the router's poll lock across ConnectionTerminated on a separate thread.
        mRouter->Router().MessagesPollLock();
        mRouter->Router().ConnectionTerminated(kRemote, true);
        mRouter->Router().MessagesPollUnLock();
    });
    lostComms.join();
    // QTRY_COMPARE, because the failure may arrive later through the event loop.
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(!mClient->RequestInProgress());
}

QTEST_GUILESS_MAIN(tst_ConfigClient)
#include "tst_configclient.moc"
