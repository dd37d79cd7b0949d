// The meter views with their widgets' drivers registered (a registry router, never started), so that
// a meter is not disabled; `_levels` plays the unit's side, setting a meter's level.

#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/MeterBase.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace
{

class cFakeLevels : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The level the unit sends the meter, in dB.
    Q_INVOKABLE void set(QObject* widget, double db)
    {
        auto* meter = qobject_cast<cZUNetMeterBase*>(widget);
        if (meter && meter->MeterDriver())
            meter->MeterDriver()->SetValue(float(db));
    }
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Made before the first widget; gone after the last, which goes with the engine's application.
    auto* network = new cLocalNetwork(false);
    RegisterViewTestTypes(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("_levels"), new cFakeLevels(engine));
    QObject::connect(engine, &QObject::destroyed, [network] { delete network; });
}

#include "qml_meters.moc"
