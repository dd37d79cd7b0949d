// The rotary of both families on the real registry and system builder: pan, balance and level
// mappings both ways, what QML may write, "no value yet" after binding, request keys and their
// expressions, the level types that follow the control type, and the second family's loading of
// old control types with the stored channel types kept.
#include "Common/Misc/NonLinearLookup.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Control/RotaryWidgetTarvo.h"
#include "Quendle/Widgets/Control/RotaryWidgetVespril.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/Connections.h"
#include "tests/support/ValueObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <regex>

namespace
{

using WidgetTest::cSilentObject;
using WidgetTest::WaitForBuilder;

} // namespace

// Each test builds a widget from one XML element through Make. Tests that bind it to unit objects
// take it online, resolve the names and wait for the system builder before they check anything.
class tst_Rotary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newRotary();
    void positionToCode_data();
    void positionToCode();
    void codeToPosition_data();
    void codeToPosition();
    void noJumpBeforeTheUnitsValue();
    void unitsNoValueKeepsThePosition();
    void requestKeys_data();
    void requestKeys();
    void requestExpressions();
    void levelTypesFollowTheControlType();
    void visibility_data();
    void visibility();
    void vesprilControlTypeChangedInTheEditor_data();
    void vesprilControlTypeChangedInTheEditor();

private:
    // Builds the rotary from a single Widget element with id 1 carrying the given attributes: the
    // second family's class when vespril is set, otherwise the first's, both returned as the
    // shared base type.
    std::unique_ptr<cZUNetRotaryWidget> Make(const QString& attributes, bool vespril = false);

    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_Rotary::initTestCase()
{
    // The application is created first because the config is built on it.
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
}

void tst_Rotary::cleanupTestCase()
{
    // Released in reverse order of creation, the config before the application it was given.
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetRotaryWidget> tst_Rotary::Make(const QString& attributes, bool vespril)
{
    // Attributes are pasted into the element as they are, so each data row supplies them already
    // quoted; an empty string leaves every property at its default.
    const QString element = QStringLiteral("<Widget id=\"1\" type=\"r\" %1/>").arg(attributes);
    if (vespril)
        return WidgetTest::Make<cZUNetRotaryWidgetVespril>(element, 1, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetRotaryWidgetTarvo>(element, 1, nullptr, *mConfig);
}

// Before any attribute and any value from the unit: fully anticlockwise, and the first control type.
void tst_Rotary::newRotary()
{
    auto tarvo = Make(QString());
    QCOMPARE(tarvo->value(), 0.0);
    QCOMPARE(tarvo->ControlTypeCode(), QStringLiteral("pan"));
    QCOMPARE(tarvo->mLevelType.comboValues(),
        QStringList({ QStringLiteral("Main Level"), QStringLiteral("Send Level"), QStringLiteral("Output Balance") }));
    // Nothing has been received yet, so the driver reports no value even though value() reads 0.
    QVERIFY(!tarvo->LevelDriver()->HasValue());
    QCOMPARE(tarvo->imageControlIdentifier(), QStringLiteral("default_rotary_pointer_0"));
    QCOMPARE(tarvo->imageBackgroundIdentifier(), QStringLiteral("default_gen_rotary_0"));
    QCOMPARE(tarvo->Type(), QStringLiteral("zunet_rotary"));
    auto vespril = Make(QString(), true);
    QCOMPARE(vespril->Type(), QStringLiteral("vsp_zunet_rotary"));
    QCOMPARE(vespril->ControlTypeCode(), QStringLiteral("corvolevel"));
    QCOMPARE(vespril->mControlType.comboValues(),
        QStringList({ QStringLiteral("Level"), QStringLiteral("XPoint Level"), QStringLiteral("Output Balance") }));
    // A fresh second-family rotary compared after a round trip with another fresh one shows no
    // difference, so the defaults survive saving and loading.
    QVERIFY(WidgetTest::RoundTripDifferences(*vespril, *Make(QString(), true)).isEmpty());
}

void tst_Rotary::positionToCode_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("value");

    // Pan codes run over 75 steps, 0 to 74: 0.5 × 74 = 37.
    QTest::newRow("pan, centre") << false << "" << 0.5 << 37 << 0.5;
    QTest::newRow("pan, right") << false << "" << 1.0 << 74 << 1.0;
    // 0.3 × 74 = 22.2 truncates to step 22, and the position read back is that step, 22 / 74 ≈
    // 0.297, not the 0.3 written.
    QTest::newRow("pan, snaps to a step") << false << "" << 0.3 << 22 << 22 / 74.0;
    // Clamped before the arithmetic: no negative code cast to a word.
    QTest::newRow("pan, below the left") << false << "" << -0.5 << 0 << 0.0;
    // 7.0 clamps to 1.0 and so to the top step, 74.
    QTest::newRow("pan, beyond the right") << false << "" << 7.0 << 74 << 1.0;
    const QString level = QStringLiteral("controlType=\"level\" ");
    // With audio taper the position picks an entry of the fader law table; the top position gives
    // the top code, 0x8A00.
    QTest::newRow("level, top") << false << level << 1.0 << 0x8A00 << 1.0;
    // Not index 256 wrapped to 0 (minus infinity).
    QTest::newRow("level, a hair above the top") << false << level << 1.004 << 0x8A00 << 1.0;
    QTest::newRow("level, below the bottom") << false << level << -0.2 << 0 << 0.0;
    // 0.5 × 255 = 127.5 truncates to index 127, so the code is that table entry and the position
    // read back is 127 / 255.
    QTest::newRow("level, middle") << false << level << 0.5 << int(cFaderLookup::kFaderLawTable[127]) << 127 / 255.0;
    // Without taper the gain runs linearly from minGain to maxGain. Halfway between -40 and 10 is
    // -15, and the code counts 1/256 steps from 32768: -15 × 256 + 32768 = 28928.
    QTest::newRow("level, linear middle") << false << level + "audioTaper=\"off\" minGain=\"-40\" maxGain=\"10\"" << 0.5
                                          << int(std::trunc(-15 * 256.0 + 32768)) << 0.5;
    // With minGain equal to maxGain there is no span to divide; the one gain gives 5 × 256 +
    // 0x8000 = 0x8500, which reads back as the top.
    QTest::newRow("level, equal gains") << false << level + "audioTaper=\"off\" minGain=\"5\" maxGain=\"5\"" << 0.5
                                        << 0x8500 << 1.0;
    // The second family's balance uses the same 75-step mapping as pan, and its level reaches the
    // same top code as the first family's level.
    QTest::newRow("second family, balance") << true << "controlType=\"corvooutputBal\"" << 0.5 << 37 << 0.5;
    QTest::newRow("second family, level") << true << "controlType=\"corvolevel\"" << 1.0 << 0x8A00 << 1.0;
}

// A position written by QML becomes this code, and the value follows the driver to the step it holds.
void tst_Rotary::positionToCode()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(double, position);
    QFETCH(int, code);
    QFETCH(double, value);
    auto rotary = Make(attributes, vespril);
    // Written through the property system, the way QML writes it, not through setValue.
    rotary->setProperty("value", position);
    // The driver holds the code meant for the unit, and value() is derived back from that code,
    // which is why snapped rows read a position other than the one written.
    QCOMPARE(int(rotary->LevelDriver()->Value()), code);
    QCOMPARE(rotary->value(), value);
}

void tst_Rotary::codeToPosition_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("position");

    // The reverse pan mapping is code / 74, so 37 → 0.5.
    QTest::newRow("pan, centre") << "" << 37 << 0.5;
    QTest::newRow("pan, right") << "" << 74 << 1.0;
    // Codes past 74, up to 0xFFFE, clamp to the right end; 0xFFFF is left out because it means no
    // value yet.
    QTest::newRow("pan, beyond the right") << "" << 80 << 1.0;
    QTest::newRow("pan, above every step") << "" << 0xFFFE << 1.0;
    const QString level = QStringLiteral("controlType=\"level\" ");
    // 0x8000 is found at index 196 of the taper table, so the position is 196 / 255.
    QTest::newRow("level, 0 dB") << level << 0x8000 << 196 / 255.0;
    // On the linear scale 0x4000 is (0x4000 − 0x8000) / 256 = -64, below minGain -40, so the
    // position clamps to 0.
    QTest::newRow("level, linear below the range") << level + "audioTaper=\"off\" minGain=\"-40\"" << 0x4000 << 0.0;
    // With equal gains the only code possible maps to the top, just as it does when written.
    QTest::newRow("level, equal gains") << level + "audioTaper=\"off\" minGain=\"5\" maxGain=\"5\"" << 0x8500 << 1.0;
}

void tst_Rotary::codeToPosition()
{
    QFETCH(QString, attributes);
    QFETCH(int, code);
    QFETCH(double, position);
    auto rotary = Make(attributes);
    // Set straight on the driver, the way a value from the unit arrives, bypassing the position
    // property.
    rotary->LevelDriver()->SetValue(UWORD(code));
    QCOMPARE(rotary->value(), position);
}

// What is not a number changes nothing; bound to a unit that has sent nothing yet, and bound again,
// the pointer does not swing to the end from "no value yet" and nothing is written to the unit.
void tst_Rotary::noJumpBeforeTheUnitsValue()
{
    cSilentObject silent("unit silent pan", 1);
    auto rotary = Make(QString());
    QSignalSpy changed(rotary.get(), &cZUNetRotaryWidget::valueChanged);
    // NaN and infinity are turned away before they reach the driver, so it still has no value and
    // valueChanged stays silent.
    for (double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
        rotary->setValue(bad);
    QVERIFY(!rotary->LevelDriver()->HasValue());
    rotary->SetOnline();
    rotary->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { silent.GetName(), PARAMETER_BASE } });
    // Waits until the builder has finished binding, so any value the silent object sent would
    // already show.
    WaitForBuilder();
    QCOMPARE(rotary->value(), 0.0);
    QCOMPARE(changed.count(), 0);

    cValueObject pan("unit pan", 1);
    // 37 is the pan centre, so after binding the rotary must read 0.5.
    pan.SetValue(37);
    // Going offline and then online again drops the old binding before the new names are resolved.
    rotary->SetOffline();
    rotary->SetOnline();
    rotary->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { pan.GetName(), PARAMETER_BASE } });
    QTRY_COMPARE(rotary->value(), 0.5);
    // Sent to the unit as step 74.
    rotary->setValue(1.0);
    QTRY_COMPARE(int(pan.Value()), 74);
    rotary->SetOffline();
    rotary->SetOnline();
    // Rebinding to the silent object keeps the last position, 1.0, instead of resetting to 0.
    rotary->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { silent.GetName(), PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(rotary->value(), 1.0);
    // Exactly two changes: 0.5 from the first value received and 1.0 from setValue. Neither
    // binding to the silent object added one.
    QCOMPARE(changed.count(), 2);
    // Binding never wrote the widget's position to a unit that had sent nothing.
    QCOMPARE(silent.Updates(), 0);
    // Taken offline and waited on, so no binding is left over for the next test.
    rotary->SetOffline();
    WaitForBuilder();
}

// 0xFFFF from the unit itself is "no value yet": the rotary stays where the last value put it,
// announces nothing and writes nothing back, and a gesture ending then takes nothing from it.
void tst_Rotary::unitsNoValueKeepsThePosition()
{
    cValueObject gain("unit pan no value", 1);
    gain.SetValue(37);
    auto rotary = Make(QString());
    rotary->SetOnline();
    rotary->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { gain.GetName(), PARAMETER_BASE } });
    QTRY_COMPARE(rotary->value(), 0.5);
    WaitForBuilder();
    // The count is taken after the builder has settled, so any later write back to the unit would
    // show as a difference.
    const int updates = gain.Updates();
    QSignalSpy changed(rotary.get(), &cZUNetRotaryWidget::valueChanged);
    // The unit's value is changed between a poll lock and unlock, as this test does for both
    // changes it makes once the rotary is bound.
    SyscallMessagesPollLock();
    gain.SetValue(0xFFFF);
    SyscallMessagesPollUnLock();
    // The driver takes the raw 0xFFFF but reports that it holds no value.
    QTRY_COMPARE(int(rotary->LevelDriver()->Value()), 0xFFFF);
    QVERIFY(!rotary->LevelDriver()->HasValue());
    QCOMPARE(rotary->value(), 0.5);
    // A gesture ending while the driver holds no value must neither turn 0xFFFF into a position
    // nor send anything.
    rotary->gestureEnded();
    // A short wait, so any write caused by the gesture would have reached the unit's counter.
    QTest::qWait(50);
    QCOMPARE(rotary->value(), 0.5);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(gain.Updates(), updates);
    QCOMPARE(int(gain.Value()), 0xFFFF);
    SyscallMessagesPollLock();
    // A real value after the gap moves the rotary again: 74 → 1.0.
    gain.SetValue(74);
    SyscallMessagesPollUnLock();
    QTRY_COMPARE(rotary->value(), 1.0);
    rotary->SetOffline();
    WaitForBuilder();
}

void tst_Rotary::requestKeys_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");

    // Channel numbers are stored 1-based and requested 0-based; with no channelNumber the index is
    // 0.
    QTest::newRow("level") << false << "controlType=\"level\" channelType=\"ip\""
                           << "level"
                           << "mainlevel/ip/0";
    // The first family's pan key is "pan/" followed by the key of its level type, mainlevel by
    // default.
    QTest::newRow("pan") << false << "channelType=\"ip\""
                         << "pan"
                         << "pan/mainlevel/ip/0";
    // A send appends the destination channel type and its 0-based number: destChannelNumber 2 → 1.
    QTest::newRow("pan of a send")
        << false << "levelType=\"sendlevel\" channelType=\"ip\" destChannelType=\"aux\" destChannelNumber=\"2\""
        << "pan"
        << "pan/sendlevel/ip/0/aux/1";
    QTest::newRow("pan of a balance") << false << "levelType=\"outputBal\" channelType=\"main\""
                                      << "pan"
                                      << "pan/outputBal/main/0";
    // A level control cannot use Output Balance, so the key falls back to mainlevel; with no
    // channelType the first family defaults to dca.
    QTest::newRow("level has no balance") << false << "controlType=\"level\" levelType=\"outputBal\""
                                          << "level"
                                          << "mainlevel/dca/0";
    // In the second family a room level keeps the corvolevel prefix; channelNumber 3 → index 2.
    QTest::newRow("room level") << true << "controlType=\"corvolevel\" channelType=\"room\" channelNumber=\"3\""
                                << "corvolevel"
                                << "corvolevel/room/2";
    // The same control type on a control group asks with the mainlevel prefix instead.
    QTest::newRow("control group level") << true
                                         << "controlType=\"corvolevel\" channelType=\"controlgrp\" channelNumber=\"3\""
                                         << "corvolevel"
                                         << "mainlevel/controlgrp/2";
    // Balance addresses zone outputs under mainlevel, whatever channel number is stored.
    QTest::newRow("balance") << true << "controlType=\"corvooutputBal\""
                             << "corvooutputBal"
                             << "outputBal/mainlevel/zone/0";
    // A crosspoint sends from an input to a zone: channel 4 → 3 and destination 2 → 1.
    QTest::newRow("crosspoint")
        << true << "controlType=\"corvoxplevel\" channelType=\"ip\" channelNumber=\"4\" destChannelNumber=\"2\""
        << "corvoxplevel"
        << "sendlevel/ip/3/zone/1";
    // Room is not among the crosspoint's channel types, so the channel type falls back to ip.
    QTest::newRow("crosspoint has no room") << true << "controlType=\"corvoxplevel\" channelType=\"room\""
                                            << "corvoxplevel"
                                            << "sendlevel/ip/0/zone/0";
    // The stored channel type survives the control type's own change of the channel-type list.
    QTest::newRow("crosspoint from a zone") << true << "controlType=\"corvoxplevel\" channelType=\"zone\""
                                            << "corvoxplevel"
                                            << "sendlevel/zone/0/zone/0";
    // Old control types load as second-family ones: level with sendlevel becomes a crosspoint,
    // level with mainlevel a corvolevel, and outputBal a corvooutputBal, each keeping the stored
    // channel type and numbers.
    QTest::newRow("old level of a send")
        << true << "controlType=\"level\" levelType=\"sendlevel\" channelType=\"zone\" channelNumber=\"2\""
        << "corvoxplevel"
        << "sendlevel/zone/1/zone/0";
    QTest::newRow("old level") << true << "controlType=\"level\" levelType=\"mainlevel\" channelType=\"room\""
                               << "corvolevel"
                               << "corvolevel/room/0";
    QTest::newRow("old balance") << true << "controlType=\"outputBal\" channelNumber=\"4\""
                                 << "corvooutputBal"
                                 << "outputBal/mainlevel/zone/3";
    // With nothing stored, the second family starts as corvolevel on its first channel type, ip.
    QTest::newRow("nothing stored") << true << ""
                                    << "corvolevel"
                                    << "mainlevel/ip/0";
    // With no control type attribute, a stored control-group channel type still loads and keeps
    // its number, 7 → 6.
    QTest::newRow("old level, control group kept") << true << "channelType=\"controlgrp\" channelNumber=\"7\""
                                                   << "corvolevel"
                                                   << "mainlevel/controlgrp/6";
}

// The control type after loading, the key asked for, and exactly one of the family's expressions
// matching it whole.
void tst_Rotary::requestKeys()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, control);
    QFETCH(QString, key);
    auto rotary = Make(attributes, vespril);
    QCOMPARE(rotary->ControlTypeCode(), control);
    QCOMPARE(QString::fromStdString(rotary->RequestKey()), key);
    int matching = 0;
    // Each expression must match the whole key, not part of it, so two overlapping expressions
    // would count as two.
    for (const std::string& expression : rotary->GetAllObjectRequestRegExps())
        matching += std::regex_match(rotary->RequestKey(), std::regex(expression)) ? 1 : 0;
    QCOMPARE(matching, 1);
    if (vespril) // the editor never offers the old types
        QCOMPARE(rotary->mControlType.comboValues().size(), 3);
}

void tst_Rotary::requestExpressions()
{
    // The static list is checked by position, so its order is part of what is tested.
    const std::list<std::string> vespril = cZUNetRotaryWidgetVespril::GetAllObjectRequestRegExpsStatic();
    QCOMPARE(vespril.size(), std::size_t(7));
    QCOMPARE(vespril.front(), std::string("mainlevel/ip/\\d+"));
    QCOMPARE(vespril.back(), std::string("corvolevel/room/\\d+"));
    const std::list<std::string> tarvo = cZUNetRotaryWidgetTarvo::GetAllObjectRequestRegExpsStatic();
    // 336 = 2 × 168. The first 168 are the pan keys, ending with outputBal over fxret at index
    // 167; the next 168 are the same level keys without the pan prefix.
    QCOMPARE(tarvo.size(), std::size_t(336));
    const std::vector<std::string> t(tarvo.begin(), tarvo.end());
    QCOMPARE(t[0], std::string("pan/mainlevel/dca/\\d+"));
    QCOMPARE(t[12], std::string("pan/sendlevel/dca/\\d+/dca/\\d+"));
    QCOMPARE(t[167], std::string("pan/outputBal/fxret/\\d+"));
    QCOMPARE(t[168], std::string("mainlevel/dca/\\d+"));
    QCOMPARE(t[335], std::string("outputBal/fxret/\\d+"));
}

// Pan offers three level types and level two; Output Balance gives way to Main Level, Send Level
// stays.
void tst_Rotary::levelTypesFollowTheControlType()
{
    // Output Balance is offered only while the control type is pan, at index 0.
    auto rotary = Make(QStringLiteral("levelType=\"outputBal\""));
    QCOMPARE(rotary->LevelTypeCode(), QStringLiteral("outputBal"));
    // Index 1 is level, which offers just two level types.
    rotary->mControlType.setIntValue(1);
    QCOMPARE(rotary->mLevelType.comboValues().size(), 2);
    QCOMPARE(rotary->LevelTypeCode(), QStringLiteral("mainlevel"));
    // Back on pan the third level type returns, but the choice that was forced to mainlevel stays.
    rotary->mControlType.setIntValue(0);
    QCOMPARE(rotary->mLevelType.comboValues().size(), 3);
    // Send Level, index 1, is chosen and then kept when switching to level, because both control
    // types offer it.
    rotary->mLevelType.setIntValue(1);
    rotary->mControlType.setIntValue(1);
    QCOMPARE(rotary->LevelTypeCode(), QStringLiteral("sendlevel"));
}

void tst_Rotary::visibility_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("gains");
    QTest::addColumn<bool>("taper");
    QTest::addColumn<bool>("destination");

    // Pan shows no gain or taper settings, even with taper off.
    QTest::newRow("pan") << false << "audioTaper=\"off\"" << false << false << false;
    // The gain limits apply only to a linear level, so taper must be off for them to show.
    QTest::newRow("level, linear") << false << "controlType=\"level\" audioTaper=\"off\"" << true << true << false;
    QTest::newRow("level") << false << "controlType=\"level\"" << false << true << false;
    // Balance shows neither the gains nor the taper.
    QTest::newRow("balance") << true << "controlType=\"corvooutputBal\" audioTaper=\"off\"" << false << false << false;
    // The crosspoint is the only row that shows a destination channel number.
    QTest::newRow("crosspoint") << true << "controlType=\"corvoxplevel\" audioTaper=\"off\"" << true << true << true;
    QTest::newRow("second family level") << true << "controlType=\"corvolevel\"" << false << true << false;
}

void tst_Rotary::visibility()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(bool, gains);
    QFETCH(bool, taper);
    QFETCH(bool, destination);
    auto rotary = Make(attributes, vespril);
    QCOMPARE(rotary->mMinGain.visible(), gains);
    QCOMPARE(rotary->mMaxGain.visible(), gains);
    QCOMPARE(rotary->mMinToInf.visible(), gains);
    QCOMPARE(rotary->mAudioTaper.visible(), taper);
    QCOMPARE(rotary->mDestChannelNumber.visible(), destination);
    // The second family never shows the level type, since its control type decides it.
    if (vespril)
        QVERIFY(!rotary->mLevelType.visible());
}

void tst_Rotary::vesprilControlTypeChangedInTheEditor_data()
{
    QTest::addColumn<QList<int>>("indices");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("channelTypes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("destination");
    // Switching to crosspoint offers two channel types and picks the first, ip. Channel number 3
    // is kept as index 2, with the zone destination at index 0.
    QTest::newRow("to crosspoint") << QList<int> { 1 } << "corvoxplevel" << 2 << "sendlevel/ip/2/zone/0" << true;
    // Balance offers one channel type, and its key keeps the channel index 2.
    QTest::newRow("to balance") << QList<int> { 2 } << "corvooutputBal" << 1 << "outputBal/mainlevel/zone/2" << false;
    // Back on corvolevel the four channel types return with ip first; the control group chosen at
    // load time is gone.
    QTest::newRow("level again") << QList<int> { 2, 0 } << "corvolevel" << 4 << "mainlevel/ip/2" << false;
    // An entry the table does not have names no control: nothing to ask for, and the channel types and
    // destination stay as they were.
    QTest::newRow("past the table") << QList<int> { 3 } << "" << 4 << "" << false;
    QTest::newRow("before the table") << QList<int> { -1 } << "" << 4 << "" << false;
    // After the crosspoint, the bad index 7 leaves its two channel types in place.
    QTest::newRow("crosspoint, then past the table") << QList<int> { 1, 7 } << "" << 2 << "" << false;
}

// Outside loading, a new control type offers its own channel types from the first (the input), and
// the key and the shown properties follow it.
void tst_Rotary::vesprilControlTypeChangedInTheEditor()
{
    QFETCH(QList<int>, indices);
    QFETCH(QString, control);
    QFETCH(int, channelTypes);
    QFETCH(QString, key);
    QFETCH(bool, destination);
    // Loaded as a control-group level, so every row starts from the mainlevel key checked next.
    auto rotary
        = Make(QStringLiteral("controlType=\"corvolevel\" channelType=\"controlgrp\" channelNumber=\"3\""), true);
    QCOMPARE(QString::fromStdString(rotary->RequestKey()), QStringLiteral("mainlevel/controlgrp/2"));
    // Applied in order, each as a separate change made after loading, as the editor makes them.
    for (int index : indices)
        rotary->mControlType.setIntValue(index);
    QCOMPARE(rotary->ControlTypeCode(), control);
    QCOMPARE(rotary->GetChannelTypeIndexToCodes().Labels().size(), channelTypes);
    QCOMPARE(QString::fromStdString(rotary->RequestKey()), key);
    QCOMPARE(rotary->mDestChannelNumber.visible(), destination);
    // Only balance hides the taper; the rows that name no control still show it.
    QCOMPARE(rotary->mAudioTaper.visible(), control != QLatin1String("corvooutputBal"));
    QVERIFY(!rotary->mLevelType.visible());
}

QTEST_MAIN(tst_Rotary)
#include "tst_rotary.moc"
