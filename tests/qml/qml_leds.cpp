// The LED and panel LED views with their widgets' drivers registered (a registry router, never
// started), so that a widget is not disabled; `_unit` plays the unit's side: the state an LED shows
// and the level of the fader it watches, and it keeps the lines the views log.

#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Control/ControlWidgetBase.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>

namespace
{

QMutex gLogMutex;
QStringList gLogged;
QtMessageHandler gPrevious = nullptr;

void KeepLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg) {
        QMutexLocker locker(&gLogMutex);
        gLogged.append(message);
    }
    if (gPrevious)
        gPrevious(type, context, message);
}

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

    /// The lines logged so far that start with `prefix`; the log is emptied.
    Q_INVOKABLE QStringList takeLogged(const QString& prefix)
    {
        QMutexLocker locker(&gLogMutex);
        QStringList lines;
        for (const QString& line : qAsConst(gLogged)) {
            if (line.startsWith(prefix))
                lines.append(line);
        }
        gLogged.clear();
        return lines;
    }
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Made before the first widget; gone after the last, which goes with the engine's application.
    auto* network = new cLocalNetwork(false);
    RegisterViewTestTypes(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("_unit"), new cFakeUnit(engine));
    // Once for every engine of the run, passing each message on to the warning counter's handler.
    static const bool keeping = [] {
        gPrevious = qInstallMessageHandler(&KeepLog);
        return true;
    }();
    (void)keeping;
    QObject::connect(engine, &QObject::destroyed, [network] { delete network; });
}

#include "qml_leds.moc"
