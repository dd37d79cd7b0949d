// LEDs of both families on the real registry, syscall thread and system builder, with the unit's
// objects standing in as local objects: the request key of every function against the family's own
// patterns, the editor's properties per function, the links each function makes (all from the unit),
// the fader-start pulse and fader on/off, what `value` shows, and replies that are too short, refused
// or repeated with other objects.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Indicator/LEDWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/LEDWidgetVespril.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/Connections.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/ValueObject.h"
#include "tests/support/quendle/BytesObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QColor>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <vector>

namespace
{

using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

/// "source>destination" with "~" for Sync and "=" for both ways, of each link the widget made; the
/// widget's drivers as "switch" and "word" (a name still held by a retired driver gets a suffix).
QStringList LinkTexts(const cZUNetControlWidgetBase& widget)
{
    // Maps an object name to "switch" or "word" only when it equals the name of the driver the
    // widget holds now; otherwise the name is kept as is. Each driver is null-checked first
    // because a widget may lack one: a Tarvo mute LED has no UWORD driver until a fader function
    // goes on line.
    auto name = [&widget](const std::string& object) {
        if (widget.SwitchDriver() && object == widget.SwitchDriver()->GetName())
            return QStringLiteral("switch");
        if (widget.UWORDDriver() && object == widget.UWORDDriver()->GetName())
            return QStringLiteral("word");
        return QString::fromStdString(object);
    };
    QStringList texts;
    // Parameters print relative to PARAMETER_BASE, so the first parameter shows as 0. A synced
    // link from "unit a" to the switch driver reads "unit a:0>switch:0~", and a synced two-way
    // link reads with "~=" at the end.
    for (const cZUNetWidget::sLink& link : widget.Links()) {
        texts << QStringLiteral("%1:%2>%3:%4%5%6")
                     .arg(name(link.mSource))
                     .arg(int(link.mSourceParameter) - int(PARAMETER_BASE))
                     .arg(name(link.mDestination))
                     .arg(int(link.mDestinationParameter) - int(PARAMETER_BASE))
                     .arg(link.mSync ? QStringLiteral("~") : QString())
                     .arg(link.mBidirect ? QStringLiteral("=") : QString());
    }
    // The list keeps the order of widget.Links(), so tests that compare it against a QStringList
    // also check the link order.
    return texts;
}

/// As the unit switches a state: one byte to the object's links.
void Switch(cBytesObject& object, bool on)
{
    // The byte is written between SyscallMessagesPollLock and SyscallMessagesPollUnLock, the same
    // pairing SetLevel uses. There is no early return in between, so the lock is released on every
    // path.
    SyscallMessagesPollLock();
    // Byte 0 carries the state: 0x01 for on and 0x00 for off, each a single byte.
    object.SetBytes(0, QByteArray(1, on ? '\x01' : '\x00'));
    SyscallMessagesPollUnLock();
}

// This is the level counterpart of Switch. It writes a UWORD to a value object under the same poll
// lock, and the value then travels through whatever links use that object as their source.
void SetLevel(cValueObject& object, UWORD level)
{
    SyscallMessagesPollLock();
    object.SetValue(level);
    SyscallMessagesPollUnLock();
}

} // namespace

// All slots share one application and one config, both made in initTestCase. Each test builds its
// own widgets through Led, and each widget is destroyed at the end of its test by its unique_ptr.
class tst_LEDs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // Each slot with a _data partner runs once per row its partner adds; QtTest pairs the two by
    // name.
    void defaults();
    void keys_data();
    void keys();
    void patternsCoverEveryKey_data();
    void patternsCoverEveryKey();
    void codesOutsideTheTablesSelectTheFirstEntry();
    void propertiesShownPerFunction_data();
    void propertiesShownPerFunction();
    void driverNames();
    void linksRunFromTheUnit_data();
    void linksRunFromTheUnit();
    void faderFunctions_data();
    void faderFunctions();
    void overlappingFaderStartPulses();
    void faderFollowedThroughTheLink();
    void functionChangeOnLine();
    void switchStateShown();
    void invertedAndSceneValues();
    void tapTempoFlashes();
    void shortRepliesFail_data();
    void shortRepliesFail();
    void refusedReplyDisables();
    void linkThatCannotBeMadeDisables_data();
    void linkThatCannotBeMadeDisables();
    void repliesAndGoingOffLineMoveEveryLink_data();
    void repliesAndGoingOffLineMoveEveryLink();

private:
    // Builds the element text and picks the class from the family string: "vsp_zunet_led" makes a
    // Vespril LED, and any other string makes a Tarvo LED. For example, Led("zunet_led",
    // "function=\"mute\"", 3) parses <Widget id="3" type="zunet_led" function="mute"/>. mConfig
    // must already exist, so this works only after initTestCase.
    std::unique_ptr<cZUNetLEDIndicatorWidget> Led(const QString& family, const QString& attributes, int id = 1)
    {
        const QString element = QStringLiteral("<Widget id=\"%1\" type=\"%2\" %3/>").arg(id).arg(family, attributes);
        if (family == QLatin1String("vsp_zunet_led"))
            return WidgetTest::Make<cZUNetLEDWidgetVespril>(element, id, nullptr, *mConfig);
        return WidgetTest::Make<cZUNetLEDWidgetTarvo>(element, id, nullptr, *mConfig);
    }
    std::unique_ptr<cZUNetLEDIndicatorWidget> Tarvo(const QString& attributes, int id = 1)
    {
        return Led(QStringLiteral("zunet_led"), attributes, id);
    }
    std::unique_ptr<cZUNetLEDIndicatorWidget> Vespril(const QString& attributes, int id = 1)
    {
        return Led(QStringLiteral("vsp_zunet_led"), attributes, id);
    }
    // Returns the request key the widget builds from its current properties, such as "mute/dca/0"
    // for a default Tarvo LED.
    static QString Key(cZUNetLEDIndicatorWidget& widget)
    {
        std::string key;
        widget.GetObjectNamesAndParametersString(key);
        return QString::fromStdString(key);
    }
    // Stands in for a resolved reply from the unit. Every name is paired with PARAMETER_BASE, in
    // the order given. Order matters because tap tempo and PAFL clear light their lamp from the
    // second object.
    static void Answer(cZUNetLEDIndicatorWidget& widget, const std::vector<const char*>& objects)
    {
        cZUNetWidget::tNamesAndParameters pairs;
        for (const char* object : objects)
            pairs.emplace_back(object, PARAMETER_BASE);
        widget.NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, pairs);
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_LEDs::initTestCase()
{
    // The application is made before the config, because the config is built with a pointer to it;
    // cleanupTestCase resets them in the reverse order.
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.51"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    // InsertNewUnit returns a negative value on failure. If the unit is not inserted, the whole
    // test case stops here rather than failing later in each slot.
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_LEDs::cleanupTestCase()
{
    // The config goes first, while the application it was made with still exists.
    mConfig.reset();
    mApplication.reset();
}

// A new LED of either family: mute of the first channel, the built-in LED images over the default
// colours, dark, and its first channel's key.
void tst_LEDs::defaults()
{
    // Empty attributes give both families their defaults, so every comparison below is against
    // what the widget chooses by itself.
    for (const char* family : { "zunet_led", "vsp_zunet_led" }) {
        auto widget = Led(QLatin1String(family), QString());
        QCOMPARE(widget->FunctionCode(), QStringLiteral("mute"));
        QCOMPARE(widget->imageOffIdentifier(), QStringLiteral("default_led_off_0"));
        QCOMPARE(widget->imageOnIdentifier(), QStringLiteral("default_led_on_0"));
        QCOMPARE(QColor(widget->offColour()), QColor(QStringLiteral("#D7D6D5")));
        QCOMPARE(QColor(widget->onColour()), QColor(QStringLiteral("#FF0000")));
        // QCOMPARE on floats is a fuzzy comparison, so 0.1f matches within float precision.
        QCOMPARE(widget->cornerRadius(), 0.1f);
        QCOMPARE(widget->value(), false);
        QVERIFY(widget->FaderAtBottom());
        // Only the first channel type differs between the families: dca for Tarvo, controlgrp for
        // Vespril. The trailing 0 is the default channel number 1 reduced by one.
        QCOMPARE(Key(*widget),
            QLatin1String(family) == QLatin1String("zunet_led") ? QStringLiteral("mute/dca/0")
                                                                : QStringLiteral("mute/controlgrp/0"));
        QCOMPARE(widget->ImageIdentifiers(), (QStringList { "default_led_off_0", "default_led_on_0" }));
    }
}

void tst_LEDs::keys_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");
    const QString tarvo = QStringLiteral("zunet_led");
    const QString vespril = QStringLiteral("vsp_zunet_led");
    // Numbers in keys are one less than the attribute: stereo FX send 1 becomes "mute/stfx/0".
    QTest::newRow("mute on stereo FX send 1") << tarvo << "function=\"mute\" channelType=\"stfx\" channelNumber=\"1\""
                                              << "mute/stfx/0";
    // A PAFL key carries both the channel number and the PAFL number, each reduced by one. Input
    // channel 5 with PAFL 3 becomes "pafl/ip/4/2".
    QTest::newRow("pafl") << tarvo << "function=\"pafl\" channelType=\"ip\" channelNumber=\"5\" paflChannelNumber=\"3\""
                          << "pafl/ip/4/2";
    QTest::newRow("pafl clear") << tarvo << "function=\"paflclear\" paflChannelNumber=\"2\""
                                << "paflclear/1";
    QTest::newRow("scene") << tarvo << "function=\"scenerecall\" sceneNumber=\"12\""
                           << "scenerecall/11";
    // The talkback key is built only from the destination. The channelType="ip" in this row does
    // not appear in "talkbackassign/mtx/3".
    QTest::newRow("talkback to a destination") << tarvo
                                               << "function=\"talkbackassign\" destChannelType=\"mtx\" "
                                                  "destChannelNumber=\"4\" channelType=\"ip\""
                                               << "talkbackassign/mtx/3";
    QTest::newRow("mute group") << tarvo << "function=\"mutegrp\" muteGrpNumber=\"8\""
                                << "mutegrp/7";
    QTest::newRow("AMM channel active") << tarvo << "function=\"ammchactive\" channelNumber=\"64\""
                                        << "ammchactive/63";
    QTest::newRow("AMM in-out") << tarvo << "function=\"amminout\" ammNumber=\"2\""
                                << "amminout/1";
    // The tap tempo key copies the global/local and left/right codes unchanged after the reduced
    // FX unit number. Unit 1 becomes 0.
    QTest::newRow("tap tempo") << tarvo
                               << "function=\"taptempo\" fxUnitNumber=\"1\" globalLocalSource=\"global\" "
                                  "leftRightSource=\"lefths\""
                               << "taptempo/0/global/lefths";
    QTest::newRow("tap tempo, local right") << tarvo
                                            << "function=\"taptempo\" fxUnitNumber=\"4\" "
                                               "globalLocalSource=\"local\" leftRightSource=\"righths\""
                                            << "taptempo/3/local/righths";
    QTest::newRow("send assign") << tarvo
                                 << "function=\"sendonoff\" channelType=\"ip\" channelNumber=\"3\" "
                                    "destChannelType=\"aux\" destChannelNumber=\"2\""
                                 << "sendonoff/ip/2/aux/1";
    QTest::newRow("fader start on mono aux 3")
        << tarvo << "function=\"faderstart\" channelType=\"aux\" channelNumber=\"3\""
        << "faderstart/aux/2";
    QTest::newRow("fader on/off") << tarvo << "function=\"faderonoff\" channelType=\"main\" channelNumber=\"1\""
                                  << "faderonoff/main/0";
    // There is no upper clamp on the number: channel 1000 becomes 999 in the key.
    QTest::newRow("channel 1000") << tarvo << "function=\"mute\" channelType=\"ip\" channelNumber=\"1000\""
                                  << "mute/ip/999";
    // Channel number 0 is reduced as read, so the key holds -1. The key builder applies no lower
    // bound.
    QTest::newRow("a number beyond the editor's range, as read") << tarvo << "function=\"mute\" channelNumber=\"0\""
                                                                 << "mute/dca/-1";
    QTest::newRow("second family crosspoint mute") << vespril
                                                   << "function=\"xpmute\" channelType=\"ip\" channelNumber=\"5\" "
                                                      "destChannelType=\"zone\" destChannelNumber=\"2\""
                                                   << "xpmute/ip/4/zone/1";
    QTest::newRow("second family preset") << vespril << "function=\"scenerecall\" sceneNumber=\"7\""
                                          << "scenerecall/6";
    QTest::newRow("second family fader start")
        << vespril << "function=\"faderstart\" channelType=\"zone\" channelNumber=\"2\""
        << "faderstart/zone/1";
    QTest::newRow("second family AMM in-out") << vespril << "function=\"amminout\" ammNumber=\"3\""
                                              << "amminout/2";
}

void tst_LEDs::keys()
{
    QFETCH(QString, family);
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    auto widget = Led(family, attributes);
    QCOMPARE(Key(*widget), key);
}

void tst_LEDs::patternsCoverEveryKey_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Inside the C++ literal, "\\d+" is the regex \d+. The row checks the count of patterns and
    // the exact first and last pattern strings.
    QTest::newRow("large family") << "zunet_led" << 213 << "mute/dca/\\d+"
                                  << "faderonoff/fxret/\\d+";
    QTest::newRow("second family") << "vsp_zunet_led" << 21 << "mute/controlgrp/\\d+"
                                   << "xpmute/zone/\\d+/zone/\\d+";
}

// Every key an LED of the family can build, over every function, channel type, destination type and
// source, matches one of the family's patterns in full.
void tst_LEDs::patternsCoverEveryKey()
{
    QFETCH(QString, family);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const bool tarvo = family == QLatin1String("zunet_led");
    // The static pattern list is fetched per family and must equal the list an instance returns,
    // which is checked a few lines below.
    const std::list<std::string> patterns = tarvo ? cZUNetLEDWidgetTarvo::GetAllObjectRequestRegExpsStatic()
                                                  : cZUNetLEDWidgetVespril::GetAllObjectRequestRegExpsStatic();
    QCOMPARE(int(patterns.size()), count);
    QCOMPARE(QString::fromStdString(patterns.front()), first);
    QCOMPARE(QString::fromStdString(patterns.back()), last);
    auto widget = Led(family, QString());
    QCOMPARE(widget->GetAllObjectRequestRegExps(), patterns);
    std::vector<QRegularExpression> expressions;
    for (const std::string& pattern : patterns)
        expressions.emplace_back(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));

    const QStringList types = widget->GetChannelTypeIndexToCodes().Codes();
    const QStringList functions = widget->GetFunctionTypeIndexToCodes().Codes();
    // These are the function counts of the two tables: 12 for Tarvo and 7 for Vespril.
    QCOMPARE(functions.size(), tarvo ? 12 : 7);
    int keys = 0;
    // Every combination of function, channel type, destination type, source and side gets its own
    // LED. All attributes are set every time, so the loop also shows that attributes a function
    // does not use never break its key. Channel 7 and destination 1000 appear in keys as 6 and
    // 999.
    for (const QString& function : functions) {
        for (const QString& type : types) {
            for (const QString& destination : types) {
                for (const char* source : { "global", "local" }) {
                    for (const char* side : { "lefths", "righths" }) {
                        auto led = Led(family,
                            QStringLiteral("function=\"%1\" channelType=\"%2\" destChannelType=\"%3\" "
                                           "globalLocalSource=\"%4\" leftRightSource=\"%5\" channelNumber=\"7\" "
                                           "destChannelNumber=\"1000\"")
                                .arg(function, type, destination, source, side));
                        const QString key = Key(*led);
                        // This check catches a function code that fell back to the first entry:
                        // that LED's key would start with "mute/" instead of the code asked for.
                        QVERIFY2(key.startsWith(function + QLatin1Char('/')), qPrintable(key));
                        QVERIFY2(std::any_of(expressions.begin(), expressions.end(),
                                     [&](const QRegularExpression& e) { return e.match(key).hasMatch(); }),
                            qPrintable(key));
                        ++keys;
                    }
                }
            }
        }
    }
    // The bound is 7 × 9 × 4 = 252. The loop counts functions × types² × 4, and that product is at
    // least 252.
    QVERIFY(keys >= 7 * 9 * 4);
}

// A code the family does not have selects the first entry: the crosspoint mute is the second
// family's only.
void tst_LEDs::codesOutsideTheTablesSelectTheFirstEntry()
{
    // Tarvo has no xpmute, and its types do not include zone. Both fall back to the first entry,
    // and channel 3 gives "mute/dca/2".
    auto tarvo = Tarvo("function=\"xpmute\" channelType=\"zone\" channelNumber=\"3\"");
    QCOMPARE(tarvo->FunctionCode(), QStringLiteral("mute"));
    QCOMPARE(Key(*tarvo), QStringLiteral("mute/dca/2"));
    // Vespril has no sendonoff or aux, so the LED becomes mute on controlgrp. The default channel
    // number gives 0.
    auto vespril = Vespril("function=\"sendonoff\" channelType=\"aux\"");
    QCOMPARE(vespril->FunctionCode(), QStringLiteral("mute"));
    QCOMPARE(Key(*vespril), QStringLiteral("mute/controlgrp/0"));
}

void tst_LEDs::propertiesShownPerFunction_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("shown");
    const QString tarvo = QStringLiteral("zunet_led");
    const QStringList channel { "Channel Type", "Channel Number" };
    const QStringList destination { "Dest Channel Type", "Dest Channel Number" };
    QTest::newRow("mute") << tarvo << "mute" << channel;
    QTest::newRow("pafl") << tarvo << "pafl" << (channel + QStringList { "PAFL Number" });
    QTest::newRow("pafl clear") << tarvo << "paflclear" << QStringList { "PAFL Number" };
    QTest::newRow("scene") << tarvo << "scenerecall" << QStringList { "Scene Number" };
    QTest::newRow("talkback") << tarvo << "talkbackassign" << destination;
    QTest::newRow("mute group") << tarvo << "mutegrp" << QStringList { "Mute Group" };
    QTest::newRow("AMM channel active") << tarvo << "ammchactive" << QStringList { "Channel Number" };
    QTest::newRow("AMM in-out") << tarvo << "amminout" << QStringList { "AMM Number" };
    // Tap tempo shows two properties that are both named "Source", so the expected list holds that
    // name twice. The sorted comparison below keeps duplicates, so both must be visible.
    QTest::newRow("tap tempo") << tarvo << "taptempo" << QStringList { "FX Unit", "Source", "Source" };
    QTest::newRow("send assign") << tarvo << "sendonoff" << (channel + destination);
    QTest::newRow("fader start") << tarvo << "faderstart" << channel;
    QTest::newRow("fader on/off") << tarvo << "faderonoff" << channel;
    QTest::newRow("second family preset") << "vsp_zunet_led"
                                          << "scenerecall" << QStringList { "Preset Number" };
    QTest::newRow("second family crosspoint mute") << "vsp_zunet_led"
                                                   << "xpmute" << (channel + destination);
}

// Of the properties that address the unit, exactly those of the function's key are shown; the
// others are always shown (the off and on colours: the built-in images are recolourable or not as
// the configuration says).
void tst_LEDs::propertiesShownPerFunction()
{
    QFETCH(QString, family);
    QFETCH(QString, function);
    QFETCH(QStringList, shown);
    auto widget = Led(family, QStringLiteral("function=\"%1\"").arg(function));
    const QStringList addressing { "Channel Type", "Channel Number", "Dest Channel Type", "Dest Channel Number",
        "PAFL Number", "Mute Group", "AMM Number", "FX Unit", "Source", "Scene Number", "Preset Number" };
    QStringList visible;
    QStringList always;
    for (cProperty* property : widget->AllProperties()) {
        // Properties are split by name. Addressing properties are recorded only when visible; all
        // other visible properties go to the always-shown list.
        if (addressing.contains(property->name())) {
            if (property->visible())
                visible << property->name();
        } else if (property->visible()) {
            always << property->name();
        }
    }
    // Both lists are sorted so that only the set of visible properties is compared, not the order
    // in which AllProperties yields them.
    std::sort(visible.begin(), visible.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(visible, shown);
    for (const char* label : { "Unit", "Text", "Font", "Text Colour", "Off Image", "On Image", "Function" })
        QVERIFY2(always.contains(QLatin1String(label)), label);
    // Radius stays hidden in every row, whatever the function.
    QVERIFY(!always.contains(QStringLiteral("Radius")));
}

void tst_LEDs::driverNames()
{
    // A mute LED has its switch driver straight after construction, without going on line. Its
    // name is the family type followed by the id, which is 12 here.
    auto tarvo = Tarvo(QString(), 12);
    QVERIFY(tarvo->SwitchDriver());
    QCOMPARE(QString::fromStdString(tarvo->SwitchDriver()->GetName()), QStringLiteral("zunet_led12"));
    QVERIFY(!tarvo->UWORDDriver());
    auto vespril = Vespril("function=\"faderstart\"", 7);
    vespril->SetOnline();
    // For Vespril fader start, the UWORD driver exists once the LED is on line. Its name adds
    // "_uword_driver" after the family type and id.
    QVERIFY(vespril->UWORDDriver());
    QCOMPARE(QString::fromStdString(vespril->UWORDDriver()->GetName()), QStringLiteral("vsp_zunet_led7_uword_driver"));
}

void tst_LEDs::linksRunFromTheUnit_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("links");
    QTest::newRow("mute") << "mute" << QStringList { "unit a:0>switch:0~" };
    QTest::newRow("send assign") << "sendonoff" << QStringList { "unit a:0>switch:0~" };
    QTest::newRow("AMM in-out") << "amminout" << QStringList { "unit a:0>switch:0~" };
    // The lamp of these shows the second object; the first is what a button presses.
    QTest::newRow("pafl clear") << "paflclear" << QStringList { "unit b:0>switch:0~" };
    // Tap tempo's link from the second object carries neither "~" nor "=", unlike the PAFL clear
    // link just above it.
    QTest::newRow("tap tempo") << "taptempo" << QStringList { "unit b:0>switch:0" };
    // Scene links are synced and two-way ("~="), and are the only links in this table marked with
    // "=".
    QTest::newRow("scene") << "scenerecall" << QStringList { "unit a:0>word:0~=" };
    QTest::newRow("fader start") << "faderstart" << QStringList { "unit a:0>word:0~" };
    QTest::newRow("fader on/off") << "faderonoff" << QStringList { "unit a:0>word:0~" };
}

// Every link of a state runs from the unit to the lamp; nothing the lamp holds reaches the unit.
void tst_LEDs::linksRunFromTheUnit()
{
    QFETCH(QString, function);
    QFETCH(QStringList, links);
    // The objects must exist under exactly the names the reply gives, or the builder cannot make
    // the links.
    cValueObject a("unit a", 1);
    cValueObject b("unit b", 1);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function), 3);
    // The switch driver exists even for fader and scene functions, and its name starts with the
    // family type and id 3.
    QVERIFY(QString::fromStdString(widget->SwitchDriver()->GetName()).startsWith(QStringLiteral("zunet_led3")));
    widget->SetOnline();
    Answer(*widget, { "unit a", "unit b" });
    WaitForBuilder();
    QCOMPARE(LinkTexts(*widget), links);
    QVERIFY(!widget->disabled());
    // Neither driver may have any count from InformCount. The scene row skips the UWORD driver
    // check because its link is two-way.
    QCOMPARE(int(InformCount(*widget->SwitchDriver())), 0);
    if (widget->UWORDDriver() && function != QLatin1String("scenerecall"))
        QCOMPARE(int(InformCount(*widget->UWORDDriver())), 0);
}

void tst_LEDs::faderFunctions_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QList<bool>>("lit");
    // Each level set a while after the one before, when any pulse has ended: lit right after it?
    QTest::newRow("fader start: a pulse each time the fader leaves the bottom")
        << "faderstart" << QList<int> { 0, 5000, 6000, 0, 1, 7000, 2 }
        << QList<bool> { false, true, false, false, false, true, false };
    QTest::newRow("fader start: the first level above the bottom pulses")
        << "faderstart" << QList<int> { 30000, 32000 } << QList<bool> { true, false };
    // Fader on/off is lit exactly while the level is above 1. The row gives 0 dark, 5000 lit, 1
    // dark, 2 lit, 35328 lit, 0 dark.
    QTest::newRow("fader on/off: lit above minus infinity") << "faderonoff" << QList<int> { 0, 5000, 1, 2, 35328, 0 }
                                                            << QList<bool> { false, true, false, true, true, false };
}

void tst_LEDs::faderFunctions()
{
    QFETCH(QString, function);
    QFETCH(QList<int>, levels);
    QFETCH(QList<bool>, lit);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    // The drivers of the loaded function are made as the LED goes on line.
    widget->SetOnline();
    // This guards the dereferences below. Before SetOnline the UWORD driver can be null.
    QVERIFY(widget->UWORDDriver());
    const bool pulses = function == QLatin1String("faderstart");
    for (int i = 0; i < levels.size(); ++i) {
        // The level is written straight to the driver, with no link, so value() can be checked at
        // once without waiting.
        widget->UWORDDriver()->SetValue(UWORD(levels[i]));
        QVERIFY2(widget->value() == lit[i], qPrintable(QStringLiteral("level %1").arg(levels[i])));
        // For both functions, FaderAtBottom means the last level was 1 or less.
        QCOMPARE(widget->FaderAtBottom(), levels[i] <= 1);
        if (pulses) {
            // Over by 100 ms; not much earlier.
            if (lit[i]) {
                // After 50 ms of the roughly 100 ms pulse the lamp must still be lit; the pulse
                // must not end much sooner.
                QTest::qWait(50);
                QVERIFY(widget->value());
            }
            // The test waits up to 1 s for the pulse to end, so every following level starts with
            // no pulse showing, as the data rows assume.
            QTRY_VERIFY_WITH_TIMEOUT(!widget->value(), 1000);
        }
    }
}

// A fader that leaves the bottom again while its last pulse still shows gets a whole pulse of its own:
// the earlier pulse's end does not cut the later one short.
void tst_LEDs::overlappingFaderStartPulses()
{
    auto widget = Tarvo("function=\"faderstart\"");
    widget->SetOnline();
    QVERIFY(widget->UWORDDriver());
    QElapsedTimer sinceLater;
    qint64 litFor = -1;
    // litFor records the elapsed time since the second pulse began, at the first moment the lamp
    // goes dark. The isValid check ignores any change before sinceLater starts.
    connect(widget.get(), &cZUNetControlWidgetBase::valueChanged, this, [&] {
        if (!widget->value() && sinceLater.isValid())
            litFor = sinceLater.elapsed();
    });
    widget->UWORDDriver()->SetValue(0);
    // 0 then 5000 leaves the bottom and starts the first pulse.
    widget->UWORDDriver()->SetValue(5000);
    QVERIFY(widget->value());
    QTest::qWait(60);
    widget->UWORDDriver()->SetValue(0);
    // Returning to 0 and leaving again at 60 ms starts a second pulse. If the first pulse's timer
    // still ended it, the lamp would go dark about 40 ms after this point.
    widget->UWORDDriver()->SetValue(6000);
    // The timer starts after SetValue, so litFor slightly undercounts the real pulse length. The
    // 90 ms threshold therefore accepts a pulse of about 100 ms.
    sinceLater.start();
    QVERIFY(widget->value());
    QTRY_VERIFY_WITH_TIMEOUT(litFor >= 0, 2000);
    // A timer may fire a little early; the earlier pulse would end 40 ms into this one.
    QVERIFY2(litFor >= 90, qPrintable(QString::number(litFor)));
    QVERIFY(!widget->value());
}

// End to end: the fader's level at the moment the link is made already lights a fader-on LED, and
// its moves reach the lamp.
void tst_LEDs::faderFollowedThroughTheLink()
{
    cValueObject fader("unit fader", 1);
    // The level is set before either LED links, to check that the value already in place when a
    // link is made reaches the lamp.
    SetLevel(fader, 20000);
    auto onOff = Tarvo("function=\"faderonoff\"", 1);
    auto start = Tarvo("function=\"faderstart\"", 2);
    QList<bool> shown;
    connect(start.get(), &cZUNetControlWidgetBase::valueChanged, this, [&] { shown << start->value(); });
    for (auto* widget : { onOff.get(), start.get() }) {
        widget->SetOnline();
        Answer(*widget, { "unit fader" });
    }
    WaitForBuilder();
    // The fader object shows a count of 2, which matches the two LEDs that each linked to it.
    QCOMPARE(InformCount(fader), UWORD(2));
    QTRY_VERIFY(onOff->value());
    // The fader-start lamp's lit state is checked through the recorded history, because its pulse
    // may already have ended by the time this runs.
    QTRY_VERIFY(shown.contains(true));
    QTRY_VERIFY(!start->value());
    SetLevel(fader, 0);
    QTRY_VERIFY(!onOff->value());
    // Moving down to the bottom does not pulse, so the fader-start lamp stays dark.
    QVERIFY(!start->value());
    shown.clear();
    SetLevel(fader, 100);
    QTRY_VERIFY(onOff->value());
    // 100 is above the bottom level of 1, so leaving 0 pulses once: lit, then dark.
    QTRY_COMPARE(shown, (QList<bool> { true, false }));
}

// Between the fader functions on line: the bottom is forgotten, the new key is built, and new
// drivers are made.
void tst_LEDs::functionChangeOnLine()
{
    auto widget = Tarvo("function=\"faderstart\" channelType=\"ip\" channelNumber=\"2\"");
    widget->SetOnline();
    QVERIFY(widget->IsOnline());
    widget->UWORDDriver()->SetValue(9000);
    // 9000 takes the fader off the bottom, so the reset checked below is visible.
    QVERIFY(!widget->FaderAtBottom());
    // The old pointer is only compared after the change, never dereferenced.
    const cZUNetUWORDDriver* before = widget->UWORDDriver();
    // Through the editor's property, as a person changes it.
    for (cProperty* property : widget->AllProperties()) {
        // Index 11 of the Function property selects faderonoff, as the next line checks.
        if (property->name() == QLatin1String("Function"))
            property->setValue(QVariant(11));
    }
    QCOMPARE(widget->FunctionCode(), QStringLiteral("faderonoff"));
    // The function change returns the fader to the bottom even though the last level was 9000.
    QVERIFY(widget->FaderAtBottom());
    // The channel attributes stay in place through the change: ip channel 2 gives
    // "faderonoff/ip/1".
    QCOMPARE(Key(*widget), QStringLiteral("faderonoff/ip/1"));
    QVERIFY(widget->UWORDDriver());
    QVERIFY(widget->UWORDDriver() != before);
    widget->UWORDDriver()->SetValue(9000);
    // Fader on/off lights as soon as the level is above the bottom, with no pulse involved.
    QVERIFY(widget->value());
}

// The unit's switch through the link: on and off as the unit sends them.
void tst_LEDs::switchStateShown()
{
    cBytesObject mute("unit mute", 1);
    auto widget = Vespril("function=\"mute\" channelType=\"zone\"");
    QList<bool> shown;
    connect(widget.get(), &cZUNetControlWidgetBase::valueChanged, this, [&] { shown << widget->value(); });
    widget->SetOnline();
    Answer(*widget, { "unit mute" });
    WaitForBuilder();
    // The lamp is dark once the link exists and before any switch from the unit. The history is
    // then cleared so that only the two switches are recorded.
    QVERIFY(!widget->value());
    shown.clear();
    // Each change is announced, so QML redraws.
    Switch(mute, true);
    // The byte reaches the lamp through the link rather than a direct call, so the comparison
    // retries until it arrives.
    QTRY_COMPARE(shown, QList<bool> { true });
    Switch(mute, false);
    QTRY_COMPARE(shown, (QList<bool> { true, false }));
}

// AMM in-out shows the unit's state inverted (lit before any link); a scene LED is lit exactly while
// on line with the unit's scene its own.
void tst_LEDs::invertedAndSceneValues()
{
    auto amm = Tarvo("function=\"amminout\"");
    // With its switch driver still off and no link, AMM in-out shows the inverse, which is lit.
    QVERIFY(amm->value());
    amm->SwitchDriver()->SetValue(true);
    QVERIFY(!amm->value());

    // A change to AMM in-out announces the inverted state at once.
    auto mute = Tarvo("function=\"mute\"");
    QSignalSpy changes(mute.get(), &cZUNetControlWidgetBase::valueChanged);
    // Index 7 selects amminout. The lamp flips to lit without the driver changing, and
    // valueChanged fires at least once.
    for (cProperty* property : mute->AllProperties()) {
        if (property->name() == QLatin1String("Function"))
            property->setValue(QVariant(7));
    }
    QCOMPARE(mute->FunctionCode(), QStringLiteral("amminout"));
    QVERIFY(mute->value());
    QVERIFY(changes.count() >= 1);

    auto scene = Tarvo("function=\"scenerecall\" sceneNumber=\"5\"");
    scene->SetOnline();
    QVERIFY(scene->UWORDDriver());
    // A new scene LED is dark until its driver has a value.
    QVERIFY(!scene->value()); // no scene from the unit yet
    // Scene number 5 is reduced to 4, as in keys "scenerecall/11" for 12. The lamp is lit only
    // when the driver holds 4, and 5 turns it dark.
    scene->UWORDDriver()->SetValue(4);
    QVERIFY(scene->value());
    scene->UWORDDriver()->SetValue(5);
    QVERIFY(!scene->value());
    scene->UWORDDriver()->SetValue(4);
    // Going off line turns the lamp dark even though the driver still holds the matching 4.
    scene->SetOffline();
    QVERIFY(!scene->value());
}

void tst_LEDs::tapTempoFlashes()
{
    auto widget = Tarvo("function=\"taptempo\"");
    widget->SetOnline();
    // Setting the switch once lights the lamp. It then goes dark by itself within 500 ms while the
    // driver stays on.
    widget->SwitchDriver()->SetValue(true);
    QVERIFY(widget->value());
    QTRY_VERIFY_WITH_TIMEOUT(!widget->value(), 500);
}

void tst_LEDs::shortRepliesFail_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("fails");
    // Mute, the fader functions and scene need one object. Tap tempo and PAFL clear need two,
    // because their lamp follows the second.
    QTest::newRow("mute, none") << "mute" << 0 << true;
    QTest::newRow("mute, one") << "mute" << 1 << false;
    QTest::newRow("fader start, none") << "faderstart" << 0 << true;
    QTest::newRow("fader on/off, one") << "faderonoff" << 1 << false;
    QTest::newRow("scene, none") << "scenerecall" << 0 << true;
    QTest::newRow("tap tempo, one") << "taptempo" << 1 << true;
    QTest::newRow("tap tempo, two") << "taptempo" << 2 << false;
    QTest::newRow("pafl clear, one") << "paflclear" << 1 << true;
    QTest::newRow("pafl clear, two") << "paflclear" << 2 << false;
}

// A reply without the objects the function reads its state from is a failed reply: the LED is
// disabled, links nothing and keeps no pairs; a full reply after it enables it again.
void tst_LEDs::shortRepliesFail()
{
    QFETCH(QString, function);
    QFETCH(int, pairs);
    QFETCH(bool, fails);
    cValueObject a("unit a", 1);
    cValueObject b("unit b", 1);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    widget->SetOnline();
    // A full reply first, so the short reply below has links and pairs to remove.
    Answer(*widget, { "unit a", "unit b" });
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    QVERIFY(!widget->Links().empty());

    std::vector<const char*> objects { "unit a", "unit b" };
    // Resizing keeps the first `pairs` names. With 0 the reply is empty, and with 2 it is the full
    // reply again.
    objects.resize(std::size_t(pairs));
    // The trace capture starts here, so only messages from the second reply are counted.
    cTraceCapture traces;
    Answer(*widget, objects);
    WaitForBuilder();
    QCOMPARE(widget->disabled(), fails);
    QCOMPARE(widget->Links().empty(), fails);
    QCOMPARE(widget->NamesAndParameters().empty(), fails);
    QCOMPARE(traces.CountContaining(QStringLiteral("needed; widget disabled")) > 0, fails);
    if (fails) {
        // A failed reply removes the old link, so neither object shows any count from InformCount.
        QCOMPARE(InformCount(a), UWORD(0));
        QCOMPARE(InformCount(b), UWORD(0));
        // The same full reply as at the start enables the LED again.
        Answer(*widget, { "unit a", "unit b" });
        WaitForBuilder();
        QVERIFY(!widget->disabled());
    }
}

void tst_LEDs::refusedReplyDisables()
{
    auto widget = Tarvo("function=\"mute\"");
    widget->SetOnline();
    // A NameParamNotAuthenticated reply disables the LED without waiting for the builder, and the
    // pair it carries is not kept.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamNotAuthenticated, { { "unit a", PARAMETER_BASE } });
    QVERIFY(widget->disabled());
    QVERIFY(widget->Links().empty());
    QVERIFY(widget->NamesAndParameters().empty());
}

void tst_LEDs::linkThatCannotBeMadeDisables_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("objects");
    QTest::newRow("mute") << "mute" << QStringList { "no such lamp object" };
    // The lamp's own link, from the last object, reports as the press link of a button does.
    QTest::newRow("pafl clear") << "paflclear" << QStringList { "unit a", "no such lamp object" };
    QTest::newRow("fader start") << "faderstart" << QStringList { "no such fader object" };
    QTest::newRow("fader on/off") << "faderonoff" << QStringList { "no such fader object" };
}

// A lamp bound to an object the unit lacks shows disabled rather than staying dark for ever.
void tst_LEDs::linkThatCannotBeMadeDisables()
{
    QFETCH(QString, function);
    QFETCH(QStringList, objects);
    // "unit a" is the only object that exists, so every other name in the data cannot be linked.
    cValueObject a("unit a", 1);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    widget->SetOnline();
    cTraceCapture traces;
    cZUNetWidget::tNamesAndParameters pairs;
    for (const QString& object : objects)
        pairs.emplace_back(object.toStdString(), PARAMETER_BASE);
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, pairs);
    // The reply alone does not disable the LED; the link is attempted later, on the builder's
    // side.
    QVERIFY(!widget->disabled());
    WaitForBuilder();
    // The LED becomes disabled only after the builder's failed attempt, so the check retries.
    QTRY_VERIFY(widget->disabled());
    QVERIFY(traces.CountContaining(QStringLiteral("Failed to make link!")) >= 1);
    // Going off line and waiting lets the builder finish before the widget and "unit a" are
    // destroyed at the end of the slot.
    widget->SetOffline();
    WaitForBuilder();
}

void tst_LEDs::repliesAndGoingOffLineMoveEveryLink_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("lastPair");
    QTest::newRow("fader start") << "faderstart" << false;
    QTest::newRow("fader on/off") << "faderonoff" << false;
    // Tap tempo and PAFL clear link from the second object, matching "unit b" in the links data.
    QTest::newRow("tap tempo") << "taptempo" << true;
    QTest::newRow("pafl clear") << "paflclear" << true;
    QTest::newRow("mute") << "mute" << false;
    QTest::newRow("scene") << "scenerecall" << false;
}

// A second reply naming other objects first removes the link to the old ones, exactly the one made
// (the last pair's where the lamp shows the last): an LED never follows two objects. Going off line
// removes it too, and the old objects' changes no longer reach the lamp.
void tst_LEDs::repliesAndGoingOffLineMoveEveryLink()
{
    QFETCH(QString, function);
    QFETCH(bool, lastPair);
    cValueObject oldFirst("old first", 1);
    cValueObject oldLast("old last", 1);
    cValueObject newFirst("new first", 1);
    cValueObject newLast("new last", 1);
    // oldShown and newShown refer to the object that each reply's lamp link uses, chosen by
    // lastPair.
    cValueObject& oldShown = lastPair ? oldLast : oldFirst;
    cValueObject& newShown = lastPair ? newLast : newFirst;
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    widget->SetOnline();
    Answer(*widget, { "old first", "old last" });
    WaitForBuilder();
    QCOMPARE(int(widget->Links().size()), 1);
    QCOMPARE(InformCount(oldShown), UWORD(1));
    // Only the shown object has a count; the other one in the reply is left without one.
    QCOMPARE(InformCount(lastPair ? oldFirst : oldLast), UWORD(0));

    Answer(*widget, { "new first", "new last" });
    WaitForBuilder();
    QCOMPARE(int(widget->Links().size()), 1);
    // After the second reply there is still exactly one link, and its source is the new shown
    // object.
    QCOMPARE(QString::fromStdString(widget->Links().front().mSource),
        QString::fromLatin1(lastPair ? "new last" : "new first"));
    QCOMPARE(InformCount(oldFirst), UWORD(0));
    QCOMPARE(InformCount(oldLast), UWORD(0));
    QCOMPARE(InformCount(newShown), UWORD(1));

    // The old object's changes reach nothing; the new one's reach the lamp.
    if (function.startsWith(QLatin1String("fader"))) {
        SetLevel(newShown, 30000);
        QTRY_COMPARE(int(widget->UWORDDriver()->Value()), 30000);
        SetLevel(oldShown, 0);
        QTest::qWait(100);
        QCOMPARE(int(widget->UWORDDriver()->Value()), 30000);
    }

    widget->SetOffline();
    WaitForBuilder();
    // Going off line removes the last link, so no object is left with a count.
    QVERIFY(widget->Links().empty());
    QCOMPARE(InformCount(newFirst), UWORD(0));
    QCOMPARE(InformCount(newLast), UWORD(0));
}

// QTEST_MAIN provides main and runs the slots in declaration order, with initTestCase first and
// cleanupTestCase last. The moc include is needed because the Q_OBJECT class is defined in this
// .cpp file.
QTEST_MAIN(tst_LEDs)
#include "tst_leds.moc"
