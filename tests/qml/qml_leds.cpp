// The LED and panel LED views with their widgets' drivers registered (a registry router, never
// started), so that a widget is not disabled; `_unit` plays the unit's side: the state an LED shows
// and the level of the fader it watches; it also expects the lines the views log.

#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Base/ControlWidgetBase.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

namespace
{

class cFakeUnit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The unit's on/off state behind an LED.
    Q_INVOKABLE void light(QObject* widget, bool on)
    {
        auto* led = qobject_cast<cZUNetControlWidgetBase*>(widget);
        if (led && led->SwitchDriver())
            led->SwitchDriver()->SetValue(on);
    }

    /// As the layout going on line: the drivers of the LED's function are made (no unit answers).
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
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Made before the first widget; gone after the last, which goes with the engine's application.
    auto* network = new cLocalNetwork(false);
    RegisterViewTestTypes(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("_unit"), new cFakeUnit(engine));
    QObject::connect(engine, &QObject::destroyed, [network] { delete network; });
}

#include "qml_leds.moc"
