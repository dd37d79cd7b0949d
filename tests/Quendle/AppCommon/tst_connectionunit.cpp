// Connection units against the unit side running as a separate process on the test network:
// reached by address (probe, connection, manager seek), by a name or a fallback address, signed in
// through the configuration client with the right and the wrong password, refused for its version,
// and followed through a unit that goes away and comes back.
#include "Common/Qt/UnitFinder.h"
#include "Quendle/AppCommon/ConnectionUnit.h"
#include "Quendle/AppCommon/EditorQuendleConfigClient.h"
#include "Quendle/AppCommon/PasswordHashing.h"
#include "Quendle/AppCommon/QuendleConfigClient.h"
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"
#include "Quendle/Properties/Properties.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/QT/NetworkConnection.h"
#include "ZUNet/QT/TestDottedIPAddress.h"
#include "ZUNet/QT/TestSettings.h"
#include "tests/support/Connections.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/quendle/QuendleUnit.h"
#include "tests/support/quendle/TestConfig.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using Quendle::GetHashedPassword;
using Quendle::GetHashedString;

namespace
{

// The unit process is started on this loopback address by most tests; kSecondAddress hosts a
// second unit process only in failedRetryTellsQml.
const QString kUnitAddress = QStringLiteral("127.0.0.2");
const QString kSecondAddress = QStringLiteral("127.0.0.3");
// Nothing listens on kNobody, so a probe there ends as "refused". kSilent gets a full-backlog
// listener in one unreachableTexts row, so its probe can only time out.
const QString kNobody = QStringLiteral("127.0.0.4");
const QString kSilent = QStringLiteral("127.0.0.5");

/// Counts every notification of a unit, as QML would see them.
struct sUnitSpies {
    // Each spy starts counting when the spies object is built, so signals emitted before that are
    // never seen. Tests therefore build sUnitSpies right after the unit they watch.
    explicit sUnitSpies(cConnectionUnit* unit)
        : mConnected(unit, &cConnectionUnit::connectedChanged)
        , mAuthenticated(unit, &cConnectionUnit::authenticatedChanged)
        , mFailed(unit, &cConnectionUnit::authenticationFailedChanged)
        , mFound(unit, &cConnectionUnit::ConfigClientFound)
        , mNotFound(unit, &cConnectionUnit::ConfigClientNotFound)
        , mSignedIn(unit, &cConnectionUnit::Authenticated)
        , mRefused(unit, &cConnectionUnit::authenticationFailedSignal)
    {
    }
    // Several attempts share one spies object, so the helpers read this sum before an attempt and
    // wait for it to grow. They do not compare it with zero.
    int Outcomes() const { return mFound.count() + mNotFound.count(); }
    QSignalSpy mConnected, mAuthenticated, mFailed, mFound, mNotFound, mSignedIn, mRefused;
};

} // namespace

// Test functions share the members below. init and cleanup rebuild or reset them around every test
// function and every data row.
class tst_ConnectionUnit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typesAndNames();
    void clientFollowsTheConfiguration();
    void unreachableTexts_data();
    void unreachableTexts();
    void secondAttemptWhileProbing();
    void lowLifetimeWarningOfItsOwnConnection();
    void signIn_data();
    void signIn();
    void fallbackAddress();
    void versionMismatch();
    void unitGoneBeforeSignIn();
    void unitLostAfterSignInAndBack();
    void failedRetryTellsQml();
    void connectionEndsWhileSeeking();
    void nameThroughDiscovery();

private:
    bool Connect(cConnectionUnit& unit, sUnitSpies& spies);
    bool SignIn(cConnectionUnit& unit, sUnitSpies& spies, const QString& name, const QString& password);

    // The network object lives as long as the test object, so it spans every test function rather
    // than one.
    cStartedNetwork mNetwork;
    // Every unit start is given a "none.xml" path inside this directory. The directory is
    // recreated in init for each test.
    std::unique_ptr<QTemporaryDir> mDir;
    // Tests that kill and restart the unit replace this object with a fresh one before calling
    // Start again.
    std::unique_ptr<cQuendleUnit> mUnit;
};

void tst_ConnectionUnit::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    mUnit = std::make_unique<cQuendleUnit>();
}

// The unit process goes first, then any connections still open are ended, and only then is the
// directory removed. The probe time-out goes back to 0, the value rows without their own time-out
// pass, so a row's 300 or 10000 ms does not carry into the next test.
void tst_ConnectionUnit::cleanup()
{
    mUnit.reset();
    EndEveryConnection();
    mDir.reset();
    ZUNetTestSettings::SetProbeTimeout(0);
}

// Starts an attempt without a finder and waits up to 15 s for one more found or not-found notice
// than before. mFound.count() > 0 also counts earlier attempts, so on a retry it is connected()
// that decides the result.
bool tst_ConnectionUnit::Connect(cConnectionUnit& unit, sUnitSpies& spies)
{
    const int before = spies.Outcomes();
    unit.ConnectToUnit(nullptr);
    // QTRY_VERIFY returns with no value on failure, which will not compile in a bool function.
    // Inside the lambda a time-out only leaves the lambda, and Connect then reports false.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(spies.Outcomes() > before, 15000); }();
    return spies.mFound.count() > 0 && unit.connected();
}

// Name and password are hashed with the Quendle helpers before Authenticate is called. The wait
// ends on either outcome, success or refusal, beyond the count taken before, and the result is
// read from authenticated().
bool tst_ConnectionUnit::SignIn(cConnectionUnit& unit, sUnitSpies& spies, const QString& name, const QString& password)
{
    const int before = spies.mSignedIn.count() + spies.mRefused.count();
    unit.ConfigClient()->Authenticate(GetHashedString(name), GetHashedPassword(password));
    // The lambda is needed for the same reason as in Connect: the failure return stays inside it,
    // so SignIn always reaches its own return.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(spies.mSignedIn.count() + spies.mRefused.count() > before, 10000); }();
    return unit.authenticated();
}

void tst_ConnectionUnit::typesAndNames()
{
    // Config client names carry a running counter. If a's client is QuendleConfigClient_7, b's is
    // _8, and c's is _9 even though b is destroyed first, so numbers are not reused.
    cConnectionUnit a(nullptr, QStringLiteral("x"), QStringLiteral("corvo16"), nullptr);
    const QByteArray first(a.ConfigClient()->GetName());
    QVERIFY(first.startsWith("QuendleConfigClient_"));
    // Everything after the prefix is parsed as the number n that the later names are checked
    // against.
    const int n = first.mid(int(strlen("QuendleConfigClient_"))).toInt();
    auto b = std::make_unique<cConnectionUnit>(nullptr, QStringLiteral("y"), QStringLiteral("corvo48"), nullptr);
    QCOMPARE(QByteArray(b->ConfigClient()->GetName()), "QuendleConfigClient_" + QByteArray::number(n + 1));
    b.reset();
    cConnectionUnit c(nullptr, QStringLiteral("z"), QStringLiteral("unknown"), nullptr);
    QCOMPARE(QByteArray(c.ConfigClient()->GetName()), "QuendleConfigClient_" + QByteArray::number(n + 2));

    QCOMPARE(a.GetUserFacingTypeString(), QStringLiteral("Corvo-16"));
    QCOMPARE(a.userFacingTypeProperty()->stringValue(), QStringLiteral("Corvo-16"));
    QCOMPARE(c.GetUserFacingTypeString(), QStringLiteral("Unknown"));
    QCOMPARE(
        cConnectionUnit::AvailableUnitTypes(), (QStringList { "corvo16", "corvo32", "corvo64", "fennick", "tarvo" }));
    QVERIFY(!cConnectionUnit::AllTypes().contains(QStringLiteral("unknown")));
    QCOMPARE(cConnectionUnit::VesprilTypes(), (QStringList { "corvo64", "corvo32", "corvo16" }));

    QSignalSpy typeChanged(&a, &cConnectionUnit::typeChanged);
    // Setting the same type twice must emit typeChanged only once, so the repeated call has to
    // change nothing.
    a.SetType(QStringLiteral("tarvo"));
    a.SetType(QStringLiteral("tarvo"));
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(a.userFacingTypeProperty()->stringValue(), QStringLiteral("Tarvo"));
    QCOMPARE(a.nameOrIpAddressProperty()->name(), QStringLiteral("Name / Ip Address"));
    QVERIFY(a.nameOrIpAddressProperty()->editable());
    QVERIFY(!a.userFacingTypeProperty()->editable());

    // A low-TTL warning counts only for the unit's own connection.
    QSignalSpy low(&a, &cConnectionUnit::lostCommsLowTTLChanged);
    // a was never connected, so a warning for connection 5 is not its own and must not notify.
    Q_EMIT cNetworkConnection::Instance()->UnitLowTTLWarning(5, true);
    QCOMPARE(low.count(), 0);
}

void tst_ConnectionUnit::clientFollowsTheConfiguration()
{
    cTestApplication application;
    cTestConfig config(&application);
    // The config client's class is chosen when the unit is built. A config without the editor
    // flag, or no config at all, gives the runner client.
    cConnectionUnit runner(nullptr, QStringLiteral("x"), QStringLiteral("tarvo"), &config);
    QVERIFY(qobject_cast<cRunnerQuendleConfigClient*>(runner.ConfigClient()));
    cConnectionUnit withoutConfig(nullptr, QStringLiteral("x"), QStringLiteral("tarvo"), nullptr);
    QVERIFY(qobject_cast<cRunnerQuendleConfigClient*>(withoutConfig.ConfigClient()));
    // The flag is set only after runner was built. Only units built afterwards, like editor, are
    // expected to get the editor client.
    config.mEditor = true;
    cConnectionUnit editor(nullptr, QStringLiteral("x"), QStringLiteral("tarvo"), &config);
    QVERIFY(qobject_cast<cEditorQuendleConfigClient*>(editor.ConfigClient()));
    // The editor client takes its name from the same running counter as the runner client.
    QVERIFY(QByteArray(editor.ConfigClient()->GetName()).startsWith("QuendleConfigClient_"));
}

void tst_ConnectionUnit::unreachableTexts_data()
{
    QTest::addColumn<QString>("text");
    // A listener at the text's address whose queue is full, so that it drops the probe's SYNs.
    QTest::addColumn<bool>("silentListener");
    QTest::addColumn<int>("probeTimeoutMs");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("cause");
    // Three dots make the text count as an address, and octet 300 is out of range. It is rejected
    // before any probe, so the cause stays empty.
    QTest::newRow("three dots, no address") << "10.0.0.300" << false << 0 << "Invalid IP address"
                                            << "";
    // Three dots make the text count as an address even here, so it fails as an invalid address,
    // not as an unresolved name.
    QTest::newRow("three dots in a name") << "mixer1.stage.local.lan" << false << 0 << "Invalid IP address"
                                          << "";
    // Connect passes no finder, so a plain name has nothing to be resolved through.
    QTest::newRow("name without a finder") << "Stage" << false << 0 << "Could not resolve unit name"
                                           << "";
    // Causes come only from a probe's result. Rows that get as far as probing leave the reason
    // empty and report the probe's cause instead.
    QTest::newRow("nobody there, refused") << kNobody << false << 0 << ""
                                           << "refused";
    // The short 300 ms time-out makes the probe give up on the silent listener well inside
    // Connect's 15 s wait.
    QTest::newRow("a host that never answers") << kSilent << true << 300 << ""
                                               << "timed out";
    // On the namespace's own network, where nobody answers ARP: the kernel gives up after about 3 s,
    // within a time-out long enough not to come first.
    QTest::newRow("nobody on the network there") << "10.77.0.9" << false << 10000 << ""
                                                 << "unreachable";
}

void tst_ConnectionUnit::unreachableTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, silentListener);
    QFETCH(int, probeTimeoutMs);
    QFETCH(QString, reason);
    QFETCH(QString, cause);
    ZU_REQUIRE_PRIVATE_TEST_NETWORK();
    // The time-out is set before the unit exists, so the unit's probe starts with the row's value.
    ZUNetTestSettings::SetProbeTimeout(probeTimeoutMs);
    std::unique_ptr<cFullBacklogListener> silent;
    if (silentListener) {
        // The listener is in place before the unit is built, so the first probe already meets it.
        // IsValid guards against a listener that could not be opened.
        silent = std::make_unique<cFullBacklogListener>(text.toLatin1().constData(), 51321);
        QVERIFY(silent->IsValid());
    }
    cConnectionUnit unit(nullptr, text, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QSignalSpy causeChanged(&unit, &cConnectionUnit::connectionFailureCauseChanged);
    // Both are there when the attempt's failure is told.
    QString reasonAtFailure, causeAtFailure;
    // The lambda runs inside the ConfigClientNotFound emission. It records reason and cause as
    // they stand at that moment, which shows both were set before the notice, not after it.
    connect(&unit, &cConnectionUnit::ConfigClientNotFound, &unit, [&] {
        reasonAtFailure = unit.connectionFailureReason();
        causeAtFailure = unit.connectionFailureCause();
    });
    QVERIFY(!Connect(unit, spies));
    QCOMPARE(spies.mNotFound.count(), 1);
    QCOMPARE(reasonAtFailure, reason);
    QCOMPARE(causeAtFailure, cause);
    QCOMPARE(unit.connectionFailureReason(), reason);
    QCOMPARE(unit.connectionFailureCause(), cause);
    // Rows that fail before probing never touch the cause, so connectionFailureCauseChanged fires
    // only for rows that have one.
    QCOMPARE(causeChanged.count(), cause.isEmpty() ? 0 : 1);
    QVERIFY(!unit.connected());
    // The unit never became connected, so no connectedChanged notice may appear, not even one to
    // false.
    QCOMPARE(spies.mConnected.count(), 0);
}

void tst_ConnectionUnit::secondAttemptWhileProbing()
{
    cConnectionUnit unit(nullptr, kNobody, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    // A second call while the first probe is running must not start another probe: exactly one
    // cTestDottedIPAddress child exists, and exactly one not-found notice arrives.
    unit.ConnectToUnit(nullptr);
    unit.ConnectToUnit(nullptr);
    QCOMPARE(unit.findChildren<cTestDottedIPAddress*>().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(spies.mNotFound.count(), 1, 15000);
    // The probe child is removed once its attempt has ended.
    QCOMPARE(unit.findChildren<cTestDottedIPAddress*>().size(), 0);
}

void tst_ConnectionUnit::lowLifetimeWarningOfItsOwnConnection()
{
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(Connect(unit, spies));
    QSignalSpy low(&unit, &cConnectionUnit::lostCommsLowTTLChanged);
    cNetworkConnection* network = cNetworkConnection::Instance();
    // Another connection's warning is not this unit's.
    Q_EMIT network->UnitLowTTLWarning(UWORD(unit.ConnectionId() + 1), true);
    QCOMPARE(low.count(), 0);
    Q_EMIT network->UnitLowTTLWarning(unit.ConnectionId(), true);
    // A repeated warning with the same value must not notify again, so the count stays at 1.
    Q_EMIT network->UnitLowTTLWarning(unit.ConnectionId(), true);
    QCOMPARE(low.count(), 1);
    QVERIFY(unit.lostCommsLowTTL());
    Q_EMIT network->UnitLowTTLWarning(unit.ConnectionId(), false);
    QCOMPARE(low.count(), 2);
    QVERIFY(!unit.lostCommsLowTTL());
    // The clearing step takes the warning down with the connection.
    Q_EMIT network->UnitLowTTLWarning(unit.ConnectionId(), true);
    unit.disconnectFromUnit();
    QVERIFY(!unit.lostCommsLowTTL());
    // The count runs 1 on the first warning, 2 when it is cleared, 3 when it is raised again, and
    // 4 when disconnectFromUnit takes it down.
    QCOMPARE(low.count(), 4);
}

void tst_ConnectionUnit::signIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    // The unit started with this empty configuration accepts "wonder" for Alice. Any other
    // password, like "blunder", is refused.
    QTest::newRow("right password") << "wonder" << true;
    QTest::newRow("wrong password") << "blunder" << false;
}

void tst_ConnectionUnit::signIn()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));

    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(Connect(unit, spies));
    QCOMPARE(spies.mConnected.count(), 1);
    // 0xFFFF stands for no connection: disconnecting and failed attempts set the id back to it.
    QVERIFY(unit.ConnectionId() != 0xFFFF);

    QCOMPARE(SignIn(unit, spies, QStringLiteral("Alice"), password), accepted);
    QCOMPARE(unit.authenticationFailed(), !accepted);
    // After a success the reason is empty. After a refusal it reads "Incorrect password", while
    // the unit stays connected.
    QCOMPARE(unit.connectionFailureReason(), accepted ? QString() : QStringLiteral("Incorrect password"));
    QVERIFY(unit.connected());
    if (!accepted) {
        // A later success keeps the failure mark until the next clearing step.
        QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));
        QVERIFY(unit.authenticationFailed());
    }

    const int connectedChanges = spies.mConnected.count();
    // Disconnecting emits exactly one connectedChanged notice and clears connected, authenticated,
    // the failure mark and the connection id.
    unit.disconnectFromUnit();
    QVERIFY(!unit.connected() && !unit.authenticated() && !unit.authenticationFailed());
    QCOMPARE(spies.mConnected.count(), connectedChanges + 1);
    QCOMPARE(unit.ConnectionId(), UWORD(0xFFFF));
    // The network layer lets go of the connection later than disconnectFromUnit returns, so the
    // count is polled until it reaches zero.
    QTRY_COMPARE(cNetworkConnection::Instance()->GetNumberOfConnections(), UWORD(0));
}

void tst_ConnectionUnit::fallbackAddress()
{
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    // The five-argument constructor takes a fallback address. The typed text is an invalid
    // address, so FindIpAddress returns the fallback as UTF-8 bytes, and the connection goes
    // there.
    cConnectionUnit unit(nullptr, QStringLiteral("10.0.0.300"), QStringLiteral("tarvo"), kUnitAddress, nullptr);
    sUnitSpies spies(&unit);
    QCOMPARE(unit.FindIpAddress(nullptr), kUnitAddress.toUtf8());
    QVERIFY(Connect(unit, spies));
    QCOMPARE(ConnectionTo(kUnitAddress), unit.ConnectionId());
    QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));
}

void tst_ConnectionUnit::versionMismatch()
{
    // The unit process is started with a minimum client version argument so that it refuses this
    // client.
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml")),
        { QStringLiteral("--min-client-version"), QStringLiteral("1.4.0") }));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(!Connect(unit, spies));
    QCOMPARE(unit.connectionFailureReason(), QStringLiteral("Version mismatch"));
    // A refused version leaves no connection id, and the network's connection count falls to zero.
    QCOMPARE(unit.ConnectionId(), UWORD(0xFFFF));
    QTRY_COMPARE(cNetworkConnection::Instance()->GetNumberOfConnections(), UWORD(0));
}

void tst_ConnectionUnit::unitGoneBeforeSignIn()
{
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(Connect(unit, spies));

    // Killing the process ends the connection from the unit's side. That gives a second
    // connectedChanged notice, the first being from Connect.
    mUnit->Kill();
    QTRY_VERIFY_WITH_TIMEOUT(!unit.connected(), 15000);
    QCOMPARE(spies.mConnected.count(), 2);
    QCOMPARE(unit.ConnectionId(), UWORD(0xFFFF));
    // A retry now meets no listener: the reason stays empty and the cause is "refused".
    QVERIFY(!Connect(unit, spies));
    QCOMPARE(unit.connectionFailureReason(), QString());
    QCOMPARE(unit.connectionFailureCause(), QStringLiteral("refused"));
}

void tst_ConnectionUnit::unitLostAfterSignInAndBack()
{
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(Connect(unit, spies));
    QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));
    QCOMPARE(spies.mAuthenticated.count(), 1);

    // Losing the connection also clears authenticated, so both spies go from 1 to 2. The
    // re-sign-in below brings each to 3.
    mUnit->Kill();
    QTRY_VERIFY_WITH_TIMEOUT(!unit.connected(), 15000);
    QVERIFY(!unit.authenticated());
    QCOMPARE(spies.mConnected.count(), 2);
    QCOMPARE(spies.mAuthenticated.count(), 2);

    // The unit comes back: the same object connects and signs in again.
    mUnit = std::make_unique<cQuendleUnit>();
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    QVERIFY(Connect(unit, spies));
    QCOMPARE(spies.mConnected.count(), 3);
    QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));
    QCOMPARE(spies.mAuthenticated.count(), 3);
}

// A new attempt on a connected unit clears `connected` without a notice; when that attempt fails,
// QML must hear that the unit is no longer connected. A connection of an earlier attempt to another
// host is ended when the new one is stored, not left open.
void tst_ConnectionUnit::failedRetryTellsQml()
{
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    // The second unit process is local to this test and is destroyed when the function returns.
    cQuendleUnit second;
    QVERIFY(second.Start(kSecondAddress, mDir->filePath(QStringLiteral("none.xml"))));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(Connect(unit, spies));
    QCOMPARE(spies.mConnected.count(), 1);
    const UWORD firstId = unit.ConnectionId();

    // The address is changed through the editable property, as QML would change it, before
    // reconnecting.
    unit.nameOrIpAddressProperty()->setStringValue(kSecondAddress);
    QVERIFY(Connect(unit, spies));
    QCOMPARE(spies.mConnected.count(), 2);
    cNetworkConnection* network = cNetworkConnection::Instance();
    QCOMPARE(ConnectionTo(kSecondAddress), unit.ConnectionId());
    // Either the first connection's id has been released, or the new connection got the same id
    // number. In both cases only one connection may remain, as the next line checks.
    QTRY_VERIFY(!network->IsConnectionIDInUse(firstId) || unit.ConnectionId() == firstId);
    QTRY_COMPARE(network->GetNumberOfConnections(), UWORD(1));

    unit.nameOrIpAddressProperty()->setStringValue(kNobody);
    // ConnectToUnit clears connected at once without a notice, so the count is still 2 here. The
    // failed probe later brings the third notice.
    unit.ConnectToUnit(nullptr);
    QVERIFY(!unit.connected());
    QCOMPARE(spies.mConnected.count(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(spies.mNotFound.count(), 1, 15000);
    QCOMPARE(spies.mConnected.count(), 3);
    QVERIFY(!unit.connected());
}

// The unit goes while its configuration manager is being sought (its version object never
// answers): the attempt ends as a failure, and the same object connects once the unit is back.
void tst_ConnectionUnit::connectionEndsWhileSeeking()
{
    QVERIFY(
        mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml")), { QStringLiteral("--mute-version") }));
    cConnectionUnit unit(nullptr, kUnitAddress, QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    unit.ConnectToUnit(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(unit.ConnectionId() != 0xFFFF, 10000);
    // Both the unit connection and the manager connection must hold real ids. The 200 ms pause
    // with no outcome then shows the attempt is stuck seeking.
    QTRY_VERIFY_WITH_TIMEOUT(unit.ConfigClient()->ManagerConnectionId() != 0xFFFF, 10000);
    QTest::qWait(200);
    QCOMPARE(spies.Outcomes(), 0);

    mUnit->Kill();
    // Killing the unit must end the stuck attempt with a not-found notice, never a found one, and
    // reset the connection id.
    QTRY_COMPARE_WITH_TIMEOUT(spies.mNotFound.count(), 1, 15000);
    QCOMPARE(spies.mFound.count(), 0);
    QVERIFY(!unit.connected());
    QCOMPARE(unit.ConnectionId(), UWORD(0xFFFF));

    mUnit = std::make_unique<cQuendleUnit>();
    QVERIFY(mUnit->Start(kUnitAddress, mDir->filePath(QStringLiteral("none.xml"))));
    QVERIFY(Connect(unit, spies));
    QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));
}

// A typed name is resolved through discovery: an announcer process names the unit, the unit
// program answers on every address of the test network.
void tst_ConnectionUnit::nameThroughDiscovery()
{
    QVERIFY(mUnit->Start(QStringLiteral("0.0.0.0"), mDir->filePath(QStringLiteral("none.xml"))));
    cMultiUnitFinder finder;
    finder.SetTimerRunning(false);
    finder.StartFindingUnits(QStringLiteral("Vek Find"), true);
    // The global gets a pointer to this local finder. It is cleared at the end, before the finder
    // is destroyed.
    gMultiUnitFinder.store(&finder);
    QProcess announcer;
    announcer.start(QStringLiteral(ZUNET_FINDME_UNIT),
        { QStringLiteral("Vek Find"), QStringLiteral("Stage"), QStringLiteral("{}") });
    QVERIFY(announcer.waitForStarted(5000));
    // Names are looked up by group and name. The wait lasts until the announcer's "Stage" entry
    // has reached the finder.
    QTRY_VERIFY_WITH_TIMEOUT(
        !finder.GetHostAddressByUnitName(QStringLiteral("Vek Find"), QStringLiteral("Stage")).isNull(), 10000);

    cConnectionUnit wrongCase(nullptr, QStringLiteral("stage"), QStringLiteral("tarvo"), nullptr);
    sUnitSpies wrongSpies(&wrongCase);
    // Lookup is case-sensitive. "stage" fails at once and synchronously, which is why the
    // not-found count is checked without waiting.
    wrongCase.ConnectToUnit(&finder);
    QCOMPARE(wrongSpies.mNotFound.count(), 1);
    QCOMPARE(wrongCase.connectionFailureReason(), QStringLiteral("Could not resolve unit name"));

    cConnectionUnit unit(nullptr, QStringLiteral("Stage"), QStringLiteral("tarvo"), nullptr);
    sUnitSpies spies(&unit);
    QVERIFY(QHostAddress(QString::fromUtf8(unit.FindIpAddress(&finder)))
                .isInSubnet(QHostAddress(QStringLiteral("10.77.0.0")), 24));
    const int before = spies.Outcomes();
    unit.ConnectToUnit(&finder);
    QTRY_VERIFY_WITH_TIMEOUT(spies.Outcomes() > before, 15000);
    QVERIFY(unit.connected());
    QVERIFY(SignIn(unit, spies, QStringLiteral("Alice"), QStringLiteral("wonder")));

    // The unit is disconnected and the global pointer cleared before the announcer is killed and
    // the local finder goes out of scope.
    unit.disconnectFromUnit();
    gMultiUnitFinder.store(nullptr);
    announcer.kill();
    announcer.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(tst_ConnectionUnit)
#include "tst_connectionunit.moc"
