/*
 * Binds a room-combining view to a unit and builds the list models that QML draws from: tiles,
 * labels, border stretches and divider buttons, all worked out by RoomsGeometry from the grid.
 * SetOnline makes the widget's drivers and asks for "rooms"; the reply links those drivers in a
 * fixed order. A change on the room vector or a name driver starts the debounce timer, and
 * ConfigReceived then rebuilds the grid and the whole plan. After the rebuild, while on line, each
 * new divider gets its own switch driver, asks the unit for its own object, and is linked through
 * LinkDivider when the reply comes. A change on the lowest-combined driver only recolours the
 * existing tiles.
 */
#include "Quendle/Widgets/Indicator/RoomsWidget.h"

#include "Quendle/Widgets/Families/Families.h"

#include "Quendle/AppCommon/ConfigBase.h"
#include "Quendle/AppCommon/ConnectionUnit.h"
#include "Quendle/AppCommon/QuendleConfigClient.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/WidgetBatch.h"
#include "Quendle/Widgets/WidgetXmlNames.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/Core/Trace.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace
{

// Attribute names in the layout XML. Room colours are numbered from 1 there, so room index 2 is
// stored as "roomColour_3".
constexpr QLatin1String kRoomLabels = Latin1Text("roomLabels");
constexpr QLatin1String kZoneLabels = Latin1Text("zoneLabels");
constexpr QLatin1String kRoomLinks = Latin1Text("roomLinks");
constexpr QLatin1String kLinkSize = Latin1Text("linkSize");
constexpr QLatin1String kRoomColourPrefix = Latin1Text("roomColour_");

// Built on first use and shared by every cRoomLabel, whose colour is fixed for its lifetime.
const QColor& LabelColour()
{
    static const QColor colour(QStringLiteral("#aaffffff"));
    return colour;
}

// Room indices are 0..15. The no-room value 255, and any byte from the lowest-combined vector
// outside that range, fail this test.
bool IsRoom(int room)
{
    return room >= 0 && room < cZUNetRoomsWidget::NUMBER_OF_ROOMS;
}

/// "Room n Colour " for rooms 1 to 16; the properties keep the label's address.
const char* RoomColourLabel(int room)
{
    // A function-local static is initialised once, even with several threads, and its strings live
    // to the end of the program. Room 0 gets "Room 1 Colour ".
    static const std::array<QByteArray, cZUNetRoomsWidget::NUMBER_OF_ROOMS> labels = [] {
        std::array<QByteArray, cZUNetRoomsWidget::NUMBER_OF_ROOMS> all;
        for (int n = 0; n < cZUNetRoomsWidget::NUMBER_OF_ROOMS; ++n)
            all[std::size_t(n)] = "Room " + QByteArray::number(n + 1) + " Colour ";
        return all;
    }();
    return labels[std::size_t(room)].constData();
}

// Copies the items before clearing the model, so views drop them first. deleteLater then destroys
// each item from the event loop, not inside the current call.
template <class tItem> void DeleteItems(QQmlObjectListModel<tItem>* model)
{
    const QList<tItem*> items = model->toList();
    model->clear();
    for (tItem* item : items)
        item->deleteLater();
}

} // namespace

// ---- plan items

cRoomTile::cRoomTile(int x, int y, int room, const QColor& colour, QObject* parent)
    : QObject(parent)
    , mX(x)
    , mY(y)
    , mRoom(room)
    , mColour(colour)
{
}

void cRoomTile::SetColour(const QColor& colour)
{
    mColour = colour;
    Q_EMIT colourChanged();
}

cRoomLabel::cRoomLabel(const QRectF& extent, int room, const QString& text, QObject* parent)
    : QObject(parent)
    , mExtent(extent)
    , mRoom(room)
    , mColour(LabelColour())
    , mText(text)
{
}

cRoomBorder::cRoomBorder(const QRectF& extent, QObject* parent)
    : QObject(parent)
    , mExtent(extent)
{
}

// ---- dividers

cRoomLink::cRoomLink(cZUNetRoomsWidget& owner, int roomLow, int roomHigh, QPointF centre, QObject* parent)
    : QObject(parent)
    , mOwner(owner)
    , mRoomLow(roomLow)
    , mRoomHigh(roomHigh)
    , mCentre(centre)
{
}

cRoomLink::~cRoomLink()
{
    // The owner unbinds every divider before it lets one go.
    RemoveNetObjectNameAndParameterListener();
}

bool cRoomLink::value() const
{
    return mDriver && mDriver->Value();
}

void cRoomLink::setValue(bool value)
{
    if (mDriver)
        mDriver->SetValue(value);
}

// Uses the zero-based room indices as stored: the divider between rooms 0 and 3 asks for
// "roomdivider/0/3".
std::string cRoomLink::ObjectPath() const
{
    return "roomdivider/" + std::to_string(mRoomLow) + "/" + std::to_string(mRoomHigh);
}

// Example: base name "vsp_zunet_rooms7_link" with rooms 0 and 3 gives the driver
// "vsp_zunet_rooms7_link0_3". The base name is kept so that a later reply can make a fresh driver
// under the same name.
void cRoomLink::CreateDriver(const QByteArray& baseName)
{
    DeleteDriver();
    mBaseName = baseName;
    const QByteArray name = baseName + QByteArray::number(mRoomLow) + '_' + QByteArray::number(mRoomHigh);
    {
        const cWidgetBatch::cLock locker;
        mDriver = new cZUNetBooleanSwitchDriver(this, name.constData());
    }
    mDriver->SetListener(this);
    Q_EMIT valueChanged();
}

// The listener is cleared before the driver goes to the owner, so DriverChanged no longer arrives
// for it. Clearing the stored pairs means a later reply does not count this driver's link as still
// present.
void cRoomLink::DeleteDriver()
{
    if (!mDriver)
        return;
    mDriver->SetListener(nullptr);
    // Its link goes with it.
    mOwner.RetireDriver(mDriver);
    mDriver = nullptr;
    mNamesAndParameters.clear();
    Q_EMIT valueChanged();
}

// If a different client was asked before, this divider leaves that client's listeners first.
// Asking the same client again only repeats the request.
void cRoomLink::RequestNetObjectNameAndParameter(cConnectionUnit* unit)
{
    cQuendleConfigClient* client = unit ? unit->ConfigClient() : nullptr;
    if (!client)
        return;
    if (mClient && mClient != client)
        RemoveNetObjectNameAndParameterListener();
    mClient = client;
    client->RequestNetObjectNameAndParameter(ObjectPath(), this);
}

// Resetting mClient makes a second call do nothing, so the destructor's call after UnbindLinks
// removes nothing twice.
void cRoomLink::RemoveNetObjectNameAndParameterListener()
{
    if (mClient)
        mClient->RemoveNetObjectNameAndParameterListener(this);
    mClient = nullptr;
}

// Status 0 is the only success. Example: a second good reply makes a new driver, retiring the one
// linked for the first reply, and then links again through the owner.
void cRoomLink::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // The link made for an earlier reply goes with that reply's driver.
    if (!mNamesAndParameters.empty() && !mBaseName.isEmpty())
        CreateDriver(mBaseName);
    // Nothing to read in an empty list: as good as a failed reply.
    if (status != 0 || namesAndParameters.empty()) {
        mNamesAndParameters.clear();
        return;
    }
    mNamesAndParameters = namesAndParameters;
    mOwner.LinkDivider(*this);
}

// Any change on the switch driver makes QML read value again.
void cRoomLink::DriverChanged(cZUNetDriverBase& /*driver*/)
{
    Q_EMIT valueChanged();
}

// ---- the widget

const cZUNetWidget::tCodeTable cZUNetRoomsWidget::mOnOffIndexToCodes = Families::OnOff();

// Entry n is room n's default, given to mRoomColours[n] when it is declared.
const std::array<QColor, cZUNetRoomsWidget::NUMBER_OF_ROOMS>& cZUNetRoomsWidget::DefaultRoomColours()
{
    static const std::array<QColor, NUMBER_OF_ROOMS> colours { QColor(160, 0, 0), QColor(0, 110, 0),
        QColor(110, 110, 0), QColor(0, 99, 150), QColor(61, 34, 134), QColor(QStringLiteral("#167272")),
        QColor(QStringLiteral("#c35700")), QColor(QStringLiteral("#db00a2")), QColor(96, 0, 0), QColor(0, 170, 0),
        QColor(190, 190, 0), QColor(0, 150, 200), QColor(91, 64, 184), QColor(72, 184, 184),
        QColor(QStringLiteral("#ff922a")), QColor(QStringLiteral("#ff51ce")) };
    return colours;
}

cZUNetRoomsWidget::cZUNetRoomsWidget(int id, QObject* parent, const cConfigBase& configuration)
    : cZUNetWidget(id, parent, configuration)
    , mRoomLinks(new tLinks(this))
    , mRoomTiles(new tTiles(this))
    , mRoomLabels(new tLabels(this))
    , mRoomBorders(new tBorders(this))
    , mGrid(RoomsGeometry::EmptyGrid())
{
    using cThis = cZUNetRoomsWidget;
    // Static, so all instances share one list of labels and one default colour.
    static const QStringList onOff = mOnOffIndexToCodes.Labels();
    static const QColor black(Qt::black);
    // Index 0 is the state in which CreateTiles and showLinks show things, so labels and dividers
    // start out shown.
    mRoomLabelsSwitch.Declare(*this, "Room Labels", 0, onOff);
    mZoneLabelsSwitch.Declare(*this, "Zone Labels", 0, onOff);
    mShowLinks.Declare(*this, "Dividers", 0, onOff);
    mLinkSize.Declare(*this, "Divider Size", 0.05f, 0.0f, 0.2f);
    mBorderColour.Declare(*this, "Border Colour ", black);
    for (int room = 0; room < NUMBER_OF_ROOMS; ++room)
        mRoomColours[std::size_t(room)].Declare(*this, RoomColourLabel(room), DefaultRoomColours()[std::size_t(room)]);

    // Once, here: going on line again must not add a second reaction.
    mRoomLabelsSwitch.Connect(&cThis::ConfigReceivedDeferred);
    mZoneLabelsSwitch.Connect(&cThis::ConfigReceivedDeferred);
    mBorderColour.Connect(&cThis::ConfigReceivedDeferred);
    for (cLazyColour& colour : mRoomColours)
        colour.Connect(&cThis::ConfigReceivedDeferred);
    // Divider visibility and size change no geometry, so they only notify QML and never start a
    // rebuild.
    mShowLinks.Connect(&cThis::showLinksChanged);
    mLinkSize.Connect(&cThis::linkSizeChanged);

    // With a single-shot timer that is started only when inactive, the first change of a burst
    // fixes when the rebuild happens, 50 ms later.
    mDebounce.setSingleShot(true);
    // Not before the wait: a coarse timer may fire a few per cent early.
    mDebounce.setTimerType(Qt::PreciseTimer);
    mDebounce.setInterval(DEBOUNCE_MS);
    connect(&mDebounce, &QTimer::timeout, this, &cThis::ConfigReceived);
}

// The timer is stopped so ConfigReceived cannot run during destruction. Dividers are unbound
// before the widget's own drivers are retired.
cZUNetRoomsWidget::~cZUNetRoomsWidget()
{
    mDebounce.stop();
    UnbindLinks();
    RetireDrivers();
}

const QString& cZUNetRoomsWidget::TypeKey()
{
    static const QString type = QStringLiteral("vsp_zunet_rooms");
    return type;
}

// The one object this widget asks for.
std::list<std::string> cZUNetRoomsWidget::GetAllObjectRequestRegExpsStatic()
{
    return { "rooms" };
}

bool cZUNetRoomsWidget::AllowableUnitType(const QString& unitType) const
{
    return cConnectionUnit::VesprilTypes().contains(unitType);
}

// ---- going on and off line

void cZUNetRoomsWidget::SetOnline()
{
    // The drivers must exist before the request, because the reply links them through
    // CreateAssignments.
    cZUNetWidget::SetOnline();
    CreateDriver();
    RequestNetObjectNameAndParameter("rooms");
}

void cZUNetRoomsWidget::SetOffline()
{
    // The dividers stay in mRoomLinks and the tiles stay, so the plan remains visible while off
    // line.
    UnbindLinks();
    RetireDrivers();
    cZUNetWidget::SetOffline();
}

// Each pointer is set to null so that ConfigReceived, CreateAssignments, LowestCombinedRoom and
// NameDriver see no driver afterwards.
void cZUNetRoomsWidget::RetireDrivers()
{
    for (cZUNetVectorUBYTEDriver** driver : { &mRoomVectorDriver, &mLowestCombinedDriver }) {
        RetireDriver(*driver);
        *driver = nullptr;
    }
    for (cZUNetStringDriver*& driver : mNameDrivers) {
        RetireDriver(driver);
        driver = nullptr;
    }
}

// Example with widget id 7: "vsp_zunet_rooms7_config_driver", "vsp_zunet_rooms7_lowest_driver",
// then "vsp_zunet_rooms7_1_name_driver" through "_16_name_driver". Listeners are set only after
// the lock's scope ends.
void cZUNetRoomsWidget::CreateDriver()
{
    RetireDrivers();
    // Type keys are ASCII.
    const QByteArray name = (Type() + QString::number(widgetId())).toUtf8();
    {
        const cWidgetBatch::cLock locker;
        mRoomVectorDriver = new cZUNetVectorUBYTEDriver(this, (name + "_config_driver").constData());
        mLowestCombinedDriver = new cZUNetVectorUBYTEDriver(this, (name + "_lowest_driver").constData());
        for (int room = 0; room < NUMBER_OF_ROOMS; ++room)
            mNameDrivers[std::size_t(room)] = new cZUNetStringDriver(
                this, (name + '_' + QByteArray::number(room + 1) + "_name_driver").constData());
    }
    mRoomVectorDriver->SetListener(this);
    mLowestCombinedDriver->SetListener(this);
    for (cZUNetStringDriver* driver : mNameDrivers)
        driver->SetListener(this);
}

void cZUNetRoomsWidget::NetObjectNamesAndParametersReceived(
    Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters)
{
    // The links made for an earlier reply go with that reply's drivers; the dividers keep theirs.
    if (!mNetObjectNamesAndParameters.empty())
        CreateDriver();
    // A short reply links what it names; the drivers it leaves out stay unbound.
    if (status != 0) {
        mNetObjectNamesAndParameters.clear();
        SetDisabled(true);
        return;
    }
    // The pairs are kept so that the next reply knows links were made for this one.
    mNetObjectNamesAndParameters = namesAndParameters;
    CreateAssignments();
}

// The order of the drivers matches the order of the pairs. A reply of 5 pairs links the room
// vector, the lowest-combined vector and the names of rooms 1 to 3. If any driver is not
// registered, the widget stays disabled and nothing is linked.
void cZUNetRoomsWidget::CreateAssignments()
{
    if (!mRoomVectorDriver)
        return;
    std::vector<cZUNetDriverBase*> drivers { mRoomVectorDriver, mLowestCombinedDriver };
    drivers.insert(drivers.end(), mNameDrivers.begin(), mNameDrivers.end());
    for (cZUNetDriverBase* driver : drivers) {
        if (!DriverRegistered(driver))
            return;
    }
    SetDisabled(false);
    // Further pairs are ignored.
    auto driver = drivers.begin();
    for (const auto& pair : mNetObjectNamesAndParameters) {
        if (driver == drivers.end())
            break;
        QueueLink(pair.first, pair.second, (*driver)->GetName(), PARAMETER_BASE, true, true);
        ++driver;
    }
}

// A lowest-combined change recolours at once. A change on the room vector or a name driver waits
// for the debounced rebuild.
void cZUNetRoomsWidget::DriverChanged(cZUNetDriverBase& driver)
{
    if (&driver == mLowestCombinedDriver)
        CheckLowestCombinedRoomsChangedSlot();
    else
        ConfigReceivedDeferred();
}

// ---- dividers

void cZUNetRoomsWidget::LinkDivider(cRoomLink& link)
{
    // A divider that cannot be bound stays unbound on its own; the plan around it still works.
    cZUNetBooleanSwitchDriver* driver = link.Driver();
    // Also bails out when the divider has had no successful reply, or when its driver's
    // registration failed.
    if (!driver || link.NamesAndParameters().empty() || driver->RegistrationFailed())
        return;
    const auto& first = link.NamesAndParameters().front();
    // The paths are checked before queuing. A divider whose path is too long is logged and stays
    // unbound.
    if (!sParameterLinkingCommand::Make(first.first.c_str(), first.second, driver->GetName(), PARAMETER_BASE, true)
             .PathsFit()) {
        ZU_ERR("Widget %d: divider link path too long: \"%s\"", widgetId(), first.first.c_str());
        return;
    }
    // Only the first pair of the divider's reply is linked.
    QueueLink(first.first, first.second, driver->GetName(), PARAMETER_BASE, true, true, true, false);
}

// Each divider leaves its client's listeners and its driver is retired, but the divider stays in
// the model.
void cZUNetRoomsWidget::UnbindLinks()
{
    for (cRoomLink* link : mRoomLinks->toList()) {
        link->RemoveNetObjectNameAndParameterListener();
        link->DeleteDriver();
    }
}

void cZUNetRoomsWidget::ClearLinks()
{
    // No discarded divider may still be asked about, or still be linked.
    UnbindLinks();
    DeleteItems(mRoomLinks);
}

// Each divider asks the same unit for its own "roomdivider" object.
void cZUNetRoomsWidget::RequestLinksNamesAndParameters(cConnectionUnit* unit)
{
    for (cRoomLink* link : mRoomLinks->toList())
        link->RequestNetObjectNameAndParameter(unit);
}

// ---- the plan

void cZUNetRoomsWidget::ConfigReceivedDeferred()
{
    // Later calls during the wait add nothing. Once the timer fires, the next change starts a new
    // wait.
    if (!mDebounce.isActive())
        mDebounce.start();
}

// The expected length is 16 + 256 = 272 bytes. For any other length, the grid and plan stay as
// they were.
void cZUNetRoomsWidget::ConfigReceived()
{
    if (!mRoomVectorDriver)
        return;
    const std::vector<UBYTE> vector = mRoomVectorDriver->Value();
    if (vector.size() != std::size_t(RoomsGeometry::kRoomVectorLength))
        return;
    int outOfRange = 0;
    mGrid = RoomsGeometry::GridFromRoomVector(vector, &outOfRange);
    if (outOfRange > 0)
        ZU_ERR("Widget %d: %d cells of the room vector name no room 0..15, shown as no room", widgetId(), outOfRange);
    UpdateRoomLayout();
    // The rebuild replaced every divider with an unbound one. While off line they stay unbound.
    if (!IsOnline())
        return;
    // With widget id 7 the base name is "vsp_zunet_rooms7_link".
    const QByteArray baseName = (Type() + QString::number(widgetId()) + QStringLiteral("_link")).toUtf8();
    for (cRoomLink* link : mRoomLinks->toList())
        link->CreateDriver(baseName);
    // Without a unit, the dividers get drivers but never send a request.
    cConnectionUnit* unit = Configuration().GetUnit(CurrentUnitId());
    if (unit && mRoomLinks->count() > 0)
        RequestLinksNamesAndParameters(unit);
}

// Tiles come first, because CheckLowestCombinedRoomsChangedSlot recolours only tiles that exist.
// configChanged makes QML read the cell sizes, offsets and border colour again.
void cZUNetRoomsWidget::UpdateRoomLayout()
{
    CreateTiles();
    const std::vector<RoomsGeometry::sSegment> segments = CalculateBorders();
    ClearBorders();
    QList<cRoomBorder*> borders;
    for (const RoomsGeometry::sSegment& segment : segments)
        borders.append(new cRoomBorder(segment.Extent(), mRoomBorders));
    mRoomBorders->append(borders);
    CheckLowestCombinedRoomsChangedSlot();
    Q_EMIT configChanged();
}

// Each tile starts in its own room's colour; UpdateRoomLayout then applies the combined colours.
// Labels are cleared even when both switches are off, so turning the switches off removes the old
// labels.
void cZUNetRoomsWidget::CreateTiles()
{
    ClearTiles();
    const RoomsGeometry::sRooms rooms = RoomsGeometry::Rooms(mGrid);
    mRoomPresent = rooms.present;
    // An empty grid keeps the bounds it had.
    if (!rooms.usedBounds.isNull())
        mUsedBounds = rooms.usedBounds;
    QList<cRoomTile*> tiles;
    for (const RoomsGeometry::sTile& tile : rooms.tiles)
        tiles.append(new cRoomTile(tile.x, tile.y, tile.room, RoomColour(tile.room), mRoomTiles));
    mRoomTiles->append(tiles);

    ClearLabels();
    const bool numbers = mRoomLabelsSwitch.Index() == 0;
    const bool names = mZoneLabelsSwitch.Index() == 0;
    if (!numbers && !names)
        return;
    QList<cRoomLabel*> labels;
    for (const RoomsGeometry::sRoomLabel& label : rooms.labels) {
        // Room index 2 shows "3" alone, the unit's name alone, or "3: " followed by the name. Off
        // line the name is empty, because no name driver exists.
        const QString number = QString::number(label.room + 1);
        const QString text = !names ? number
            : !numbers              ? RoomName(label.room)
                                    : number + QStringLiteral(": ") + RoomName(label.room);
        labels.append(new cRoomLabel(label.extent, label.room, text, mRoomLabels));
    }
    mRoomLabels->append(labels);
}

// Rebuilds the dividers as a side effect. The old dividers are unbound and deleted before the new
// ones are made, and the new ones have no driver yet.
std::vector<RoomsGeometry::sSegment> cZUNetRoomsWidget::CalculateBorders()
{
    std::vector<RoomsGeometry::sSegment> segments = RoomsGeometry::Segments(mGrid);
    ClearLinks();
    QList<cRoomLink*> links;
    for (const RoomsGeometry::sDivider& divider : RoomsGeometry::Dividers(segments))
        links.append(new cRoomLink(*this, divider.roomLow, divider.roomHigh, divider.centre, mRoomLinks));
    mRoomLinks->append(links);
    return segments;
}

void cZUNetRoomsWidget::ClearTiles()
{
    DeleteItems(mRoomTiles);
}

void cZUNetRoomsWidget::ClearLabels()
{
    DeleteItems(mRoomLabels);
}

void cZUNetRoomsWidget::ClearBorders()
{
    DeleteItems(mRoomBorders);
}

// Example: if the lowest-combined vector maps room 5 to room 2, each tile of room 5 takes room 2's
// colour. A byte of 255 keeps the tile's own colour.
void cZUNetRoomsWidget::CheckLowestCombinedRoomsChangedSlot()
{
    for (cRoomTile* tile : mRoomTiles->toList()) {
        // A byte that names no room keeps the tile's own colour.
        const int lowest = LowestCombinedRoom(tile->room());
        tile->SetColour(RoomColour(IsRoom(lowest) ? lowest : tile->room()));
    }
}

// Returns the unit's byte unchecked, so callers must test it with IsRoom. A vector that is not 16
// bytes long counts as the unit having said nothing.
int cZUNetRoomsWidget::LowestCombinedRoom(int room) const
{
    if (!IsRoom(room) || !mLowestCombinedDriver)
        return room;
    const std::vector<UBYTE> lowest = mLowestCombinedDriver->Value();
    if (lowest.size() != std::size_t(NUMBER_OF_ROOMS))
        return room;
    return lowest[std::size_t(room)];
}

QColor cZUNetRoomsWidget::RoomColour(int room) const
{
    return IsRoom(room) ? mRoomColours[std::size_t(room)].ColourValue() : QColor();
}

QString cZUNetRoomsWidget::RoomName(int room) const
{
    cZUNetStringDriver* driver = NameDriver(room);
    return driver ? QString::fromStdString(driver->Value()) : QString();
}

cZUNetStringDriver* cZUNetRoomsWidget::NameDriver(int room) const
{
    return IsRoom(room) ? mNameDrivers[std::size_t(room)] : nullptr;
}

bool cZUNetRoomsWidget::RoomPresent(int room) const
{
    return IsRoom(room) && mRoomPresent[std::size_t(room)];
}

float cZUNetRoomsWidget::cellWidth() const
{
    // Uses QRect's inclusive right and bottom. A null rect gives left 0 and right -1, which is the
    // case CellSize answers with 1.
    return RoomsGeometry::CellSize(mUsedBounds.left(), mUsedBounds.right());
}

float cZUNetRoomsWidget::cellHeight() const
{
    return RoomsGeometry::CellSize(mUsedBounds.top(), mUsedBounds.bottom());
}

bool cZUNetRoomsWidget::showLinks() const
{
    // The plan needs no rebuild for this; QML only reads the switch.
    return mShowLinks.Index() == 0;
}

// ---- layout attributes

void cZUNetRoomsWidget::LoadAttributes(const cLayoutReader& reader)
{
    // Attributes this widget does not know are ignored. A colour index outside 1..16, or one that
    // is not a number, such as "roomColour_0" or "roomColour_x", is skipped. "roomColour_3" sets
    // mRoomColours[2].
    cZUNetWidget::LoadAttributes(reader);
    const cLayoutAttributes attributes = reader.attributes();
    for (const cLayoutAttribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        const QStringRef value = attribute.value();
        if (name == kRoomLabels)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mRoomLabelsSwitch);
        else if (name == kZoneLabels)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mZoneLabelsSwitch);
        else if (name == kRoomLinks)
            mOnOffIndexToCodes.SetCombo(value.toString(), &mShowLinks);
        else if (name == kLinkSize)
            mLinkSize.setFloatValue(ReadFiniteFloat(value));
        else if (name == WidgetXml::kBorderColour)
            mBorderColour.setStringValue(value.toString());
        else if (name.startsWith(kRoomColourPrefix)) {
            bool ok = false;
            const int room = name.mid(kRoomColourPrefix.size()).toInt(&ok, 10);
            if (ok && room >= 1 && room <= NUMBER_OF_ROOMS)
                mRoomColours[std::size_t(room - 1)].setStringValue(value.toString());
        }
    }
}

void cZUNetRoomsWidget::WriteAttributes(QXmlStreamWriter& writer) const
{
    cZUNetWidget::WriteAttributes(writer);
    writer.writeAttribute(kRoomLabels, mOnOffIndexToCodes.CodeOf(&mRoomLabelsSwitch));
    writer.writeAttribute(kZoneLabels, mOnOffIndexToCodes.CodeOf(&mZoneLabelsSwitch));
    writer.writeAttribute(kRoomLinks, mOnOffIndexToCodes.CodeOf(&mShowLinks));
    // Written with 6 significant digits, so 0.05 is written as "0.05".
    writer.writeAttribute(kLinkSize, QString::number(double(linkSize()), 'g', 6));
    writer.writeAttribute(WidgetXml::kBorderColour, mBorderColour.stringValue());
    // Written 1-based, to match what LoadAttributes reads.
    for (int room = 0; room < NUMBER_OF_ROOMS; ++room)
        writer.writeAttribute(
            QStringLiteral("roomColour_%1").arg(room + 1), mRoomColours[std::size_t(room)].stringValue());
}
