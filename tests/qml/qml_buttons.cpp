// The button views with the widget layer's real registration, the view double of `_application`
// and a local registry, so that the buttons' drivers register as in the runner; `_unit` plays the
// unit's player reports to a playback button.

#include "Quendle/Drivers/PlaybackNetObject.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace
{

class cFakeUnit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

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
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Kept to the end of the process: the widgets' drivers unregister from it as they go.
    static cLocalNetwork* network = new cLocalNetwork(false);
    (void)network;
    RegisterViewTestTypes(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("_unit"), new cFakeUnit(engine));
}

#include "qml_buttons.moc"
