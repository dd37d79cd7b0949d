// The indicators of both unit families as a person sees them in the whole runner: the program entry
// with its real window in this process, the unit program of the tests as a separate process on the
// test network serving a stored layout laid out as a meter bridge and status panel: bar, chromatic
// and gain-reduction meters on its meter objects (some sending by stream, some by datagram), LEDs
// and panel LEDs on its mutes and a gain, and texts showing its channel names and a fader level.
// What the views show follows the unit; a meter on a hidden tab costs the unit no link; a unit killed
// and started again under the shown content brings every indicator back with the unit's state, and
// no meter shows a level from before while the unit is gone.
// Qt Test's window mouse helpers must reach the QGuiApplication (see RunnerInProcess.h).
#undef QT_WIDGETS_LIB

#include "tests/Quendle/Runner/endtoend/RunnerEndToEnd.h"

#include "tests/support/HexData.h"
#include "tests/support/QmlWarnings.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/quendle/QuendleUnit.h"
#include "tests/support/quendle/UnitObjectKit.h"

#include <QColor>
#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>

namespace
{

constexpr int kSlow = cRunnerInProcess::kSlow;

// The stored layout's widgets (indicators.xml) and the unit objects they show.
constexpr int kLargeMeter = 10; // MeterIn1, stream
constexpr int kSecondMeter = 11; // MeterZone1, datagrams
constexpr int kLargeChromatic = 20; // MeterGrp1, datagrams
constexpr int kSecondChromatic = 21; // MeterIn2, stream
constexpr int kLargeReduction = 30; // GrIn1 (stream) and Ch1CompOn
constexpr int kSecondReduction = 31; // GrZone1 (datagrams) and Zone1LimOn, a limiter: read inverted
constexpr int kLargeLed = 40; // Ch1Mute
constexpr int kSecondLed = 41; // Zone1Mute
constexpr int kLargePanelLed = 45; // fader on/off of Ch1Gain
constexpr int kSecondPanelLed = 46; // Ch2Mute
constexpr int kLargeName = 50; // Ch1Strip
constexpr int kSecondName = 51; // Zone1Strip
constexpr int kLevelText = 52; // Ch1Gain, framed in Ch1Strip's colour
constexpr int kTabs = 60;
constexpr int kHiddenMeter = 62; // MeterIn3, on the tab not shown
// Every indicator in sight.
const int kShown[] = { kLargeMeter, kSecondMeter, kLargeChromatic, kSecondChromatic, kLargeReduction, kSecondReduction,
    kLargeLed, kSecondLed, kLargePanelLed, kSecondPanelLed, kLargeName, kSecondName, kLevelText };

// The bar meter's empty bar, and the gain-reduction meter's level of no reduction.
constexpr double kEmptyDb = -40;
constexpr double kNoReduction = 18;

constexpr int kGainZeroDb = 0x8000;
constexpr int kGainLow = 30208; // -10 dB

/// The meter objects, the widgets showing them and how each sends.
struct sMeter {
    int mId;
    const char* mObject;
    bool mDatagram;
};
const sMeter kMeters[] = {
    { kLargeMeter, "MeterIn1", false },
    { kSecondMeter, "MeterZone1", true },
    { kLargeChromatic, "MeterGrp1", true },
    { kSecondChromatic, "MeterIn2", false },
    { kLargeReduction, "GrIn1", false },
    { kSecondReduction, "GrZone1", true },
    { kHiddenMeter, "MeterIn3", false },
};

/// What the mixer holds when the unit starts.
struct sMixer {
    int mChannelMute = 1;
    int mZoneMute = 0;
    int mSecondMute = 0;
    int mGain = kGainZeroDb;
    int mCompressorIn = 1;
    int mLimiterIn = 1; // the limiter's state object holds 1 when it is out
    QString mChannelName = QStringLiteral("Lectern");
    int mChannelColour = 2; // green
    QString mZoneName = QStringLiteral("Foyer");
    int mZoneColour = 4; // blue
};

/// The default unit with the objects the layout's indicators bind to, and their request keys.
QJsonObject Description(const sMixer& mixer)
{
    QJsonObject description = cQuendleUnit::DefaultDescription();
    QJsonObject keys = description.value(QStringLiteral("keys")).toObject();
    QJsonArray objects = description.value(QStringLiteral("objects")).toArray();
    auto object = [&](const char* name, int size, int value) {
        objects.append(
            QJsonObject { { "name", QLatin1String(name) }, { "parameters", 1 }, { "size", size }, { "value", value } });
    };
    auto key = [&](const char* path, std::initializer_list<const char*> names) {
        QJsonArray pairs;
        for (const char* name : names)
            pairs.append(cQuendleUnit::Key(QLatin1String(name)).at(0));
        keys.insert(QLatin1String(path), pairs);
    };
    object("Ch1Mute", 1, mixer.mChannelMute);
    object("Zone1Mute", 1, mixer.mZoneMute);
    object("Ch2Mute", 1, mixer.mSecondMute);
    object("Ch1Gain", 2, mixer.mGain);
    object("Ch1CompOn", 1, mixer.mCompressorIn);
    object("Zone1LimOn", 1, mixer.mLimiterIn);
    key("mute/ip/0", { "Ch1Mute" });
    key("mute/zone/0", { "Zone1Mute" });
    key("mute/ip/1", { "Ch2Mute" });
    key("faderonoff/ip/0", { "Ch1Gain" });
    key("meter/postpre/ip/0", { "MeterIn1" });
    key("meter/postfad/zone/0", { "MeterZone1" });
    key("meter/postfad/grp/0", { "MeterGrp1" });
    key("meter/postpeq/ip/1", { "MeterIn2" });
    key("meter/postpre/ip/2", { "MeterIn3" });
    key("grmeter/comp/ip/0", { "GrIn1", "Ch1CompOn" });
    key("grmeter/limiter/zone/0", { "GrZone1", "Zone1LimOn" });
    // A channel's level text: the channel's colour, then the level.
    QJsonArray levelPairs { QJsonArray { "Ch1Strip", 4096 }, QJsonArray { "Ch1Gain", 4096 } };
    keys.insert(QStringLiteral("channellevel/mainlevel/ip/0"), levelPairs);
    description.insert(QStringLiteral("keys"), keys);
    description.insert(QStringLiteral("objects"), objects);

    QJsonArray meters;
    for (const sMeter& meter : kMeters)
        meters.append(QJsonObject { { "name", QLatin1String(meter.mObject) }, { "datagram", meter.mDatagram } });
    description.insert(QStringLiteral("meters"), meters);
    description.insert(QStringLiteral("channels"),
        QJsonArray { QJsonObject { { "name", "Ch1Strip" }, { "keys", QJsonArray { "channelname/ip/0" } },
                         { "colour", mixer.mChannelColour }, { "label", mixer.mChannelName } },
            QJsonObject { { "name", "Zone1Strip" }, { "keys", QJsonArray { "channelname/zone/0" } },
                { "colour", mixer.mZoneColour }, { "label", mixer.mZoneName } } });
    return description;
}

/// The chromatic meters' default band colours at their thresholds.
struct sBand {
    double mDb;
    const char* mColour;
};
const sBand kBands[] = { { 12, "#d35400" }, { 3, "#f1c40f" }, { -20, "#2ecc71" }, { -78, "#001326" } };
/// What a chromatic meter with no level shows: grey, or the lowest band.
bool NoLevelColour(const QColor& colour)
{
    return colour == QColor(QStringLiteral("lightgrey")) || colour == QColor(QStringLiteral("#001326"));
}

} // namespace

class tst_IndicatorsEndToEnd : public QObject, protected cRunnerEndToEnd
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void meters();
    void gainReductionMeters();
    void lampsAndTexts();
    void unitLostAndBack();

private:
    void MetersScenario();
    void GainReductionMetersScenario();
    void LampsAndTextsScenario();
    void UnitLostAndBackScenario();

    bool StartUnit(const sMixer& mixer = sMixer());
    /// Starts the unit, then the program, and plays `scenario` after signing in with the layout's
    /// indicators shown and linked.
    void Run(void (tst_IndicatorsEndToEnd::*scenario)());
    void ShowIndicators();
    /// Waits until every shown indicator is linked at the unit, and the hidden meter is not.
    void WaitForLinks();

    QQuickItem* View(int id) const { return mRunner.WidgetView(id); }
    static QObject* Part(QObject* view, const char* name) { return FindIn(view, QLatin1String(name)); }
    /// The level a bar or gain-reduction meter's cover stands at, in dB as the widget reads it.
    static double CoverDb(QObject* view)
    {
        QObject* cover = Part(view, "meterClip");
        if (!cover)
            cover = Part(view, "cover");
        return cover ? cover->property("currentDb").toDouble() / cover->property("levelScale").toDouble() : -999;
    }
    static QColor LampColour(QObject* view) { return Part(view, "lampRectangle")->property("color").value<QColor>(); }
    static bool LedLit(QObject* view)
    {
        return view->property("value").toBool()
            && Part(view, "ledFace")->property("color").value<QColor>() == view->property("onColour").value<QColor>();
    }
    static bool LedDark(QObject* view)
    {
        return !view->property("value").toBool()
            && Part(view, "ledFace")->property("color").value<QColor>() == view->property("offColour").value<QColor>();
    }
    static QString ShownText(QObject* view) { return Part(view, "text")->property("text").toString(); }
    static QColor FrameColour(QObject* view)
    {
        return cRunnerInProcess::EvalIn(Part(view, "textFrame"), QStringLiteral("border.color")).value<QColor>();
    }
    static bool ReductionShownOn(QObject* view)
    {
        return view->property("isOn").toBool()
            && Part(view, "plainBar")->property("color").value<QColor>() == QColor(QStringLiteral("red"));
    }
    static bool ReductionShownOff(QObject* view)
    {
        return !view->property("isOn").toBool()
            && Part(view, "plainBar")->property("color").value<QColor>() == QColor(QStringLiteral("grey"));
    }

    bool Unit(const QString& command) { return mUnit->Command(command); }
    int UnitLinks(const QString& object) { return mUnit->Ask("links " + object, "unit: links " + object + "[0] "); }
    int MeterLinks(const QString& object)
    {
        return mUnit->Ask("meterlinks " + object, "unit: meterlinks " + object + " ");
    }
    int NameLinks(const QString& object)
    {
        return mUnit->Ask("channel " + object, "unit: channel " + object + " links ");
    }
    /// The unit's meter `object` sends `db` to its links.
    bool SendLevel(const char* object, double db)
    {
        return Unit(QStringLiteral("level %1 %2").arg(QLatin1String(object)).arg(db));
    }
};

void tst_IndicatorsEndToEnd::initTestCase()
{
    InitTestCase();
}

void tst_IndicatorsEndToEnd::cleanupTestCase()
{
    CleanupTestCase();
}

void tst_IndicatorsEndToEnd::init()
{
    Init();
}

void tst_IndicatorsEndToEnd::cleanup()
{
    Cleanup();
}

bool tst_IndicatorsEndToEnd::StartUnit(const sMixer& mixer)
{
    return cRunnerEndToEnd::StartUnit(TestDataPath(QStringLiteral("config/indicators.xml")), Description(mixer));
}

void tst_IndicatorsEndToEnd::Run(void (tst_IndicatorsEndToEnd::*scenario)())
{
    QVERIFY(StartUnit());
    mRunner.Run([this, scenario] {
        ShowIndicators();
        if (!QTest::currentTestFailed())
            (this->*scenario)();
    });
}

void tst_IndicatorsEndToEnd::ShowIndicators()
{
    SignInAndShow(std::vector<int>(std::begin(kShown), std::end(kShown)));
    if (QTest::currentTestFailed())
        return;
    WaitForLinks();
    WidgetTest::WaitForBuilder();
}

void tst_IndicatorsEndToEnd::WaitForLinks()
{
    // A level sent before its link is made goes nowhere.
    for (const sMeter& meter : kMeters) {
        QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QLatin1String(meter.mObject)), meter.mId == kHiddenMeter ? 0 : 1, kSlow);
    }
    for (const char* object : { "Ch1Mute", "Zone1Mute", "Ch2Mute", "Ch1CompOn", "Zone1LimOn" })
        QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QLatin1String(object)), 1, kSlow);
    // The panel LED's fader and the level text.
    QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QStringLiteral("Ch1Gain")), 2, kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(NameLinks(QStringLiteral("Ch1Strip")), 1, kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(NameLinks(QStringLiteral("Zone1Strip")), 1, kSlow);
}

void tst_IndicatorsEndToEnd::meters()
{
    Run(&tst_IndicatorsEndToEnd::MetersScenario);
}

void tst_IndicatorsEndToEnd::MetersScenario()
{
    // Bar meters: empty until the unit sends, then at each level it sends, by stream or datagram.
    for (int id : { kLargeMeter, kSecondMeter }) {
        QQuickItem* view = View(id);
        const char* object = id == kLargeMeter ? "MeterIn1" : "MeterZone1";
        QCOMPARE(CoverDb(view), kEmptyDb);
        for (double db : { -6.0, 12.5, -39.0, 18.0 }) {
            QVERIFY(SendLevel(object, db));
            QTRY_VERIFY2_WITH_TIMEOUT(CoverDb(view) == db,
                qPrintable(QStringLiteral("%1 at %2 shows %3").arg(object).arg(db).arg(CoverDb(view))), kSlow);
        }
    }

    // Chromatic meters: no colour of a level until one comes, then the band of each level.
    for (int id : { kLargeChromatic, kSecondChromatic }) {
        QQuickItem* view = View(id);
        const char* object = id == kLargeChromatic ? "MeterGrp1" : "MeterIn2";
        QVERIFY2(NoLevelColour(LampColour(view)), qPrintable(LampColour(view).name()));
        for (const sBand& band : kBands) {
            QVERIFY(SendLevel(object, band.mDb));
            QTRY_VERIFY2_WITH_TIMEOUT(LampColour(view) == QColor(QLatin1String(band.mColour)),
                qPrintable(QStringLiteral("%1 at %2 shows %3").arg(object).arg(band.mDb).arg(LampColour(view).name())),
                kSlow);
            QCOMPARE(view->property("meterColor").value<QColor>(), LampColour(view));
        }
    }

    // The meter on the tab not shown has no link at the unit; shown, it links and shows the unit's
    // level; hidden again, its link goes.
    QQuickItem* tabs = View(kTabs);
    QVERIFY(tabs);
    QCOMPARE(MeterLinks(QStringLiteral("MeterIn3")), 0);
    mRunner.Click(Part(tabs, "tabButton1"));
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterIn3")), 1, kSlow);
    QQuickItem* hidden = nullptr;
    QTRY_VERIFY((hidden = View(kHiddenMeter)) != nullptr && hidden->isVisible());
    QCOMPARE(CoverDb(hidden), kEmptyDb);
    QVERIFY(SendLevel("MeterIn3", -12));
    QTRY_COMPARE_WITH_TIMEOUT(CoverDb(hidden), -12.0, kSlow);
    mRunner.Click(Part(tabs, "tabButton0"));
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterIn3")), 0, kSlow);
    QTRY_COMPARE(CoverDb(hidden), kEmptyDb);
    // The meters in sight keep theirs.
    QCOMPARE(MeterLinks(QStringLiteral("MeterIn1")), 1);
    QCOMPARE(MeterLinks(QStringLiteral("MeterZone1")), 1);
}

void tst_IndicatorsEndToEnd::gainReductionMeters()
{
    Run(&tst_IndicatorsEndToEnd::GainReductionMetersScenario);
}

void tst_IndicatorsEndToEnd::GainReductionMetersScenario()
{
    QQuickItem* compressor = View(kLargeReduction);
    QQuickItem* limiter = View(kSecondReduction);
    // The compressor is in; the limiter's object holds 1: out.
    QTRY_VERIFY_WITH_TIMEOUT(ReductionShownOn(compressor), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(ReductionShownOff(limiter), kSlow);
    QCOMPARE(CoverDb(compressor), kNoReduction);
    QCOMPARE(CoverDb(limiter), kNoReduction);

    // Reductions from the unit, by stream and by datagram.
    for (double db : { 12.0, -3.5, 17.0 }) {
        QVERIFY(SendLevel("GrIn1", db));
        QVERIFY(SendLevel("GrZone1", db - 2));
        QTRY_COMPARE_WITH_TIMEOUT(CoverDb(compressor), db, kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(CoverDb(limiter), db - 2, kSlow);
    }

    // Switched at the unit: the bars follow, the limiter's read inverted.
    QVERIFY(Unit(QStringLiteral("set Ch1CompOn 0")));
    QVERIFY(Unit(QStringLiteral("set Zone1LimOn 0")));
    QTRY_VERIFY_WITH_TIMEOUT(ReductionShownOff(compressor), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(ReductionShownOn(limiter), kSlow);
    QVERIFY(Unit(QStringLiteral("set Ch1CompOn 1")));
    QTRY_VERIFY_WITH_TIMEOUT(ReductionShownOn(compressor), kSlow);
    // The levels stay where the unit left them.
    QCOMPARE(CoverDb(compressor), 17.0);
    QCOMPARE(CoverDb(limiter), 15.0);
}

void tst_IndicatorsEndToEnd::lampsAndTexts()
{
    Run(&tst_IndicatorsEndToEnd::LampsAndTextsScenario);
}

void tst_IndicatorsEndToEnd::LampsAndTextsScenario()
{
    QQuickItem* channelLed = View(kLargeLed);
    QQuickItem* zoneLed = View(kSecondLed);
    QQuickItem* faderPanel = View(kLargePanelLed);
    QQuickItem* mutePanel = View(kSecondPanelLed);
    QTRY_VERIFY_WITH_TIMEOUT(LedLit(channelLed), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(LedDark(zoneLed), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(faderPanel->property("value").toBool(), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(!mutePanel->property("value").toBool(), kSlow);
    QCOMPARE(faderPanel->property("stateColour").value<QColor>(), QColor(QStringLiteral("green")));
    QCOMPARE(mutePanel->property("stateColour").value<QColor>(), QColor(QStringLiteral("darkgrey")));

    // Mutes set in the unit darken and light the LEDs.
    for (int mute : { 0, 1, 0 }) {
        QVERIFY(Unit(QStringLiteral("set Ch1Mute %1").arg(mute)));
        QVERIFY(Unit(QStringLiteral("set Zone1Mute %1").arg(1 - mute)));
        QVERIFY(Unit(QStringLiteral("set Ch2Mute %1").arg(1 - mute)));
        QTRY_VERIFY_WITH_TIMEOUT(mute == 1 ? LedLit(channelLed) : LedDark(channelLed), kSlow);
        QTRY_VERIFY_WITH_TIMEOUT(mute == 0 ? LedLit(zoneLed) : LedDark(zoneLed), kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(mutePanel->property("value").toBool(), mute == 0, kSlow);
    }
    QCOMPARE(mutePanel->property("stateColour").value<QColor>(), QColor(QStringLiteral("red")));

    // The fader's panel LED is dark while the fader is at minus infinity; the level text follows.
    QQuickItem* level = View(kLevelText);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(level), QStringLiteral("0.0 dB"), kSlow);
    QVERIFY(Unit(QStringLiteral("set Ch1Gain 0")));
    QTRY_VERIFY_WITH_TIMEOUT(!faderPanel->property("value").toBool(), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(level), QStringLiteral("-Inf"), kSlow);
    QCOMPARE(faderPanel->property("stateColour").value<QColor>(), QColor(QStringLiteral("darkgrey")));
    QVERIFY(Unit(QStringLiteral("set Ch1Gain %1").arg(kGainLow)));
    QTRY_VERIFY_WITH_TIMEOUT(faderPanel->property("value").toBool(), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(level), QStringLiteral("-10.0 dB"), kSlow);

    // Channel names framed in the channel's colour; renamed and recoloured at the unit.
    QQuickItem* channelName = View(kLargeName);
    QQuickItem* zoneName = View(kSecondName);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(channelName), QStringLiteral("Lectern"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(zoneName), QStringLiteral("Foyer"), kSlow);
    QCOMPARE(FrameColour(channelName), QColor(QStringLiteral("green")));
    QCOMPARE(FrameColour(zoneName), QColor(QStringLiteral("blue")));
    QCOMPARE(FrameColour(level), QColor(QStringLiteral("green")));
    QVERIFY(Unit(QStringLiteral("channel Ch1Strip name Choir left")));
    QVERIFY(Unit(QStringLiteral("channel Zone1Strip name Bar & Grill")));
    QVERIFY(Unit(QStringLiteral("channel Ch1Strip colour 5")));
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(channelName), QStringLiteral("Choir left"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(zoneName), QStringLiteral("Bar & Grill"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(FrameColour(channelName), QColor(QStringLiteral("magenta")), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(FrameColour(level), QColor(QStringLiteral("magenta")), kSlow);
    QCOMPARE(FrameColour(zoneName), QColor(QStringLiteral("blue")));
}

void tst_IndicatorsEndToEnd::unitLostAndBack()
{
    Run(&tst_IndicatorsEndToEnd::UnitLostAndBackScenario);
}

void tst_IndicatorsEndToEnd::UnitLostAndBackScenario()
{
    sMixer after;
    after.mChannelMute = 0;
    after.mZoneMute = 1;
    after.mSecondMute = 1;
    after.mGain = 0;
    after.mCompressorIn = 0;
    after.mLimiterIn = 0;
    after.mChannelName = QStringLiteral("Pulpit");
    after.mChannelColour = 1;
    after.mZoneName = QStringLiteral("Porch");
    after.mZoneColour = 6;

    // Every meter at a level of its own, the lamps and texts as the unit starts.
    struct sLevel {
        int mId;
        const char* mObject;
        double mBefore;
        double mAfter;
        double mEmpty;
    };
    const sLevel levels[] = {
        { kLargeMeter, "MeterIn1", 6, -20, kEmptyDb },
        { kSecondMeter, "MeterZone1", -3, 9, kEmptyDb },
        { kLargeReduction, "GrIn1", 10, 4, kNoReduction },
        { kSecondReduction, "GrZone1", 2, 14, kNoReduction },
    };
    for (const sLevel& level : levels) {
        QVERIFY(SendLevel(level.mObject, level.mBefore));
        QTRY_COMPARE_WITH_TIMEOUT(CoverDb(View(level.mId)), level.mBefore, kSlow);
    }
    QVERIFY(SendLevel("MeterGrp1", 12));
    QVERIFY(SendLevel("MeterIn2", 3));
    QTRY_COMPARE_WITH_TIMEOUT(LampColour(View(kLargeChromatic)), QColor(QStringLiteral("#d35400")), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(LampColour(View(kSecondChromatic)), QColor(QStringLiteral("#f1c40f")), kSlow);
    QTRY_VERIFY(LedLit(View(kLargeLed)) && LedDark(View(kSecondLed)));
    QTRY_VERIFY(ReductionShownOn(View(kLargeReduction)) && ReductionShownOff(View(kSecondReduction)));
    QTRY_COMPARE(ShownText(View(kLargeName)), QStringLiteral("Lectern"));
    QTRY_COMPARE(ShownText(View(kLevelText)), QStringLiteral("0.0 dB"));
    QVERIFY(View(kLargePanelLed)->property("value").toBool());

    // Every level each meter shows from here on.
    std::vector<std::unique_ptr<cShownValues>> seen;
    for (const sLevel& level : levels) {
        QObject* view = View(level.mId);
        QObject* cover = Part(view, "meterClip") ? Part(view, "meterClip") : Part(view, "cover");
        seen.push_back(std::make_unique<cShownValues>(cover, "currentDb"));
    }
    cShownValues largeLamp(Part(View(kLargeChromatic), "lampRectangle"), "color");
    cShownValues secondLamp(Part(View(kSecondChromatic), "lampRectangle"), "color");

    // The unit dies: every indicator goes off line under the banner, no meter with a level.
    mUnit->Kill();
    QObject* banner = mRunner.Find(QStringLiteral("connectionBanner"));
    QTRY_VERIFY_WITH_TIMEOUT(banner->property("visible").toBool(), kSlow);
    for (int id : kShown) {
        QTRY_VERIFY2_WITH_TIMEOUT(cRunnerInProcess::WidgetOf(View(id))->property("disabled").toBool(),
            qPrintable(QString::number(id)), kSlow);
    }
    for (const sLevel& level : levels) {
        QTRY_VERIFY2_WITH_TIMEOUT(CoverDb(View(level.mId)) == level.mEmpty,
            qPrintable(QStringLiteral("%1 off line shows %2").arg(level.mObject).arg(CoverDb(View(level.mId)))), kSlow);
    }
    for (int id : { kLargeChromatic, kSecondChromatic })
        QTRY_VERIFY2(NoLevelColour(LampColour(View(id))), qPrintable(LampColour(View(id)).name()));
    // Names are the unit's: none while it is gone.
    QTRY_COMPARE(ShownText(View(kLargeName)), QString());
    QTRY_COMPARE(ShownText(View(kSecondName)), QString());

    // Back on the same address with every object changed while it was away.
    QVERIFY(StartUnit(after));
    QTRY_VERIFY_WITH_TIMEOUT(mRunner.AllUnitsUp(), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(!banner->property("visible").toBool(), kSlow);
    WaitForLinks();
    for (int id : kShown)
        QVERIFY2(!cRunnerInProcess::WidgetOf(View(id))->property("disabled").toBool(), qPrintable(QString::number(id)));
    QTRY_VERIFY_WITH_TIMEOUT(LedDark(View(kLargeLed)) && LedLit(View(kSecondLed)), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(
        !View(kLargePanelLed)->property("value").toBool() && View(kSecondPanelLed)->property("value").toBool(), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(
        ReductionShownOff(View(kLargeReduction)) && ReductionShownOn(View(kSecondReduction)), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(View(kLargeName)), QStringLiteral("Pulpit"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(View(kSecondName)), QStringLiteral("Porch"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(FrameColour(View(kLargeName)), QColor(QStringLiteral("red")), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(FrameColour(View(kSecondName)), QColor(QStringLiteral("cyan")), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownText(View(kLevelText)), QStringLiteral("-Inf"), kSlow);

    // Linked again, and still empty: the unit has sent no level yet.
    WidgetTest::WaitForBuilder();
    for (const sLevel& level : levels)
        QCOMPARE(CoverDb(View(level.mId)), level.mEmpty);
    for (int id : { kLargeChromatic, kSecondChromatic })
        QVERIFY2(NoLevelColour(LampColour(View(id))), qPrintable(LampColour(View(id)).name()));

    // The unit's levels once it sends them.
    for (const sLevel& level : levels) {
        QVERIFY(SendLevel(level.mObject, level.mAfter));
        QTRY_COMPARE_WITH_TIMEOUT(CoverDb(View(level.mId)), level.mAfter, kSlow);
    }
    QVERIFY(SendLevel("MeterGrp1", -20));
    QVERIFY(SendLevel("MeterIn2", -78));
    QTRY_COMPARE_WITH_TIMEOUT(LampColour(View(kLargeChromatic)), QColor(QStringLiteral("#2ecc71")), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(LampColour(View(kSecondChromatic)), QColor(QStringLiteral("#001326")), kSlow);

    // From the kill on, each meter showed its level from before only until it went off line, then
    // nothing until the unit's new level.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const sLevel& level = levels[i];
        const QVariantList& values = seen[i]->mSeen;
        const double scale = i < 2 ? 256 : -256;
        QVERIFY2(!values.isEmpty() && values.last().toDouble() == level.mAfter * scale, qPrintable(seen[i]->Text()));
        bool emptied = false;
        for (const QVariant& value : values) {
            const double db = value.toDouble() / scale;
            emptied = emptied || db == level.mEmpty;
            QVERIFY2(db == level.mEmpty || db == level.mAfter || (!emptied && db == level.mBefore),
                qPrintable(QStringLiteral("%1 showed %2").arg(level.mObject).arg(seen[i]->Text())));
        }
    }
    for (const cShownValues* lamp : { &largeLamp, &secondLamp }) {
        const QColor before(lamp == &largeLamp ? "#d35400" : "#f1c40f");
        const QColor now(lamp == &largeLamp ? "#2ecc71" : "#001326");
        for (const QVariant& value : lamp->mSeen) {
            const QColor colour = value.value<QColor>();
            QVERIFY2(NoLevelColour(colour) || colour == now, qPrintable(lamp->Text()));
            QVERIFY(colour != before);
        }
    }

    // The tab's meter is hidden still: no link for it either.
    QCOMPARE(MeterLinks(QStringLiteral("MeterIn3")), 0);
}

QTEST_APPLESS_MAIN(tst_IndicatorsEndToEnd)
#include "tst_indicators_endtoend.moc"
