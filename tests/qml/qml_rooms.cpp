// The rooms view over a rooms widget of the factory, its drivers registered (a registry router,
// never started) and its configuration holding a unit it never reaches; `_rooms` plays the unit's side: the room vector
// from rows of hex digits, the room names, the lowest combined rooms and the dividers' states.

#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/RoomsWidget.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace
{

class cFakeRoomsUnit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// On line (drivers made) if not yet, then the names of rooms 1, 2, ... and the room vector
    /// whose grid rows are `rows` (a hex digit per cell, anything else no room).
    Q_INVOKABLE void show(QObject* widget, const QStringList& rows, const QStringList& names)
    {
        cZUNetRoomsWidget* rooms = Online(widget);
        if (!rooms)
            return;
        for (int room = 0; room < names.size() && room < cZUNetRoomsWidget::NUMBER_OF_ROOMS; ++room)
            rooms->NameDriver(room)->SetValue(names[room].toStdString());
        std::vector<UBYTE> vector(
            static_cast<std::size_t>(RoomsGeometry::kRoomVectorLength), UBYTE(RoomsGeometry::kNoRoom));
        for (int room = 0; room < RoomsGeometry::kRooms; ++room)
            vector[std::size_t(room)] = UBYTE(room);
        for (int y = 0; y < rows.size() && y < RoomsGeometry::kSide; ++y) {
            for (int x = 0; x < rows[y].size() && x < RoomsGeometry::kSide; ++x) {
                bool ok = false;
                const int room = QString(rows[y][x]).toInt(&ok, 16);
                if (ok)
                    vector[std::size_t(RoomsGeometry::kRooms + y * RoomsGeometry::kSide + x)] = UBYTE(room);
            }
        }
        rooms->RoomVectorDriver()->SetValue(vector);
    }

    /// The lowest room each room is combined with, one per room.
    Q_INVOKABLE void lowest(QObject* widget, const QList<int>& rooms)
    {
        cZUNetRoomsWidget* widgetRooms = Online(widget);
        if (!widgetRooms)
            return;
        std::vector<UBYTE> bytes;
        for (int room : rooms)
            bytes.push_back(UBYTE(room));
        widgetRooms->LowestCombinedDriver()->SetValue(bytes);
    }

    /// The unit's state of the divider between two rooms, as it arrives from the unit.
    Q_INVOKABLE bool divider(QObject* widget, int roomLow, int roomHigh, bool set)
    {
        auto* rooms = qobject_cast<cZUNetRoomsWidget*>(widget);
        if (!rooms)
            return false;
        for (cRoomLink* link : rooms->Dividers()->toList()) {
            if (link->roomLow() == roomLow && link->roomHigh() == roomHigh && link->Driver()) {
                link->Driver()->SetValueFromNetwork(set);
                return true;
            }
        }
        return false;
    }

private:
    static cZUNetRoomsWidget* Online(QObject* widget)
    {
        auto* rooms = qobject_cast<cZUNetRoomsWidget*>(widget);
        if (rooms && !rooms->RoomVectorDriver())
            rooms->SetOnline();
        return rooms;
    }
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Made before the first widget; gone after the last, which goes with the engine's application.
    auto* network = new cLocalNetwork(false);
    RegisterViewTestTypes(engine);
    // The widgets' unit, never reached: a widget goes on line only with a unit of its configuration.
    auto* application = qobject_cast<cViewApplication*>(
        engine->rootContext()->contextProperty(QStringLiteral("_application")).value<QObject*>());
    auto* config = static_cast<cViewConfig*>(application->currentConfig());
    config->InsertNewUnit(
        new cConfigUnit(config, 0, QStringLiteral("10.77.0.51"), QStringLiteral("corvo64"), true, QString(), config));
    engine->rootContext()->setContextProperty(QStringLiteral("_rooms"), new cFakeRoomsUnit(engine));
    QObject::connect(engine, &QObject::destroyed, [network] { delete network; });
}

#include "qml_rooms.moc"
