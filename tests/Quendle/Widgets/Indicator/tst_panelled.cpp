// Panel LEDs of both families as the runner's factory makes them: lit always or as their LED, the
// eight colour names with the fallbacks of codes outside the tables, what the editor shows in each
// mode, the attributes written back, and the colours handed to the panel PC's LED helper.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Runner/PanelLEDControlHelper.h"
#include "Quendle/Runner/WidgetFactory.h"
#include "Quendle/Widgets/Indicator/PanelLEDWidget.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QColor>
#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace
{

/// The LED code of a colour: level, red, green and blue.
quint32 Code(int level, int red, int green, int blue)
{
    // Packs the four parts into one word from the top byte down: level in bits 24 to 31, red in 16
    // to 23, green in 8 to 15 and blue in 0 to 7, so Code(1, 0, 0, 112) is 0x01000070. Nothing
    // masks the parts, so a value above 255 would spill into the byte above it.
    return quint32(level) << 24 | quint32(red) << 16 | quint32(green) << 8 | quint32(blue);
}

} // namespace

// QTest runs each private slot in turn. initTestCase builds the application, config and parent
// that every Make uses, and cleanupTestCase releases them after the last test.
class tst_PanelLED : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void defaults();
    void colours_data();
    void colours();
    void modes_data();
    void modes();
    void propertiesShownPerMode_data();
    void propertiesShownPerMode();
    void modeChangeOnlyNotifies();
    void mixerControlledFollowsTheLed();
    void writtenBack();
    void coloursReachTheHelper();
    void demoLayoutsLightOnlyAmm_data();
    void demoLayoutsLightOnlyAmm();

private:
    /// A panel LED made by the runner's factory from a `Widget` element with these attributes.
    cWidget* Make(const QString& type, const QString& attributes)
    {
        // The id is raised before use, so each widget in the run gets its own id starting at 1;
        // the third call writes id="3". The attributes are pasted in as they are, so they must
        // already be valid XML attribute text.
        const QString document = QStringLiteral("<Layout><Widget id=\"%1\" type=\"%2\" x=\"0\" y=\"0\" width=\"0.1\" "
                                                "height=\"0.1\" %3/></Layout>")
                                     .arg(++mId)
                                     .arg(type, attributes);
        // Every widget is read against the one shared config and parent.
        const QList<cWidget*> widgets = WidgetTest::ReadLayout(mFactory, document, *mConfig, mParent.get());
        // Any count other than one, including a type the factory does not make, returns null,
        // which the callers stop on with QVERIFY.
        return widgets.size() == 1 ? widgets.front() : nullptr;
    }
    // Names of the properties whose visible() is true, in the order AllProperties gives them;
    // callers sort before comparing.
    static QStringList Shown(cWidget& widget)
    {
        QStringList shown;
        for (cProperty* property : widget.AllProperties()) {
            if (property->visible())
                shown << property->name();
        }
        return shown;
    }

    cLocalNetwork mNetwork { false };
    // Held by pointer so cleanupTestCase can release them in a chosen order.
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
    std::unique_ptr<QObject> mParent;
    // One factory serves every Make, in every test.
    cRunnerWidgetFactory mFactory;
    int mId = 0;
};

void tst_PanelLED::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    // The unit is parented to the config; a negative result from InsertNewUnit fails the whole run
    // before any test starts.
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.52"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
    mParent = std::make_unique<QObject>();
}

void tst_PanelLED::cleanupTestCase()
{
    // Released in the reverse of the order initTestCase made them: parent, then config, then
    // application.
    mParent.reset();
    mConfig.reset();
    mApplication.reset();
}

// Always on in red, dark grey when dark, whatever the LED's unit state; the LED's own colours keep
// their defaults until a colour name is chosen.
void tst_PanelLED::defaults()
{
    // Both families must give the same defaults.
    for (const char* type : { "zunet_panel_led", "vsp_zunet_panel_led" }) {
        cWidget* widget = Make(QLatin1String(type), QString());
        QVERIFY(widget);
        QCOMPARE(widget->Type(), QLatin1String(type));
        QCOMPARE(widget->property("alwaysOn").toBool(), true);
        QCOMPARE(widget->property("onComboColour").toString(), QStringLiteral("red"));
        QCOMPARE(widget->property("offComboColour").toString(), QStringLiteral("darkgrey"));
        auto* led = qobject_cast<cZUNetLEDIndicatorWidget*>(widget);
        QVERIFY(led);
        // No state has been received, so the LED's value is false even though the panel LED is
        // always on.
        QCOMPARE(led->value(), false);
        QCOMPARE(QColor(led->onColour()), QColor(QStringLiteral("#FF0000")));
        QCOMPARE(QColor(led->offColour()), QColor(QStringLiteral("#D7D6D5")));
        // With no function attribute, the function code defaults to "mute".
        QCOMPARE(led->FunctionCode(), QStringLiteral("mute"));
    }
}

// Each row holds the attributes, the combo names expected back, and the LED colours as
// QColor::name() gives them, which is lower-case #rrggbb.
void tst_PanelLED::colours_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("onColour");
    QTest::addColumn<QString>("offColour");
    // The LED's colours are the names' SVG colours: green is #008000 here, not the bar's full green.
    QTest::newRow("green on blue") << "comboColour=\"green\" comboColourOff=\"blue\""
                                   << "green"
                                   << "blue"
                                   << "#008000"
                                   << "#0000ff";
    // Only the lit name is given and the dark one keeps its default darkgrey. Choosing a name
    // still maps both LED colours, so the off colour becomes #a9a9a9, not the #D7D6D5 that
    // defaults() sees.
    QTest::newRow("off as the lit colour") << "comboColour=\"darkgrey\""
                                           << "darkgrey"
                                           << "darkgrey"
                                           << "#a9a9a9"
                                           << "#a9a9a9";
    QTest::newRow("white on purple") << "comboColour=\"white\" comboColourOff=\"purple\""
                                     << "white"
                                     << "purple"
                                     << "#ffffff"
                                     << "#800080";
    // A name outside the table is the first entry, for the dark colour too.
    QTest::newRow("unknown dark colour is red") << "comboColour=\"cyan\" comboColourOff=\"pink\""
                                                << "cyan"
                                                << "red"
                                                << "#00ffff"
                                                << "#ff0000";
    // Matching is case-sensitive: "Yellow" is outside the table and falls back to red, while
    // "yellow" is taken.
    QTest::newRow("names are exact") << "comboColour=\"Yellow\" comboColourOff=\"yellow\""
                                     << "red"
                                     << "yellow"
                                     << "#ff0000"
                                     << "#ffff00";
}

void tst_PanelLED::colours()
{
    QFETCH(QString, attributes);
    QFETCH(QString, on);
    QFETCH(QString, off);
    QFETCH(QString, onColour);
    QFETCH(QString, offColour);
    // Both families must map the same attributes to the same names and colours.
    for (const char* type : { "zunet_panel_led", "vsp_zunet_panel_led" }) {
        auto* led = qobject_cast<cZUNetLEDIndicatorWidget*>(Make(QLatin1String(type), attributes));
        QVERIFY(led);
        QCOMPARE(led->property("onComboColour").toString(), on);
        QCOMPARE(led->property("offComboColour").toString(), off);
        QCOMPARE(QColor(led->onColour()).name(), onColour);
        QCOMPARE(QColor(led->offColour()).name(), offColour);
    }
}

void tst_PanelLED::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("alwaysOn");
    QTest::newRow("always") << "always" << true;
    QTest::newRow("mixer controlled") << "mixer_controlled" << false;
    // Any mode string other than "mixer_controlled" reads as always on.
    QTest::newRow("unknown is always on") << "sometimes" << true;
}

void tst_PanelLED::modes()
{
    QFETCH(QString, mode);
    QFETCH(bool, alwaysOn);
    cWidget* widget = Make(QStringLiteral("zunet_panel_led"), QStringLiteral("mode=\"%1\"").arg(mode));
    QVERIFY(widget);
    QCOMPARE(widget->property("alwaysOn").toBool(), alwaysOn);
    // Disabled by a refused request, an always-on bar is still on.
    auto* led = qobject_cast<cZUNetLEDIndicatorWidget*>(widget);
    // Simulates a refused reply with an empty list. The widget must become disabled, and the check
    // below requires that this leaves alwaysOn as it was.
    led->NetObjectNamesAndParametersReceived(Quendle::NameParamNotAuthenticated, {});
    QVERIFY(led->disabled());
    QCOMPARE(widget->property("alwaysOn").toBool(), alwaysOn);
}

void tst_PanelLED::propertiesShownPerMode_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("always on: the lit colour and the mode")
        << "zunet_panel_led"
        << "function=\"sendonoff\"" << QStringList { "Unit", "On Colour", "Mode" };
    QTest::newRow("mixer controlled: the dark colour and the function's")
        << "zunet_panel_led"
        << "mode=\"mixer_controlled\" function=\"faderonoff\""
        << QStringList { "Unit", "On Colour", "Off Colour", "Mode", "Function", "Channel Type", "Channel Number" };
    QTest::newRow("second family preset")
        << "vsp_zunet_panel_led"
        << "mode=\"mixer_controlled\" function=\"scenerecall\""
        << QStringList { "Unit", "On Colour", "Off Colour", "Mode", "Function", "Preset Number" };
    // The same family without the "_basic" image shows no Radius, as the row above shows.
    QTest::newRow("square corners only for basic images")
        << "vsp_zunet_panel_led"
        << "onImageResourceId=\"_basic\"" << QStringList { "Unit", "On Colour", "Mode", "Radius" };
}

void tst_PanelLED::propertiesShownPerMode()
{
    QFETCH(QString, type);
    QFETCH(QString, attributes);
    QFETCH(QStringList, shown);
    cWidget* widget = Make(type, attributes);
    QVERIFY(widget);
    // Every widget's place and size.
    shown << QStringList { "X", "Y", "Width", "Height", "Content Size Mode" };
    QStringList visible = Shown(*widget);
    // Both lists are sorted and joined with commas, so order does not count and a failure prints
    // both lists whole.
    visible.sort();
    shown.sort();
    QCOMPARE(visible.join(QLatin1Char(',')), shown.join(QLatin1Char(',')));
    // The combos are the only colours shown: the LED's own stay hidden.
    int colours = 0;
    // AllProperties includes hidden properties too, so two properties share the name "On Colour"
    // while Shown lists it only once.
    for (cProperty* property : widget->AllProperties())
        colours += property->name() == QLatin1String("On Colour") ? 1 : 0;
    QCOMPARE(colours, 2);
}

// A change of mode shows other properties and tells QML; it asks the unit for nothing and keeps the
// LED's drivers.
void tst_PanelLED::modeChangeOnlyNotifies()
{
    auto* led = qobject_cast<cZUNetLEDIndicatorWidget*>(Make(QStringLiteral("zunet_panel_led"), QString()));
    QVERIFY(led);
    // The LED is put online first, so its switch driver exists and can be checked for being kept
    // across the mode change.
    led->SetOnline();
    QVERIFY(led->IsOnline());
    const cZUNetBooleanSwitchDriver* driver = led->SwitchDriver();
    QSignalSpy modes(led, SIGNAL(modeChanged()));
    for (cProperty* property : led->AllProperties()) {
        // Setting index 1 of the Mode property puts the LED under the mixer, as the alwaysOn check
        // below confirms.
        if (property->name() == QLatin1String("Mode"))
            property->setValue(QVariant(1));
    }
    // Exactly one modeChanged is emitted for one change.
    QCOMPARE(modes.count(), 1);
    QCOMPARE(led->property("alwaysOn").toBool(), false);
    // The driver pointer is compared by identity: the change must not build a new driver.
    QCOMPARE(led->SwitchDriver(), driver);
    QVERIFY(Shown(*led).contains(QStringLiteral("Function")));
}

void tst_PanelLED::mixerControlledFollowsTheLed()
{
    auto* led = qobject_cast<cZUNetPanelLEDWidgetTarvo*>(
        Make(QStringLiteral("zunet_panel_led"), QStringLiteral("mode=\"mixer_controlled\" function=\"faderonoff\"")));
    QVERIFY(led);
    led->SetOnline();
    // The UWORD driver is checked after SetOnline, before its value is driven.
    QVERIFY(led->UWORDDriver());
    QVERIFY(!led->PanelLit());
    // 20000 lights the panel LED and 0 darkens it again: in this mode it follows the driver's
    // value.
    led->UWORDDriver()->SetValue(20000);
    QVERIFY(led->PanelLit());
    led->UWORDDriver()->SetValue(0);
    QVERIFY(!led->PanelLit());

    // Without a mode the same function is always on, so the panel LED is lit although its driver
    // was never set.
    auto* always = qobject_cast<cZUNetPanelLEDWidgetTarvo*>(
        Make(QStringLiteral("zunet_panel_led"), QStringLiteral("function=\"faderonoff\"")));
    QVERIFY(always->PanelLit());
}

void tst_PanelLED::writtenBack()
{
    for (const char* type : { "zunet_panel_led", "vsp_zunet_panel_led" }) {
        cWidget* widget = Make(QLatin1String(type),
            QStringLiteral(
                "mode=\"mixer_controlled\" comboColour=\"yellow\" comboColourOff=\"cyan\" function=\"mute\""));
        QVERIFY(widget);
        // The substring check needs these three attributes written in this order, separated by
        // single spaces.
        const QString written = WidgetTest::Written(*widget);
        QVERIFY2(written.contains(QStringLiteral("mode=\"mixer_controlled\" comboColour=\"yellow\" "
                                                 "comboColourOff=\"cyan\"")),
            qPrintable(written));
        // The copy is a fresh widget of the matching class with id 1 and no parent, owned by
        // unique_ptr so each pass deletes it. An empty difference list is the pass condition.
        std::unique_ptr<cWidget> copy(QLatin1String(type) == QLatin1String("zunet_panel_led")
                ? static_cast<cWidget*>(new cZUNetPanelLEDWidgetTarvo(1, nullptr, *mConfig))
                : static_cast<cWidget*>(new cZUNetPanelLEDWidgetVespril(1, nullptr, *mConfig)));
        QCOMPARE(WidgetTest::RoundTripDifferences(*widget, *copy), QStringList());
    }
}

// The helper holds the bar's colours as LED codes of the chosen names: the last panel LED made or
// changed sets them.
void tst_PanelLED::coloursReachTheHelper()
{
    // One helper instance is kept and read across every check below.
    cPanelLEDControlHelper* helper = cPanelLEDControlHelper::CreateSingleton(false, 0.0);
    Make(QStringLiteral("zunet_panel_led"), QString());
    QCOMPARE(helper->OnColourCode(), Code(3, 112, 0, 0));
    // The default darkgrey dark colour gives an all-zero code.
    QCOMPARE(helper->OffColourCode(), Code(0, 0, 0, 0));
    cWidget* widget
        = Make(QStringLiteral("vsp_zunet_panel_led"), QStringLiteral("comboColour=\"green\" comboColourOff=\"blue\""));
    // A widget of the other family updates the same helper.
    QCOMPARE(helper->OnColourCode(), Code(7, 0, 112, 0));
    QCOMPARE(helper->OffColourCode(), Code(1, 0, 0, 112));
    for (cProperty* property : widget->AllProperties()) {
        // Of the two properties named "On Colour", only the Int-typed one is set, so the other is
        // left alone. Index 6 selects white, as the next check shows.
        if (property->name() == QLatin1String("On Colour") && property->value().type() == QVariant::Int)
            property->setValue(QVariant(6));
    }
    QCOMPARE(widget->property("onComboColour").toString(), QStringLiteral("white"));
    QCOMPARE(helper->OnColourCode(), Code(12, 112, 112, 112));
    // Only the lit combo changed, so the dark code stays as the blue it was.
    QCOMPARE(helper->OffColourCode(), Code(1, 0, 0, 112));
}

void tst_PanelLED::demoLayoutsLightOnlyAmm_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop and tablet") << "DemoMode.xml";
    QTest::newRow("phone") << "PhoneDemoMode.xml";
}

// In demo mode no unit answers: each LED of the built-in layouts is dark but those of AMM in-out,
// which show the inverse of a state never set, and the panel LEDs are lit when always on.
void tst_PanelLED::demoLayoutsLightOnlyAmm()
{
    QFETCH(QString, file);
    // The layout files are found relative to the ZUNET_TEST_DATA environment variable; if the path
    // is wrong, the open fails and the row stops here.
    QFile layouts(qEnvironmentVariable("ZUNET_TEST_DATA") + QStringLiteral("/../../qml/") + file);
    QVERIFY(layouts.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&layouts);
    int leds = 0;
    int lit = 0;
    // Set before the first Make so every LED is built in demo mode, and cleared again once the
    // file has been read.
    cRunnerWidgetFactory::mDemoMode = true;
    while (!reader.atEnd()) {
        // Only the start of a Widget element is of interest; everything else in the file is
        // skipped.
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("Widget"))
            continue;
        const QString type = reader.attributes().value(QLatin1String("type")).toString();
        // Matching by suffix takes in both the plain LED types and the panel LED types.
        if (!type.endsWith(QLatin1String("zunet_led")) && !type.endsWith(QLatin1String("panel_led")))
            continue;
        QString attributes;
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            // Made at the page's corner: the place is the factory's to check, not this test's.
            static const QStringList placed { "id", "type", "x", "y", "width", "height" };
            if (!placed.contains(attribute.name().toString()))
                attributes += QStringLiteral(" %1=\"%2\"").arg(attribute.name(), attribute.value());
        }
        auto* led = qobject_cast<cZUNetLEDIndicatorWidget*>(Make(type, attributes));
        QVERIFY2(led, qPrintable(attributes));
        ++leds;
        // Only LEDs whose function is "amminout" are expected to be lit.
        const bool amm = led->FunctionCode() == QLatin1String("amminout");
        if (type.endsWith(QLatin1String("panel_led"))) {
            // Reads as (alwaysOn || value) == (alwaysOn || amm). An always-on panel LED passes
            // whatever its value; otherwise its value must equal amm. Panel LEDs are counted in
            // leds but never in lit.
            QCOMPARE(led->property("alwaysOn").toBool() || led->value(), led->property("alwaysOn").toBool() || amm);
            continue;
        }
        QVERIFY2(led->value() == amm, qPrintable(attributes));
        lit += led->value() ? 1 : 0;
    }
    cRunnerWidgetFactory::mDemoMode = false;
    // Checked after the loop, since a parse error also makes atEnd() true and ends the loop early.
    QVERIFY(!reader.hasError());
    // The counts must reach at least six LEDs of both kinds and at least two lit plain LEDs per
    // file.
    QVERIFY2(leds >= 6, qPrintable(QString::number(leds)));
    QVERIFY(lit >= 2);
}

QTEST_MAIN(tst_PanelLED)
#include "tst_panelled.moc"
