// The runner's user-list query against the unit side running as a separate process on the test
// network: found units and their users, a typed address asked directly, a unit that is gone or
// goes, and replies that end early.
#include "Quendle/Global/ConfigManagerProtocol.h"
#include "Quendle/Runner/UserListQuery.h"
#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/QT/NetworkConnection.h"
#include "tests/support/Connections.h"
#include "tests/support/HexData.h"
#include "tests/support/NetTestHelpers.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/ThreadSignalSpy.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/UnitProcess.h"
#include "tests/support/WatchedConstruction.h"
#include "tests/support/quendle/QuendleUnit.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{

const QString kUnitAddress = QStringLiteral("127.0.0.2");
const QString kNobody = QStringLiteral("127.0.0.9"); // no unit listens here
const QString kFindString = QStringLiteral("Test Find");
const QString kUnitName = QStringLiteral("unit.one");

using tNames = QVector<QString>;
using tFlags = QVector<bool>;

/// The query as its owner holds it: made after the network, ended with UnregisterAndDeleteLater.
struct sQuery {
    sQuery()
        : mQuery(new cUserListQuery(cNetworkConnection::Instance()))
        , mResults(mQuery, &cUserListQuery::UserListResult)
        , mDirect(mQuery, &cUserListQuery::DirectUserListResult)
        , mLost(mQuery, &cUserListQuery::UnitLostSignal)
    {
    }
    ~sQuery()
    {
        QPointer<cUserListQuery> query(mQuery);
        mQuery->UnregisterAndDeleteLater();
        QTRY_VERIFY(query.isNull());
    }
    cUserListQuery* operator->() const { return mQuery; }
    cUserListQuery* mQuery;
    cThreadSignalSpy mResults;
    cThreadSignalSpy mDirect;
    cThreadSignalSpy mLost;
};

sUnit FoundUnit(const QString& name, const QString& address)
{
    return sUnit { QHostAddress(address), name, kFindString, QStringLiteral("{}") };
}

QJsonObject DescriptionWithUsers(const QJsonArray& users)
{
    QJsonObject description = cQuendleUnit::DefaultDescription();
    description["users"] = users;
    return description;
}

} // namespace

class tst_UserListQuery : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void directQuery_data();
    void directQuery();
    void directQueryIgnoresASecondRequestUntilDone();
    void sharedConnectionStays();
    void unitGoesBeforeItAnswers();
    void unitThatNeverAnswersFailsInTime();
    void unitThatNeverAnswersOverAHeldConnection();
    void foundUnitsAndTheirUsers();
    void foundUnitLostMeanwhile();
    void unitBeingAskedIsNotQueuedAgain();
    void builtUnderThePollLock();

private:
    QString ConfigPath() const { return TestDataPath(QStringLiteral("config/runner.xml")); }
    cStartedNetwork mNetwork;
};

void tst_UserListQuery::initTestCase()
{
    qRegisterMetaType<sUnit>();
    qRegisterMetaType<cUserListQuery::eDirectOutcome>();
}

void tst_UserListQuery::cleanup()
{
    EndEveryConnection();
}

void tst_UserListQuery::directQuery_data()
{
    QTest::addColumn<QString>("program"); // "quendle", "zunet" (a unit without user-list server) or none
    QTest::addColumn<QString>("config");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QJsonObject>("description");
    QTest::addColumn<bool>("supported");
    QTest::addColumn<tNames>("names");
    QTest::addColumn<tFlags>("flags");
    QTest::addColumn<cUserListQuery::eDirectOutcome>("outcome");

    const QJsonObject standard = cQuendleUnit::DefaultDescription();
    const QString config = ConfigPath();
    const QString noConfig = QStringLiteral("/nonexistent/config.xml");
    auto user = [](const QString& name, const QString& password) {
        return QJsonObject { { "name", name }, { "password", password }, { "valid", true } };
    };
    auto fixed = [](const char* hex) { return QStringList { "--user-list-reply", hex }; };

    QTest::newRow("users listed") << "quendle" << config << QStringList() << standard << true
                                  << tNames { "Alice", "Bob", "Admin" } << tFlags { true, false, true }
                                  << cUserListQuery::Answered;
    QTest::newRow("user lists not enabled") << "quendle" << noConfig << QStringList() << standard << true << tNames()
                                            << tFlags() << cUserListQuery::Answered;
    QTest::newRow("UTF-8 names") << "quendle" << config << QStringList()
                                 << DescriptionWithUsers({ user(QString::fromUtf8("Zo\xC3\xAB"), "x"),
                                        user(QString::fromUtf8("\xC3\x86gir"), "") })
                                 << true << tNames { QString::fromUtf8("Zo\xC3\xAB"), QString::fromUtf8("\xC3\x86gir") }
                                 << tFlags { true, false } << cUserListQuery::Answered;
    QTest::newRow("no unit at the address")
        << "none" << config << QStringList() << standard << false << tNames() << tFlags() << cUserListQuery::NoUnit;
    QTest::newRow("no user-list server") << "zunet" << config << QStringList() << standard << false << tNames()
                                         << tFlags() << cUserListQuery::ServerNotFound;
    // Replies that end early give the users read in whole, and say that the reply was bad.
    QTest::newRow("count beyond the data") << "quendle" << config << fixed("03410001") << standard << true
                                           << tNames { "A" } << tFlags { true } << cUserListQuery::BadReply;
    QTest::newRow("name without NUL") << "quendle" << config << fixed("01414243") << standard << true << tNames()
                                      << tFlags() << cUserListQuery::BadReply;
    QTest::newRow("flag missing") << "quendle" << config << fixed("0241000142 00") << standard << true << tNames { "A" }
                                  << tFlags { true } << cUserListQuery::BadReply;
    QTest::newRow("empty reply") << "quendle" << config << fixed("") << standard << true << tNames() << tFlags()
                                 << cUserListQuery::BadReply;
}

void tst_UserListQuery::directQuery()
{
    QFETCH(QString, program);
    QFETCH(QString, config);
    QFETCH(QStringList, arguments);
    QFETCH(QJsonObject, description);
    QFETCH(bool, supported);
    QFETCH(tNames, names);
    QFETCH(tFlags, flags);
    QFETCH(cUserListQuery::eDirectOutcome, outcome);

    cQuendleUnit unit;
    cUnitProcess zunetUnit;
    const QString address = program == QLatin1String("none") ? kNobody : kUnitAddress;
    if (program == QLatin1String("quendle"))
        QVERIFY(unit.Start(kUnitAddress, config, arguments, description));
    else if (program == QLatin1String("zunet"))
        QVERIFY(zunetUnit.Start({ "--listen", kUnitAddress }));
    sQuery query;
    query->RequestDirectUserList(address);
    QVERIFY(query->DirectQueryPending());
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    const QList<QVariant> result = query.mDirect.takeFirst();
    QCOMPARE(result.at(0).toBool(), supported);
    QCOMPARE(result.at(1).toString(), address);
    QCOMPARE(result.at(2).value<tNames>(), names);
    QCOMPARE(result.at(3).value<tFlags>(), flags);
    QCOMPARE(result.at(4).value<cUserListQuery::eDirectOutcome>(), outcome);
    QVERIFY(!query->DirectQueryPending());
    QCOMPARE(query.mResults.count(), 0);
    // The connection the query opened goes once the answer is in.
    QTRY_COMPARE(ConnectionTo(address), ZUNET_NO_CONNECTION);
}

void tst_UserListQuery::directQueryIgnoresASecondRequestUntilDone()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath()));
    sQuery query;
    QVERIFY(query->RequestDirectUserList(kUnitAddress));
    QVERIFY(!query->RequestDirectUserList(kNobody));
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    QCOMPARE(query.mDirect.at(0).at(1).toString(), kUnitAddress);
    QCOMPARE(query.mDirect.at(0).at(0).toBool(), true);

    // Once answered, the next request is served.
    QVERIFY(query->RequestDirectUserList(kNobody));
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 2, 15000);
    QCOMPARE(query.mDirect.at(1).at(1).toString(), kNobody);
    QCOMPARE(query.mDirect.at(1).at(0).toBool(), false);
    QCOMPARE(unit.CountLines(QStringLiteral("unit: user list asked")), 0);
}

void tst_UserListQuery::sharedConnectionStays()
{
    // Another object of the runner holds a link over a connection to the same address: the query
    // uses that connection and leaves it open.
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath()));
    cProbeObject holder("Holder", 1);
    holder.mSwallowAll = true;
    QVERIFY(AddSyncLink(kUnitAddress + "/" + Quendle::kUserListServerName, "Holder"));
    QTRY_VERIFY_WITH_TIMEOUT(!ReceivedUnderPollLock(holder).isEmpty(), 15000);
    const UWORD held = ConnectionTo(kUnitAddress);
    QVERIFY(held != ZUNET_NO_CONNECTION);
    const ULONG generation = cNetworkConnection::Instance()->GetConnectionGeneration(held);

    sQuery query;
    for (int round = 1; round <= 2; ++round) {
        query->RequestDirectUserList(kUnitAddress);
        QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), round, 15000);
        QCOMPARE(query.mDirect.last().at(2).value<tNames>(), (tNames { "Alice", "Bob", "Admin" }));
    }
    // The second round was served after anything the first could have queued.
    QCOMPARE(ConnectionTo(kUnitAddress), held);
    QCOMPARE(cNetworkConnection::Instance()->GetConnectionGeneration(held), generation);
}

void tst_UserListQuery::unitGoesBeforeItAnswers()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath(), { "--user-list-reply", "silent" }));
    sQuery query;
    query->RequestDirectUserList(kUnitAddress);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    QCOMPARE(query.mDirect.count(), 0);
    unit.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    QCOMPARE(query.mDirect.at(0).at(0).toBool(), false);
    QCOMPARE(query.mDirect.at(0).at(1).toString(), kUnitAddress);
    // Not a unit without user lists: its connection went.
    QCOMPARE(query.mDirect.at(0).at(4).value<cUserListQuery::eDirectOutcome>(), cUserListQuery::NoUnit);
    QVERIFY(!query->DirectQueryPending());

    // The query is free for the next request.
    query->RequestDirectUserList(kNobody);
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 2, 15000);
}

void tst_UserListQuery::unitThatNeverAnswersFailsInTime()
{
    // The unit takes the link and never sends its list: the query fails once its time is up and
    // holds up neither the next direct query nor the found units queued behind it.
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath(), { "--user-list-reply", "silent" }));
    cQuendleUnit other;
    QVERIFY(other.Start(QStringLiteral("127.0.0.3"), ConfigPath()));
    sQuery query;
    QCOMPARE(int(cUserListQuery::kAnswerTimeoutMs), 10000);
    query->SetAnswerTimeout(1500);
    QElapsedTimer clock;
    clock.start();
    query->RequestDirectUserList(kUnitAddress);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    query->SetPaused(false);
    const sUnit found = FoundUnit(QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.3"));
    query->UnitFoundSlot(found);
    query->SetSelected(QStringLiteral("127.0.0.3"));
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(query.mDirect.at(0).at(0).toBool(), false);
    QCOMPARE(query.mDirect.at(0).at(1).toString(), kUnitAddress);
    QCOMPARE(query.mDirect.at(0).at(4).value<cUserListQuery::eDirectOutcome>(), cUserListQuery::NoAnswer);
    QVERIFY(!query->DirectQueryPending());
    // The connection the query opened goes with it.
    QTRY_COMPARE(ConnectionTo(kUnitAddress), ZUNET_NO_CONNECTION);

    // The found unit queued behind it is asked, and answers.
    QTRY_COMPARE_WITH_TIMEOUT(query.mResults.count(), 2, 15000);
    QCOMPARE(query.mResults.at(1).at(1).value<tNames>(), (tNames { "Alice", "Bob", "Admin" }));
    QCOMPARE(query.mDirect.count(), 1);
}

void tst_UserListQuery::unitThatNeverAnswersOverAHeldConnection()
{
    // Another object of the runner holds a connection to the unit: a query that gets no answer in
    // time leaves that connection and takes its link away again.
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath(), { "--user-list-reply", "silent" }));
    cProbeObject holder("Holder", 1);
    holder.mSwallowAll = true;
    QVERIFY(AddSyncLink(kUnitAddress + "/" + Quendle::kUserListServerName, "Holder"));
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    const UWORD held = ConnectionTo(kUnitAddress);
    QVERIFY(held != ZUNET_NO_CONNECTION);
    const ULONG generation = cNetworkConnection::Instance()->GetConnectionGeneration(held);

    sQuery query;
    query->SetAnswerTimeout(1000);
    query->RequestDirectUserList(kUnitAddress);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked"), 2));
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    QCOMPARE(query.mDirect.at(0).at(4).value<cUserListQuery::eDirectOutcome>(), cUserListQuery::NoAnswer);
    QTRY_VERIFY_WITH_TIMEOUT(!gSystemBuilder->IsBusy() && gSystemBuilder->GetQueued() == 0, 10000);
    QCOMPARE(ConnectionTo(kUnitAddress), held);
    QCOMPARE(cNetworkConnection::Instance()->GetConnectionGeneration(held), generation);
    // The query's link is taken away again.
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list link removed")));
    QCOMPARE(unit.CountLines(QStringLiteral("unit: user list link removed")), 1);
}

void tst_UserListQuery::foundUnitsAndTheirUsers()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath()));
    // Discovery has heard the unit, so its name leads to its address.
    cMultiUnitFinder finder;
    finder.SetTimerRunning(false);
    finder.StartFindingUnits(kFindString, false);
    gMultiUnitFinder.store(&finder);
    auto forget = qScopeGuard([] { gMultiUnitFinder.store(nullptr); });
    sQuery query;
    connect(&finder, &cMultiUnitFinder::UnitFound, query.mQuery, &cUserListQuery::UnitFoundSlot);
    connect(&finder, &cMultiUnitFinder::UnitLost, query.mQuery, &cUserListQuery::UnitLostSlot);
    finder.ProcessDiscoveryDatagram(QByteArray("ZU_UFV2\0Test Find\0unit.one\0{}\0", 30), QHostAddress(kUnitAddress));

    // Listed at once, without users; reported again, listed once; another address, another unit.
    QCOMPARE(query.mResults.count(), 1);
    sUnit listed = query.mResults.at(0).at(0).value<sUnit>();
    QCOMPARE(listed.mUnitName, kUnitName);
    QVERIFY(query.mResults.at(0).at(1).value<tNames>().isEmpty());
    query->UnitFoundSlot(FoundUnit(kUnitName, QStringLiteral("::ffff:127.0.0.2")));
    QCOMPARE(query.mResults.count(), 1);
    query->UnitFoundSlot(FoundUnit(kUnitName, QStringLiteral("127.0.0.4")));
    QCOMPARE(query.mResults.count(), 2);
    query->UnitFoundSlot(FoundUnit(QStringLiteral("unit.two"), QStringLiteral("127.0.0.5")));
    QCOMPARE(query.mResults.count(), 3);

    // Paused, a selection asks nothing.
    const ULONG linksBefore = gSystemBuilder->GetRequested();
    query->SetSelected(kUnitAddress);
    query->RefreshUserLists();
    QCOMPARE(gSystemBuilder->GetRequested(), linksBefore);

    // Unpaused, a refresh asks the selected unit by name.
    query->SetPaused(false);
    query->RefreshUserLists();
    QTRY_COMPARE_WITH_TIMEOUT(query.mResults.count(), 4, 15000);
    QCOMPARE(query.mResults.at(3).at(0).value<sUnit>(), listed);
    QCOMPARE(query.mResults.at(3).at(1).value<tNames>(), (tNames { "Alice", "Bob", "Admin" }));
    QCOMPARE(query.mResults.at(3).at(2).value<tFlags>(), (tFlags { true, false, true }));
    QTRY_COMPARE(ConnectionTo(kUnitName), ZUNET_NO_CONNECTION);

    // A new selection is asked at once; no unit of that name can be reached.
    query->SetSelected(QStringLiteral("127.0.0.5"));
    QTRY_COMPARE_WITH_TIMEOUT(query.mResults.count(), 5, 15000);
    QCOMPARE(query.mResults.at(4).at(0).value<sUnit>().mUnitName, QStringLiteral("unit.two"));
    QVERIFY(query.mResults.at(4).at(1).value<tNames>().isEmpty());

    // Lost: the first matching found unit goes, once.
    query->UnitLostSlot(FoundUnit(kUnitName, QStringLiteral("::ffff:127.0.0.2")));
    query->UnitLostSlot(FoundUnit(kUnitName, kUnitAddress));
    QCOMPARE(query.mLost.count(), 1);
    QCOMPARE(query.mLost.at(0).at(0).value<sUnit>(), listed);
}

void tst_UserListQuery::foundUnitLostMeanwhile()
{
    // The unit is lost while its list is asked: no result for it, and the query goes on.
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath(), { "--user-list-reply", "silent" }));
    sQuery query;
    query->SetPaused(false);
    const sUnit byAddress = FoundUnit(kUnitAddress, kUnitAddress); // a name that is its own address
    query->UnitFoundSlot(byAddress);
    QCOMPARE(query.mResults.count(), 1);
    query->SetSelected(kUnitAddress);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    query->UnitLostSlot(byAddress);
    QCOMPARE(query.mLost.count(), 1);
    unit.Kill();
    // The link's failure for a unit no longer listed still gives its empty list.
    QTRY_COMPARE_WITH_TIMEOUT(query.mResults.count(), 2, 15000);
    QVERIFY(query.mResults.at(1).at(1).value<tNames>().isEmpty());
    query->RequestDirectUserList(kNobody);
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
}

void tst_UserListQuery::unitBeingAskedIsNotQueuedAgain()
{
    cQuendleUnit unit;
    QVERIFY(unit.Start(kUnitAddress, ConfigPath(), { "--user-list-reply", "silent" }));
    sQuery query;
    // The selected unit is asked again every minute.
    auto* refresh = query.mQuery->findChild<QTimer*>();
    QVERIFY(refresh && refresh->isActive() && !refresh->isSingleShot());
    QCOMPARE(refresh->interval(), 60000);

    query->SetPaused(false);
    const sUnit byAddress = FoundUnit(kUnitAddress, kUnitAddress);
    query->UnitFoundSlot(byAddress);
    query->SetSelected(kUnitAddress);
    QVERIFY(unit.WaitForLine(QStringLiteral("unit: user list asked")));
    query->RefreshUserLists();
    query->RequestUserList(byAddress);
    unit.Kill();
    QTRY_COMPARE_WITH_TIMEOUT(query.mResults.count(), 2, 15000);
    // A unit asked a second time would be asked before this address.
    query->RequestDirectUserList(kNobody);
    QTRY_COMPARE_WITH_TIMEOUT(query.mDirect.count(), 1, 15000);
    QCOMPARE(query.mResults.count(), 2);
}

void tst_UserListQuery::builtUnderThePollLock()
{
    // Made with no lock held by the maker, as the found-units manager makes it.
    std::thread watcher;
    std::atomic<int> seen { -1 };
    auto* query = new cWatchedConstruction<cUserListQuery>(watcher, seen, cNetworkConnection::Instance());
    watcher.join();
    QCOMPARE(seen.load(), 2);
    QPointer<cUserListQuery> gone(query);
    query->UnregisterAndDeleteLater();
    QTRY_VERIFY(gone.isNull());
}

QTEST_GUILESS_MAIN(tst_UserListQuery)
#include "tst_userlistquery.moc"
