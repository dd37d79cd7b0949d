// The mixer-bound text's view with its widget's drivers registered (a registry router, never
// started); `_unit` plays the unit's side: the drivers made as on line, then names, levels and
// channel colours as the unit sends them.

#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidget.h"
#include "tests/qml/ViewApplication.h"
#include "tests/support/Connections.h"
#include "tests/support/QuickTestMain.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace
{

class cFakeTextUnit : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// The widget's drivers made, as going on line makes them (its unit is not in the
    /// configuration, so nothing is asked).
    Q_INVOKABLE bool drivers(QObject* widget)
    {
        auto* text = qobject_cast<cZUNetTextWidget*>(widget);
        if (!text)
            return false;
        text->SetOnline();
        return text->ColourDriver() != nullptr;
    }

    /// A name from the unit, as its message carries it.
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
};

} // namespace

void RegisterQuickTestTypes(QQmlEngine* engine)
{
    // Made before the first widget; gone after the last, which goes with the engine's application.
    auto* network = new cLocalNetwork(false);
    RegisterViewTestTypes(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("_unit"), new cFakeTextUnit(engine));
    QObject::connect(engine, &QObject::destroyed, [network] { delete network; });
}

#include "qml_zunettext.moc"
