// The mixer-bound text of both families on the real registry and system builder, the unit's objects
// standing in as local objects: request keys and property visibility, the pattern lists, the links
// per function, names, levels and colours as the unit sends them, replies that cannot bind, a key
// announced again, names longer than a text widget shows, going off line, attributes and demo mode.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/ZUNetTextWidgetVespril.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/BytesObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QtTest>

#include <memory>
#include <regex>

using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

namespace
{

/// The unit's answer: (object, parameter) pairs of the objects given.
cZUNetWidget::tNamesAndParameters Pairs(std::initializer_list<std::pair<const cNetObject*, int>> pairs)
{
    // Each (object, parameter) pair becomes the object's name and the parameter raised by
    // PARAMETER_BASE, so tests count parameters from 0 while the reply carries them as the unit
    // numbers them; for example { &unit, 1 } gives (unit's name, PARAMETER_BASE + 1).
    cZUNetWidget::tNamesAndParameters list;
    for (const auto& pair : pairs)
        list.emplace_back(pair.first->GetName(), UWORD(PARAMETER_BASE + pair.second));
    return list;
}

/// The widget's recorded links as "source/parameter > destination", parameters counted from 0.
QStringList LinkTexts(const cZUNetWidget& widget)
{
    // Builds one text per recorded link, in the widget's own order, so a test can compare the
    // whole list with QCOMPARE and see which link differs.
    QStringList texts;
    for (const cZUNetWidget::sLink& link : widget.Links()) {
        // The source parameter is printed less PARAMETER_BASE, so the digit matches the number
        // given to Pairs; for example a link from parameter PARAMETER_BASE + 2 of "unit A" reads
        // "unit A/2 > …".
        QString text = QStringLiteral("%1/%2 > %3")
                           .arg(QString::fromStdString(link.mSource))
                           .arg(int(link.mSourceParameter) - int(PARAMETER_BASE))
                           .arg(QString::fromStdString(link.mDestination));
        // The note is added when the link is not Sync, is two-way, or lands anywhere but the
        // destination's PARAMETER_BASE, so an expected text without it asserts all three at once.
        if (!link.mSync || link.mBidirect || link.mDestinationParameter != PARAMETER_BASE)
            text += QStringLiteral(" (not a Sync link to the driver)");
        texts << text;
    }
    return texts;
}

// Sets the unit object's bytes between SyscallMessagesPollLock and SyscallMessagesPollUnLock, so
// each change is made under that lock; tests then wait with QTRY_ for the widget to show it.
void Send(cBytesObject& unit, UWORD parameter, const QByteArray& bytes)
{
    SyscallMessagesPollLock();
    unit.SetBytes(parameter, bytes);
    SyscallMessagesPollUnLock();
}

QByteArray Word(int value)
{
    // Two bytes, high byte first; for example 40000 gives 0x9C then 0x40, and 32768 gives 0x80
    // then 0x00.
    QByteArray word(2, '\0');
    word[0] = char(value >> 8);
    word[1] = char(value & 0xFF);
    return word;
}

} // namespace

// Cases share one application and one config holding a single unit made in initTestCase; each case
// builds its widgets through Make, and cases that go on line pass their own id so driver names do
// not clash.
class tst_ZUNetTextWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void requestKeysAndVisibility_data();
    void requestKeysAndVisibility();
    void patterns_data();
    void patterns();
    void everyKeyHasItsPattern_data();
    void everyKeyHasItsPattern();
    void levelTexts_data();
    void levelTexts();
    void linksPerFunction_data();
    void linksPerFunction();
    void valuesAsTheUnitSendsThem();
    void repliesThatCannotBind_data();
    void repliesThatCannotBind();
    void keyAnnouncedAgain();
    void longNamesCut();
    void changesWhileOnline();
    void offline_data();
    void offline();
    void attributes_data();
    void attributes();
    void demoMode_data();
    void demoMode();

private:
    // Builds a widget of the first family unless vespril is set; id is both the element's id and
    // the widget id given to WidgetTest::Make.
    std::unique_ptr<cZUNetTextWidget> Make(const QString& attributes, bool vespril = false, int id = 1);

    cStartedNetwork mNetwork;
    // Created in initTestCase and destroyed in cleanupTestCase; the config is built from this
    // application's pointer, so the config must go first.
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_ZUNetTextWidget::initTestCase()
{
    // The application must exist before the config, which is handed its pointer.
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    // The widgets Make builds all name unitId 0; the unit is given mConfig as its last argument.
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.52"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    // A negative result means the unit was not taken, and the whole case stops here rather than
    // building every widget against a missing unit.
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_ZUNetTextWidget::cleanupTestCase()
{
    // Reset in the reverse of the order of creation, so the config never outlives the application
    // it was built with.
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetTextWidget> tst_ZUNetTextWidget::Make(const QString& attributes, bool vespril, int id)
{
    // For example Make("function=\"scenename\"", false, 21) builds <Widget id="21" type="t"
    // unitId="0" function="scenename"/>.
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"t\" unitId=\"0\" %2/>").arg(id).arg(attributes);
    if (vespril)
        return WidgetTest::Make<cZUNetTextWidgetVespril>(element, id, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetTextWidgetTarvo>(element, id, nullptr, *mConfig);
}

void tst_ZUNetTextWidget::requestKeysAndVisibility_data()
{
    // Numbers in the keys are one less than the attributes: channelNumber 3 gives "/2"; with no
    // channelNumber the key ends in "/0".
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");
    // Shown: Channel Colour/Type/Number, Level Type, Dest Channel Type/Number, Scene Number.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("frame");

    // No attributes at all: a channel name of a dca, first channel, frame shown.
    QTest::newRow("defaults") << false << ""
                              << "channelname/dca/0"
                              << "C--" << true;
    QTest::newRow("stereo aux 3") << false << "channelType=\"staux\" channelNumber=\"3\""
                                  << "channelname/staux/2"
                                  << "C--" << true;
    QTest::newRow("main level") << false << "function=\"channellevel\" channelType=\"main\""
                                << "channellevel/mainlevel/main/0"
                                << "CL-" << true;
    QTest::newRow("send level")
        << false
        << "function=\"channellevel\" levelType=\"sendlevel\" channelType=\"ip\" channelNumber=\"5\" "
           "destChannelType=\"stmtx\" destChannelNumber=\"2\""
        << "channellevel/sendlevel/ip/4/stmtx/1"
        << "CLD" << true;
    // A scene shows no frame even when showBorderColour asks for one.
    QTest::newRow("scene, frame asked for") << false << "function=\"scenename\" showBorderColour=\"on\""
                                            << "scenename/0"
                                            << "--S" << false;
    QTest::newRow("scene 500") << false << "function=\"scenename\" sceneNumber=\"500\""
                               << "scenename/499"
                               << "--S" << false;
    // channelNumber 0 is not raised to 1, so the key ends in -1.
    QTest::newRow("channel 0, stored as it is") << false << "channelNumber=\"0\""
                                                << "channelname/dca/-1"
                                                << "C--" << true;
    // Codes the widget does not know fall back to the defaults' function and channel type.
    QTest::newRow("unknown codes") << false << "function=\"mute\" channelType=\"zone\" levelType=\"x\""
                                   << "channelname/dca/0"
                                   << "C--" << true;
    QTest::newRow("frame off") << false << "showBorderColour=\"off\""
                               << "channelname/dca/0"
                               << "C--" << false;
    // Any frame value other than off is read as on, as far as these rows show.
    QTest::newRow("frame yes reads as on") << false << "showBorderColour=\"yes\""
                                           << "channelname/dca/0"
                                           << "C--" << true;
    QTest::newRow("second family, crosspoint")
        << true
        << "function=\"channellevel\" levelType=\"sendlevel\" channelType=\"ip\" destChannelType=\"zone\" "
           "destChannelNumber=\"4\""
        << "channellevel/sendlevel/ip/0/zone/3"
        << "CLD" << true;
    // A main level in the second family leaves the destination out of the key even when
    // destChannelType and destChannelNumber are set.
    QTest::newRow("second family, level") << true
                                          << "function=\"channellevel\" channelType=\"ip\" destChannelType=\"zone\" "
                                             "destChannelNumber=\"4\""
                                          << "channellevel/mainlevel/ip/0"
                                          << "CL-" << true;
    QTest::newRow("second family, preset") << true << "function=\"scenename\" sceneNumber=\"3\""
                                           << "scenename/2"
                                           << "--S" << false;
    // staux is not a channel type of the second family, so the type falls back to controlgrp.
    QTest::newRow("second family, no such channel type") << true << "channelType=\"staux\""
                                                         << "channelname/controlgrp/0"
                                                         << "C--" << true;
}

void tst_ZUNetTextWidget::requestKeysAndVisibility()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(bool, frame);
    auto widget = Make(attributes, vespril);
    QCOMPARE(QString::fromStdString(widget->RequestKey()), key);
    // shown encodes three places: 'C' shows the channel colour, type and number; 'L' the level
    // type; 'D' the destination type and number, or 'S' the scene number.
    const bool channel = shown[0] == 'C';
    QCOMPARE(widget->mChannelColour.visible(), channel);
    QCOMPARE(widget->mChannelType.visible(), channel);
    QCOMPARE(widget->mChannelNumber.visible(), channel);
    QCOMPARE(widget->mLevelType.visible(), shown[1] == 'L');
    QCOMPARE(widget->mDestChannelType.visible(), shown[2] == 'D');
    QCOMPARE(widget->mDestChannelNumber.visible(), shown[2] == 'D');
    QCOMPARE(widget->mSceneNumber.visible(), shown[2] == 'S');
    QCOMPARE(widget->showChannelColour(), frame);
    // The type string tells the two families apart.
    QCOMPARE(widget->Type(), vespril ? QStringLiteral("vsp_zunet_text") : QStringLiteral("zunet_text"));
}

void tst_ZUNetTextWidget::patterns_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("pattern");

    // The first family's 169 patterns: names of its 12 channel types at 0 to 11, main levels at 12
    // to 23, sends for every source and destination type at 24 to 167 (12 × 12 = 144), and the
    // scene name last at 168.
    QTest::newRow("first") << false << 169 << 0 << "channelname/dca/\\d+";
    QTest::newRow("last name") << false << 169 << 11 << "channelname/fxret/\\d+";
    QTest::newRow("first level") << false << 169 << 12 << "channellevel/mainlevel/dca/\\d+";
    QTest::newRow("first send") << false << 169 << 24 << "channellevel/sendlevel/dca/\\d+/dca/\\d+";
    QTest::newRow("second send") << false << 169 << 25 << "channellevel/sendlevel/dca/\\d+/ip/\\d+";
    QTest::newRow("last send") << false << 169 << 167 << "channellevel/sendlevel/fxret/\\d+/fxret/\\d+";
    QTest::newRow("scene") << false << 169 << 168 << "scenename/\\d+";
    // The second family has 16 patterns, with presets last at 15.
    QTest::newRow("second family, first") << true << 16 << 0 << "channelname/controlgrp/\\d+";
    QTest::newRow("second family, zone level") << true << 16 << 5 << "channellevel/mainlevel/zone/\\d+";
    QTest::newRow("second family, crosspoint") << true << 16 << 9 << "channellevel/sendlevel/ip/\\d+/controlgrp/\\d+";
    QTest::newRow("second family, preset") << true << 16 << 15 << "scenename/\\d+";
}

void tst_ZUNetTextWidget::patterns()
{
    QFETCH(bool, vespril);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, pattern);
    // The list is taken by value before the temporary widget is destroyed.
    const std::list<std::string> patterns = Make(QString(), vespril)->GetAllObjectRequestRegExps();
    QCOMPARE(int(patterns.size()), count);
    QCOMPARE(QString::fromStdString(*std::next(patterns.begin(), index)), pattern);
    // The static list and the instance list must be identical, in the same order.
    QCOMPARE(vespril ? cZUNetTextWidgetVespril::GetAllObjectRequestRegExpsStatic()
                     : cZUNetTextWidgetTarvo::GetAllObjectRequestRegExpsStatic(),
        patterns);
}

void tst_ZUNetTextWidget::everyKeyHasItsPattern_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::newRow("large family") << false;
    QTest::newRow("second family") << true;
}

// Every key a widget of the family can send is matched by exactly one of its family's patterns.
void tst_ZUNetTextWidget::everyKeyHasItsPattern()
{
    // Every combination of function, level type and channel type is tried, so a key with no
    // pattern, or with two, fails and prints the key.
    QFETCH(bool, vespril);
    auto widget = Make(QString(), vespril);
    std::vector<std::regex> patterns;
    for (const std::string& pattern : widget->GetAllObjectRequestRegExps())
        patterns.emplace_back(pattern);
    // The loops take their bounds from the widget's own code tables, so adding a code adds its
    // keys to the check.
    const int functions = widget->GetFunctionTypeToCodes().size();
    const int levels = widget->GetLevelTypeIndexToCodes().size();
    const int types = widget->GetChannelTypeIndexToCodes().size();
    int keys = 0;
    for (int f = 0; f < functions; ++f) {
        for (int l = 0; l < levels; ++l) {
            for (int t = 0; t < types; ++t) {
                widget->mFunction.setIntValue(f);
                widget->mLevelType.setIntValue(l);
                widget->mChannelType.setIntValue(t);
                // The destination type runs the other way, so sends pair different types; with 12
                // types, type 0 is paired with type 11.
                widget->mDestChannelType.setIntValue(types - 1 - t);
                // The numbers differ per pass (7, 8, … and 100, 101, …), so the patterns' \d+ must
                // match more than one digit.
                widget->mChannelNumber.SetIntValue(t + 7);
                widget->mSceneNumber.SetIntValue(t + 100);
                const std::string key = widget->RequestKey();
                const auto matches = std::count_if(patterns.begin(), patterns.end(),
                    [&key](const std::regex& pattern) { return std::regex_match(key, pattern); });
                QVERIFY2(matches == 1, key.c_str());
                ++keys;
            }
        }
    }
    // Guards against empty code tables, which would let the loops pass without checking anything.
    QVERIFY(keys > 0);
}

void tst_ZUNetTextWidget::levelTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    const QString unchanged = QStringLiteral("before");
    // Read from the rows: 32768 is 0 dB and 256 steps make one dB; 0 shows -Inf.
    QTest::newRow("off") << 0 << "-Inf";
    // (1 − 32768) / 256 is about -127.996, shown as -128.0 dB.
    QTest::newRow("lowest") << 1 << "-128.0 dB";
    // 32768 − 3072 − 128 = 29568, that is 12.5 dB below 0 dB.
    QTest::newRow("-12.5 dB") << 32768 - 12 * 256 - 128 << "-12.5 dB";
    // One step below 0 dB, -1/256 dB, still shows 0.0 dB at one decimal.
    QTest::newRow("just below 0 dB") << 32767 << "0.0 dB";
    QTest::newRow("0 dB") << 32768 << "0.0 dB";
    // 35328 = 32768 + 10 × 256, the highest value shown.
    QTest::newRow("+10 dB") << 35328 << "10.0 dB";
    // Values above +10 dB, and 65535 for no value yet, leave the text untouched and report false.
    QTest::newRow("above +10 dB") << 35329 << unchanged;
    QTest::newRow("no value yet") << 65535 << unchanged;
}

void tst_ZUNetTextWidget::levelTexts()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QString shown = QStringLiteral("before");
    // LevelText reports whether it wrote the text; only rows expecting a new text expect true.
    QCOMPARE(cZUNetTextWidget::LevelText(UWORD(value), shown), text != QLatin1String("before"));
    QCOMPARE(shown, text);
}

void tst_ZUNetTextWidget::linksPerFunction_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QStringList>("links");
    // Inform counts of unit A's parameters 0..2, then of unit B's parameter 0.
    QTest::addColumn<QList<int>>("informs");

    // Three pairs for a name: colour from pair 0 and text from pair 2; pair 1 gets no link and
    // informs nothing.
    QTest::newRow("name: colour, then the first object's name parameter")
        << "" << QStringList { "unit A/0 > zunet_text colour 21", "unit A/2 > zunet_text text 21" }
        << QList<int> { 1, 0, 1, 0 };
    // Two pairs for a level: colour from unit A's parameter 0 and the level from unit B's
    // parameter 0.
    QTest::newRow("level: colour, then the last pair")
        << "function=\"channellevel\""
        << QStringList { "unit A/0 > zunet_text colour 21", "unit B/0 > zunet_text uword 21" }
        << QList<int> { 1, 0, 0, 1 };
    // A scene links only its first pair, to text; no colour driver is linked.
    QTest::newRow("scene: the first pair only")
        << "function=\"scenename\"" << QStringList { "unit A/0 > zunet_text text 21" } << QList<int> { 1, 0, 0, 0 };
}

// The links of each function, in their order, each a Sync link one way to the driver; the unit's
// objects inform the drivers they name.
void tst_ZUNetTextWidget::linksPerFunction()
{
    QFETCH(QString, attributes);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, informs);
    // Unit A answers with up to three parameters and unit B with one, so a level's two pairs come
    // from different objects.
    cBytesObject unitA("unit A", 3);
    cBytesObject unitB("unit B", 1);
    // Id 21 makes the drivers' names end in "21", as in the expected link texts.
    auto widget = Make(attributes, false, 21);
    // Links are made only once the widget is on line.
    widget->SetOnline();
    QVERIFY(widget->IsOnline());
    QCOMPARE(QString::fromLatin1(widget->ColourDriver()->GetName()), QStringLiteral("zunet_text colour 21"));
    // A name's middle pair is not read; a level's last pair is another object's.
    const bool level = widget->FunctionCode() == QLatin1String("channellevel");
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved,
        level ? Pairs({ { &unitA, 0 }, { &unitB, 0 } }) : Pairs({ { &unitA, 0 }, { &unitA, 1 }, { &unitA, 2 } }));
    QCOMPARE(LinkTexts(*widget), links);
    // Links are made by the builder, so inform counts are read only after it has run.
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    QCOMPARE(
        (QList<int> { InformCount(unitA, 0), InformCount(unitA, 1), InformCount(unitA, 2), InformCount(unitB, 0) }),
        informs);
    // Going off line undoes every link; after the builder runs no unit parameter informs a driver.
    widget->SetOffline();
    WaitForBuilder();
    QCOMPARE(
        (QList<int> { InformCount(unitA, 0), InformCount(unitA, 2), InformCount(unitB, 0) }), (QList<int> { 0, 0, 0 }));
}

// Names (UTF-8), colours and levels reach the view as the unit sends them, each change told once.
void tst_ZUNetTextWidget::valuesAsTheUnitSendsThem()
{
    cBytesObject unit("unit channel", 2);
    // The colour is set before the widget exists, so the first value the unit holds must reach the
    // view once bound.
    Send(unit, 0, QByteArray(1, char(4)));
    // The name is sent as UTF-8 bytes ending in NUL; the accents must come out as two é.
    Send(unit, 1, QByteArray("Vocals \xC3\xA9t\xC3\xA9") + '\0');
    auto widget = Make(QString(), false, 22);
    // Before going on line the frame is dark grey.
    QCOMPARE(widget->channelColour(), QStringLiteral("darkgrey"));
    widget->SetOnline();
    QSignalSpy text(widget.get(), &cZUNetTextWidget::textChanged);
    QSignalSpy colour(widget.get(), &cZUNetTextWidget::channelColourChanged);
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs({ { &unit, 0 }, { &unit, 1 } }));
    QTRY_COMPARE(widget->text(), QStringLiteral("Vocals été"));
    QTRY_COMPARE(widget->channelColour(), QStringLiteral("blue"));
    // The first name produced exactly one textChanged, however the bytes arrived.
    QCOMPARE(text.count(), 1);
    Send(unit, 1, QByteArray("Choir") + '\0');
    Send(unit, 0, QByteArray(1, char(6)));
    QTRY_COMPARE(widget->text(), QStringLiteral("Choir"));
    QTRY_COMPARE(widget->channelColour(), QStringLiteral("cyan"));
    QCOMPARE(text.count(), 2);
    // A colour the unit has no name for.
    Send(unit, 0, QByteArray(1, char(9)));
    QTRY_COMPARE(colour.count(), 3);
    QCOMPARE(widget->channelColour(), QStringLiteral("darkgrey"));

    // The level of a fader: shown from its first value at or below +10 dB.
    widget->mFunction.setIntValue(1);
    QVERIFY(widget->LevelDriver() && !widget->TextDriver());
    // 40000 is above 35328 (+10 dB), so the text stays as it was, "Choir".
    Send(unit, 1, Word(40000));
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs({ { &unit, 0 }, { &unit, 1 } }));
    WaitForBuilder();
    QCOMPARE(widget->LevelDriver()->Value(), UWORD(40000));
    QCOMPARE(widget->text(), QStringLiteral("Choir"));
    // 32768 − 768 is 3 dB below 0 dB.
    Send(unit, 1, Word(32768 - 3 * 256));
    QTRY_COMPARE(widget->text(), QStringLiteral("-3.0 dB"));
    Send(unit, 1, Word(0));
    QTRY_COMPARE(widget->text(), QStringLiteral("-Inf"));

    // A scene's name, without a frame.
    widget->mFunction.setIntValue(2);
    QVERIFY(!widget->showChannelColour());
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs({ { &unit, 1 } }));
    Send(unit, 1, QByteArray("Evening") + '\0');
    QTRY_COMPARE(widget->text(), QStringLiteral("Evening"));
    widget->SetOffline();
    WaitForBuilder();
}

void tst_ZUNetTextWidget::repliesThatCannotBind_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pairs");

    // status is the reply's code and pairs is how many of the two good pairs it keeps; 1 and 2 are
    // failed codes, 0 with too few pairs is a reply too short.
    QTest::newRow("failed") << "" << 2 << 2;
    QTest::newRow("name, no pairs") << "" << 0 << 0;
    QTest::newRow("name, one pair") << "" << 0 << 1;
    QTest::newRow("level, one pair") << "function=\"channellevel\"" << 0 << 1;
    QTest::newRow("level, failed") << "function=\"channellevel\"" << 1 << 2;
    QTest::newRow("scene, no pairs") << "function=\"scenename\"" << 0 << 0;
}

// A failed reply, or one too short for the function, clears the text and disables the widget
// without reading past the list's end; the next good reply enables it and links again.
void tst_ZUNetTextWidget::repliesThatCannotBind()
{
    QFETCH(QString, attributes);
    QFETCH(int, status);
    QFETCH(int, pairs);
    cBytesObject unit("unit short", 2);
    const auto good = Pairs({ { &unit, 0 }, { &unit, 1 } });
    auto widget = Make(attributes, false, 23);
    widget->SetOnline();
    // A good reply first, so the bad one must also undo its links.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, good);
    widget->SetText(QStringLiteral("shown"));
    // The first pairs of the good answer; for example pairs 1 keeps only (unit short,
    // PARAMETER_BASE + 0).
    cZUNetWidget::tNamesAndParameters reply(good.begin(), std::next(good.begin(), pairs));
    widget->NetObjectNamesAndParametersReceived(Quendle::eRequestNameParamStatusCode(status), reply);
    QVERIFY(widget->disabled());
    // The text set just above is cleared, so a stale value is not left on show.
    QCOMPARE(widget->text(), QString());
    QVERIFY(widget->Links().empty());
    QVERIFY(widget->NamesAndParameters().empty());
    WaitForBuilder();
    // Neither parameter informs anything: the links of the earlier good reply were undone.
    QCOMPARE(InformCount(unit, 0) + InformCount(unit, 1), 0);

    // The same good reply again re-enables the widget and links it.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, good);
    QVERIFY(!widget->disabled());
    QVERIFY(!widget->Links().empty());
    widget->SetOffline();
    WaitForBuilder();
}

// The same key answered again (the unit announces it anew): the links of the first answer are undone
// before the second's are made, so each unit object informs each driver once.
void tst_ZUNetTextWidget::keyAnnouncedAgain()
{
    cBytesObject unit("unit again", 2);
    auto widget = Make(QString(), false, 24);
    widget->SetOnline();
    const auto pairs = Pairs({ { &unit, 0 }, { &unit, 1 } });
    // Three identical answers in a row.
    for (int i = 0; i < 3; ++i)
        widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, pairs);
    // Still two links, not six: each answer replaces the last.
    QCOMPARE(widget->Links().size(), std::size_t(2));
    WaitForBuilder();
    QCOMPARE(InformCount(unit, 0), 1);
    QCOMPARE(InformCount(unit, 1), 1);
    // The links of the last answer carry values.
    Send(unit, 1, QByteArray("Drums") + '\0');
    QTRY_COMPARE(widget->text(), QStringLiteral("Drums"));
    widget->SetOffline();
    WaitForBuilder();
    // Off line every link is gone.
    QCOMPARE(InformCount(unit, 0) + InformCount(unit, 1), 0);
}

// A name as long as a message can carry is cut to what a text widget keeps, never inside a
// surrogate pair, and kept as the unit wrote it (markup is text).
void tst_ZUNetTextWidget::longNamesCut()
{
    cBytesObject unit("unit long", 2);
    auto widget = Make(QString(), false, 25);
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs({ { &unit, 0 }, { &unit, 1 } }));
    WaitForBuilder();
    // Markup is sent as plain bytes and must come back as text, unchanged.
    const QByteArray markup = "<img src=\"http://10.77.0.9/x.png\">";
    // 60000 bytes plus the markup and a NUL exceed what the text keeps, so the text must be cut to
    // kMaxTextLength.
    Send(unit, 1, markup + QByteArray(60000, 'n') + '\0');
    QTRY_COMPARE(widget->text().size(), cZUNetTextWidget::kMaxTextLength);
    QVERIFY(widget->text().startsWith(QString::fromLatin1(markup)));

    // A character outside the basic plane across the bound goes whole.
    const QByteArray clef = "\xF0\x9D\x84\x9E";
    // kMaxTextLength − 1 letters plus the pair would end one past the bound, so the whole
    // character is dropped, leaving kMaxTextLength − 1.
    Send(unit, 1, QByteArray(cZUNetTextWidget::kMaxTextLength - 1, 'a') + clef + '\0');
    QTRY_COMPARE(widget->text().size(), cZUNetTextWidget::kMaxTextLength - 1);
    // The last kept unit must not be a lone high surrogate.
    QVERIFY(!widget->text().at(widget->text().size() - 1).isHighSurrogate());
    // kMaxTextLength − 2 letters plus the pair fit exactly, so the pair is kept and the length is
    // kMaxTextLength.
    widget->SetText(QString(cZUNetTextWidget::kMaxTextLength - 2, 'b') + QString::fromUtf8(clef));
    QCOMPARE(widget->text().size(), cZUNetTextWidget::kMaxTextLength);
    widget->SetOffline();
    WaitForBuilder();
}

// While on line a change of what the widget shows asks again with new drivers; off line it only
// changes the settings.
void tst_ZUNetTextWidget::changesWhileOnline()
{
    auto widget = Make(QString(), false, 26);
    // Off line the change only updates the setting; no driver is made.
    widget->mChannelNumber.SetIntValue(4);
    QVERIFY(!widget->ColourDriver());
    widget->SetOnline();
    // QPointer reads null once the old driver is deleted, so the check after the change holds
    // either way.
    QPointer<cZUNetUBYTEDriver> colour = widget->ColourDriver();
    QVERIFY(colour && widget->TextDriver() && !widget->LevelDriver());
    // Channel 5 on line: new drivers replace the old.
    widget->mChannelNumber.SetIntValue(5);
    // Retired: gone, or no longer the widget's.
    QVERIFY(widget->ColourDriver() && (!colour || colour->parent() != widget.get()));
    // channelNumber 5 gives "/4" in the key.
    QCOMPARE(widget->RequestKey(), std::string("channelname/dca/4"));
    widget->mFunction.setIntValue(1);
    // Function 1 makes a level driver instead of a text driver.
    QVERIFY(widget->LevelDriver() && !widget->TextDriver());
    colour = widget->ColourDriver();
    // Level type 1 is a send, so the destination number becomes visible, and the drivers are made
    // again.
    widget->mLevelType.setIntValue(1);
    QVERIFY(widget->ColourDriver() && (!colour || colour->parent() != widget.get()));
    QVERIFY(widget->mDestChannelNumber.visible());
    widget->SetOffline();
    WaitForBuilder();
}

void tst_ZUNetTextWidget::offline_data()
{
    QTest::addColumn<QString>("function");
    QTest::newRow("name") << "channelname";
    QTest::newRow("level") << "channellevel";
}

// Off line the drivers are fresh and unlinked: a name goes, a level stays, the frame is dark grey.
void tst_ZUNetTextWidget::offline()
{
    QFETCH(QString, function);
    cBytesObject unit("unit offline", 2);
    auto widget = Make(QStringLiteral("function=\"%1\"").arg(function), false, 27);
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs({ { &unit, 0 }, { &unit, 1 } }));
    WaitForBuilder();
    Send(unit, 0, QByteArray(1, char(2)));
    // A level gets 0 dB as a word and a name gets "Bass", so either way the text becomes
    // non-empty.
    Send(unit, 1, widget->LevelDriver() ? Word(32768) : QByteArray("Bass") + '\0');
    // Colour code 2 shows green.
    QTRY_COMPARE(widget->channelColour(), QStringLiteral("green"));
    QTRY_VERIFY(!widget->text().isEmpty());
    const QString shown = widget->text();
    widget->SetOffline();
    QVERIFY(!widget->IsOnline());
    // Off line the frame returns to dark grey.
    QCOMPARE(widget->channelColour(), QStringLiteral("darkgrey"));
    // A level's text stays; a name's text is cleared.
    QCOMPARE(widget->text(), widget->LevelDriver() ? shown : QString());
    QVERIFY(widget->Links().empty());
    WaitForBuilder();
    QCOMPARE(InformCount(unit, 0) + InformCount(unit, 1), 0);
}

void tst_ZUNetTextWidget::attributes_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("textColour");
    QTest::addColumn<QString>("backgroundColour");
    QTest::addColumn<QString>("font");

    // Defaults: black text, a transparent white background and the lato font.
    QTest::newRow("defaults") << false << ""
                              << "#000000"
                              << "#00ffffff"
                              << "lato";
    QTest::newRow("all set")
        << false
        << "textColour=\"#12ab34\" backgroundColour=\"#80102030\" textFont=\"ibmplexmono\" function=\"channellevel\" "
           "levelType=\"sendlevel\" destChannelType=\"fxret\" destChannelNumber=\"7\" sceneNumber=\"9\" "
           "showBorderColour=\"off\" channelType=\"stgrp\" channelNumber=\"12\""
        << "#12ab34"
        << "#80102030"
        << "ibmplexmono";
    // Values that are not colours leave the defaults in place.
    QTest::newRow("not colours") << false << "textColour=\"nonsense\" backgroundColour=\"#12\""
                                 << "#000000"
                                 << "#00ffffff"
                                 << "lato";
    // A named colour is read as that colour.
    QTest::newRow("colour names") << true << "textColour=\"red\" function=\"scenename\" sceneNumber=\"3\""
                                  << "#ff0000"
                                  << "#00ffffff"
                                  << "lato";
}

void tst_ZUNetTextWidget::attributes()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, textColour);
    QFETCH(QString, backgroundColour);
    QFETCH(QString, font);
    auto widget = Make(attributes, vespril);
    // Compared as QColor, so "#12ab34" and "red" match however textColour spells them.
    QCOMPARE(QColor(widget->textColour()), QColor(textColour));
    // Compared as rgba, so the alpha of "#80102030" counts.
    QCOMPARE(widget->mBackgroundColour.ColourValue().rgba(), QColor(backgroundColour).rgba());
    QCOMPARE(widget->textFont(), font);
    // Writing the widget out and reading it back must leave no differences.
    QVERIFY(WidgetTest::RoundTripDifferences(*widget, *Make(QString(), vespril)).isEmpty());
    // The editor's order, after the Unit.
    QStringList labels;
    for (const cProperty* property : widget->AllProperties())
        labels << property->name();
    QCOMPARE(labels.first(), QStringLiteral("Unit"));
    // Properties from Font on must keep this order; only the last name changes between families.
    QCOMPARE(labels.mid(labels.indexOf(QStringLiteral("Font"))).join(", "),
        QStringList({ "Font", "Text Colour", "Background Colour", "Function", "Channel Colour", "Level Type",
                        "Channel Type", "Channel Number", "Dest Channel Type", "Dest Channel Number",
                        vespril ? "Preset Number" : "Scene Number" })
            .join(", "));
}

void tst_ZUNetTextWidget::demoMode_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");

    QTest::newRow("input name") << false << "channelType=\"ip\" channelNumber=\"3\""
                                << "Input 3"
                                << "yellow";
    QTest::newRow("level") << false << "function=\"channellevel\" channelNumber=\"8\""
                           << "0.0 dB"
                           << "red";
    QTest::newRow("scene") << false << "function=\"scenename\" sceneNumber=\"4\""
                           << "Scene 4"
                           << "darkgrey";
    QTest::newRow("preset") << true << "function=\"scenename\" sceneNumber=\"2\""
                            << "Preset 2"
                            << "darkgrey";
    QTest::newRow("zone") << true << "channelType=\"zone\" channelNumber=\"2\""
                          << "Zone 2"
                          << "green";
}

void tst_ZUNetTextWidget::demoMode()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    auto widget = Make(attributes, vespril);
    // Demo mode shows a made-up value for each function and channel type, without going on line.
    widget->SetWidgetToDemoMode();
    QCOMPARE(widget->text(), text);
    QCOMPARE(widget->channelColour(), colour);
    // Demo mode leaves the widget enabled.
    QVERIFY(!widget->disabled());
}

QTEST_MAIN(tst_ZUNetTextWidget)
#include "tst_zunettextwidget.moc"
