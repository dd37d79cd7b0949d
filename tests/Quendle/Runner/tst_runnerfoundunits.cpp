// The runner's found-units list end to end: the unit program of the tests, found by discovery on
// the test network, listed with its users; typed addresses probed and asked directly with their
// status texts and, for each way that fails, why; late answers and timers of an earlier address;
// the probe dying with the manager.
#include "Quendle/AppCommon/SettingsKeys.h"
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Runner/RunnerFoundUnitsManager.h"
#include "Quendle/Runner/UserListQuery.h"
#include "ZUNet/QT/NetworkConnection.h"
#include "ZUNet/QT/TestDottedIPAddress.h"
#include "ZUNet/QT/TestSettings.h"
#include "tests/support/Connections.h"
#include "tests/support/HexData.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/UnitProcess.h"
#include "tests/support/quendle/QuendleUnit.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace
{

const QString kFindString = QStringLiteral("Test Find");
const QString kContacting = QStringLiteral("Contacting unit...");
const QString kNotReachable = QStringLiteral("Failed to discover\nremote unit");
const QString kNotEnabled = QStringLiteral("User lists\nnot enabled");
const QString kNotSupported = QStringLiteral("User lists\nnot supported");
const QString kUnrecognised = QStringLiteral("Unrecognised device");
const QString kSilentSubnetAddress = QStringLiteral("10.77.0.9"); // on the test subnet, nobody there

using tNames = QVector<QString>;
using tFlags = QVector<bool>;

/// The manager as the application holds it, with every status text it showed and when: a wait in
/// the test may notice a text late under load, the times here are when it came.
struct sManager {
    sManager()
        : mManager(new cRunnerFoundUnitsManager({ kFindString }, nullptr))
    {
        mClock.start();
        QObject::connect(mManager.get(), &cRunnerFoundUnitsManager::userListIPAddressErrorChanged, [this] {
            mTexts.append(mManager->userListIPAddressError());
            mWhy.append(mManager->userListIPAddressFailureReason() + '|' + mManager->userListIPAddressFailureCause());
            mShownAt.append(mClock.elapsed());
        });
    }
    ~sManager()
    {
        if (!mManager)
            return;
        QPointer<cUserListQuery> query(mManager->UserListQuery());
        mManager.reset();
        // At once, with no event loop turning: at exit none is left to carry a deferred delete.
        QVERIFY(query.isNull());
    }
    /// Joined into the network as StartZUNet does; the login page shows after that, or, with
    /// `shownFirst`, before it, as at the program's start.
    void Start(bool shownFirst = false)
    {
        if (shownFirst)
            mManager->pauseUserListQuery(false);
        mManager->SetZUNetNetworkConnection(cNetworkConnection::Instance());
        mManager->StartUnitFinder();
        if (!shownFirst)
            mManager->pauseUserListQuery(false);
    }
    cRunnerFoundUnitsManager* operator->() const { return mManager.get(); }
    QString Names() const
    {
        QStringList names;
        for (cQmlUnit* unit : mManager->units()->toList())
            names << unit->name();
        return names.join(QLatin1Char(','));
    }
    tNames OtherUsers() const
    {
        tNames names;
        const auto* users = mManager->units()->at(cRunnerFoundUnitsManager::kOtherIndex)->userList();
        for (int i = 0; i < users->count(); ++i)
            names.append(users->at(i)->userName());
        return names;
    }

    /// Milliseconds from text `index - 1` to text `index`.
    qint64 Shown(int index) const { return mShownAt.at(index) - mShownAt.at(index - 1); }
    /// Milliseconds since the last text came.
    qint64 SinceLast() const { return mClock.elapsed() - mShownAt.last(); }

    std::unique_ptr<cRunnerFoundUnitsManager> mManager;
    QStringList mTexts;
    /// "reason|cause" as each text came.
    QStringList mWhy;
    QVector<qint64> mShownAt;
    QElapsedTimer mClock;
};

QJsonObject DescriptionWithUsers(const QStringList& names)
{
    QJsonArray users;
    for (const QString& name : names)
        users.append(QJsonObject { { "name", name }, { "password", "" }, { "valid", true } });
    QJsonObject description = cQuendleUnit::DefaultDescription();
    description["users"] = users;
    return description;
}

int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

class tst_RunnerFoundUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fixedEntries();
    void probeEndsWithTheManager(); // before any connection thread has come and gone
    void discoveredUnitWithItsUsers_data();
    void discoveredUnitWithItsUsers();
    void typedAddress_data();
    void typedAddress();
    void unitGoesBeforeItAnswers();
    void unitThatNeverAnswers();
    void secondRequestWhileProbing();
    void newerTextOutlivesAnEarlierClear();
    void addressEditedWhileProbed();
    void answerForAnEarlierAddressDropped();
    void heldConnectionStays();

private:
    QString ConfigPath() const { return TestDataPath(QStringLiteral("config/runner.xml")); }
    cStartedNetwork mNetwork;
};

void tst_RunnerFoundUnits::initTestCase()
{
    ZU_REQUIRE_PRIVATE_TEST_NETWORK();
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuendleTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_runnerfoundunits"));
}

void tst_RunnerFoundUnits::init()
{
    QSettings().clear();
}

void tst_RunnerFoundUnits::cleanup()
{
    EndEveryConnection();
    ZUNetTestSettings::SetProbeTimeout(0);
}

void tst_RunnerFoundUnits::fixedEntries()
{
    sManager manager;
    QAbstractItemModelTester tester(manager->units(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(manager.Names(), QStringLiteral("Demo,Other..."));
    QCOMPARE(manager->units()->at(0)->type(), cQmlUnit::Demo);
    QVERIFY(manager->units()->at(0)->IpAddress().isEmpty());
    QCOMPARE(manager->selectedUnitIndex(), 1);
    QVERIFY(manager->selectedUnitIsIPAddress());
    QVERIFY(!manager->hasUserListIPAddressError());
    QVERIFY(manager->userListIPAddressError().isNull());
    QVERIFY(manager->selectedUnitUserList().isEmpty());

    // A first start selects the same entry once a unit is found.
    QVERIFY(QMetaObject::invokeMethod(manager.mManager.get(), "UnitFound", Qt::DirectConnection,
        Q_ARG(sUnit, (sUnit { QHostAddress(QStringLiteral("10.77.0.5")), QStringLiteral("Stage"), kFindString, {} })),
        Q_ARG(QVector<QString>, {}), Q_ARG(QVector<bool>, {})));
    QCOMPARE(manager.Names(), QStringLiteral("Demo,Other...,Stage"));
    QCOMPARE(manager->selectedUnitIndex(), cRunnerFoundUnitsManager::kOtherIndex);

    // Choosing "Demo" stores its index and keeps the last unit's name.
    manager->setLastUnitNameAndIndex(3, QStringLiteral("Stage"));
    manager->setLastUnitNameFromIndex(0);
    QCOMPARE(QSettings().value(cSettingsKeys::LastUnitIndex).toInt(), 0);
    QCOMPARE(QSettings().value(cSettingsKeys::LastUnitName).toString(), QStringLiteral("Stage"));

    // Without a network the invokables are harmless.
    manager->pauseUserListQuery(false);
    manager->setSelectedUnitIndex(0);
    QVERIFY(!manager->selectedUnitIsIPAddress());
    manager->unitIPAddressChanged();
}

void tst_RunnerFoundUnits::discoveredUnitWithItsUsers_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::newRow("network, then login page") << false;
    QTest::newRow("login page, then network") << true;
}

void tst_RunnerFoundUnits::discoveredUnitWithItsUsers()
{
    QFETCH(bool, shownFirst);
    cQuendleUnit unit;
    // Every address: discovery reports whichever one the announcement left from.
    QVERIFY(
        unit.Start(QStringLiteral("0.0.0.0"), ConfigPath(), { "--announce", kFindString, "--unit-name", "unit.one" }));
    sManager manager;
    QAbstractItemModelTester tester(manager->units(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    manager.Start(shownFirst);
    QTRY_COMPARE_WITH_TIMEOUT(manager.Names(), QStringLiteral("Demo,Other...,unit.one"), 10000);
    cQmlUnit* found = manager->units()->at(2);
    QCOMPARE(found->userList()->count(), 0); // users come when it is selected

    QSignalSpy namesChanged(manager.mManager.get(), &cRunnerFoundUnitsManager::selectedUnitUserListChanged);
    QSignalSpy flagsChanged(manager.mManager.get(), &cRunnerFoundUnitsManager::selectedUnitUserHasPasswordListChanged);
    manager->setUserChangedSelectedUnit();
    manager->setSelectedUnitIndex(2);
    QVERIFY(!manager->selectedUnitIsIPAddress());
    QCOMPARE(manager->UserListQuery()->SelectedAddress(), found->IpAddress());
    QTRY_COMPARE_WITH_TIMEOUT(manager->selectedUnitUserList(), (QStringList { "Alice", "Bob", "Admin" }), 15000);
    QCOMPARE(manager->selectedUnitUserHasPasswordList(), (tFlags { true, false, true }));
    QCOMPARE(found->userList()->count(), 3);
    {
        // QML reads both lists as arrays.
        QQmlEngine engine;
        QQmlEngine::setObjectOwnership(manager.mManager.get(), QQmlEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("manager"), engine.newQObject(manager.mManager.get()));
        const QJSValue seen = engine.evaluate(
            QStringLiteral("[manager.selectedUnitUserList.join(','), manager.selectedUnitUserHasPasswordList.length,"
                           " manager.selectedUnitUserHasPasswordList[1], manager.selectedUnitIsIPAddress,"
                           " manager.hasUserListIPAddressError].join(';')"));
        QCOMPARE(seen.toString(), QStringLiteral("Alice,Bob,Admin;3;false;false;false"));
    }
    QCOMPARE(namesChanged.count(), 1);
    QCOMPARE(flagsChanged.count(), 1);
    // The connection opened for the list goes once it is in.
    QTRY_COMPARE(ConnectionTo(QStringLiteral("unit.one")), ZUNET_NO_CONNECTION);

    // Selecting the same unit again changes nothing it shows.
    manager->setSelectedUnitIndex(2);
    QCOMPARE(namesChanged.count(), 1);
    QCOMPARE(flagsChanged.count(), 1);

    // "Demo" and "Other..." have no users and select no found unit; back on the unit its list is
    // shown again.
    manager->setSelectedUnitIndex(0);
    QVERIFY(manager->selectedUnitUserList().isEmpty());
    QVERIFY(manager->selectedUnitUserHasPasswordList().isEmpty());
    QVERIFY(manager->UserListQuery()->SelectedAddress().isNull());
    manager->setSelectedUnitIndex(1);
    QVERIFY(manager->selectedUnitUserList().isEmpty());
    QCOMPARE(namesChanged.count(), 2);
    manager->setSelectedUnitIndex(2);
    QCOMPARE(manager->selectedUnitUserList(), (QStringList { "Alice", "Bob", "Admin" }));
    QCOMPARE(manager->UserListQuery()->SelectedAddress(), found->IpAddress());
    manager->setSelectedUnitIndex(1);
    QVERIFY(manager->UserListQuery()->SelectedAddress().isNull());

    // Out of the list: no users, nothing asked.
    manager->setSelectedUnitIndex(7);
    QVERIFY(manager->selectedUnitUserList().isEmpty());

    // The unit stops announcing: it leaves the list.
    manager->setSelectedUnitIndex(2);
    unit.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(manager.Names(), QStringLiteral("Demo,Other..."), 15000);
}

// A typed address: the texts shown in order (a null text as ""), the users given to "Other...", and
// why it could not be asked as a connection unit tells it (reason and cause).
void tst_RunnerFoundUnits::typedAddress_data()
{
    // "quendle", "zunet" (no user-list server), "foreign" (a device that is no unit), "backlog" (a
    // listener that never answers) or none
    QTest::addColumn<QString>("unitProgram");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("probeTimeoutMs"); // 0: the product's
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<tNames>("names");
    QTest::addColumn<tFlags>("flags");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("cause");

    const QString config = ConfigPath();
    const QString noConfig = QStringLiteral("/nonexistent/config.xml");
    const QString unitAddress = QStringLiteral("10.77.0.1");
    const QStringList none;
    const QStringList failedAfterAsking { kContacting, "", kNotReachable, "" };
    const QStringList failedProbe { kContacting, kNotReachable, "" };
    auto fixed = [](const char* hex) { return QStringList { "--user-list-reply", hex }; };
    QTest::newRow("users listed") << "quendle" << config << none << 0 << unitAddress << QStringList { kContacting, "" }
                                  << tNames { "Alice", "Bob", "Admin" } << tFlags { true, false, true } << ""
                                  << "";
    QTest::newRow("user lists not enabled")
        << "quendle" << noConfig << none << 0 << unitAddress << QStringList { kContacting, "", kNotEnabled, "" }
        << tNames() << tFlags() << ""
        << "";
    QTest::newRow("user lists not supported")
        << "zunet" << config << none << 0 << unitAddress << QStringList { kContacting, "", kNotSupported, "" }
        << tNames() << tFlags() << ""
        << "";
    // A damaged list offers none of its names, not even those read in whole.
    QTest::newRow("count beyond the reply")
        << "quendle" << config << fixed("03410001") << 0 << unitAddress
        << QStringList { kContacting, "", kUnrecognised, "" } << tNames() << tFlags() << ""
        << "";
    QTest::newRow("empty reply") << "quendle" << config << fixed("") << 0 << unitAddress
                                 << QStringList { kContacting, "", kUnrecognised, "" } << tNames() << tFlags() << ""
                                 << "";
    // Something accepts the connection, but it is no unit: no cause, as for a connection to it.
    QTest::newRow("not a unit") << "foreign" << config
                                << QStringList { "--foreign", "HTTP/1.1 400 Bad Request\r\n\r\n" } << 0 << unitAddress
                                << failedAfterAsking << tNames() << tFlags() << ""
                                << "";
    QTest::newRow("refused") << "none" << config << none << 0 << QStringLiteral("127.0.0.9") << failedProbe << tNames()
                             << tFlags() << ""
                             << "refused";
    // Nobody answers ARP there: the kernel gives up after about 3 s, within a time-out long enough
    // not to come first.
    QTest::newRow("unreachable") << "none" << config << none << 10000 << kSilentSubnetAddress << failedProbe << tNames()
                                 << tFlags() << ""
                                 << "unreachable";
    QTest::newRow("timed out") << "backlog" << config << none << 300 << QStringLiteral("127.0.0.5") << failedProbe
                               << tNames() << tFlags() << ""
                               << "timed out";
    QTest::newRow("not an address") << "none" << config << none << 0 << QStringLiteral("10.77.0.256") << failedProbe
                                    << tNames() << tFlags() << "Invalid IP address"
                                    << "";
    QTest::newRow("part of an address") << "none" << config << none << 0 << QStringLiteral("10.77") << failedProbe
                                        << tNames() << tFlags() << "Could not resolve unit name"
                                        << "";
    QTest::newRow("empty") << "none" << config << none << 0 << QStringLiteral("") << failedProbe << tNames() << tFlags()
                           << "Could not resolve unit name"
                           << "";
}

void tst_RunnerFoundUnits::typedAddress()
{
    QFETCH(QString, unitProgram);
    QFETCH(QString, config);
    QFETCH(QStringList, arguments);
    QFETCH(int, probeTimeoutMs);
    QFETCH(QString, address);
    QFETCH(QStringList, texts);
    QFETCH(tNames, names);
    QFETCH(tFlags, flags);
    QFETCH(QString, reason);
    QFETCH(QString, cause);

    ZUNetTestSettings::SetProbeTimeout(probeTimeoutMs);
    cQuendleUnit quendleUnit;
    cUnitProcess zunetUnit;
    std::unique_ptr<cFullBacklogListener> backlog;
    if (unitProgram == QLatin1String("quendle")) {
        QVERIFY(quendleUnit.Start(address, config, arguments));
    } else if (unitProgram == QLatin1String("zunet") || unitProgram == QLatin1String("foreign")) {
        QVERIFY(zunetUnit.Start(QStringList { "--listen", address } + arguments));
    } else if (unitProgram == QLatin1String("backlog")) {
        backlog = std::make_unique<cFullBacklogListener>(address.toLatin1().constData(), 51321);
        QVERIFY(backlog->IsValid());
    }

    sManager manager;
    manager.Start();
    QSignalSpy errorChanged(manager.mManager.get(), &cRunnerFoundUnitsManager::userListIPAddressErrorChanged);
    manager->requestIPAddressUserList(address);
    QCOMPARE(manager.mTexts, QStringList { kContacting });
    QVERIFY(manager->hasUserListIPAddressError());

    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts.size(), texts.size() - 1, 20000);
    if (texts.size() > 2) {
        // A failure text clears itself after three seconds; why stays said.
        QVERIFY(manager->hasUserListIPAddressError());
        QCOMPARE(manager.mWhy.last(), reason + '|' + cause);
        QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts.size(), texts.size(), 6000);
        const qint64 shown = manager.Shown(texts.size() - 1);
        QVERIFY2(shown >= 2800, qPrintable(QString::number(shown)));
    } else if (!names.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(manager.OtherUsers(), names, 15000);
    }
    QCOMPARE(manager.mTexts, texts);
    QVERIFY(!manager->hasUserListIPAddressError());
    QCOMPARE(manager->userListIPAddressFailureReason(), reason);
    QCOMPARE(manager->userListIPAddressFailureCause(), cause);
    QCOMPARE(manager.OtherUsers(), names);
    // "Other..." is selected: its users are the ones offered.
    QCOMPARE(manager->selectedUnitUserList(), QStringList(names.toList()));
    QCOMPARE(manager->selectedUnitUserHasPasswordList(), flags);
    QCOMPARE(errorChanged.count(), texts.size());
    QTRY_COMPARE(ConnectionTo(address), ZUNET_NO_CONNECTION);
    if (unitProgram == QLatin1String("foreign"))
        QVERIFY(zunetUnit.CountLines(QStringLiteral("unit: foreign connection")) >= 2); // the probe, then the query

    // Editing the address empties "Other..." at once, and forgets why it failed.
    manager->unitIPAddressChanged();
    QVERIFY(manager.OtherUsers().isEmpty());
    QVERIFY(manager->selectedUnitUserList().isEmpty());
    QVERIFY(manager->userListIPAddressFailureReason().isEmpty());
    QVERIFY(manager->userListIPAddressFailureCause().isEmpty());
}

void tst_RunnerFoundUnits::unitGoesBeforeItAnswers()
{
    // The unit takes the link but goes before its list comes: no unit answers there any more, which
    // is not a unit without user lists.
    const QString address = QStringLiteral("10.77.0.1");
    cQuendleUnit unit;
    QVERIFY(unit.Start(address, ConfigPath(), { "--user-list-reply", "silent" }));
    sManager manager;
    manager.Start();
    manager->requestIPAddressUserList(address);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    QCOMPARE(manager.mTexts, (QStringList { kContacting, "" }));
    unit.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, "", kNotReachable }), 15000);
    QCOMPARE(manager.mWhy.last(), QStringLiteral("|"));
    QVERIFY(manager.OtherUsers().isEmpty());
    QVERIFY(!manager->UserListQuery()->DirectQueryPending());
}

void tst_RunnerFoundUnits::unitThatNeverAnswers()
{
    // The unit takes the link and never sends its list: once the query's time is up the page is
    // told that nothing answered in time, and the address can be asked again.
    const QString address = QStringLiteral("10.77.0.1");
    cQuendleUnit unit;
    QVERIFY(unit.Start(address, ConfigPath(), { "--user-list-reply", "silent" }));
    sManager manager;
    manager.Start();
    manager->UserListQuery()->SetAnswerTimeout(1500);
    manager->requestIPAddressUserList(address);
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, "", kNotReachable }), 15000);
    QVERIFY2(manager.Shown(2) >= 1400, qPrintable(QString::number(manager.Shown(2))));
    QCOMPARE(manager.mWhy.last(), QStringLiteral("|timed out"));
    QVERIFY(!manager->UserListQuery()->DirectQueryPending());
    QTRY_COMPARE(ConnectionTo(address), ZUNET_NO_CONNECTION);
    manager->requestIPAddressUserList(address);
    QTRY_COMPARE_WITH_TIMEOUT(unit.CountLines(QStringLiteral("unit: user list asked")), 2, 15000);
}

void tst_RunnerFoundUnits::secondRequestWhileProbing()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(QStringLiteral("10.77.0.1"), ConfigPath()));
    sManager manager;
    manager.Start();
    manager->requestIPAddressUserList(kSilentSubnetAddress);
    manager->requestIPAddressUserList(QStringLiteral("10.77.0.1"));
    QCOMPARE(manager.mTexts, QStringList { kContacting });
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, kNotReachable }), 10000);
    QVERIFY(manager.OtherUsers().isEmpty());
    QVERIFY(!manager->UserListQuery()->DirectQueryPending());
}

void tst_RunnerFoundUnits::newerTextOutlivesAnEarlierClear()
{
    // A failure arms the clear; a new request a second later shows "Contacting unit..." while its
    // probe (a silent address: some seconds) runs past the moment the first clear was due, and its
    // own failure gets its own three seconds. Times count from when each text came, not from when
    // the test saw it, and leave room for a loaded machine.
    sManager manager;
    manager.Start();
    manager->requestIPAddressUserList(QStringLiteral("127.0.0.9"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, kNotReachable }), 10000);
    QTest::qWait(int(qMax<qint64>(0, 1000 - manager.SinceLast())));
    manager->requestIPAddressUserList(kSilentSubnetAddress);
    QCOMPARE(manager->userListIPAddressError(), kContacting);
    const qint64 firstClearDue = manager.mShownAt.at(1) + 3500;
    QTest::qWait(int(qMax<qint64>(0, firstClearDue - manager.mClock.elapsed())));
    if (manager.mTexts.size() == 3) // the subnet probe is still running
        QCOMPARE(manager->userListIPAddressError(), kContacting);
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts.size(), 4, 10000);
    QCOMPARE(manager.mTexts.last(), kNotReachable);
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts.size(), 5, 6000);
    QVERIFY2(manager.Shown(4) >= 2800, qPrintable(QString::number(manager.Shown(4))));
    QCOMPARE(manager.mTexts, (QStringList { kContacting, kNotReachable, kContacting, kNotReachable, "" }));
}

void tst_RunnerFoundUnits::addressEditedWhileProbed()
{
    // The user edits the address while it is probed: its outcome is not shown and nothing is asked.
    cQuendleUnit unit;
    QVERIFY(unit.Start(QStringLiteral("10.77.0.1"), ConfigPath()));
    for (const QString& address : { QStringLiteral("10.77.0.1"), kSilentSubnetAddress }) {
        sManager manager;
        manager.Start();
        manager->requestIPAddressUserList(address);
        manager->unitIPAddressChanged();
        QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, "" }), 10000);
        QVERIFY(!manager->UserListQuery()->DirectQueryPending());
        QTest::qWait(200);
        QVERIFY(manager.OtherUsers().isEmpty());
        QCOMPARE(manager.mTexts.size(), 2);
    }
    QCOMPARE(unit.CountLines(QStringLiteral("unit: user list asked")), 0);
}

void tst_RunnerFoundUnits::answerForAnEarlierAddressDropped()
{
    // The first unit never answers its user list; the user types the second unit's address while
    // that query still runs. The first unit's late failure is not shown, and the second is asked
    // as soon as the query is free.
    cQuendleUnit first;
    QVERIFY(first.Start(QStringLiteral("127.0.0.2"), ConfigPath(), { "--user-list-reply", "silent" }));
    cQuendleUnit second;
    QVERIFY(second.Start(QStringLiteral("127.0.0.3"), ConfigPath(), {}, DescriptionWithUsers({ "Carol", "Dave" })));
    sManager manager;
    manager.Start();
    manager->requestIPAddressUserList(QStringLiteral("127.0.0.2"));
    QVERIFY(first.WaitForLine(QStringLiteral("unit: user list asked")));
    manager->unitIPAddressChanged();
    manager->requestIPAddressUserList(QStringLiteral("127.0.0.3"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.mTexts, (QStringList { kContacting, "", kContacting, "" }), 10000);
    QVERIFY(manager->UserListQuery()->DirectQueryPending()); // still the first unit's query
    first.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(manager.OtherUsers(), (tNames { "Carol", "Dave" }), 15000);
    QCOMPARE(manager->selectedUnitUserList(), (QStringList { "Carol", "Dave" }));
    QCOMPARE(manager.mTexts, (QStringList { kContacting, "", kContacting, "" }));
}

void tst_RunnerFoundUnits::heldConnectionStays()
{
    // The runner already holds a connection to the typed address (as sign-in does): the direct
    // query goes over it and leaves it open.
    const QString address = QStringLiteral("10.77.0.1");
    cQuendleUnit unit;
    QVERIFY(unit.Start(address, ConfigPath()));
    cProbeObject holder("Holder", 1);
    holder.mSwallowAll = true;
    QVERIFY(AddSyncLink(address + "/" + Quendle::kUserListServerName, "Holder"));
    QTRY_VERIFY_WITH_TIMEOUT(!ReceivedUnderPollLock(holder).isEmpty(), 15000);
    const UWORD held = ConnectionTo(address);
    QVERIFY(held != ZUNET_NO_CONNECTION);
    const ULONG generation = cNetworkConnection::Instance()->GetConnectionGeneration(held);

    sManager manager;
    manager.Start();
    manager->requestIPAddressUserList(address);
    QTRY_COMPARE_WITH_TIMEOUT(manager.OtherUsers(), (tNames { "Alice", "Bob", "Admin" }), 15000);
    // A later request over the same connection is answered too: the first link was undone.
    manager->unitIPAddressChanged();
    manager->requestIPAddressUserList(address);
    QTRY_COMPARE_WITH_TIMEOUT(manager.OtherUsers(), (tNames { "Alice", "Bob", "Admin" }), 15000);
    QCOMPARE(ConnectionTo(address), held);
    QCOMPARE(cNetworkConnection::Instance()->GetConnectionGeneration(held), generation);
}

void tst_RunnerFoundUnits::probeEndsWithTheManager()
{
    // The manager goes while its probe waits for an address nobody answers: the probe and its
    // thread go with it, and its finish never reaches the deleted manager.
    QTest::qWait(200); // the network's threads have settled
    const int threadsBefore = ThreadCount();
    {
        auto manager = std::make_unique<cRunnerFoundUnitsManager>(QStringList { kFindString }, nullptr);
        manager->requestIPAddressUserList(kSilentSubnetAddress);
        QCOMPARE(manager->userListIPAddressError(), kContacting);
        QTRY_COMPARE(ThreadCount(), threadsBefore + 1);
    }
    QTRY_COMPARE(ThreadCount(), threadsBefore);
    // Past the probe's own time-out nothing else happens.
    QTest::qWait(cTestDottedIPAddress::kTimeoutMs + 500);
    QCOMPARE(ThreadCount(), threadsBefore);
}

QTEST_GUILESS_MAIN(tst_RunnerFoundUnits)
#include "tst_runnerfoundunits.moc"
