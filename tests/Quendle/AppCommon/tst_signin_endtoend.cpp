// The runner's configuration client against the unit side running as separate processes on the
// test network: version check, sign-in, chunked download, name requests and notices, login
// tokens through a primary unit, the user list, and connections lost mid-way.
#include "Quendle/AppCommon/PasswordHashing.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Global/ConfigManagerVersionClient.h"
#include "Quendle/Global/SaltHash.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/ZUNetMethods.h"
#include "ZUNet/QT/ConnectionBase.h"
#include "ZUNet/QT/FrameParser.h"
#include "ZUNet/QT/FrameWriter.h"
#include "ZUNet/QT/NetworkConnection.h"
#include "ZUNet/QT/ZUNetWire.h"
#include "tests/support/Connections.h"
#include "tests/support/HexData.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/quendle/NameParamListener.h"
#include "tests/support/quendle/NonReadingRunner.h"
#include "tests/support/quendle/QuendleUnit.h"
#include "tests/support/quendle/RunnerDownload.h"

#include <QDeadlineTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Quendle;

namespace
{

// Addresses the units listen on; a runner reaches both from loopback.
const QString kPrimary = QStringLiteral("127.0.0.2");
const QString kSecondary = QStringLiteral("127.0.0.3");
// The test network's second address: a runner reaching a unit here comes from 10.77.0.2, while it
// reaches the units on loopback from 127.0.0.1.
const QString kPrimaryOnTestNetwork = QStringLiteral("10.77.0.2");
// Sent by every client here; versionCheck_data accepts minimums up to 1.3.1 and refuses 1.3.2.
const std::array<UBYTE, 3> kOwnVersion = { 1, 3, 1 };

/// What the client told its owner, counted on the test thread (the signals come queued from the
/// syscall thread, as they reach the application).
class cWatcher : public QObject
{
public:
    explicit cWatcher(cQuendleConfigClient* client)
    {
        // Makes a slot that bumps the given member counter, captured by reference; the watcher is
        // the connection context, so the connections end with it.
        auto count = [](int& counter) { return [&counter] { ++counter; }; };
        connect(client, &cQuendleConfigClient::SeekSuccessful, this, count(mFound));
        connect(client, &cQuendleConfigClient::SeekFailed, this, count(mNotFound));
        connect(client, &cQuendleConfigClient::Authenticated, this, count(mAuthenticated));
        connect(client, &cQuendleConfigClient::AuthenticationFailed, this, count(mRefused));
        connect(client, &cQuendleConfigClient::DownloadConfigSuccessful, this, count(mDownloaded));
        connect(client, &cQuendleConfigClient::DownloadConfigFailed, this, count(mDownloadFailed));
        // qOverload<> picks the ConnectionTerminated overload that takes no arguments.
        connect(client, qOverload<>(&cQuendleConfigClient::ConnectionTerminated), this, count(mTerminated));
        connect(client, &cQuendleConfigClient::ConfigUpdated, this, count(mConfigUpdated));
        connect(client, &cQuendleConfigClient::SceneChanged, this, count(mSceneChanged));
        connect(client, &cQuendleConfigClient::DownloadProgress, this,
            [this](float fraction) { mProgress.append(fraction); });
        connect(client, &cQuendleConfigClient::LoginTokenReceived, this,
            [this](const QByteArray& token, const std::string& unit) {
                mToken = token;
                mTokenUnit = unit;
                ++mTokens;
            });
        connect(client, &cQuendleConfigClient::LoginTokenFailure, this,
            [this](eReplyFailureCodes code, const std::string& unit, const std::string& fallback) {
                // Stored as int so the tests compare it with int(eReplyFailureCodes::...);
                // mTokenUnit is shared with the success path, so the last answer wins.
                mFailureCode = int(code);
                mTokenUnit = unit;
                mFallback = fallback;
                ++mTokenFailures;
            });
    }
    int mFound = 0, mNotFound = 0, mAuthenticated = 0, mRefused = 0, mDownloaded = 0, mDownloadFailed = 0;
    int mTerminated = 0, mConfigUpdated = 0, mSceneChanged = 0, mTokens = 0, mTokenFailures = 0;
    // -1 until a token failure arrives.
    int mFailureCode = -1;
    QList<float> mProgress;
    QByteArray mToken;
    std::string mTokenUnit;
    std::string mFallback;
};

/// A runner's client for one unit, with its watcher.
struct sRunnerClient {
    // The watcher is declared after the client, so it is built after it and destroyed before it,
    // ending its connections first.
    explicit sRunnerClient(const char* name)
        : mClient(std::make_unique<cRunnerQuendleConfigClient>(name, kOwnVersion))
        , mWatcher(std::make_unique<cWatcher>(mClient.get()))
    {
    }
    // Lets tests write client->Method() for the client while reaching the watcher as
    // client.mWatcher.
    cRunnerQuendleConfigClient* operator->() const { return mClient.get(); }
    std::unique_ptr<cRunnerQuendleConfigClient> mClient;
    std::unique_ptr<cWatcher> mWatcher;
};

/// `size` bytes that compress badly, the same each run (unsigned: the products pass 2^31).
QByteArray Scrambled(int size, unsigned factor, int shift)
{
    QByteArray bytes(size, '\0');
    // For i = 3, factor 7919, shift 5: 3 * 7919 = 23757, i >> 5 = 0, and char keeps the low byte,
    // 205.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((unsigned(i) * factor) ^ unsigned(i >> shift));
    return bytes;
}

} // namespace

class tst_SignInEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void versionCheck_data();
    void versionCheck();
    void signIn_data();
    void signIn();
    void download_data();
    void download();
    void severalMegabytesByteExact();
    void runnerThatNeverReadsCostsBoundedMemory();
    void namesAndNotices();
    void loginTokenForASecondUnit();
    void loginTokenOnlyFromTheStoredAddress();
    void loginTokenFallbackFromAnOldManager();
    void userList();
    void connectionLostMidDownload();
    void connectionLostMidSignIn();

private:
    // A file in this test's temporary directory; the default is the copy that init makes.
    QString ConfigPath(const QString& name = QStringLiteral("config.xml")) const { return mDir->filePath(name); }
    bool Seek(sRunnerClient& client, const QString& unit);
    bool SignIn(sRunnerClient& client, const QString& name, const QString& password);
    bool Download(sRunnerClient& client, UBYTE deviceType = Desktop);
    /// Finds the unit at kPrimary, signs in as Alice and downloads.
    bool SignInAndDownload(sRunnerClient& client, UBYTE deviceType = Desktop);
    /// Starts `unit` on kPrimary for a client whose first unit went: the client finds it anew,
    /// signs in and downloads.
    bool DownloadFromRestartedUnit(sRunnerClient& client, cQuendleUnit& unit);
    /// "primary.xml": a configuration that names the secondary unit with the hash of its admin
    /// password "root".
    bool WritePrimaryConfig() const;
    /// Starts `primary` on `primaryAddress` with "primary.xml" and `secondary` on kSecondary with
    /// the test configuration.
    bool StartPrimaryAndSecondary(cQuendleUnit& primary, const QString& primaryAddress, cQuendleUnit& secondary,
        const QStringList& secondaryArguments = {});

    cStartedNetwork mNetwork;
    std::unique_ptr<QTemporaryDir> mDir;
    int mClients = 0;
};

void tst_SignInEndToEnd::init()
{
    // A fresh directory per test, so tests that rewrite config.xml or add primary.xml leave
    // nothing behind.
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(CopyTestData(QStringLiteral("config/runner.xml"), ConfigPath()));
}

void tst_SignInEndToEnd::cleanup()
{
    // Every connection of the test ends before the next test starts.
    EndEveryConnection();
    // Connections end first, then the directory and its configuration files go.
    mDir.reset();
}

bool tst_SignInEndToEnd::Seek(sRunnerClient& client, const QString& unit)
{
    // The seek target is the unit address, a slash and kConfigManagerName.
    const QByteArray path = (unit + QStringLiteral("/") + kConfigManagerName).toUtf8();
    // At most two attempts; the second only follows a seek that got no answer at all.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Counters are cumulative, so only a rise from these snapshots counts as the answer to
        // this seek.
        const int found = client.mWatcher->mFound;
        const int notFound = client.mWatcher->mNotFound;
        // The lock is held only around the request and released before the wait below.
        SyscallMessagesPollLock();
        client->SeekObject(path.constData());
        SyscallMessagesPollUnLock();
        QDeadlineTimer deadline(8000);
        // Polls every 10 ms for up to 8 s until either outcome signal arrives.
        while (client.mWatcher->mFound == found && client.mWatcher->mNotFound == notFound && !deadline.hasExpired())
            QTest::qWait(10);
        // Found counts only if no not-found came along with it.
        if (client.mWatcher->mFound > found)
            return client.mWatcher->mNotFound == notFound;
        if (client.mWatcher->mNotFound > notFound)
            return false;
        // A fresh connection whose first request goes unanswered (the unit has already dropped its
        // end) is a fault of the connection layer, not of sign-in: say so, end it and try once more.
        qWarning("seek over a new connection to %s unanswered; connection dropped and seek repeated", qPrintable(unit));
        // The connection to the unit is dropped so the next attempt opens a new one.
        cNetworkConnection::Instance()->DisconnectConnectionID(ConnectionTo(unit));
        // QTRY macros end with a bare return on failure, which a bool function cannot hold, so
        // they run inside a void lambda; the dropped connection ends the seek with SeekFailed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(client.mWatcher->mNotFound > notFound, 10000); }();
        // Resets the not-found count so the second attempt's checks start from the same baseline.
        client.mWatcher->mNotFound = notFound;
    }
    // Both attempts went unanswered.
    return false;
}

bool tst_SignInEndToEnd::SignIn(sRunnerClient& client, const QString& name, const QString& password)
{
    // The sum of both outcomes, so either one ends the wait.
    const int before = client.mWatcher->mAuthenticated + client.mWatcher->mRefused;
    // A null password sends the blank-password hash; an empty but non-null string would be hashed
    // like any other.
    client->Authenticate(
        GetHashedString(name), password.isNull() ? GetHashedBlankPassword() : GetHashedPassword(password));
    [&] { QTRY_VERIFY_WITH_TIMEOUT(client.mWatcher->mAuthenticated + client.mWatcher->mRefused > before, 10000); }();
    // Any refusal ever seen on this client makes this false, even after a later success.
    return client.mWatcher->mAuthenticated > 0 && client.mWatcher->mRefused == 0;
}

bool tst_SignInEndToEnd::Download(sRunnerClient& client, UBYTE deviceType)
{
    const int before = client.mWatcher->mDownloaded + client.mWatcher->mDownloadFailed;
    const int failedBefore = client.mWatcher->mDownloadFailed;
    // Cleared so each download's progress is checked on its own.
    client.mWatcher->mProgress.clear();
    client->DownloadRunnerConfig(deviceType, {});
    [&] {
        // Waits up to 30 s for either outcome.
        QTRY_VERIFY_WITH_TIMEOUT(client.mWatcher->mDownloaded + client.mWatcher->mDownloadFailed > before, 30000);
    }();
    // Success means no new failure during this download.
    return client.mWatcher->mDownloadFailed == failedBefore;
}

bool tst_SignInEndToEnd::SignInAndDownload(sRunnerClient& client, UBYTE deviceType)
{
    // Short-circuits: a failed step skips the rest.
    return Seek(client, kPrimary) && SignIn(client, "Alice", "wonder") && Download(client, deviceType);
}

bool tst_SignInEndToEnd::DownloadFromRestartedUnit(sRunnerClient& client, cQuendleUnit& unit)
{
    if (!unit.Start(kPrimary, ConfigPath()))
        return false;
    client.mWatcher->mFound = 0;
    return SignInAndDownload(client);
}

bool tst_SignInEndToEnd::WritePrimaryConfig() const
{
    QFile file(ConfigPath(QStringLiteral("primary.xml")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The secondary is unit 2 with primaryUnit 0 and the stored hash of "root";
    // loginTokenFallbackFromAnOldManager expects that hash back as the fallback.
    const QByteArray text = "<QuendleConfig version=\"1.3.1\">\n    <Units>\n        <Unit id=\"2\" nameOrIpAddress=\""
        + kSecondary.toUtf8() + "\" type=\"corvo32\" password=\"" + QByteArray::fromStdString(GetHashedPassword("root"))
        + "\" primaryUnit=\"0\"/>\n    </Units>\n    <Layouts/>\n</QuendleConfig>\n";
    // A short write counts as failure.
    return file.write(text) == text.size();
}

bool tst_SignInEndToEnd::StartPrimaryAndSecondary(cQuendleUnit& primary, const QString& primaryAddress,
    cQuendleUnit& secondary, const QStringList& secondaryArguments)
{
    // The extra arguments go only to the secondary; the primary reads primary.xml and the
    // secondary the test configuration.
    return WritePrimaryConfig() && primary.Start(primaryAddress, ConfigPath(QStringLiteral("primary.xml")))
        && secondary.Start(kSecondary, ConfigPath(), secondaryArguments);
}

void tst_SignInEndToEnd::versionCheck_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("1.3.0") << "1.3.0" << true;
    QTest::newRow("1.3.1 is our own") << "1.3.1" << true;
    QTest::newRow("1.3.2 is too new for us") << "1.3.2" << false;
}

void tst_SignInEndToEnd::versionCheck()
{
    QFETCH(QString, minimum);
    QFETCH(bool, accepted);
    cQuendleUnit unit;
    // The unit is told the lowest client version it will take.
    QVERIFY(unit.Start(kPrimary, ConfigPath(), { "--min-client-version", minimum }));
    sRunnerClient client("QuendleConfigClient_v");
    QCOMPARE(Seek(client, kPrimary), accepted);
    // The manager version is reported whether or not the client is accepted.
    QCOMPARE(client->ManagerVersion(), 1);
    // An accepted client keeps failure reason 0; a refused one reports the code this test expects.
    QCOMPARE(client->FailureReasonCode(), accepted ? 0 : 7);
}

void tst_SignInEndToEnd::signIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<bool>("ok");
    QTest::newRow("salted") << "Alice"
                            << "wonder" << false << true;
    QTest::newRow("salted, wrong password") << "Alice"
                                            << "wonderland" << false << false;
    // Differs from "Alice" only in case and is refused.
    QTest::newRow("salted, unknown user") << "alice"
                                          << "wonder" << false << false;
    QTest::newRow("salted, user not valid") << "Mallory"
                                            << "evil" << false << false;
    // A null QString makes SignIn send the blank-password hash.
    QTest::newRow("salted, blank password") << "Bob" << QString() << false << true;
    // The one-step rows start the unit with manager version 0 and the legacy sign-in flag.
    QTest::newRow("one step") << "Alice"
                              << "wonder" << true << true;
    QTest::newRow("one step, wrong password") << "Alice"
                                              << "x" << true << false;
    QTest::newRow("one step, blank password") << "Bob" << QString() << true << true;
}

void tst_SignInEndToEnd::signIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, legacy);
    QFETCH(bool, ok);
    cQuendleUnit unit;
    QStringList arguments;
    if (legacy)
        arguments << "--manager-version"
                  << "0"
                  << "--legacy-sign-in";
    QVERIFY(unit.Start(kPrimary, ConfigPath(), arguments));
    sRunnerClient client("QuendleConfigClient_s");
    QVERIFY(Seek(client, kPrimary));
    // ManagerVersion follows the --manager-version argument the unit was started with.
    QCOMPARE(client->ManagerVersion(), legacy ? 0 : 1);
    QCOMPARE(SignIn(client, name, password), ok);
    QCOMPARE(client->FailureReasonCode(), ok ? 0 : 5);
    // Signed in or not shows in what the manager will hand out.
    QCOMPARE(Download(client), ok);
}

void tst_SignInEndToEnd::download_data()
{
    QTest::addColumn<QString>("content"); // "" = the test configuration; "-" = no file
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QByteArray>("expectedPart");
    QTest::newRow("desktop runner") << "" << int(Desktop) << QByteArray("Band desk");
    QTest::newRow("phone runner") << "" << int(Phone) << QByteArray("Phone landscape");
    // "empty" truncates config.xml to zero bytes.
    QTest::newRow("empty configuration") << "empty" << int(Desktop) << QByteArray();
    QTest::newRow("no stored configuration") << "-" << int(Desktop) << QByteArray();
}

void tst_SignInEndToEnd::download()
{
    QFETCH(QString, content);
    QFETCH(int, deviceType);
    QFETCH(QByteArray, expectedPart);
    // "-" removes the copied configuration so the unit has none stored.
    if (content == "-")
        QFile::remove(ConfigPath());
    else if (content == "empty")
        QFile(ConfigPath()).resize(0);
    cQuendleUnit unit;
    QVERIFY(unit.Start(kPrimary, ConfigPath()));
    sRunnerClient client("QuendleConfigClient_d");
    QVERIFY(SignInAndDownload(client, UBYTE(deviceType)));
    // The configuration fits in one chunk, so progress comes once, at 1.0.
    QCOMPARE(client.mWatcher->mProgress, QList<float> { 1.0f });
    const QByteArray bytes = RunnerDownloadBytes(*client.mClient);
    if (expectedPart.isEmpty()) {
        // No stored configuration still downloads successfully, with zero bytes.
        QCOMPARE(bytes, QByteArray());
        return;
    }
    QVERIFY(bytes.contains(expectedPart));
    // No unit password reaches the runner.
    QVERIFY(!bytes.contains("password"));
    // Reads to the end so any XML error shows in hasError.
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    // Once the download is marked processed, the client's temporary file is gone.
    client->SetDownloadHasBeenProcessed();
    QVERIFY(!client->ConfigDataTempFile());
}

void tst_SignInEndToEnd::severalMegabytesByteExact()
{
    // 2,500,000 bytes make 3,333,336 base64 characters per resource, three resources in all.
    const QByteArray image = Scrambled(2500000, 7919, 5);
    const QByteArray data = image.toBase64();
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\">\n"
                            "    <Units>\n        <Unit id=\"1\" nameOrIpAddress=\"mixer-a\" type=\"tarvo\" "
                            "password=\"QUJD\" primaryUnit=\"1\"/>\n    </Units>\n    <Layouts>\n"
                            "        <Layout name=\"Big\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
                            "            <Widget id=\"1\" type=\"image\" imageResourceId=\"2\"/>\n"
                            "        </Layout>\n    </Layouts>\n    <Resources>\n";
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    for (int id = 1; id <= 3; ++id)
        file.write("        <Resource id=\"" + QByteArray::number(id) + "\" name=\"r\" data=\"" + data + "\"/>\n");
    file.write("    </Resources>\n</QuendleConfig>");
    file.close();

    cQuendleUnit unit;
    QVERIFY(unit.Start(kPrimary, ConfigPath()));
    sRunnerClient client("QuendleConfigClient_big");
    QVERIFY(SignInAndDownload(client));
    QByteArray expected = head;
    // The unit drops the password attribute's text but keeps the spaces around it.
    expected.replace("password=\"QUJD\"", "");
    // Only resource 2, the one the widget uses, is sent.
    expected += "        <Resource id=\"2\" name=\"r\" data=\"" + data + "\"/>\n    </Resources>\n</QuendleConfig>";
    const QByteArray bytes = RunnerDownloadBytes(*client.mClient);
    QCOMPARE(bytes.size(), expected.size());
    QVERIFY(bytes == expected);
    // Ceiling division: were kChunkSize 4 and the size 10, (10 + 3) / 4 = 3 chunks.
    const int chunks = (expected.size() + kChunkSize - 1) / kChunkSize;
    QCOMPARE(client.mWatcher->mProgress.size(), chunks);
    // Chunk i reports (i + 1) / chunks, so the last report is exactly 1.
    for (int i = 0; i < chunks; ++i)
        QCOMPARE(client.mWatcher->mProgress[i], float(i + 1) / float(chunks));
}

// A runner that keeps its keep-alives going but stops reading asks for forty downloads of a 4 MB
// configuration (160 MB if the unit held them whole). The unit's resident memory grows by less
// than 24 MB, and another runner downloads byte-exact meanwhile.
void tst_SignInEndToEnd::runnerThatNeverReadsCostsBoundedMemory()
{
    // 3,000,000 bytes become 4,000,000 base64 characters, the 4 MB of the comment above.
    const QByteArray image = Scrambled(3000000, 104729, 7);
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QuendleConfig version=\"1.3.1\">\n"
                            "    <Units>\n        <Unit id=\"1\" nameOrIpAddress=\"mixer-a\" type=\"tarvo\" "
                            "primaryUnit=\"1\"/>\n    </Units>\n    <Layouts>\n"
                            "        <Layout name=\"Big\" allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
                            "            <Widget id=\"1\" type=\"image\" imageResourceId=\"2\"/>\n"
                            "        </Layout>\n    </Layouts>\n    <Resources>\n";
    // Written in the form the unit sends it, with no password and only resource 2, so the download
    // can be compared byte for byte.
    const QByteArray expected = head + "        <Resource id=\"2\" name=\"r\" data=\"" + image.toBase64()
        + "\"/>\n    </Resources>\n</QuendleConfig>";
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(expected), qint64(expected.size()));
    file.close();

    cQuendleUnit unit;
    QVERIFY(unit.Start(kPrimary, ConfigPath()));
    sRunnerClient healthy("QuendleConfigClient_h");
    QVERIFY(SignInAndDownload(healthy));
    QVERIFY(RunnerDownloadBytes(*healthy.mClient) == expected);
    healthy->SetDownloadHasBeenProcessed();
    // Figures in kB as the qInfo line prints them; 24 * 1024 below is 24 MB.
    const long before = MemoryOfProcess(unit.Pid());
    QVERIFY(before > 0);

    auto stalled = std::make_unique<cNonReadingRunner>();
    QVERIFY(stalled->Connect(kPrimary));
    QVERIFY(stalled->SignIn("Alice", "wonder"));
    // Forty download requests stay pending on the stalled connection.
    QVERIFY(stalled->RequestDownloads(40));
    long most = before;
    // Three full downloads by the healthy runner run while the stalled one holds its requests, and
    // the peak memory is tracked.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(Download(healthy));
        QVERIFY(RunnerDownloadBytes(*healthy.mClient) == expected);
        healthy->SetDownloadHasBeenProcessed();
        most = std::max(most, MemoryOfProcess(unit.Pid()));
    }
    QTest::qWait(1000); // time for the stalled runner's replies to pile up, were they to
    most = std::max(most, MemoryOfProcess(unit.Pid()));
    qInfo("unit resident memory: %ld kB before the stalled runner, %ld kB at most after", before, most);
    // The unit has ended no connection while the stalled runner still sends keep-alives.
    QCOMPARE(unit.CountLines("unit: terminated"), 0);
#ifdef ZUNET_SANITIZED
    // A sanitizer keeps freed memory in quarantine and shadows every byte: the figure means little.
#else
    QVERIFY2(most - before < 24 * 1024, "the unit holds the stalled runner's downloads");
#endif

    // The stalled runner goes away with its replies unsent: the unit ends its connection and
    // drops them, and serves the other runner as before.
    stalled.reset();
    // Within 10 s the unit logs one ended connection, the stalled runner's.
    QTRY_COMPARE_WITH_TIMEOUT(unit.CountLines("unit: terminated"), 1, 10000);
    QVERIFY(Download(healthy));
    QVERIFY(RunnerDownloadBytes(*healthy.mClient) == expected);
    healthy->SetDownloadHasBeenProcessed();
}

void tst_SignInEndToEnd::namesAndNotices()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kPrimary, ConfigPath()));
    sRunnerClient client("QuendleConfigClient_n");
    QVERIFY(Seek(client, kPrimary));
    // Bob signs in with the blank password.
    QVERIFY(SignIn(client, "Bob", QString()));
    cNameParamListener fader;
    cNameParamListener unknown;
    client->RequestNetObjectNameAndParameter("fader/1", &fader);
    client->RequestNetObjectNameAndParameter("fader/99", &unknown);
    QTRY_COMPARE(fader.mStatuses.size(), 1);
    QTRY_COMPARE(unknown.mStatuses.size(), 1);
    QCOMPARE(fader.mStatuses.first(), int(NameParamResolved));
    // The answer names the primary's "Input 1" with parameter 4096.
    const std::list<std::pair<std::string, UWORD>> resolved { { kPrimary.toStdString() + "/Input 1", 4096 } };
    QVERIFY(fader.mAnswers.first() == resolved);
    // The unknown object gets status 2 rather than the resolved status.
    QCOMPARE(unknown.mStatuses.first(), 2);

    // The renamed object reaches the listener as a second status with the new name.
    QVERIFY(unit.Command("name-update fader/1 Input2 4096"));
    QTRY_COMPARE(fader.mStatuses.size(), 2);
    QCOMPARE(fader.mAnswers.last().front().first, kPrimary.toStdString() + "/Input2");

    // Notices go to runners on the manager's inform list.
    client->SendAddMeToRunnerInform(Phone);
    QVERIFY(Download(client, Phone)); // a phone at scene 0: the landscape layout only
    QVERIFY(unit.Command("config-updated"));
    QTRY_COMPARE(client.mWatcher->mConfigUpdated, 1);
    QVERIFY(unit.Command("scene 4")); // the portrait layout of scenes 3-5 joins in
    QTRY_COMPARE_WITH_TIMEOUT(client.mWatcher->mSceneChanged, 1, 10000);
}

void tst_SignInEndToEnd::loginTokenForASecondUnit()
{
    cQuendleUnit primary;
    cQuendleUnit secondary;
    QVERIFY(StartPrimaryAndSecondary(primary, kPrimary, secondary));

    sRunnerClient toPrimary("QuendleConfigClient_p");
    QVERIFY(Seek(toPrimary, kPrimary));
    // Not signed in yet: the primary refuses and says which unit it refused.
    toPrimary->RequestLoginToken(kSecondary.toStdString(), kSecondary.toStdString());
    QTRY_COMPARE(toPrimary.mWatcher->mTokenFailures, 1);
    QCOMPARE(toPrimary.mWatcher->mFailureCode, int(eReplyFailureCodes::NotAuthenticated));
    QCOMPARE(toPrimary.mWatcher->mTokenUnit, kSecondary.toStdString());

    QVERIFY(SignIn(toPrimary, "Alice", "wonder"));
    toPrimary->RequestLoginToken(kSecondary.toStdString(), kSecondary.toStdString());
    // The sum includes the earlier refusal, so 2 means this request was answered either way.
    QTRY_COMPARE_WITH_TIMEOUT(toPrimary.mWatcher->mTokens + toPrimary.mWatcher->mTokenFailures, 2, 15000);
    QCOMPARE(toPrimary.mWatcher->mTokens, 1);
    // A token has exactly kTokenLength bytes.
    QCOMPARE(toPrimary.mWatcher->mToken.size(), kTokenLength);
    QCOMPARE(toPrimary.mWatcher->mTokenUnit, kSecondary.toStdString());

    sRunnerClient toSecondary("QuendleConfigClient_q");
    QVERIFY(Seek(toSecondary, kSecondary));
    // The token from the primary signs this client in to the secondary without a password.
    toSecondary->AuthenticateByToken(toPrimary.mWatcher->mToken);
    QTRY_COMPARE(toSecondary.mWatcher->mAuthenticated, 1);
    QVERIFY(Download(toSecondary));

    // Once only.
    sRunnerClient again("QuendleConfigClient_r");
    QVERIFY(Seek(again, kSecondary));
    again->AuthenticateByToken(toPrimary.mWatcher->mToken);
    QTRY_COMPARE(again.mWatcher->mRefused, 1);

    // A unit the configuration does not name gives the primary's own refusal, with its name.
    toPrimary->RequestLoginToken("10.77.0.99", "10.77.0.99");
    QTRY_COMPARE(toPrimary.mWatcher->mTokenFailures, 2);
    QCOMPARE(toPrimary.mWatcher->mFailureCode, int(eReplyFailureCodes::NoSuchUnitPassword));
    QCOMPARE(toPrimary.mWatcher->mTokenUnit, std::string("10.77.0.99"));
}

// The primary places the token for the address it sees the runner at; the same runner coming to
// the secondary from another address is refused.
void tst_SignInEndToEnd::loginTokenOnlyFromTheStoredAddress()
{
    cQuendleUnit primary;
    cQuendleUnit secondary;
    // The primary listens on the test network address, so it sees the runner there, while the
    // secondary is reached over loopback.
    QVERIFY(StartPrimaryAndSecondary(primary, kPrimaryOnTestNetwork, secondary));

    sRunnerClient toPrimary("QuendleConfigClient_a");
    QVERIFY(Seek(toPrimary, kPrimaryOnTestNetwork));
    QVERIFY(SignIn(toPrimary, "Alice", "wonder"));
    toPrimary->RequestLoginToken(kSecondary.toStdString(), kSecondary.toStdString());
    // 1 means this single request got an answer either way.
    QTRY_COMPARE_WITH_TIMEOUT(toPrimary.mWatcher->mTokens + toPrimary.mWatcher->mTokenFailures, 1, 15000);
    QCOMPARE(toPrimary.mWatcher->mTokens, 1);

    sRunnerClient toSecondary("QuendleConfigClient_b");
    QVERIFY(Seek(toSecondary, kSecondary));
    toSecondary->AuthenticateByToken(toPrimary.mWatcher->mToken);
    QTRY_COMPARE(toSecondary.mWatcher->mRefused, 1);
    QCOMPARE(toSecondary.mWatcher->mAuthenticated, 0);
    // The refused client cannot download either.
    QVERIFY(Download(toSecondary) == false);
}

void tst_SignInEndToEnd::loginTokenFallbackFromAnOldManager()
{
    // The same hash that WritePrimaryConfig stores for the secondary.
    const QByteArray stored = QByteArray::fromStdString(GetHashedPassword("root"));
    cQuendleUnit primary;
    cQuendleUnit secondary;
    // Only the secondary runs as the old manager with legacy sign-in.
    QVERIFY(StartPrimaryAndSecondary(primary, kPrimary, secondary, { "--manager-version", "0", "--legacy-sign-in" }));

    sRunnerClient toPrimary("QuendleConfigClient_o");
    QVERIFY(Seek(toPrimary, kPrimary));
    QVERIFY(SignIn(toPrimary, "Bob", QString()));
    toPrimary->RequestLoginToken(kSecondary.toStdString(), kSecondary.toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(toPrimary.mWatcher->mTokenFailures, 1, 15000);
    QCOMPARE(toPrimary.mWatcher->mFailureCode, int(eReplyFailureCodes::ManagerVersionTooOld));
    // The refusal hands back the secondary's stored hash as the fallback.
    QCOMPARE(QByteArray::fromStdString(toPrimary.mWatcher->mFallback), stored);

    // The runner signs in to the old unit in one step, as Admin with the fallback.
    sRunnerClient toSecondary("QuendleConfigClient_os");
    QVERIFY(Seek(toSecondary, kSecondary));
    // GetHashedAdminUsername with the fallback hash signs in in one step.
    toSecondary->Authenticate(GetHashedAdminUsername(), toPrimary.mWatcher->mFallback);
    QTRY_COMPARE(toSecondary.mWatcher->mAuthenticated, 1);
}

void tst_SignInEndToEnd::userList()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kPrimary, ConfigPath())); // the test configuration allows user lists
    cProbeObject query("User List Query", 1);
    // The probe takes every message it receives, so the unit's replies have somewhere to land.
    query.mSwallowAll = true;
    // Links the unit's user-list server to the probe by the probe's name.
    QVERIFY(AddSyncLink(kPrimary + "/" + kUserListServerName, "User List Query"));
    // The adjacent literals stop a hex escape from running into the letters after it, and the
    // explicit length of 20 keeps the bytes past the first NUL.
    const QByteArray expected("\x03"
                              "Alice\0\x01"
                              "Bob\0\x00"
                              "Admin\0\x01",
        20);
    // Polls up to 10 s for a PARAMETER_BASE message whose bytes equal the expected block exactly.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            // Received messages are read under the poll lock.
            for (const cZUNetMessage& message : ReceivedUnderPollLock(query)) {
                if (message.mMethod == PARAMETER_BASE
                    && QByteArray(reinterpret_cast<const char*>(message.mDataBuffer), message.mLength) == expected)
                    return true;
            }
            return false;
        }(),
        10000);
}

void tst_SignInEndToEnd::connectionLostMidDownload()
{
    // 6,000,000 bytes need several chunks, and the unit is told to stall after three.
    QByteArray big(6000000, 'x');
    QFile file(ConfigPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<QuendleConfig>\n    <Layouts>\n        <Layout allUsers=\"1\" desktop=\"1\" allScenes=\"1\">\n"
               "            <Widget id=\"1\" type=\"image\" imageResourceId=\"1\"/>\n        </Layout>\n"
               "    </Layouts>\n    <Resources>\n        <Resource id=\"1\" data=\""
        + big + "\"/>\n    </Resources>\n</QuendleConfig>");
    file.close();

    // Declared outside the block so the client outlives the unit, which is destroyed at the
    // block's end.
    sRunnerClient client("QuendleConfigClient_l");
    {
        cQuendleUnit unit;
        QVERIFY(unit.Start(kPrimary, ConfigPath(), { "--stall-after-chunks", "3" }));
        QVERIFY(Seek(client, kPrimary));
        QVERIFY(SignIn(client, "Alice", "wonder"));
        // Called directly rather than through Download, which would wait for the end.
        client->DownloadRunnerConfig(Desktop, {});
        QVERIFY(unit.WaitForLine(QStringLiteral("unit: stalled")));
        QTRY_COMPARE(client.mWatcher->mProgress.size(), 3);
        // The unit dies while the client waits for the fourth chunk.
        unit.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(client.mWatcher->mTerminated, 1, 10000);
    }
    // The lost connection fails the download rather than leaving it hanging.
    QTRY_COMPARE(client.mWatcher->mDownloadFailed, 1);
    QCOMPARE(client.mWatcher->mDownloaded, 0);
    // The lost download leaves failure reason 3, not 0.
    QCOMPARE(client->FailureReasonCode(), 3);
    // The client is back to idle, with no request, no download and no temporary file left.
    QVERIFY(!client->RequestInProgress());
    QVERIFY(!client->DownloadInProgress());
    QVERIFY(!client->ConfigDataTempFile());

    // A restarted unit: the same client finds it, signs in and downloads the whole file.
    cQuendleUnit restarted;
    QVERIFY(DownloadFromRestartedUnit(client, restarted));
    QVERIFY(RunnerDownloadBytes(*client.mClient).contains(big));
    // Both counts are unchanged, so the new download added no failure or termination.
    QCOMPARE(client.mWatcher->mDownloadFailed, 1);
    QCOMPARE(client.mWatcher->mTerminated, 1);
}

void tst_SignInEndToEnd::connectionLostMidSignIn()
{
    sRunnerClient client("QuendleConfigClient_m");
    {
        cQuendleUnit unit;
        // The unit is told not to answer the M_AUTHENTICATE_PART2 step and logs "unit: muted" when
        // it drops it.
        QVERIFY(unit.Start(kPrimary, ConfigPath(), { "--mute", QString::number(M_AUTHENTICATE_PART2) }));
        QVERIFY(Seek(client, kPrimary));
        // Called directly rather than through SignIn, which would wait for an answer that never
        // comes.
        client->Authenticate(GetHashedString("Alice"), GetHashedPassword("wonder"));
        QTRY_VERIFY(unit.CountLines(QStringLiteral("unit: muted")) == 1);
        unit.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(client.mWatcher->mTerminated, 1, 10000);
    }
    // The lost connection gives neither a sign-in nor a refusal.
    QCOMPARE(client.mWatcher->mAuthenticated + client.mWatcher->mRefused, 0);
    QVERIFY(!client->RequestInProgress());

    cQuendleUnit restarted;
    // The same client finds the restarted unit, signs in and downloads.
    QVERIFY(DownloadFromRestartedUnit(client, restarted));
    QCOMPARE(client.mWatcher->mTerminated, 1);
}

// Runs under a QCoreApplication, whose event loop carries the queued signals that cWatcher counts.
QTEST_GUILESS_MAIN(tst_SignInEndToEnd)
#include "tst_signin_endtoend.moc"
