// The one harness of the widget views' tests and the content page's: the widget layer's real
// registration, the view double of `_application` (tests/qml/ViewApplication.h), a local registry
// (never started) so that the widgets' drivers register as in the runner and a widget is not
// disabled, and `_unit` playing the unit's side of each mixer-bound view.

#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/PlaybackNetObject.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/ControlWidgetBase.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "Quendle/Widgets/Control/SourceSelectorWidget.h"
#include "Quendle/Widgets/Indicator/GRMeterWidget.h"
#include "Quendle/Widgets/Indicator/MeterBase.h"
#include "Quendle/Widgets/Indicator/RoomsWidget.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidget.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

namespace
{

/// The unit's side of the views, widget by widget: what it answers and sends, written into the
/// widget's drivers as its messages would write them.
class cViewUnit : public QObject
{
    Q_OBJECT

public:
    explicit cViewUnit(cViewConfig* config, QObject* parent)
        : QObject(parent)
        , mConfig(config)
    {
    }

    /// A player's report, as the unit sends it: the button's own track on `channel` (0 left, 1 right,
    /// 2 stereo) in `slot`, `state` 0 playing, 1 paused, 2 stopped. False when the button has no player.
    Q_INVOKABLE bool playbackReport(QObject* widget, int slot, int channel, int state)
    {
        auto* button = qobject_cast<cZUNetButtonWidgetVespril*>(widget);
        // Its player is made as it goes on line.
        if (button && !button->PlaybackObject())
            button->SetOnline();
        cQuendlePlaybackNetObject* player = button ? button->PlaybackObject() : nullptr;
        if (!player)
            return false;
        Q_EMIT player->PlaybackStateSignal(slot, player->Track(), channel, state);
        return true;
    }

    /// The unit's answer to a source selector's request, with `pairs` of its four pairs.
    Q_INVOKABLE void answer(QObject* widget, int pairs)
    {
        cZUNetWidget::tNamesAndParameters list;
        for (int i = 0; i < pairs; ++i)
            list.emplace_back("unit sources", UWORD(PARAMETER_BASE + i));
        if (auto* selector = qobject_cast<cZUNetSourceSelectorWidget*>(widget))
            selector->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, list);
    }

    /// A source selector's sources: their number, names and channel colours.
    Q_INVOKABLE void sources(QObject* widget, const QStringList& names, const QList<int>& colours)
    {
        auto* selector = qobject_cast<cZUNetSourceSelectorWidget*>(widget);
        if (!selector || !selector->NumberOfSourcesDriver())
            return;
        selector->NumberOfSourcesDriver()->SetValue(UBYTE(names.size()));
        for (int i = 0; i < names.size() && i < selector->SourceDriverCount(); ++i) {
            selector->NameDriver(i)->SetValue(names.at(i).toStdString());
            selector->ColourDriver(i)->SetValue(UBYTE(colours.value(i)));
        }
    }

    /// A source selector's current source.
    Q_INVOKABLE void current(QObject* widget, int index)
    {
        auto* selector = qobject_cast<cZUNetSourceSelectorWidget*>(widget);
        if (selector && selector->CurrentSourceDriver())
            selector->CurrentSourceDriver()->SetValue(UBYTE(index));
    }

    /// The on/off state behind an LED.
    Q_INVOKABLE void light(QObject* widget, bool on)
    {
        auto* led = qobject_cast<cZUNetControlWidgetBase*>(widget);
        if (led && led->SwitchDriver())
            led->SwitchDriver()->SetValue(on);
    }

    /// As the layout going on line: the drivers of an LED's function are made (no unit answers).
    Q_INVOKABLE void online(QObject* widget)
    {
        if (auto* led = qobject_cast<cZUNetControlWidgetBase*>(widget))
            led->SetOnline();
    }

    /// The level of the fader a fader LED watches.
    Q_INVOKABLE void fader(QObject* widget, int level)
    {
        auto* led = qobject_cast<cZUNetControlWidgetBase*>(widget);
        if (led && led->UWORDDriver())
            led->UWORDDriver()->SetValue(UWORD(level));
    }

    /// The current test function fails unless this line is logged (and it is not printed).
    Q_INVOKABLE void expectLogged(const QString& line) { QTest::ignoreMessage(QtDebugMsg, qPrintable(line)); }

    /// The level the unit sends a meter, in dB (a gain-reduction meter's on its own scale, 18 for none).
    Q_INVOKABLE void meter(QObject* widget, double db)
    {
        auto* meter = qobject_cast<cZUNetMeterBase*>(widget);
        if (meter && meter->MeterDriver())
            meter->MeterDriver()->SetValue(float(db));
        auto* reduction = qobject_cast<cZUNetGRMeterWidget*>(widget);
        if (reduction && reduction->MeterDriver())
            reduction->MeterDriver()->SetValue(float(db));
    }

    /// A mixer-bound text's drivers made, as going on line makes them (its unit is not in the
    /// configuration, so nothing is asked).
    Q_INVOKABLE bool drivers(QObject* widget)
    {
        auto* text = qobject_cast<cZUNetTextWidget*>(widget);
        if (!text)
            return false;
        text->SetOnline();
        return text->ColourDriver() != nullptr;
    }

    /// A name from the unit for a mixer-bound text, as its message carries it.
    Q_INVOKABLE void name(QObject* widget, const QString& name)
    {
        auto* text = qobject_cast<cZUNetTextWidget*>(widget);
        if (text && text->TextDriver())
            text->TextDriver()->SetValue(name.toStdString());
    }

    Q_INVOKABLE void level(QObject* widget, int value)
    {
        auto* text = qobject_cast<cZUNetTextWidget*>(widget);
        if (text && text->LevelDriver())
            text->LevelDriver()->SetValue(UWORD(value));
    }

    Q_INVOKABLE void colour(QObject* widget, int colour)
    {
        auto* text = qobject_cast<cZUNetTextWidget*>(widget);
        if (text && text->ColourDriver())
            text->ColourDriver()->SetValue(UBYTE(colour));
    }

    /// A rooms widget on line (drivers made) if not yet, then the names of rooms 1, 2, ... and the
    /// room vector whose grid rows are `rows` (a hex digit per cell, anything else no room).
    Q_INVOKABLE void show(QObject* widget, const QStringList& rows, const QStringList& names)
    {
        cZUNetRoomsWidget* rooms = RoomsOnline(widget);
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
        cZUNetRoomsWidget* widgetRooms = RoomsOnline(widget);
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
    /// A rooms widget goes on line only with a unit of its configuration: the unit is put there,
    /// never reached, the first time a rooms widget goes on line (the other views' tests go on line
    /// without one).
    cZUNetRoomsWidget* RoomsOnline(QObject* widget)
    {
        auto* rooms = qobject_cast<cZUNetRoomsWidget*>(widget);
        if (!rooms || rooms->RoomVectorDriver())
            return rooms;
        if (!mConfig->GetUnit(0)) {
            mConfig->InsertNewUnit(new cConfigUnit(
                mConfig, 0, QStringLiteral("10.77.0.51"), QStringLiteral("corvo64"), true, QString(), mConfig));
        }
        rooms->SetOnline();
        return rooms;
    }

    cViewConfig* mConfig;
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Kept to the end of the process: the widgets' drivers unregister from it as they go.
    static cLocalNetwork* network = new cLocalNetwork(false);
    (void)network;
    RegisterViewTestTypes(engine);
    auto* application = qobject_cast<cViewApplication*>(
        engine->rootContext()->contextProperty(QStringLiteral("_application")).value<QObject*>());
    auto* config = static_cast<cViewConfig*>(application->currentConfig());
    engine->rootContext()->setContextProperty(QStringLiteral("_unit"), new cViewUnit(config, engine));
}

#include "qml_views.moc"
