#pragma once

#include "Quendle/Drivers/DriverBase.h"
#include "Quendle/ObjectListModel/QQmlObjectListModel.h"
#include "Quendle/Widgets/Base/ZUNetWidget.h"
#include "Quendle/Widgets/Indicator/RoomsGeometry.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTimer>

#include <array>
#include <list>
#include <string>
#include <vector>

class cConnectionUnit;
class cQuendleConfigClient;
class cZUNetBooleanSwitchDriver;
class cZUNetRoomsWidget;
class cZUNetStringDriver;
class cZUNetVectorUBYTEDriver;

/// One cell of a room, in the colour of the room it is combined into.
class cRoomTile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int x READ x CONSTANT)
    Q_PROPERTY(int y READ y CONSTANT)
    Q_PROPERTY(int room READ room CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)

public:
    cRoomTile(int x, int y, int room, const QColor& colour, QObject* parent);
    int x() const { return mX; }
    int y() const { return mY; }
    int room() const { return mRoom; }
    QColor colour() const { return mColour; }
    /// Told also when the colour stays.
    void SetColour(const QColor& colour);

Q_SIGNALS:
    void colourChanged();

private:
    const int mX;
    const int mY;
    const int mRoom;
    QColor mColour;
};

/// A room's number and name in its label square (cell units).
class cRoomLabel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRectF extent READ extent CONSTANT)
    Q_PROPERTY(int room READ room CONSTANT)
    Q_PROPERTY(QColor colour READ colour NOTIFY colourChanged)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    cRoomLabel(const QRectF& extent, int room, const QString& text, QObject* parent);
    QRectF extent() const { return mExtent; }
    int room() const { return mRoom; }
    QColor colour() const { return mColour; }
    QString text() const { return mText; }

Q_SIGNALS:
    void colourChanged();

private:
    const QRectF mExtent;
    const int mRoom;
    const QColor mColour;
    const QString mText;
};

/// One border stretch (cell units): a horizontal one has no height, a vertical one no width.
class cRoomBorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QRectF extent READ extent CONSTANT)

public:
    cRoomBorder(const QRectF& extent, QObject* parent);
    QRectF extent() const { return mExtent; }

private:
    const QRectF mExtent;
};

/// The divider between two neighbouring rooms: bound to the unit's "roomdivider/<low>/<high>"
/// object through a switch driver of its own, shown at the middle of the rooms' longest common
/// border; `value` is true while the divider is set, and writing it sends the new state.
class cRoomLink : public QObject, public Quendle::cZUNetWidgetClientInterface, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(float x READ x CONSTANT)
    Q_PROPERTY(float y READ y CONSTANT)
    Q_PROPERTY(bool shownInLayout READ shownInLayout CONSTANT)
    Q_PROPERTY(int roomLow READ roomLow CONSTANT)
    Q_PROPERTY(int roomHigh READ roomHigh CONSTANT)
    Q_PROPERTY(bool value READ value WRITE setValue NOTIFY valueChanged)

public:
    using tNamesAndParameters = cZUNetWidget::tNamesAndParameters;

    cRoomLink(cZUNetRoomsWidget& owner, int roomLow, int roomHigh, QPointF centre, QObject* parent);
    ~cRoomLink() override;

    float x() const { return float(mCentre.x()); }
    float y() const { return float(mCentre.y()); }
    bool shownInLayout() const { return false; }
    int roomLow() const { return mRoomLow; }
    int roomHigh() const { return mRoomHigh; }
    /// False without a driver.
    bool value() const;
    /// Sent to the unit; nothing without a driver.
    void setValue(bool value);

    /// A new switch driver named `baseName` followed by the two rooms; the old one is retired with
    /// its link.
    void CreateDriver(const QByteArray& baseName);
    /// Asks the unit's configuration client for the divider's object; nothing without a unit.
    void RequestNetObjectNameAndParameter(cConnectionUnit* unit);
    /// A successful reply with at least one pair links the driver to the first; any other is a
    /// failure and leaves the divider unbound. A link made for an earlier reply goes first.
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;
    void DeleteDriver();
    void RemoveNetObjectNameAndParameterListener();

    std::string ObjectPath() const;
    cZUNetBooleanSwitchDriver* Driver() const { return mDriver; }
    const tNamesAndParameters& NamesAndParameters() const { return mNamesAndParameters; }

Q_SIGNALS:
    void valueChanged();

private:
    void DriverChanged(cZUNetDriverBase& driver) override;

    cZUNetRoomsWidget& mOwner;
    const int mRoomLow;
    const int mRoomHigh;
    const QPointF mCentre;
    QByteArray mBaseName;
    cZUNetBooleanSwitchDriver* mDriver = nullptr;
    tNamesAndParameters mNamesAndParameters;
    /// The client asked, so the listener leaves that one.
    QPointer<cQuendleConfigClient> mClient;
};

/// The room-combining state of a unit of the second family: a venue of up to 16 rooms on a 16 x 16
/// grid, drawn as coloured tiles with labels and borders, and one divider button between each pair
/// of neighbouring rooms that shows and toggles the unit's divider. The unit's "rooms" object names
/// the room vector (each room's byte, then the grid), the lowest room each room is combined with,
/// and the 16 room names; a change of any of these, of a label switch or of a colour rebuilds the
/// plan 50 ms after the first of a burst.
class cZUNetRoomsWidget : public cZUNetWidget, private cDriverListener
{
    Q_OBJECT
    Q_PROPERTY(QObject* roomLinks READ roomLinks CONSTANT)
    Q_PROPERTY(QObject* roomTiles READ roomTiles CONSTANT)
    Q_PROPERTY(QObject* roomLabels READ roomLabels CONSTANT)
    Q_PROPERTY(QObject* roomBorders READ roomBorders CONSTANT)
    Q_PROPERTY(float cellWidth READ cellWidth NOTIFY configChanged)
    Q_PROPERTY(float cellHeight READ cellHeight NOTIFY configChanged)
    Q_PROPERTY(int xOffset READ xOffset NOTIFY configChanged)
    Q_PROPERTY(int yOffset READ yOffset NOTIFY configChanged)
    Q_PROPERTY(QColor borderColour READ borderColour NOTIFY configChanged)
    Q_PROPERTY(float linkSize READ linkSize NOTIFY linkSizeChanged)
    Q_PROPERTY(bool showLinks READ showLinks NOTIFY showLinksChanged)

public:
    using tLinks = QQmlObjectListModel<cRoomLink>;
    using tTiles = QQmlObjectListModel<cRoomTile>;
    using tLabels = QQmlObjectListModel<cRoomLabel>;
    using tBorders = QQmlObjectListModel<cRoomBorder>;

    static constexpr int NUMBER_OF_ROOMS = RoomsGeometry::kRooms;
    static constexpr int ROOM_GRID_SIZE = RoomsGeometry::kSide;
    static constexpr int NO_ROOM = RoomsGeometry::kNoRoom;
    static constexpr int DEBOUNCE_MS = 50;
    static const tCodeTable mOnOffIndexToCodes;
    /// The default colour of each room.
    static const std::array<QColor, NUMBER_OF_ROOMS>& DefaultRoomColours();

    cZUNetRoomsWidget(int id, QObject* parent, const cConfigBase& configuration);
    ~cZUNetRoomsWidget() override;

    static const QString& TypeKey();
    QString Type() const override { return TypeKey(); }
    std::list<std::string> GetAllObjectRequestRegExps() const override { return GetAllObjectRequestRegExpsStatic(); }
    static std::list<std::string> GetAllObjectRequestRegExpsStatic();
    bool AllowableUnitType(const QString& unitType) const override;
    void LoadAttributes(const cLayoutReader& reader) override;
    void WriteAttributes(QXmlStreamWriter& writer) const override;
    /// New drivers, then the request for "rooms".
    void SetOnline() override;
    /// Every driver and divider binding goes; the plan stays as it was.
    void SetOffline() override;
    /// Pair 1 is the room vector, pair 2 the lowest combined rooms, pairs 3 to 18 the names of
    /// rooms 1 to 16. A reply of fewer than 2 pairs is a failed one.
    void NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode status, const tNamesAndParameters& namesAndParameters) override;

    /// Has every divider ask `unit` for its object.
    void RequestLinksNamesAndParameters(cConnectionUnit* unit);
    /// Tiles, labels, dividers and borders of the grid as it is, then the tiles' colours.
    void UpdateRoomLayout();
    /// The room that `room` is combined into by the unit; the room itself while the unit has not
    /// said, and for a byte that names no room.
    int LowestCombinedRoom(int room) const;
    /// The colour property of a room; invalid for a number that is no room.
    QColor RoomColour(int room) const;
    /// The unit's name of a room; empty for a number that is no room or without its driver.
    QString RoomName(int room) const;

    QObject* roomLinks() const { return mRoomLinks; }
    QObject* roomTiles() const { return mRoomTiles; }
    QObject* roomLabels() const { return mRoomLabels; }
    QObject* roomBorders() const { return mRoomBorders; }
    /// 1 while no cell has been used.
    float cellWidth() const;
    float cellHeight() const;
    int xOffset() const { return mUsedBounds.isNull() ? 0 : mUsedBounds.left(); }
    int yOffset() const { return mUsedBounds.isNull() ? 0 : mUsedBounds.top(); }
    QColor borderColour() const { return mBorderColour.ColourValue(); }
    float linkSize() const { return mLinkSize.FloatValue(); }
    bool showLinks() const;

    tLinks* Dividers() const { return mRoomLinks; }
    tTiles* Tiles() const { return mRoomTiles; }
    tLabels* Labels() const { return mRoomLabels; }
    tBorders* Borders() const { return mRoomBorders; }
    const RoomsGeometry::tGrid& Grid() const { return mGrid; }
    bool RoomPresent(int room) const;
    QRect UsedBounds() const { return mUsedBounds; }
    cZUNetVectorUBYTEDriver* RoomVectorDriver() const { return mRoomVectorDriver; }
    cZUNetVectorUBYTEDriver* LowestCombinedDriver() const { return mLowestCombinedDriver; }
    /// Room 0..15's name driver; null before going on line.
    cZUNetStringDriver* NameDriver(int room) const;
    bool RebuildPending() const { return mDebounce.isActive(); }

    cLazyCombo mRoomLabelsSwitch;
    cLazyCombo mZoneLabelsSwitch;
    cLazyCombo mShowLinks;
    cLazySizeFraction mLinkSize;
    cLazyColour mBorderColour;
    std::array<cLazyColour, NUMBER_OF_ROOMS> mRoomColours;

Q_SIGNALS:
    void configChanged();
    void linkSizeChanged();
    void showLinksChanged();

public Q_SLOTS:
    /// Starts the rebuild's wait unless it is running: a burst of changes makes one rebuild.
    void ConfigReceivedDeferred();
    /// A room vector of the right length becomes the grid and the plan is rebuilt; while on line the
    /// new dividers are bound.
    void ConfigReceived();
    void CheckLowestCombinedRoomsChangedSlot();

private:
    friend class cRoomLink;

    void DriverChanged(cZUNetDriverBase& driver) override;
    void CreateDriver();
    void RetireDrivers();
    void CreateAssignments();
    void CreateTiles();
    /// The sorted border stretches; the dividers are made anew from them.
    std::vector<RoomsGeometry::sSegment> CalculateBorders();
    void ClearTiles();
    void ClearLabels();
    void ClearBorders();
    /// Every divider leaves its unit's listeners and its driver is retired before it goes.
    void ClearLinks();
    /// Unbinds every divider, keeping it in the plan.
    void UnbindLinks();
    /// Links a divider's driver to the first pair of its reply.
    void LinkDivider(cRoomLink& link);

    tLinks* mRoomLinks;
    tTiles* mRoomTiles;
    tLabels* mRoomLabels;
    tBorders* mRoomBorders;
    QTimer mDebounce;
    RoomsGeometry::tGrid mGrid;
    std::array<bool, NUMBER_OF_ROOMS> mRoomPresent {};
    QRect mUsedBounds;
    cZUNetVectorUBYTEDriver* mRoomVectorDriver = nullptr;
    cZUNetVectorUBYTEDriver* mLowestCombinedDriver = nullptr;
    std::array<cZUNetStringDriver*, NUMBER_OF_ROOMS> mNameDrivers {};
};
