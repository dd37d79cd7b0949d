// The controls of both unit families as a person meets them in the whole runner: the program entry
// with its real window in this process, the unit program of the tests as a separate process on the
// test network serving a stored layout of buttons, faders, rotaries and source selectors bound to
// its mute, gains, pan, balance and sources. Presses and drags in the window change the unit's
// objects; changes made in the unit move what the window shows; a unit killed and started again
// under the shown content brings every control back to its values without a jump to full scale.
// Qt Test's window mouse helpers must reach the QGuiApplication (see RunnerInProcess.h).
#undef QT_WIDGETS_LIB

#include "tests/Quendle/Runner/endtoend/RunnerEndToEnd.h"

#include "Quendle/Widgets/Control/LevelControlWidgetBase.h"
#include "Quendle/Widgets/Control/LevelLaw.h"
#include "tests/support/HexData.h"
#include "tests/support/QmlWarnings.h"
#include "tests/support/TestNetwork.h"
#include "tests/support/quendle/QuendleUnit.h"
#include "tests/support/quendle/UnitObjectKit.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace
{

constexpr int kSlow = cRunnerInProcess::kSlow;

// The stored layout's controls (controls.xml), each family's twin on the same kind of object.
constexpr int kLargeButton = 10;
constexpr int kSecondButton = 11;
constexpr int kLargeFader = 20; // Ch1Gain
constexpr int kSecondFader = 21; // Ch2Gain
constexpr int kLargeRotary = 30; // Ch1Pan
constexpr int kSecondRotary = 31; // Zone1Bal
constexpr int kLargeSelector = 40; // Sel1, a swipe box
constexpr int kSecondSelector = 41; // Sel2, a combo box

// Gains and the fader positions the fader law shows them at.
constexpr int kGainZeroDb = 0x8000;
constexpr double kPositionZeroDb = 196 / 255.0;
constexpr int kGainLow = 30208;
constexpr double kPositionLow = 124 / 255.0;
// Pans and balances run from 0 to 74, the centre at 37.
constexpr int kPanScale = 74;
constexpr int kPanCentre = 37;

/// The angle a rotary's pointer shows for a pan code.
double PanAngle(int code)
{
    return double(code) / kPanScale * 270 - 135;
}

/// What the mixer holds when the unit starts: none of it what a control shows before it hears from
/// the unit.
struct sMixer {
    int mMute = 1;
    int mGain1 = kGainZeroDb;
    int mGain2 = kGainLow;
    int mPan = kPanCentre;
    int mBalance = kPanCentre;
    int mSource1 = 0;
    int mSource2 = 0;
};

/// The default unit with the objects the layout's controls bind to, and their request keys.
QJsonObject Description(const sMixer& mixer)
{
    QJsonObject description = cQuendleUnit::DefaultDescription();
    QJsonObject keys = description.value(QStringLiteral("keys")).toObject();
    QJsonArray objects = description.value(QStringLiteral("objects")).toArray();
    auto object = [&](const char* key, const char* name, int size, int value) {
        keys.insert(QLatin1String(key), cQuendleUnit::Key(QLatin1String(name)));
        objects.append(
            QJsonObject { { "name", QLatin1String(name) }, { "parameters", 1 }, { "size", size }, { "value", value } });
    };
    object("mute/ip/0", "Ch1Mute", 1, mixer.mMute);
    object("mainlevel/ip/0", "Ch1Gain", 2, mixer.mGain1);
    object("mainlevel/ip/1", "Ch2Gain", 2, mixer.mGain2);
    object("pan/mainlevel/ip/0", "Ch1Pan", 2, mixer.mPan);
    object("outputBal/mainlevel/zone/0", "Zone1Bal", 2, mixer.mBalance);
    description.insert(QStringLiteral("keys"), keys);
    description.insert(QStringLiteral("objects"), objects);
    auto selector = [](const char* name, const char* key, int current, const QJsonArray& sources) {
        return QJsonObject { { "name", QLatin1String(name) }, { "keys", QJsonArray { QLatin1String(key) } },
            { "current", current }, { "sources", sources } };
    };
    description.insert(QStringLiteral("sources"),
        QJsonArray {
            selector("Sel1", "sourcesel/0", mixer.mSource1,
                QJsonArray { QJsonArray { "Lectern", 1 }, QJsonArray { "Choir", 2 }, QJsonArray { "Organ", 3 } }),
            selector("Sel2", "sourcesel/1", mixer.mSource2,
                QJsonArray { QJsonArray { "Stage", 4 }, QJsonArray { "Foyer", 5 } }) });
    return description;
}

bool Near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}

} // namespace

class tst_ControlsEndToEnd : public QObject, protected cRunnerEndToEnd
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void buttons();
    void faders();
    void rotaries();
    void selectors();
    void unitLostAndBack();

private:
    void ButtonsScenario();
    void FadersScenario();
    void RotariesScenario();
    void SelectorsScenario();
    void UnitLostAndBackScenario();

    bool StartUnit(const sMixer& mixer = sMixer());
    /// Starts the unit, then the program, and plays `scenario` after signing in with the layout's
    /// controls shown.
    void Run(void (tst_ControlsEndToEnd::*scenario)());
    /// Signs in and waits until every control of the layout is shown on line.
    void ShowControls();
    /// The view item of the layout's widget `id`.
    QQuickItem* Control(int id) const { return mRunner.WidgetView(id); }
    static QVariant EvalIn(QObject* item, const QString& expression)
    {
        return cRunnerInProcess::EvalIn(item, expression);
    }
    static QObject* Widget(QObject* item) { return cRunnerInProcess::WidgetOf(item); }
    static bool Lit(QObject* button)
    {
        return button->property("value").toBool()
            && button->property("stateColour").value<QColor>() == button->property("onColour").value<QColor>();
    }
    /// A press at `from` (scene), one move by `by`, and a release there.
    void Drag(const QPoint& from, const QPoint& by);
    /// What the swipe box or combo box of selector item `item` shows: its sources' names and the
    /// index it shows.
    QString Sources(QQuickItem* selector) const;
    int ShownSource(QQuickItem* selector) const;

    int UnitValue(const QString& object) { return mUnit->Ask("get " + object, "unit: value " + object + "[0] "); }
    int UnitLinks(const QString& object) { return mUnit->Ask("links " + object, "unit: links " + object + "[0] "); }
    /// The current source the unit's selector object holds; -1 when it does not answer.
    int UnitSource(const QString& object);
    bool Unit(const QString& command) { return mUnit->Command(command); }
};

void tst_ControlsEndToEnd::initTestCase()
{
    InitTestCase();
}

void tst_ControlsEndToEnd::cleanupTestCase()
{
    CleanupTestCase();
}

void tst_ControlsEndToEnd::init()
{
    Init();
}

void tst_ControlsEndToEnd::cleanup()
{
    Cleanup();
}

bool tst_ControlsEndToEnd::StartUnit(const sMixer& mixer)
{
    return cRunnerEndToEnd::StartUnit(TestDataPath(QStringLiteral("config/controls.xml")), Description(mixer));
}

void tst_ControlsEndToEnd::Run(void (tst_ControlsEndToEnd::*scenario)())
{
    QVERIFY(StartUnit());
    mRunner.Run([this, scenario] {
        ShowControls();
        if (!QTest::currentTestFailed())
            (this->*scenario)();
    });
}

void tst_ControlsEndToEnd::ShowControls()
{
    SignInAndShow({ kLargeButton, kSecondButton, kLargeFader, kSecondFader, kLargeRotary, kSecondRotary, kLargeSelector,
        kSecondSelector });
    if (QTest::currentTestFailed())
        return;
    // Linked: a move before the link is made would go nowhere, or be overwritten by the value the
    // link brings.
    QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QStringLiteral("Ch1Mute")), 2, kSlow);
    for (const char* object : { "Ch1Gain", "Ch2Gain", "Ch1Pan", "Zone1Bal" })
        QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QLatin1String(object)), 1, kSlow);
    WidgetTest::WaitForBuilder();
}

void tst_ControlsEndToEnd::Drag(const QPoint& from, const QPoint& by)
{
    QWindow* window = mRunner.Window();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(window, from + by);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + by);
}

QString tst_ControlsEndToEnd::Sources(QQuickItem* selector) const
{
    if (QObject* list = FindIn(selector, QStringLiteral("itemListView"))) {
        // A swipe box makes only the delegates in sight: the names of the model it shows.
        return EvalIn(list,
            QStringLiteral("(function () { var names = []; for (var i = 0; i < count; ++i)"
                           " names.push(model.get(i).sourceName); return names.join('|'); })()"))
            .toString();
    }
    QObject* combo = FindIn(selector, QStringLiteral("comboBox"));
    if (!combo)
        return QString();
    return EvalIn(combo,
        QStringLiteral("(function () { var names = []; for (var i = 0; i < count; ++i)"
                       " names.push(textAt(i)); return names.join('|'); })()"))
        .toString();
}

int tst_ControlsEndToEnd::ShownSource(QQuickItem* selector) const
{
    if (QObject* list = FindIn(selector, QStringLiteral("itemListView")))
        return list->property("currentIndex").toInt();
    QObject* combo = FindIn(selector, QStringLiteral("comboBox"));
    return combo ? combo->property("currentIndex").toInt() : -2;
}

int tst_ControlsEndToEnd::UnitSource(const QString& object)
{
    if (!Unit(QStringLiteral("source ") + object))
        return -1;
    const QRegularExpression report(QStringLiteral("unit: source %1 count \\d+ current (\\d+)").arg(object));
    const QStringList lines = mUnit->Lines();
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch match = report.match(lines[i]);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return -1;
}

void tst_ControlsEndToEnd::buttons()
{
    Run(&tst_ControlsEndToEnd::ButtonsScenario);
}

void tst_ControlsEndToEnd::ButtonsScenario()
{
    QQuickItem* large = Control(kLargeButton);
    QQuickItem* second = Control(kSecondButton);
    QTRY_VERIFY(Lit(large) && Lit(second));
    // Both families' buttons on one mute: a press on either changes the unit, and both show it.
    struct sPress {
        QQuickItem* mButton;
        int mMute;
    };
    for (const sPress& press : { sPress { large, 0 }, sPress { second, 1 }, sPress { second, 0 } }) {
        mRunner.Click(press.mButton);
        QTRY_COMPARE_WITH_TIMEOUT(UnitValue(QStringLiteral("Ch1Mute")), press.mMute, kSlow);
        QTRY_COMPARE(Lit(large), press.mMute == 1);
        QTRY_COMPARE(Lit(second), press.mMute == 1);
    }
    // A change made in the unit darkens and lights them.
    for (int mute : { 1, 0, 1 }) {
        QVERIFY(Unit(QStringLiteral("set Ch1Mute %1").arg(mute)));
        QTRY_COMPARE_WITH_TIMEOUT(Lit(large), mute == 1, kSlow);
        QTRY_COMPARE_WITH_TIMEOUT(Lit(second), mute == 1, kSlow);
    }
}

void tst_ControlsEndToEnd::faders()
{
    Run(&tst_ControlsEndToEnd::FadersScenario);
}

void tst_ControlsEndToEnd::FadersScenario()
{
    struct sFader {
        int mId;
        const char* mObject;
        double mShown; // at the unit's starting gain
        int mDrag; // pixels down the track
    };
    const sFader faders[]
        = { { kLargeFader, "Ch1Gain", kPositionZeroDb, -60 }, { kSecondFader, "Ch2Gain", kPositionLow, 45 } };
    for (const sFader& fader : faders) {
        const QString object = QLatin1String(fader.mObject);
        QQuickItem* item = Control(fader.mId);
        QTRY_COMPARE_WITH_TIMEOUT(item->property("value").toDouble(), fader.mShown, kSlow);
        const auto* widget = qobject_cast<cZUNetLevelControlWidgetBase*>(Widget(item));
        QVERIFY(widget);
        const sLevelLaw law = sLevelLaw::Of(*widget);

        // The knob dragged along the track: the unit's gain follows the finger's travel by the law.
        auto* track = qobject_cast<QQuickItem*>(FindIn(item, QStringLiteral("touchArea")));
        QVERIFY(track);
        const double travel = item->property("travel").toDouble();
        QVERIFY2(travel > 100, qPrintable(QString::number(travel)));
        const double knobCentre = item->property("knobOffset").toDouble() + item->property("knobLength").toDouble() / 2;
        const QPoint from = track->mapToScene(QPointF(track->width() / 2, knobCentre)).toPoint();
        Drag(from, QPoint(0, fader.mDrag));
        const double position = fader.mShown - fader.mDrag / travel;
        const UWORD code = law.CodeOf(position);
        QVERIFY(code != law.CodeOf(fader.mShown));
        QTRY_COMPARE_WITH_TIMEOUT(UnitValue(object), int(code), kSlow);
        // The knob stays where the finger left it, not where the code reads back.
        QVERIFY2(Near(item->property("value").toDouble(), position), qPrintable(item->property("value").toString()));
        QVERIFY(!item->property("pressed").toBool());

        // A gain set in the unit moves the knob there.
        struct sGain {
            int mCode;
            double mPosition;
        };
        for (const sGain& gain : { sGain { kGainLow, kPositionLow }, sGain { kGainZeroDb, kPositionZeroDb } }) {
            QVERIFY(Unit(QStringLiteral("set %1 %2").arg(object).arg(gain.mCode)));
            QTRY_COMPARE_WITH_TIMEOUT(item->property("value").toDouble(), gain.mPosition, kSlow);
            QCOMPARE(item->property("knobOffset").toDouble(), travel * (1 - gain.mPosition));
        }
    }
}

void tst_ControlsEndToEnd::rotaries()
{
    Run(&tst_ControlsEndToEnd::RotariesScenario);
}

void tst_ControlsEndToEnd::RotariesScenario()
{
    // One degree a pixel, right or up clockwise, from the centre.
    struct sRotary {
        int mId;
        const char* mObject;
        QPoint mDrag;
        int mCode; // the pan code of the angle reached
    };
    const sRotary rotaries[] = {
        { kLargeRotary, "Ch1Pan", QPoint(27, 0), 44 }, // 27 degrees: 0.6 of the way round
        { kSecondRotary, "Zone1Bal", QPoint(0, -54), 51 }, // 54 degrees: 0.7
        { kLargeRotary, "Ch1Pan", QPoint(-200, 0), 0 }, // stopped at the anticlockwise end
    };
    for (const sRotary& rotary : rotaries) {
        const QString object = QLatin1String(rotary.mObject);
        QQuickItem* item = Control(rotary.mId);
        // Back to the centre, seen in the view; a value the view already shows could still be on its
        // way when the drag is sent, and arrive after it.
        if (!Near(item->property("angle").toDouble(), 0.0))
            QVERIFY(Unit(QStringLiteral("set %1 %2").arg(object).arg(kPanCentre)));
        QTRY_COMPARE_WITH_TIMEOUT(item->property("angle").toDouble(), 0.0, kSlow);
        auto* area = qobject_cast<QQuickItem*>(FindIn(item, QStringLiteral("mouseArea")));
        QVERIFY(area);
        Drag(cRunnerInProcess::At(area), rotary.mDrag);
        QTRY_COMPARE_WITH_TIMEOUT(UnitValue(object), rotary.mCode, kSlow);
        auto* pointer = FindIn(item, QStringLiteral("pointer"));
        QTRY_VERIFY2(Near(pointer->property("rotation").toDouble(), PanAngle(rotary.mCode)),
            qPrintable(pointer->property("rotation").toString()));
    }
    // A pan set in the unit turns the pointer.
    QQuickItem* pointer = qobject_cast<QQuickItem*>(FindIn(Control(kSecondRotary), QStringLiteral("pointer")));
    for (int code : { 10, kPanCentre, 70 }) {
        QVERIFY(Unit(QStringLiteral("set Zone1Bal %1").arg(code)));
        QTRY_VERIFY2_WITH_TIMEOUT(
            Near(pointer->rotation(), PanAngle(code)), qPrintable(QString::number(pointer->rotation())), kSlow);
    }
}

void tst_ControlsEndToEnd::selectors()
{
    Run(&tst_ControlsEndToEnd::SelectorsScenario);
}

void tst_ControlsEndToEnd::SelectorsScenario()
{
    QQuickItem* swipe = Control(kLargeSelector);
    QQuickItem* combo = Control(kSecondSelector);
    // Each lists its unit object's sources and shows the current one.
    QTRY_COMPARE_WITH_TIMEOUT(Sources(swipe), QStringLiteral("Lectern|Choir|Organ"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(Sources(combo), QStringLiteral("Stage|Foyer"), kSlow);
    QTRY_COMPARE(ShownSource(swipe), 0);
    QTRY_COMPARE(ShownSource(combo), 0);

    // The swipe box: the next source, confirmed.
    QObject* ok = FindIn(swipe, QStringLiteral("okButton"));
    QVERIFY(!ok->property("enabled").toBool());
    mRunner.Click(FindIn(swipe, QStringLiteral("nextButton")));
    QTRY_COMPARE(ShownSource(swipe), 1);
    QCOMPARE(UnitSource(QStringLiteral("Sel1")), 0);
    mRunner.Click(ok);
    QTRY_COMPARE_WITH_TIMEOUT(UnitSource(QStringLiteral("Sel1")), 1, kSlow);
    QTRY_VERIFY(!ok->property("enabled").toBool());

    // The combo box: opened, and the second source picked from its list.
    QObject* box = FindIn(combo, QStringLiteral("comboBox"));
    mRunner.Click(box);
    QObject* popup = box->property("popup").value<QObject*>();
    QVERIFY(popup);
    QTRY_VERIFY(popup->property("opened").toBool());
    QObject* list = popup->property("contentItem").value<QObject*>();
    QVERIFY(list);
    QQuickItem* row = nullptr;
    QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 1)) && row);
    // The popup's list sometimes lets the first press just after it opened go by (it stays open,
    // nothing chosen): clicked again until the pick closes it.
    for (int attempt = 0; attempt < 5 && popup->property("visible").toBool(); ++attempt) {
        mRunner.Click(row);
        (void)QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }, 500);
    }
    QTRY_COMPARE_WITH_TIMEOUT(UnitSource(QStringLiteral("Sel2")), 1, kSlow);
    QTRY_VERIFY(!popup->property("visible").toBool());
    QCOMPARE(ShownSource(combo), 1);
    QCOMPARE(FindIn(combo, QStringLiteral("currentSourceName"))->property("text").toString(), QStringLiteral("Foyer"));

    // Changes made in the unit: another current source, a renamed source, one source more.
    QVERIFY(Unit(QStringLiteral("source Sel1 current 2")));
    QTRY_COMPARE_WITH_TIMEOUT(ShownSource(swipe), 2, kSlow);
    QVERIFY(Unit(QStringLiteral("source Sel2 name 0 Pulpit")));
    QVERIFY(Unit(QStringLiteral("source Sel2 name 2 Porch")));
    QVERIFY(Unit(QStringLiteral("source Sel2 count 3")));
    QTRY_COMPARE_WITH_TIMEOUT(Sources(combo), QStringLiteral("Pulpit|Foyer|Porch"), kSlow);
    QVERIFY(Unit(QStringLiteral("source Sel2 current 2")));
    QTRY_COMPARE_WITH_TIMEOUT(ShownSource(combo), 2, kSlow);
    QCOMPARE(FindIn(combo, QStringLiteral("currentSourceName"))->property("text").toString(), QStringLiteral("Porch"));
}

void tst_ControlsEndToEnd::unitLostAndBack()
{
    Run(&tst_ControlsEndToEnd::UnitLostAndBackScenario);
}

void tst_ControlsEndToEnd::UnitLostAndBackScenario()
{
    const sMixer before;
    sMixer after;
    after.mMute = 0;
    after.mGain1 = kGainLow;
    after.mGain2 = kGainZeroDb;
    after.mPan = 10;
    after.mBalance = 60;
    after.mSource1 = 2;
    after.mSource2 = 1;

    // What the knobs and pointers show before, and must show again after.
    struct sShown {
        int mId;
        const char* mProperty;
        double mBefore;
        double mAfter;
        double mFullScale;
    };
    const sShown continuous[] = {
        { kLargeFader, "value", kPositionZeroDb, kPositionLow, 1 },
        { kSecondFader, "value", kPositionLow, kPositionZeroDb, 1 },
        { kLargeRotary, "angle", PanAngle(before.mPan), PanAngle(after.mPan), 135 },
        { kSecondRotary, "angle", PanAngle(before.mBalance), PanAngle(after.mBalance), 135 },
    };
    std::vector<std::unique_ptr<cShownValues>> seen;
    for (const sShown& shown : continuous) {
        QQuickItem* item = Control(shown.mId);
        QTRY_VERIFY2_WITH_TIMEOUT(Near(item->property(shown.mProperty).toDouble(), shown.mBefore),
            qPrintable(QString::number(shown.mId)), kSlow);
        seen.push_back(std::make_unique<cShownValues>(item, shown.mProperty));
    }
    QTRY_VERIFY(Lit(Control(kLargeButton)) && Lit(Control(kSecondButton)));
    QTRY_COMPARE(ShownSource(Control(kLargeSelector)), before.mSource1);
    QTRY_COMPARE(ShownSource(Control(kSecondSelector)), before.mSource2);

    // The unit dies: every control goes off line under the banner, showing what it showed.
    mUnit->Kill();
    QObject* banner = mRunner.Find(QStringLiteral("connectionBanner"));
    QTRY_VERIFY_WITH_TIMEOUT(banner->property("visible").toBool(), kSlow);
    for (int id : { kLargeButton, kSecondButton, kLargeFader, kSecondFader, kLargeRotary, kSecondRotary, kLargeSelector,
             kSecondSelector })
        QTRY_VERIFY2_WITH_TIMEOUT(
            Widget(Control(id))->property("disabled").toBool(), qPrintable(QString::number(id)), kSlow);

    // Back on the same address with every object changed while it was away.
    QVERIFY(StartUnit(after));
    QTRY_VERIFY_WITH_TIMEOUT(mRunner.AllUnitsUp(), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(!banner->property("visible").toBool(), kSlow);
    for (const sShown& shown : continuous) {
        QQuickItem* item = Control(shown.mId);
        QTRY_VERIFY2_WITH_TIMEOUT(Near(item->property(shown.mProperty).toDouble(), shown.mAfter),
            qPrintable(QStringLiteral("%1 shows %2").arg(shown.mId).arg(item->property(shown.mProperty).toDouble())),
            kSlow);
        QVERIFY(!Widget(item)->property("disabled").toBool());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!Lit(Control(kLargeButton)) && !Lit(Control(kSecondButton)), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownSource(Control(kLargeSelector)), after.mSource1, kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(ShownSource(Control(kSecondSelector)), after.mSource2, kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(Sources(Control(kLargeSelector)), QStringLiteral("Lectern|Choir|Organ"), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(Sources(Control(kSecondSelector)), QStringLiteral("Stage|Foyer"), kSlow);

    // From the kill to the values' return, each knob and pointer showed the old value or the new
    // one: never full scale, nothing between.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const sShown& shown = continuous[i];
        for (const QVariant& seenValue : seen[i]->mSeen) {
            const double value = seenValue.toDouble();
            QVERIFY2(!Near(value, shown.mFullScale) && (Near(value, shown.mBefore) || Near(value, shown.mAfter)),
                qPrintable(QStringLiteral("widget %1 showed %2").arg(shown.mId).arg(seen[i]->Text())));
        }
    }

    // Linked once again: the two buttons on the mute, one control on each other object.
    QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QStringLiteral("Ch1Mute")), 2, kSlow);
    for (const char* object : { "Ch1Gain", "Ch2Gain", "Ch1Pan", "Zone1Bal" })
        QTRY_COMPARE_WITH_TIMEOUT(UnitLinks(QLatin1String(object)), 1, kSlow);

    // And driven again as before.
    mRunner.Click(Control(kLargeButton));
    QTRY_COMPARE_WITH_TIMEOUT(UnitValue(QStringLiteral("Ch1Mute")), 1, kSlow);
}

QTEST_APPLESS_MAIN(tst_ControlsEndToEnd)
#include "tst_controls_endtoend.moc"
