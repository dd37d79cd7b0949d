// The bar meter of both families on the real registry and system builder, the unit's meter objects
// standing in as local objects: meter types, request keys and the expressions that match them,
// property visibility, attributes, the link made only while the widget is visible, levels sent as
// stream messages and as datagrams, failed and empty replies, link removals that never disable the
// meter, and the demo walk.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"
#include "ZUNet/Core/Syscall.h"
#include "tests/support/Connections.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/ValueObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

namespace
{

/// A level as the unit sends it: 1/256 dB relative to +18 dB.
UWORD Wire(float db)
{
    return UWORD(SWORD((db - 18.0f) * 256.0f));
}

/// Sends a level straight to a driver, as a stream message or as a datagram, the way a unit's meter
/// object sends to the objects it informs.
class cLevelSender : public cNetObject
{
public:
    explicit cLevelSender(const char* name)
        : cNetObject(name, 1)
    {
    }
    ~cLevelSender() override { Unregister(); }

    void Send(const cNetObject& driver, float db, bool datagram)
    {
        cZUNetMessage message(2);
        message.SetLength(2);
        message.SetDataBufferUWORD(Wire(db), 0);
        message.SetAddress(ZUNET_LOCAL_CONNECTION, driver.GetHandle(), mHandle, PARAMETER_BASE);
        SyscallMessagesPollLock();
        if (datagram)
            SyscallSendDatagramMessage(message);
        else
            SyscallSendMessage(message);
        SyscallMessagesPollUnLock();
    }
};

/// Sets a unit object's level under the poll lock; it goes to every object linked to it.
void SetLevel(cValueObject& unit, float db)
{
    SyscallMessagesPollLock();
    unit.SetValue(Wire(db));
    SyscallMessagesPollUnLock();
}

cZUNetWidget::tNamesAndParameters Pair(const cNetObject& object)
{
    return { { object.GetName(), PARAMETER_BASE } };
}

QStringList Labels(const QList<cProperty*>& properties)
{
    QStringList labels;
    for (const cProperty* property : properties)
        labels << property->name();
    return labels;
}

const QStringList kInputTypes { "Post Preamp", "Post Gate/PEQ", "Post Compressor", "Post Delay" };
const QStringList kInputCodes { "postpre", "postpeq", "postcomp", "postdelay" };
const QStringList kOtherTypes { "Post Preamp", "Post Insert Return", "Post PEQ", "Post GEQ", "Post Compressor",
    "Post Fader" };
const QStringList kOtherCodes { "postpre", "postins", "postpeq", "postgeq", "postcomp", "postfad" };

} // namespace

class tst_MeterWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newMeter();
    void meterTypes_data();
    void meterTypes();
    void channelTypeChangeKeepsOrResetsMeterType();
    void requestKeys_data();
    void requestKeys();
    void requestExpressions();
    void everyKeyMatchesOneExpression();
    void visibility_data();
    void visibility();
    void attributes_data();
    void attributes();
    void orientationTurnsTheWidgetInTheEditorOnly();
    void orientationTurnKeepsTheAspectOrIsHeldBack_data();
    void orientationTurnKeepsTheAspectOrIsHeldBack();
    void linkedOnlyWhileVisible();
    void levelsByStreamAndDatagram_data();
    void levelsByStreamAndDatagram();
    void repliesThatCannotBind_data();
    void repliesThatCannotBind();
    void newReplyMovesTheLink();
    void removalsNeverDisable();
    void offlineShowsEmpty();
    void demoWalkStaysWithinBounds();

private:
    std::unique_ptr<cZUNetMeterWidget> Make(const QString& attributes, bool vespril = false, int id = 1);
    /// On line, visible, its driver linked to `unit`.
    std::unique_ptr<cZUNetMeterWidget> Bound(const cNetObject& unit, const QString& attributes = QString());

    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_MeterWidget::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    // A unit of the configuration, never reached: widgets bound to it go on line.
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.52"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_MeterWidget::cleanupTestCase()
{
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetMeterWidget> tst_MeterWidget::Make(const QString& attributes, bool vespril, int id)
{
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"m\" unitId=\"0\" %2/>").arg(id).arg(attributes);
    if (vespril)
        return WidgetTest::Make<cZUNetMeterWidgetVespril>(element, id, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetMeterWidgetTarvo>(element, id, nullptr, *mConfig);
}

std::unique_ptr<cZUNetMeterWidget> tst_MeterWidget::Bound(const cNetObject& unit, const QString& attributes)
{
    auto meter = Make(attributes);
    meter->SetOnline();
    meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(unit));
    WaitForBuilder();
    return meter;
}

// Defaults, editor order, type keys, the driver's name, an empty bar before any level, and the
// written attributes read back.
void tst_MeterWidget::newMeter()
{
    auto meter = Make(QString(), false, 12);
    QCOMPARE(meter->Type(), QStringLiteral("zunet_meter"));
    QCOMPARE(Make(QString(), true)->Type(), QStringLiteral("vsp_zunet_meter"));
    QCOMPARE(QString::fromStdString(meter->MeterDriver()->GetName()), QStringLiteral("zunet_meter12"));
    QCOMPARE(meter->value(), -40.0f);
    QCOMPARE(meter->meterRadius(), 0.2f);
    QCOMPARE(meter->textColour(), QStringLiteral("#000000"));
    QCOMPARE(meter->imageIdentifier(), QStringLiteral("_basic"));
    QVERIFY(meter->showMeterScale());
    QCOMPARE(meter->orientation(), QStringLiteral("vertical"));
    QVERIFY(!meter->disabled());

    const QStringList labels = Labels(meter->AllProperties());
    const QStringList own { "Radius", "Text", "Font", "Text Colour", "Image", "Show Scale", "Orientation",
        "Channel Type", "Channel Number", "Source", "Meter Type" };
    QCOMPARE(labels.first(), QStringLiteral("Unit"));
    const int radius = labels.indexOf(QStringLiteral("Radius"));
    QVERIFY(radius > 0);
    QCOMPARE(labels.mid(radius, own.size()), own);

    auto loaded
        = Make(QStringLiteral("textLabel=\"Bass\" meterType=\"postfad\" channelType=\"stgrp\" "
                              "channelNumber=\"3\" meterRadius=\"0.5\" textFont=\"lato\" textColour=\"#102030\" "
                              "leftRightSource=\"righths\" onImageResourceId=\"img7\" showMeterScale=\"off\" "
                              "orientation=\"horizontal\""));
    QCOMPARE(loaded->RequestKey(), std::string("meter/postfad/stgrp/2/righths"));
    QCOMPARE(loaded->text(), QStringLiteral("Bass"));
    QCOMPARE(loaded->meterRadius(), 0.5f);
    QCOMPARE(loaded->textColour(), QStringLiteral("#102030"));
    QCOMPARE(loaded->imageIdentifier(), QStringLiteral("img7"));
    QVERIFY(!loaded->showMeterScale());
    QCOMPARE(loaded->orientation(), QStringLiteral("horizontal"));
    cZUNetMeterWidgetTarvo copy(2, nullptr, *mConfig);
    QVERIFY(WidgetTest::RoundTripDifferences(*loaded, copy).isEmpty());
}

void tst_MeterWidget::meterTypes_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("channelType");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("input") << false << "ip" << kInputTypes << kInputCodes;
    for (const char* single : { "fxret", "mon", "fx", "stfx" })
        QTest::newRow(single) << false << single << QStringList { " " } << QStringList { " " };
    for (const char* other : { "grp", "stgrp", "aux", "staux", "main", "mtx", "stmtx" })
        QTest::newRow(other) << false << other << kOtherTypes << kOtherCodes;
    QTest::newRow("second family, input") << true << "ip" << kInputTypes << kInputCodes;
    QTest::newRow("second family, zone") << true << "zone"
                                         << QStringList { "Post PEQ", "Post GEQ", "Post Compressor", "Post Fader",
                                                "Post Full Range Limiter" }
                                         << QStringList { "postpeq", "postgeq", "postcomp", "postfad", "postlim" };
}

// The Meter Type entries and their codes for each channel type, in order.
void tst_MeterWidget::meterTypes()
{
    QFETCH(bool, vespril);
    QFETCH(QString, channelType);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, codes);
    auto meter = Make(QStringLiteral("channelType=\"%1\"").arg(channelType), vespril);
    QCOMPARE(meter->ChannelTypeCode(), channelType);
    QCOMPARE(meter->mMeterTypeProperty.comboValues(), labels);
    QCOMPARE(QStringList(meter->MeterTypeCodes()), codes);
}

// Between channel types with the same list the meter type stays; a different list starts at its first.
void tst_MeterWidget::channelTypeChangeKeepsOrResetsMeterType()
{
    const cCodeTable& types = cZUNetMeterBase::LargeFamilyChannelTypes();
    auto meter = Make(QStringLiteral("channelType=\"grp\" meterType=\"postgeq\""));
    meter->mChannelTypeProperty.setIntValue(types.IndexOfCode(QStringLiteral("stmtx")));
    QCOMPARE(meter->MeterTypeCode(), QStringLiteral("postgeq"));

    auto input = Make(QStringLiteral("channelType=\"ip\" meterType=\"postdelay\""));
    QCOMPARE(input->MeterTypeCode(), QStringLiteral("postdelay"));
    input->mChannelTypeProperty.setIntValue(types.IndexOfCode(QStringLiteral("main")));
    QCOMPARE(input->MeterTypeCode(), QStringLiteral("postpre"));
    QCOMPARE(input->mMeterTypeProperty.comboValues(), kOtherTypes);
}

void tst_MeterWidget::requestKeys_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");

    QTest::newRow("mono group 5, post GEQ") << false << "channelType=\"grp\" channelNumber=\"5\" meterType=\"postgeq\""
                                            << "meter/postgeq/grp/4";
    QTest::newRow("stereo aux 1, right") << false
                                         << "channelType=\"staux\" meterType=\"postgeq\" leftRightSource=\"righths\""
                                         << "meter/postgeq/staux/0/righths";
    QTest::newRow("stereo group 3, post fader, right")
        << false << "channelType=\"stgrp\" channelNumber=\"3\" meterType=\"postfad\" leftRightSource=\"righths\""
        << "meter/postfad/stgrp/2/righths";
    QTest::newRow("input 1") << false << "channelType=\"ip\""
                             << "meter/postpre/ip/0";
    QTest::newRow("FX return 2, left") << false << "channelType=\"fxret\" channelNumber=\"2\""
                                       << "meter/ /fxret/1/lefths";
    // Source is hidden for monitor 2, yet its key names the side.
    QTest::newRow("monitor 2") << false << "channelType=\"mon\" channelNumber=\"2\""
                               << "meter/ /mon/1/lefths";
    QTest::newRow("mono FX send, no side") << false << "channelType=\"fx\" leftRightSource=\"righths\""
                                           << "meter/ /fx/0";
    QTest::newRow("unknown codes: first rows")
        << false << "channelType=\"zone\" meterType=\"postlim\" leftRightSource=\"x\""
        << "meter/postpre/ip/0";
    // Stored as read: channel 0 asks for -1, which no expression matches.
    QTest::newRow("channel 0") << false << "channelNumber=\"0\""
                               << "meter/postpre/ip/-1";
    QTest::newRow("second family, zone 4 limiter")
        << true << "channelType=\"zone\" channelNumber=\"4\" meterType=\"postlim\" leftRightSource=\"righths\""
        << "meter/postlim/zone/3";
    QTest::newRow("second family, input 1000") << true << "channelType=\"ip\" channelNumber=\"1000\""
                                               << "meter/postpre/ip/999";
}

// The key each meter asks for; exactly one expression of its family matches it whole.
void tst_MeterWidget::requestKeys()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    auto meter = Make(attributes, vespril);
    const std::string asked = meter->RequestKey();
    QCOMPARE(QString::fromStdString(asked), key);
    int matching = 0;
    for (const std::string& expression : meter->GetAllObjectRequestRegExps())
        matching += std::regex_match(asked, std::regex(expression)) ? 1 : 0;
    QCOMPARE(matching, key.contains(QStringLiteral("/-1")) ? 0 : 1);
}

// Each family's expressions, counted and in order.
void tst_MeterWidget::requestExpressions()
{
    const std::list<std::string> large = cZUNetMeterWidgetTarvo::GetAllObjectRequestRegExpsStatic();
    QCOMPARE(large.size(), std::size_t(71));
    const std::vector<std::string> l(large.begin(), large.end());
    QCOMPARE(l[0], std::string("meter/postpre/ip/\\d+"));
    QCOMPARE(l[3], std::string("meter/postdelay/ip/\\d+"));
    QCOMPARE(l[4], std::string("meter/postpre/grp/\\d+"));
    // Stereo groups: six meter types, each left then right.
    QCOMPARE(l[10], std::string("meter/postpre/stgrp/\\d+/lefths"));
    QCOMPARE(l[11], std::string("meter/postpre/stgrp/\\d+/righths"));
    QCOMPARE(int(std::count_if(
                 l.begin(), l.end(), [](const std::string& e) { return e.find("/stgrp/") != std::string::npos; })),
        12);
    const auto fx
        = std::find_if(l.begin(), l.end(), [](const std::string& e) { return e.find("/fx/") != std::string::npos; });
    QCOMPARE(*fx, std::string("meter/ /fx/\\d+"));
    QCOMPARE(int(std::count_if(
                 l.begin(), l.end(), [](const std::string& e) { return e.find("/fx/") != std::string::npos; })),
        1);
    QCOMPARE(l[70], std::string("meter/ /mon/\\d+/righths"));

    const std::list<std::string> second = cZUNetMeterWidgetVespril::GetAllObjectRequestRegExpsStatic();
    QCOMPARE(second.size(), std::size_t(11));
    const std::vector<std::string> s(second.begin(), second.end());
    QCOMPARE(s[0], std::string("meter/postpre/ip/\\d+"));
    QCOMPARE(s[4], std::string("meter/postpre/zone/\\d+"));
    QCOMPARE(s[10], std::string("meter/postlim/zone/\\d+"));
}

// Every channel type, meter type and side of both families builds a key exactly one expression matches.
void tst_MeterWidget::everyKeyMatchesOneExpression()
{
    for (bool vespril : { false, true }) {
        auto meter = Make(QString(), vespril);
        std::vector<std::regex> expressions;
        for (const std::string& expression : meter->GetAllObjectRequestRegExps())
            expressions.emplace_back(expression);
        const int channelTypes = meter->GetChannelTypeIndexToCodes().size();
        int keys = 0;
        for (int type = 0; type < channelTypes; ++type) {
            meter->mChannelTypeProperty.setIntValue(type);
            for (int meterType = 0; meterType < meter->MeterTypeCodes().size(); ++meterType) {
                meter->mMeterTypeProperty.setIntValue(meterType);
                for (int side = 0; side < 2; ++side) {
                    meter->mLeftRightSourceProperty.setIntValue(side);
                    for (int number : { 1, 2, 1000 }) {
                        meter->mChannelNumberProperty.SetIntValue(number);
                        const std::string key = meter->RequestKey();
                        const auto matches = std::count_if(expressions.begin(), expressions.end(),
                            [&key](const std::regex& e) { return std::regex_match(key, e); });
                        QVERIFY2(matches == 1, key.c_str());
                        ++keys;
                    }
                }
            }
        }
        QVERIFY(keys > 0);
    }
}

void tst_MeterWidget::visibility_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("source");
    QTest::addColumn<bool>("meterType");

    QTest::newRow("input") << false << "channelType=\"ip\"" << false << true;
    QTest::newRow("mono group") << false << "channelType=\"grp\"" << false << true;
    for (const char* stereo : { "stgrp", "staux", "stmtx" })
        QTest::newRow(stereo) << false << QStringLiteral("channelType=\"%1\"").arg(stereo) << true << true;
    QTest::newRow("stereo FX send") << false << "channelType=\"stfx\"" << true << false;
    QTest::newRow("FX return") << false << "channelType=\"fxret\"" << true << false;
    QTest::newRow("mono FX send") << false << "channelType=\"fx\"" << false << false;
    QTest::newRow("monitor 1") << false << "channelType=\"mon\" channelNumber=\"1\"" << true << false;
    QTest::newRow("monitor 2") << false << "channelType=\"mon\" channelNumber=\"2\"" << false << false;
    QTest::newRow("second family, input") << true << "channelType=\"ip\"" << false << true;
    QTest::newRow("second family, zone") << true << "channelType=\"zone\"" << false << true;
}

// Source and Meter Type are shown only where they choose something.
void tst_MeterWidget::visibility()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(bool, source);
    QFETCH(bool, meterType);
    auto meter = Make(attributes, vespril);
    QCOMPARE(meter->mLeftRightSourceProperty.visible(), source);
    QCOMPARE(meter->mMeterTypeProperty.visible(), meterType);
    // The same once the editor has made the property objects.
    QCOMPARE(meter->mLeftRightSourceProperty->visible(), source);
    QCOMPARE(meter->mMeterTypeProperty->visible(), meterType);
}

void tst_MeterWidget::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<QString>("orientation");

    QTest::newRow("meter type before channel type") << "meterType=\"postfad\" channelType=\"main\""
                                                    << "meter/postfad/main/0" << true << "vertical";
    QTest::newRow("unknown meter type") << "channelType=\"main\" meterType=\"postlim\""
                                        << "meter/postpre/main/0" << true << "vertical";
    QTest::newRow("unknown scale and orientation") << "showMeterScale=\"maybe\" orientation=\"diagonal\""
                                                   << "meter/postpre/ip/0" << true << "vertical";
    QTest::newRow("scale off") << "showMeterScale=\"off\""
                               << "meter/postpre/ip/0" << false << "vertical";
}

// Attribute order does not matter for the meter type; unknown codes select the first row.
void tst_MeterWidget::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    QFETCH(bool, scale);
    QFETCH(QString, orientation);
    auto meter = Make(attributes);
    QCOMPARE(QString::fromStdString(meter->RequestKey()), key);
    QCOMPARE(meter->showMeterScale(), scale);
    QCOMPARE(meter->orientation(), orientation);
}

// Loading a horizontal meter keeps its size; turning it in the editor swaps width and height.
void tst_MeterWidget::orientationTurnsTheWidgetInTheEditorOnly()
{
    auto loaded = Make(QStringLiteral("x=\"0\" y=\"0\" width=\"0.025\" height=\"0.3\" orientation=\"horizontal\""));
    QCOMPARE(loaded->widthFraction(), 0.025f);
    QCOMPARE(loaded->heightFraction(), 0.3f);

    auto meter = Make(QStringLiteral("x=\"0\" y=\"0\" width=\"0.025\" height=\"0.3\""));
    meter->setCurrentEditorPixelSizes(20.0f, 240.0f, 800.0f, 800.0f);
    QSignalSpy orientation(meter.get(), &cZUNetMeterWidget::orientationChanged);
    QSignalSpy width(meter->WidthProperty(), &cSizeFractionProperty::valueChangedInformGroup);
    meter->mOrientationProperty.setIntValue(1);
    QCOMPARE(orientation.count(), 1);
    QCOMPARE(width.count(), 1);
    QCOMPARE(meter->widthFraction(), 0.3f);
    QCOMPARE(meter->heightFraction(), 0.025f);
    QCOMPARE(meter->EditorWidgetWidth(), 240.0f);
    QCOMPARE(meter->EditorAspect(), 20.0f / 240.0f);
}

void tst_MeterWidget::orientationTurnKeepsTheAspectOrIsHeldBack_data()
{
    QTest::addColumn<QString>("sizeMode");
    QTest::addColumn<bool>("extraFlag");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<float>("aspect");
    QTest::newRow("free shape") << "fill" << false << true << -1.0f;
    QTest::newRow("kept aspect takes its reciprocal") << "0.5" << false << true << 2.0f;
    QTest::newRow("kept aspect of 0 has none") << "0" << false << true << 0.0f;
    // The editor sets the flag while it sets the orientation itself.
    QTest::newRow("flagged: told, not turned") << "0.5" << true << false << 0.5f;
}

// A turn on its side carries a kept pixel aspect over as its reciprocal; an orientation changed
// while the property is flagged only tells QML.
void tst_MeterWidget::orientationTurnKeepsTheAspectOrIsHeldBack()
{
    QFETCH(QString, sizeMode);
    QFETCH(bool, extraFlag);
    QFETCH(bool, turned);
    QFETCH(float, aspect);
    auto meter
        = Make(QStringLiteral("x=\"0\" y=\"0\" width=\"0.025\" height=\"0.3\" contentSizeMode=\"%1\"").arg(sizeMode));
    meter->setCurrentEditorPixelSizes(20.0f, 240.0f, 800.0f, 800.0f);
    meter->mOrientationProperty->SetExtraFlag(extraFlag);
    QSignalSpy orientation(meter.get(), &cZUNetMeterWidget::orientationChanged);
    meter->mOrientationProperty.setIntValue(1);
    QCOMPARE(orientation.count(), 1);
    QCOMPARE(meter->orientation(), QStringLiteral("horizontal"));
    QCOMPARE(meter->widthFraction(), turned ? 0.3f : 0.025f);
    QCOMPARE(meter->heightFraction(), turned ? 0.025f : 0.3f);
    QCOMPARE(meter->pixelAspect(), aspect);
}

// Linked while visible: levels arrive; hidden: the unit's object informs nobody. Each change of
// visibility shows the bar empty until a level comes.
void tst_MeterWidget::linkedOnlyWhileVisible()
{
    cValueObject unit("unit meter visible");
    auto meter = Make(QString());
    meter->SetIsVisible(false);
    meter->SetOnline();
    QVERIFY(meter->IsOnline());
    meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(unit));
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(0));
    QVERIFY(meter->Links().empty());

    meter->SetIsVisible(true);
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(1));
    QCOMPARE(meter->Links().size(), std::size_t(1));
    const cZUNetWidget::sLink& link = meter->Links().front();
    QCOMPARE(link.mDestination, meter->MeterDriver()->GetName());
    QVERIFY(!link.mSync);
    QVERIFY(link.mBidirect);
    QSignalSpy changed(meter.get(), &cZUNetMeterBase::valueChanged);
    SetLevel(unit, -6.0f);
    QTRY_COMPARE(meter->value(), -6.0f);
    QTRY_VERIFY(changed.count() >= 1);

    meter->SetIsVisible(false);
    QCOMPARE(meter->value(), -40.0f);
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(0));
    SetLevel(unit, 3.0f);
    WaitForBuilder();
    QCOMPARE(meter->value(), -40.0f);

    meter->SetIsVisible(true);
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(1));
    SetLevel(unit, 2.0f);
    QTRY_COMPARE(meter->value(), 2.0f);
    QVERIFY(!meter->disabled());
    meter->SetOffline();
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(0));
}

void tst_MeterWidget::levelsByStreamAndDatagram_data()
{
    QTest::addColumn<bool>("datagram");
    QTest::newRow("stream") << false;
    QTest::newRow("datagram") << true;
}

// A unit's level reaches the QML property whether it came as a stream message or a datagram; a burst
// is shown at its last level.
void tst_MeterWidget::levelsByStreamAndDatagram()
{
    QFETCH(bool, datagram);
    cLevelSender unit(datagram ? "unit meter datagram" : "unit meter stream");
    auto meter = Make(QString(), false, 3);
    // What QML is told: the level at each signal.
    QList<float> shown;
    connect(meter.get(), &cZUNetMeterBase::valueChanged, this,
        [&shown, &meter] { shown << meter->property("value").toFloat(); });
    unit.Send(*meter->MeterDriver(), 0.0f, datagram);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(shown.last(), 0.0f);
    for (float db : { -30.0f, -20.0f, 18.0f, -12.5f })
        unit.Send(*meter->MeterDriver(), db, datagram);
    QTRY_COMPARE(shown.last(), -12.5f);
    // Coalesced: at most one signal per message, and the last level is the one shown.
    QVERIFY2(shown.size() <= 5, qPrintable(QString::number(shown.size())));
    // The lowest level on the wire.
    unit.Send(*meter->MeterDriver(), -110.0f, datagram);
    QTRY_COMPARE(meter->value(), -110.0f);
}

void tst_MeterWidget::repliesThatCannotBind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("traces");
    QTest::newRow("failed") << int(Quendle::NameParamNotAuthenticated) << false << 0;
    QTest::newRow("failed, no pairs") << int(Quendle::NameParamNotAuthenticated) << true << 0;
    QTest::newRow("resolved, no pairs") << int(Quendle::NameParamResolved) << true << 1;
}

// A failed reply, and one that names no object, link nothing and disable the meter (the empty one
// with a trace); the next good reply enables and links it.
void tst_MeterWidget::repliesThatCannotBind()
{
    QFETCH(int, status);
    QFETCH(bool, empty);
    QFETCH(int, traces);
    cValueObject unit("unit meter replies");
    auto meter = Make(QString(), false, 4);
    meter->SetOnline();
    cTraceCapture capture;
    meter->NetObjectNamesAndParametersReceived(
        Quendle::eRequestNameParamStatusCode(status), empty ? cZUNetWidget::tNamesAndParameters() : Pair(unit));
    WaitForBuilder();
    QVERIFY(meter->disabled());
    QVERIFY(meter->NamesAndParameters().empty());
    QVERIFY(meter->Links().empty());
    QCOMPARE(InformCount(unit), UWORD(0));
    QCOMPARE(capture.CountContaining(QStringLiteral("named no meter for \"meter/postpre/ip/0\"")), traces);

    meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(unit));
    WaitForBuilder();
    QVERIFY(!meter->disabled());
    QCOMPARE(InformCount(unit), UWORD(1));
    meter->SetOffline();
    WaitForBuilder();
}

// A new answer for the same key (the meter object moved) removes the old link first; only the first
// pair of a reply is linked.
void tst_MeterWidget::newReplyMovesTheLink()
{
    cValueObject first("unit meter first");
    cValueObject second("unit meter second");
    cValueObject third("unit meter third");
    auto meter = Bound(first);
    QCOMPARE(InformCount(first), UWORD(1));
    meter->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { second.GetName(), PARAMETER_BASE }, { third.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(InformCount(first), UWORD(0));
    QCOMPARE(InformCount(second), UWORD(1));
    QCOMPARE(InformCount(third), UWORD(0));
    QCOMPARE(meter->Links().size(), std::size_t(1));
    meter->SetOffline();
    WaitForBuilder();
}

// Removing a link whose unit object has gone (hidden, answered anew, off line) never reports a failed
// link: the meter stays enabled and nothing is traced.
void tst_MeterWidget::removalsNeverDisable()
{
    cValueObject kept("unit meter kept");
    auto meter = Make(QString(), false, 5);
    meter->SetOnline();
    {
        cValueObject gone("unit meter gone");
        meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(gone));
        WaitForBuilder();
        QCOMPARE(InformCount(gone), UWORD(1));
        // Unregistered under the poll lock: gone without the builder being told.
    }
    cTraceCapture capture;
    meter->SetIsVisible(false);
    WaitForBuilder();
    meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(kept));
    WaitForBuilder();
    QCOMPARE(InformCount(kept), UWORD(0));
    meter->SetIsVisible(true);
    WaitForBuilder();
    QCOMPARE(InformCount(kept), UWORD(1));
    // Answered anew while linked to an object that then went.
    {
        cValueObject moved("unit meter moved");
        meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(moved));
        WaitForBuilder();
        QCOMPARE(InformCount(moved), UWORD(1));
    }
    meter->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pair(kept));
    WaitForBuilder();
    QCOMPARE(InformCount(kept), UWORD(1));
    QTest::qWait(20);
    QVERIFY(!meter->disabled());
    // The builder gave those removals up, and said so; the meter heard nothing of it.
    QVERIFY(capture.CountContaining(QStringLiteral("Can't find = \"unit meter")) >= 2);
    QCOMPARE(capture.Count(QStringLiteral("ERROR: Failed to make link!")), 0);

    // A link that cannot be made still reports.
    meter->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { std::string("unit meter never there"), PARAMETER_BASE } });
    WaitForBuilder();
    QTRY_VERIFY(meter->disabled());
    QCOMPARE(capture.Count(QStringLiteral("ERROR: Failed to make link!")), 1);
    meter->SetOffline();
    WaitForBuilder();
}

// Off line: unlinked, and the bar empty instead of the last level it no longer receives.
void tst_MeterWidget::offlineShowsEmpty()
{
    cValueObject unit("unit meter offline");
    auto meter = Bound(unit);
    SetLevel(unit, 5.0f);
    QTRY_COMPARE(meter->value(), 5.0f);
    meter->SetOffline();
    QCOMPARE(meter->value(), -40.0f);
    QVERIFY(meter->NamesAndParameters().empty());
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(0));
    // Visibility changes off line change nothing.
    meter->SetIsVisible(false);
    meter->SetIsVisible(true);
    WaitForBuilder();
    QCOMPARE(InformCount(unit), UWORD(0));
}

// The demo walk: every 20 ms a step of -5 to +4 dB, never outside -23..+10 dB; visibility changes
// are ignored.
void tst_MeterWidget::demoWalkStaysWithinBounds()
{
    auto meter = Make(QString(), false, 6);
    meter->SetWidgetToDemoMode();
    QVERIFY(meter->DemoTimer());
    QCOMPARE(meter->DemoTimer()->interval(), 20);
    QVERIFY(meter->DemoTimer()->isActive());
    meter->DemoTimer()->stop();
    float previous = meter->value();
    int changes = 0;
    for (int i = 0; i < 2000; ++i) {
        meter->SetDemoMeterValue();
        const float now = meter->value();
        QVERIFY(now >= -23.0f && now <= 10.0f);
        if (i > 0) {
            QVERIFY2(now - previous >= -5.0f && now - previous <= 4.0f, qPrintable(QString::number(now - previous)));
            QCOMPARE(now, std::round(now));
        }
        changes += now != previous ? 1 : 0;
        previous = now;
    }
    QVERIFY(changes > 1000);
    meter->SetIsVisible(false);
    QCOMPARE(meter->value(), previous);
    meter->DemoTimer()->start();
    QSignalSpy changed(meter.get(), &cZUNetMeterBase::valueChanged);
    QTRY_VERIFY(changed.count() >= 3);
}

QTEST_MAIN(tst_MeterWidget)
#include "tst_meterwidget.moc"
