// The rooms widget on the real registry and system builder, the unit's "rooms" and divider objects
// standing in as local objects: the reply's pairs and their links, short and failed replies, the
// room vector's length and debounce, bytes that name no room, dividers made and bound anew on each
// rebuild, recolouring from the lowest combined rooms, label texts, cell geometry, attributes, and
// property reactions that going on line again does not repeat.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/RoomsWidget.h"
#include "tests/support/Connections.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/quendle/BytesObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

namespace
{

// Matches the reply the widget takes in full: one pair for the room vector, one for the lowest
// combined rooms, then one name per room. The link checks below reach destination 17, the 16th
// name, so this comes to 18.
constexpr int kRoomsParameters = 2 + cZUNetRoomsWidget::NUMBER_OF_ROOMS;

/// A room vector: 16 per-room bytes, then the grid from rows of hex digits ('.' no room).
QByteArray RoomVector(const QStringList& rows)
{
    // Every byte starts at 255, which the geometry tests read as no room, so any cell the rows
    // leave out holds no room.
    QByteArray vector(RoomsGeometry::kRoomVectorLength, char(0xFF));
    // The 16 per-room bytes get their own indices, 0 to 15; the grid is built only from the bytes
    // after them.
    for (int room = 0; room < RoomsGeometry::kRooms; ++room)
        vector[room] = char(room);
    // Row y, column x goes to byte kRooms + y * kSide + x. For example, "01" puts room 0 at byte
    // 16 and room 1 at byte 17.
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows[y].size(); ++x) {
            bool ok = false;
            const int room = QString(rows[y][x]).toInt(&ok, 16);
            // '.' and other non-hex characters fail the parse and leave the cell at 255.
            if (ok)
                vector[RoomsGeometry::kRooms + y * RoomsGeometry::kSide + x] = char(room);
        }
    }
    return vector;
}

// The drivers take unsigned bytes, so each char is copied byte for byte; char(0xFF) arrives as
// 255.
std::vector<UBYTE> Bytes(const QByteArray& bytes)
{
    return std::vector<UBYTE>(bytes.begin(), bytes.end());
}

QStringList Repeated(int rows, const QString& row)
{
    QStringList all;
    for (int i = 0; i < rows; ++i)
        all << row;
    return all;
}

// Room 0 fills columns 0 to 7 and room 1 columns 8 to 15. The geometry tests give this plan 256
// tiles and one 0-1 divider centred at (8, 8).
const QStringList kHalves = Repeated(16, QStringLiteral("0000000011111111"));

/// Pairs for the rooms object: room vector, lowest rooms, then the names, `count` of them.
cZUNetWidget::tNamesAndParameters Pairs(const cNetObject& object, int count = kRoomsParameters)
{
    // Every pair names the same object, on consecutive parameters from PARAMETER_BASE. A count
    // below or above the full reply makes a short or long reply.
    cZUNetWidget::tNamesAndParameters pairs;
    for (int i = 0; i < count; ++i)
        pairs.emplace_back(object.GetName(), UWORD(PARAMETER_BASE + i));
    return pairs;
}

/// Off line, its links undone before the unit's objects go.
void Unbind(cZUNetRoomsWidget& widget)
{
    // Waiting for the builder lets the link removal finish while the test's unit objects still
    // exist.
    widget.SetOffline();
    WaitForBuilder();
}

// Label texts in the order the label list holds them. With labels off, the list is empty.
QStringList Texts(const cZUNetRoomsWidget& widget)
{
    QStringList texts;
    for (const cRoomLabel* label : widget.Labels()->toList())
        texts << label->text();
    return texts;
}

} // namespace

// One application, one config and its single corvo64 unit serve every test. They are made in
// initTestCase and released in cleanupTestCase.
class tst_RoomsWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void keyAndUnitTypes_data();
    void keyAndUnitTypes();
    void replyLinksEveryDriver();
    void repliesThatCannotBind_data();
    void repliesThatCannotBind();
    void shortRepliesLinkWhatIsThere_data();
    void shortRepliesLinkWhatIsThere();
    void roomVectorLength_data();
    void roomVectorLength();
    void burstMakesOneRebuild();
    void bytesThatNameNoRoom();
    void dividersBoundOnEachRebuild();
    void dividerReplies();
    void dividerThatCannotLink_data();
    void dividerThatCannotLink();
    void recolouring_data();
    void recolouring();
    void labelTexts_data();
    void labelTexts();
    void cellGeometry();
    void offlineUnbinds();
    void destructionUnbinds();
    void attributes_data();
    void attributes();
    void reactionsConnectedOnce();

private:
    // The id goes into the element and into every driver name; id 12 gives names such as
    // "vsp_zunet_rooms12_config_driver".
    std::unique_ptr<cZUNetRoomsWidget> Make(const QString& attributes = QString(), int id = 1);
    /// On line with its drivers linked to `unit`'s parameters.
    std::unique_ptr<cZUNetRoomsWidget> Bound(cBytesObject& unit, const QString& attributes = QString());
    /// Sends the room vector from the unit and waits for the rebuild.
    static void ShowRooms(cBytesObject& unit, cZUNetRoomsWidget& widget, const QStringList& rows);

    // Declared first, so it is built before the application and config and destroyed after them.
    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_RoomsWidget::initTestCase()
{
    // The config is given the application, so it is made after the application here and reset
    // before it in cleanupTestCase.
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.51"), QStringLiteral("corvo64"), true, QString(), mConfig.get());
    // A negative result from the insertion stops the whole test case before any widget is made.
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_RoomsWidget::cleanupTestCase()
{
    // Teardown runs in the reverse order of initTestCase: the config goes before the application
    // it was made with.
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetRoomsWidget> tst_RoomsWidget::Make(const QString& attributes, int id)
{
    // Extra attributes go straight into the element. With none, only the id and the type key are
    // set.
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"vsp_zunet_rooms\" %2/>").arg(id).arg(attributes);
    return WidgetTest::Make<cZUNetRoomsWidget>(element, id, nullptr, *mConfig);
}

std::unique_ptr<cZUNetRoomsWidget> tst_RoomsWidget::Bound(cBytesObject& unit, const QString& attributes)
{
    auto widget = Make(attributes);
    // Going on line comes first; the full, resolved reply then links every driver, and the wait
    // lets the builder make those links.
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    WaitForBuilder();
    return widget;
}

void tst_RoomsWidget::ShowRooms(cBytesObject& unit, cZUNetRoomsWidget& widget, const QStringList& rows)
{
    // The spy is made before the unit changes, so a rebuild that comes quickly is not missed.
    // configChanged is the rebuild signal throughout these tests.
    QSignalSpy rebuilt(&widget, &cZUNetRoomsWidget::configChanged);
    // The unit's bytes are set only while the poll lock is held; every write to a test object in
    // this file is done this way.
    SyscallMessagesPollLock();
    unit.SetBytes(0, RoomVector(rows));
    SyscallMessagesPollUnLock();
    QVERIFY(rebuilt.wait(5000));
}

void tst_RoomsWidget::keyAndUnitTypes_data()
{
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<bool>("allowed");
    // Only the three corvo types are accepted; the other names and the empty string are refused.
    QTest::newRow("corvo64") << "corvo64" << true;
    QTest::newRow("corvo32") << "corvo32" << true;
    QTest::newRow("corvo16") << "corvo16" << true;
    QTest::newRow("tarvo") << "tarvo" << false;
    QTest::newRow("fennick") << "fennick" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_RoomsWidget::keyAndUnitTypes()
{
    QFETCH(QString, unitType);
    QFETCH(bool, allowed);
    auto widget = Make();
    QCOMPARE(widget->Type(), QStringLiteral("vsp_zunet_rooms"));
    // The widget asks for one object pattern only, "rooms". Dividers make their own requests.
    QCOMPARE(widget->GetAllObjectRequestRegExps(), std::list<std::string> { "rooms" });
    QCOMPARE(widget->AllowableUnitType(unitType), allowed);
}

// Pair 1 to the room vector driver, pair 2 to the lowest rooms, then the names of rooms 1 to 16;
// each Sync and both ways; a 19th pair is left alone. The unit's values arrive through them.
void tst_RoomsWidget::replyLinksEveryDriver()
{
    // One parameter more than the reply needs, so that the 19th pair names a parameter that really
    // exists.
    cBytesObject unit("unit rooms all", kRoomsParameters + 1);
    SyscallMessagesPollLock();
    // Parameter 5 is the fourth name pair, "rooms12_4_name_driver", which RoomName(3) reads back
    // below; the text is UTF-8 bytes.
    unit.SetText(2 + 3, "Lobby \xC3\xA9t\xC3\xA9");
    SyscallMessagesPollUnLock();
    auto widget = Make(QString(), 12);
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit, kRoomsParameters + 1));
    WaitForBuilder();
    QVERIFY(!widget->disabled());

    QStringList destinations;
    int parameter = 0;
    // Source parameters rise by one per link, while each destination is read at PARAMETER_BASE,
    // the first parameter of its driver.
    for (const cZUNetWidget::sLink& link : widget->Links()) {
        QCOMPARE(link.mSource, std::string(unit.GetName()));
        QCOMPARE(int(link.mSourceParameter), PARAMETER_BASE + parameter++);
        QCOMPARE(int(link.mDestinationParameter), PARAMETER_BASE);
        QVERIFY(link.mSync && link.mBidirect);
        destinations << QString::fromStdString(link.mDestination);
    }
    // Eighteen links for nineteen pairs: the extra pair is dropped.
    QCOMPARE(destinations.size(), kRoomsParameters);
    QCOMPARE(destinations[0], QStringLiteral("vsp_zunet_rooms12_config_driver"));
    QCOMPARE(destinations[1], QStringLiteral("vsp_zunet_rooms12_lowest_driver"));
    QCOMPARE(destinations[2], QStringLiteral("vsp_zunet_rooms12_1_name_driver"));
    QCOMPARE(destinations[17], QStringLiteral("vsp_zunet_rooms12_16_name_driver"));
    // The extra parameter was never linked, so the unit informs no one of it.
    QCOMPARE(int(InformCount(unit, kRoomsParameters)), 0);
    // The name synced at once, as UTF-8.
    QCOMPARE(widget->RoomName(3), QStringLiteral("Lobby été"));

    ShowRooms(unit, *widget, kHalves);
    QCOMPARE(widget->Tiles()->count(), 256);
    Unbind(*widget);
}

// A failed reply binds nothing and disables the widget; one after a good reply takes its links away.
void tst_RoomsWidget::repliesThatCannotBind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pairs");
    // The status is stored as an int column and cast back to the enum at 556.
    QTest::newRow("failed") << int(Quendle::NameParamNotAuthenticated) << kRoomsParameters;
    QTest::newRow("failed, no pair") << int(Quendle::NameParamNotAuthenticated) << 0;
}

void tst_RoomsWidget::repliesThatCannotBind()
{
    QFETCH(int, status);
    QFETCH(int, pairs);
    cBytesObject unit("unit rooms short", kRoomsParameters);
    auto widget = Make();
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::eRequestNameParamStatusCode(status), Pairs(unit, pairs));
    // A failed reply disables the widget at once, with no wait for the builder.
    QVERIFY(widget->disabled());
    QVERIFY(widget->Links().empty());
    QVERIFY(widget->NamesAndParameters().empty());

    // A good reply of two pairs enables the widget again and links parameter 0 of the unit.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit, 2));
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    QCOMPARE(int(InformCount(unit, 0)), 1);
    // A failure after a good reply takes away the links it made. Neither parameter 0 nor parameter
    // 1 informs any more.
    widget->NetObjectNamesAndParametersReceived(Quendle::eRequestNameParamStatusCode(status), Pairs(unit, pairs));
    WaitForBuilder();
    QVERIFY(widget->disabled());
    QVERIFY(widget->Links().empty());
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 0);
}

void tst_RoomsWidget::roomVectorLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("tiles");
    // Only a vector of exactly 272 bytes builds the plan; one byte short or one byte long builds
    // nothing.
    QTest::newRow("271 bytes") << RoomsGeometry::kRoomVectorLength - 1 << 0;
    QTest::newRow("272 bytes") << RoomsGeometry::kRoomVectorLength << 256;
    QTest::newRow("273 bytes") << RoomsGeometry::kRoomVectorLength + 1 << 0;
}

void tst_RoomsWidget::roomVectorLength()
{
    QFETCH(int, length);
    QFETCH(int, tiles);
    auto widget = Make();
    widget->SetOnline();
    QByteArray vector = RoomVector(kHalves);
    vector.resize(length);
    QSignalSpy rebuilt(widget.get(), &cZUNetRoomsWidget::configChanged);
    widget->RoomVectorDriver()->SetValue(Bytes(vector));
    // Three debounce periods is long enough for any pending rebuild to have run, so a count of 0
    // means that none was scheduled.
    QTest::qWait(3 * cZUNetRoomsWidget::DEBOUNCE_MS);
    QCOMPARE(rebuilt.count(), tiles ? 1 : 0);
    QCOMPARE(widget->Tiles()->count(), tiles);
    // A good vector of halves gives one 0-1 divider; the rejected lengths give none.
    QCOMPARE(widget->Dividers()->count(), tiles ? 1 : 0);
}

// Three changes within the wait: one rebuild, not before the wait after the first change.
void tst_RoomsWidget::burstMakesOneRebuild()
{
    auto widget = Make();
    widget->SetOnline();
    QSignalSpy rebuilt(widget.get(), &cZUNetRoomsWidget::configChanged);
    QElapsedTimer clock;
    clock.start();
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "0" })));
    // A name change falls into the same wait as the vector changes.
    widget->NameDriver(0)->SetValue("Hall");
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "01" })));
    // The rebuild is still waiting at this point; nothing has been built yet.
    QVERIFY(widget->RebuildPending());
    QVERIFY(rebuilt.wait(5000));
    // Time is measured from the first change, so one debounce period must pass before the rebuild
    // comes.
    QVERIFY2(clock.elapsed() >= cZUNetRoomsWidget::DEBOUNCE_MS, qPrintable(QString::number(clock.elapsed())));
    // The extra wait shows that no second rebuild follows the first.
    QTest::qWait(3 * cZUNetRoomsWidget::DEBOUNCE_MS);
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(widget->Tiles()->count(), 2);
    // Label numbers count from 1. Room 0 was named "Hall" and room 1 has no name, leaving only the
    // number and the colon.
    QCOMPARE(Texts(*widget), (QStringList { "1: Hall", "2: " }));
}

// Cell bytes 16 to 254 come from the unit: such cells show no room, one trace says so per vector,
// and no per-room table is read with them.
void tst_RoomsWidget::bytesThatNameNoRoom()
{
    auto widget = Make();
    widget->SetOnline();
    QByteArray vector = RoomVector({ "01" });
    // Byte kRooms + 2 and byte kRooms + 3 are cells (2, 0) and (3, 0); kRooms + kSide below is
    // cell (0, 1). That makes three bad bytes in one vector, which gives a single trace.
    vector[RoomsGeometry::kRooms + 2] = char(16);
    vector[RoomsGeometry::kRooms + 3] = char(200);
    vector[RoomsGeometry::kRooms + RoomsGeometry::kSide] = char(254);
    cTraceCapture traces;
    widget->RoomVectorDriver()->SetValue(Bytes(vector));
    QTRY_COMPARE(widget->Tiles()->count(), 2);
    QCOMPARE(traces.CountContaining(QStringLiteral("cells of the room vector name no room")), 1);
    for (int room = 2; room < cZUNetRoomsWidget::NUMBER_OF_ROOMS; ++room)
        QVERIFY(!widget->RoomPresent(room));
    // Width and height: two columns and one row. The bad cells do not widen the used bounds.
    QCOMPARE(widget->UsedBounds(), QRect(0, 0, 2, 1));
    // Seven stretches, as in the geometry tests: the 0-1 divider, the tops and bottoms of both
    // cells, room 0's left side and room 1's right side.
    QCOMPARE(widget->Borders()->count(), 7);
}

// Each rebuild replaces the dividers: each new one gets a driver named after the widget and its
// rooms, the old ones leave with their links.
// A good reply of fewer than two pairs links what it names and leaves the widget enabled.
void tst_RoomsWidget::shortRepliesLinkWhatIsThere_data()
{
    QTest::addColumn<int>("pairs");
    QTest::newRow("no pair") << 0;
    QTest::newRow("one pair") << 1;
}

void tst_RoomsWidget::shortRepliesLinkWhatIsThere()
{
    QFETCH(int, pairs);
    cBytesObject unit("unit rooms one pair", kRoomsParameters);
    auto widget = Make();
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit, pairs));
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    // Links, recorded pairs and informs on parameter 0 all match the number of pairs given: 0 or
    // 1.
    QCOMPARE(int(widget->Links().size()), pairs);
    QCOMPARE(int(widget->NamesAndParameters().size()), pairs);
    QCOMPARE(int(InformCount(unit, 0)), pairs);
    QCOMPARE(int(InformCount(unit, 1)), 0);
    if (pairs == 1) {
        // The room vector arrives through the one link.
        ShowRooms(unit, *widget, kHalves);
        QCOMPARE(widget->Tiles()->count(), 256);
    }
    Unbind(*widget);
}

void tst_RoomsWidget::dividersBoundOnEachRebuild()
{
    cBytesObject unit("unit rooms dividers", kRoomsParameters);
    // A one-parameter object for the single divider's boolean value.
    cBytesObject divider("unit divider 0 1", 1);
    auto widget = Bound(unit);
    ShowRooms(unit, *widget, kHalves);
    QCOMPARE(widget->Dividers()->count(), 1);
    cRoomLink* link = widget->Dividers()->at(0);
    // The object path is made from the two rooms, lower first; the driver name is made from the
    // widget id and the same rooms.
    QCOMPARE(QString::fromStdString(link->ObjectPath()), QStringLiteral("roomdivider/0/1"));
    QVERIFY(link->Driver());
    QCOMPARE(QString::fromLatin1(link->Driver()->GetName()), QStringLiteral("vsp_zunet_rooms1_link0_1"));
    // The divider sits at the centre the geometry gives for halves: (8, 8).
    QCOMPARE(link->x(), 8.0f);
    QCOMPARE(link->y(), 8.0f);
    QVERIFY(!link->value());

    // Only the divider's own reply binds its driver to the object.
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { divider.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(int(InformCount(divider)), 1);
    QSignalSpy changed(link, &cRoomLink::valueChanged);
    SyscallMessagesPollLock();
    divider.SetBytes(0, QByteArray(1, '\1'));
    SyscallMessagesPollUnLock();
    QTRY_VERIFY(link->value());
    QTRY_VERIFY(changed.count() >= 1);
    // The link runs both ways: setting the value on the widget side writes a zero byte back to the
    // object.
    link->setValue(false);
    QTRY_COMPARE(divider.Bytes(0), QByteArray(1, '\0'));

    // Three rooms in a row: two new dividers; the old one and its link are gone.
    QPointer<cRoomLink> old(link);
    // Rooms 0, 1 and 2 lie in bands of 5, 5 and 6 columns. Rooms 0 and 2 never touch, so only 0-1
    // and 1-2 dividers are made.
    ShowRooms(unit, *widget, Repeated(16, QStringLiteral("0000011111222222")));
    QCOMPARE(widget->Dividers()->count(), 2);
    QVERIFY(!widget->Dividers()->toList().contains(old.data()));
    WaitForBuilder();
    // The new dividers have had no reply yet, so nothing is linked to the old object.
    QCOMPARE(int(InformCount(divider)), 0);
    // Deletion may come later than the rebuild, so the test polls for it.
    QTRY_VERIFY(old.isNull());
    QStringList names;
    for (const cRoomLink* now : widget->Dividers()->toList())
        names << QString::fromStdString(now->Driver()->RequestedName());
    // RequestedName is checked because the new drivers are not bound yet; the names follow the
    // divider order, 0-1 before 1-2.
    QCOMPARE(names, (QStringList { "vsp_zunet_rooms1_link0_1", "vsp_zunet_rooms1_link1_2" }));
    // The widget's own links stay: the room vector still arrives.
    ShowRooms(unit, *widget, { "0" });
    QCOMPARE(widget->Tiles()->count(), 1);
    Unbind(*widget);
}

// A divider's reply: an empty list binds nothing; a new reply moves its one link.
void tst_RoomsWidget::dividerReplies()
{
    cBytesObject unit("unit rooms replies", kRoomsParameters);
    cBytesObject first("unit divider first", 1);
    cBytesObject second("unit divider second", 1);
    auto widget = Bound(unit);
    ShowRooms(unit, *widget, kHalves);
    cRoomLink* link = widget->Dividers()->at(0);
    // An empty resolved reply records no pair and makes no link.
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, {});
    QVERIFY(link->NamesAndParameters().empty());
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { first.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(int(InformCount(first)), 1);
    // A second reply takes the first link away before it makes the new one.
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { second.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(int(InformCount(first)), 0);
    QCOMPARE(int(InformCount(second)), 1);
    // A failed reply undoes the divider's link but does not disable the plan.
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamNotAuthenticated, {});
    WaitForBuilder();
    QCOMPARE(int(InformCount(second)), 0);
    QVERIFY(!widget->disabled());
    Unbind(*widget);
}

// A divider whose link cannot be made stays unbound alone: the plan stays enabled and bound, and
// another divider still binds.
void tst_RoomsWidget::dividerThatCannotLink_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("trace");
    QTest::newRow("no such object") << "no such divider object"
                                    << "failed to make one of its links";
    // 200 characters, to go beyond what a link path may hold.
    QTest::newRow("path too long") << QString(200, QLatin1Char('d')) << "divider link path too long";
}

void tst_RoomsWidget::dividerThatCannotLink()
{
    QFETCH(QString, object);
    QFETCH(QString, trace);
    cBytesObject unit("unit rooms bad divider", kRoomsParameters);
    cBytesObject good("unit divider good", 1);
    auto widget = Bound(unit);
    ShowRooms(unit, *widget, Repeated(16, QStringLiteral("0000011111222222")));
    QCOMPARE(widget->Dividers()->count(), 2);
    // In the three-band plan, index 0 is the 0-1 divider and index 1 is the 1-2 divider.
    cRoomLink* bad = widget->Dividers()->at(0);
    cRoomLink* other = widget->Dividers()->at(1);
    cTraceCapture traces;
    bad->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { object.toStdString(), PARAMETER_BASE } });
    other->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { good.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    // A short extra wait gives the failure's trace time to arrive.
    QTest::qWait(50);
    QVERIFY(!widget->disabled());
    // The failure is traced under its own message and not under the general link failure.
    QCOMPARE(traces.CountContaining(QStringLiteral("Failed to make link!")), 0);
    QCOMPARE(traces.CountContaining(trace), 1);
    QCOMPARE(int(InformCount(good)), 1);
    SyscallMessagesPollLock();
    good.SetBytes(0, QByteArray(1, '\1'));
    SyscallMessagesPollUnLock();
    QTRY_VERIFY(other->value());
    QVERIFY(!bad->value());
    // The plan still takes new room vectors after one divider has failed.
    ShowRooms(unit, *widget, kHalves);
    QCOMPARE(widget->Tiles()->count(), 256);
    Unbind(*widget);
}

// The tiles of a room combined into another take that one's colour; a vector that is not 16 bytes,
// or a byte that names no room, leaves them their own. Every tile is told.
void tst_RoomsWidget::recolouring_data()
{
    QTest::addColumn<QByteArray>("lowest");
    QTest::addColumn<QStringList>("colours");
    // Room 0's colour is the attribute default of room 1, #a00000. Green and olive belong to rooms
    // 1 and 2.
    const QString red = QColor(160, 0, 0).name();
    const QString green = QColor(0, 110, 0).name();
    const QString olive = QColor(110, 110, 0).name();
    // Byte 1 is 00, so room 1 takes room 0's red. Byte 2 is 02, so room 2 keeps olive.
    QTest::newRow("1 into 0") << QByteArray::fromHex("00000200000000000000000000000000")
                              << QStringList { red, red, olive };
    QTest::newRow("15 bytes") << QByteArray::fromHex("000002000000000000000000000000")
                              << QStringList { red, green, olive };
    // 0xC8 and 0xFF name no room, so rooms 1 and 2 keep their own colours.
    QTest::newRow("no room named") << QByteArray::fromHex("00C8FF00000000000000000000000000")
                                   << QStringList { red, green, olive };
}

void tst_RoomsWidget::recolouring()
{
    QFETCH(QByteArray, lowest);
    QFETCH(QStringList, colours);
    auto widget = Make();
    widget->SetOnline();
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "012" })));
    QTRY_COMPARE(widget->Tiles()->count(), 3);
    // Tile 2 keeps its colour in every row, but it is still told exactly once.
    QSignalSpy told(widget->Tiles()->at(2), &cRoomTile::colourChanged);
    widget->LowestCombinedDriver()->SetValue(Bytes(lowest));
    // The count is taken at once, with no wait: recolouring does not go through the debounced
    // rebuild.
    QCOMPARE(told.count(), 1);
    QStringList actual;
    for (const cRoomTile* tile : widget->Tiles()->toList())
        actual << tile->colour().name();
    QCOMPARE(actual, colours);
    // Labels keep their colour whatever the recolouring does.
    for (const cRoomLabel* label : widget->Labels()->toList())
        QCOMPARE(label->colour(), QColor(QStringLiteral("#aaffffff")));
}

void tst_RoomsWidget::labelTexts_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("numbers and names") << "" << QStringList { "1: Stage", "2: " };
    // zoneLabels off leaves only the numbers; roomLabels off leaves only the names, including the
    // empty one.
    QTest::newRow("numbers") << "zoneLabels=\"off\"" << QStringList { "1", "2" };
    QTest::newRow("names") << "roomLabels=\"off\"" << QStringList { "Stage", "" };
    QTest::newRow("none") << "roomLabels=\"off\" zoneLabels=\"off\"" << QStringList();
}

void tst_RoomsWidget::labelTexts()
{
    QFETCH(QString, attributes);
    QFETCH(QStringList, texts);
    auto widget = Make(attributes);
    widget->SetOnline();
    // The name is set before the vector, so the labels of the single rebuild carry it.
    widget->NameDriver(0)->SetValue("Stage");
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "01" })));
    QTRY_COMPARE(widget->Tiles()->count(), 2);
    QCOMPARE(Texts(*widget), texts);
}

// Before any room the plan is one cell of the whole widget; then the used cells fill it; a grid of
// no room keeps them.
void tst_RoomsWidget::cellGeometry()
{
    auto widget = Make();
    // Before any vector, the cell size is 1 and the offsets are 0, so one cell covers the whole
    // widget.
    QCOMPARE(widget->cellWidth(), 1.0f);
    QCOMPARE(widget->cellHeight(), 1.0f);
    QCOMPARE(widget->xOffset(), 0);
    QCOMPARE(widget->yOffset(), 0);
    widget->SetOnline();
    // Rooms 0 and 1 take columns 2 to 5 on rows 3 and 4. Four columns give a cell width of 1/4 and
    // two rows a cell height of 1/2; the offsets are the used left edge and top edge.
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "", "", "", "..0000", "..1111" })));
    QTRY_COMPARE(widget->Tiles()->count(), 8);
    QCOMPARE(widget->cellWidth(), 0.25f);
    QCOMPARE(widget->cellHeight(), 0.5f);
    QCOMPARE(widget->xOffset(), 2);
    QCOMPARE(widget->yOffset(), 3);
    // A vector with no room clears tiles, borders and dividers but leaves the previous cell size
    // and offsets.
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({})));
    QTRY_COMPARE(widget->Tiles()->count(), 0);
    QCOMPARE(widget->Borders()->count(), 0);
    QCOMPARE(widget->Dividers()->count(), 0);
    QCOMPARE(widget->cellWidth(), 0.25f);
    QCOMPARE(widget->xOffset(), 2);
}

// Off line every driver goes with its links, the dividers stay in the plan unbound.
void tst_RoomsWidget::offlineUnbinds()
{
    cBytesObject unit("unit rooms offline", kRoomsParameters);
    cBytesObject divider("unit divider offline", 1);
    auto widget = Bound(unit);
    ShowRooms(unit, *widget, kHalves);
    cRoomLink* link = widget->Dividers()->at(0);
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { divider.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    widget->SetOffline();
    WaitForBuilder();
    // Going off line removes the drivers themselves, and the divider's value falls back to false.
    QVERIFY(!widget->RoomVectorDriver());
    QVERIFY(!link->Driver());
    QVERIFY(!link->value());
    QVERIFY(widget->Links().empty());
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(divider)), 0);
    // The tiles of the last plan are kept.
    QCOMPARE(widget->Tiles()->count(), 256);
}

// Deleted while on line and bound: every link of the plan and of its dividers is undone, and the
// unit's later changes reach nothing.
void tst_RoomsWidget::destructionUnbinds()
{
    cBytesObject unit("unit rooms deleted", kRoomsParameters);
    cBytesObject divider("unit divider deleted", 1);
    auto widget = Bound(unit);
    ShowRooms(unit, *widget, kHalves);
    cRoomLink* link = widget->Dividers()->at(0);
    link->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { divider.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    // Both the plan's and the divider's links are in place before the widget is deleted.
    QCOMPARE(int(InformCount(divider)), 1);
    QCOMPARE(int(InformCount(unit, 0)), 1);
    widget.reset();
    WaitForBuilder();
    // Every parameter is checked, not just the vector's.
    for (int parameter = 0; parameter < kRoomsParameters; ++parameter)
        QCOMPARE(int(InformCount(unit, UWORD(parameter))), 0);
    QCOMPARE(int(InformCount(divider)), 0);
    SyscallMessagesPollLock();
    // Writing after deletion and then waiting gives anything still linked a chance to reach the
    // deleted widget within this test.
    unit.SetBytes(0, RoomVector(kHalves));
    divider.SetBytes(0, QByteArray(1, '\1'));
    SyscallMessagesPollUnLock();
    QTest::qWait(100);
}

void tst_RoomsWidget::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<float>("linkSize");
    QTest::addColumn<bool>("showLinks");

    // Room numbers in attributes count from 1 and RoomColour counts from 0, so the test calls
    // RoomColour(room - 1).
    QTest::newRow("defaults") << "" << 16 << "#ff51ce" << 0.05f << true;
    QTest::newRow("room 16") << "roomColour_16=\"#123456\"" << 16 << "#123456" << 0.05f << true;
    QTest::newRow("room 1") << "roomColour_1=\"#123456\"" << 1 << "#123456" << 0.05f << true;
    // Names outside 1 to 16, and names that are not numbers, leave every colour at its default.
    QTest::newRow("room 0 ignored") << "roomColour_0=\"#123456\"" << 1 << "#a00000" << 0.05f << true;
    QTest::newRow("room 17 ignored") << "roomColour_17=\"#123456\"" << 16 << "#ff51ce" << 0.05f << true;
    QTest::newRow("not a number") << "roomColour_x=\"#123456\"" << 1 << "#a00000" << 0.05f << true;
    // The divider size is held between 0 and 0.2, so 0.5 and 1e9 become 0.2 and -1 becomes 0.
    QTest::newRow("divider size held to its range") << "linkSize=\"0.5\"" << 1 << "#a00000" << 0.2f << true;
    QTest::newRow("divider size of a billion") << "linkSize=\"1e9\"" << 1 << "#a00000" << 0.2f << true;
    QTest::newRow("negative divider size") << "linkSize=\"-1\"" << 1 << "#a00000" << 0.0f << true;
    QTest::newRow("dividers off") << "roomLinks=\"off\"" << 1 << "#a00000" << 0.05f << false;
}

void tst_RoomsWidget::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(int, room);
    QFETCH(QString, colour);
    QFETCH(float, linkSize);
    QFETCH(bool, showLinks);
    // borderColour is added to every row, so each case also checks it.
    auto widget = Make(attributes + " borderColour=\"#102030\"");
    QCOMPARE(widget->RoomColour(room - 1).name(), colour);
    QCOMPARE(widget->linkSize(), linkSize);
    QCOMPARE(widget->showLinks(), showLinks);
    QCOMPARE(widget->borderColour().name(), QStringLiteral("#102030"));
    // Valid indices are 0 to 15; any other index gives an invalid colour.
    QVERIFY(!widget->RoomColour(16).isValid());
    QVERIFY(!widget->RoomColour(-1).isValid());

    // Hidden dividers are still made.
    widget->SetOnline();
    // roomLinks off still makes the dividers; it only changes showLinks.
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector(kHalves)));
    QTRY_COMPARE(widget->Dividers()->count(), 1);

    // A fresh widget with the same id must read back the same attributes, so the round trip finds
    // no difference.
    cZUNetRoomsWidget copy(1, nullptr, *mConfig);
    QCOMPARE(WidgetTest::RoundTripDifferences(*widget, copy), QStringList());
}

// Going on line again adds no reaction: one change of a property is told once, and a burst of
// property changes rebuilds once.
void tst_RoomsWidget::reactionsConnectedOnce()
{
    auto widget = Make();
    // Going on line three times must not connect the reactions three times.
    for (int i = 0; i < 3; ++i)
        widget->SetOnline();
    widget->RoomVectorDriver()->SetValue(Bytes(RoomVector({ "0" })));
    QTRY_COMPARE(widget->Tiles()->count(), 1);
    QSignalSpy shown(widget.get(), &cZUNetRoomsWidget::showLinksChanged);
    QSignalSpy sized(widget.get(), &cZUNetRoomsWidget::linkSizeChanged);
    QSignalSpy rebuilt(widget.get(), &cZUNetRoomsWidget::configChanged);
    // The properties are set directly, with no attribute parsing, each one once.
    widget->mShowLinks->setIntValue(1);
    widget->mLinkSize->setFloatValue(0.1f);
    widget->mRoomColours[0]->setStringValue(QStringLiteral("#010203"));
    widget->mBorderColour->setStringValue(QStringLiteral("#040506"));
    // Each change of a shown property is told once.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(sized.count(), 1);
    QVERIFY(rebuilt.wait(5000));
    QTest::qWait(3 * cZUNetRoomsWidget::DEBOUNCE_MS);
    // Room colour and border colour changes together make one rebuild.
    QCOMPARE(rebuilt.count(), 1);
    // The new colour of room 0, #010203, reaches its tile.
    QCOMPARE(widget->Tiles()->at(0)->colour(), QColor(1, 2, 3));
    widget->SetOffline();
    WaitForBuilder();
}

// QTEST_MAIN makes the application object and runs the private slots in their declared order.
QTEST_MAIN(tst_RoomsWidget)
#include "tst_roomswidget.moc"
