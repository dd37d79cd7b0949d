// The gain-reduction meter of both families against unit objects of this process: its tables,
// request keys and patterns, its attributes, the limiter's inverted state, the level linked only
// while shown and the state always, replies that cannot bind, removals that never disable it, its
// turn through a right angle in the editor and its demo walk.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/GRMeterWidgetVespril.h"
#include "tests/support/Connections.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/quendle/BytesObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QtTest>

#include <cmath>
#include <memory>
#include <regex>

using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

namespace
{

/// A level as the unit sends it: a signed word in 1/256 dB relative to +18 dB, high byte first.
QByteArray Level(float db)
{
    // The level is taken relative to +18 dB and scaled by 256, then rounded. For example, 8 dB
    // gives (8 - 18) * 256 = -2560. As a 16-bit two's-complement word that is 0xF600.
    const auto wire = quint16(qint16(std::lround((db - 18.0f) * 256.0f)));
    QByteArray bytes(2, '\0');
    // Big-endian order: the high byte goes into the first byte. So 0xF600 becomes F6 then 00, and
    // 18 dB becomes two zero bytes.
    bytes[0] = char(wire >> 8);
    bytes[1] = char(wire & 0xFF);
    return bytes;
}

/// The unit's gain-reduction object: parameter 0 the level, parameter 1 the on/off state.
void Send(cBytesObject& unit, UWORD parameter, const QByteArray& bytes)
{
    // Every lock here is matched by one unlock on the same path, and the bytes are set only
    // between the two calls. This holds for both parameters this file sends: 0 for the level and 1
    // for the state.
    SyscallMessagesPollLock();
    unit.SetBytes(parameter, bytes);
    SyscallMessagesPollUnLock();
}

// Builds `count` pairs that all name the same object, with parameters PARAMETER_BASE upward. With
// the default of 2, the first pair is the level and the second the state. A count of 0 gives an
// empty reply, and 1 gives only the level pair; repliesThatCannotBind uses both as short replies.
cZUNetWidget::tNamesAndParameters Pairs(const cNetObject& object, int count = 2)
{
    cZUNetWidget::tNamesAndParameters pairs;
    for (int i = 0; i < count; ++i)
        pairs.emplace_back(object.GetName(), UWORD(PARAMETER_BASE + i));
    return pairs;
}

// Gives a code table's labels, to be set beside its Codes() when checking each family's tables.
QStringList Labels(const cCodeTable& table)
{
    return table.Labels();
}

} // namespace

// Each private slot is one test, and each `_data` slot feeds rows to the slot of the same name.
// The members hold one application and one configuration with one unit, shared by all tests and
// made once in initTestCase.
class tst_GRMeterWidget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any test. It makes the application, then the configuration that takes it,
    // then one unit in that configuration.
    void initTestCase();
    // Runs once after all tests and tears down in the reverse of the setup order.
    void cleanupTestCase();

    void familyTables_data();
    void familyTables();
    void requestKeys_data();
    void requestKeys();
    void propertiesAndDefaults();
    void attributes_data();
    void attributes();
    void onOffState_data();
    void onOffState();
    void meterTypeChangeTellsAtOnce();
    void bindingCarriesLevelAndState();
    void levelLinkedOnlyWhileShown();
    void repliesThatCannotBind_data();
    void repliesThatCannotBind();
    void newReplyReplacesLinks();
    void removalsNeverDisable();
    void failedLinkDisables();
    void offlineAndDeletionUnbind();
    void orientationTurn();
    void demoWalk_data();
    void demoWalk();

private:
    // Builds a widget from a one-element XML string. Only the second family's type key picks the
    // second family's class; any other type string gives the first family.
    std::unique_ptr<cZUNetGRMeterWidget> Make(
        const QString& type, const QString& attributes = QString(), int id = 1) const;
    // Gives a first-family widget that is on line and already linked to both parameters of `unit`.
    std::unique_ptr<cZUNetGRMeterWidget> Bound(cBytesObject& unit, int id = 1) const;

    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_GRMeterWidget::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.52"), QStringLiteral("corvo64"), true, QString(), mConfig.get());
    // A negative index from the insert fails the whole run, because no test would have a unit.
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_GRMeterWidget::cleanupTestCase()
{
    // The configuration was given the application's pointer, so it is released first.
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetGRMeterWidget> tst_GRMeterWidget::Make(
    const QString& type, const QString& attributes, int id) const
{
    // The second arg call fills %2 and %3 at once, so text inside `type` that looks like %3 is
    // never replaced again.
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"%2\" %3/>").arg(id).arg(type, attributes);
    // Compares against the class's own key, so `Make("vsp_zunet_grmeter")` gives the second
    // family.
    if (type == cZUNetGRMeterWidgetVespril::TypeKey())
        return WidgetTest::Make<cZUNetGRMeterWidgetVespril>(element, id, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetGRMeterWidgetTarvo>(element, id, nullptr, *mConfig);
}

std::unique_ptr<cZUNetGRMeterWidget> tst_GRMeterWidget::Bound(cBytesObject& unit, int id) const
{
    auto widget = Make(cZUNetGRMeterWidgetTarvo::TypeKey(), QString(), id);
    // The widget must be on line before the reply, and the reply carries both pairs.
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    // Waits for the link builder so the links exist before the widget is handed back.
    WaitForBuilder();
    return widget;
}

void tst_GRMeterWidget::familyTables_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("meterTypes");
    QTest::addColumn<QStringList>("meterCodes");
    QTest::addColumn<QStringList>("channelTypes");
    QTest::addColumn<QStringList>("channelCodes");
    QTest::addColumn<int>("patterns");
    QTest::addColumn<QString>("firstPattern");
    QTest::addColumn<QString>("lastPattern");

    // Each family's pattern count is its meter types times its channel types: 2 × 8 = 16 here, and
    // 3 × 2 = 6 in the second row.
    QTest::newRow("first family") << "zunet_grmeter" << QStringList { "Compressor", "Gate" }
                                  << QStringList { "comp", "gate" }
                                  << QStringList { "Input", "Mono Group", "Stereo Group", "Mono Aux", "Stereo Aux",
                                         "Main", "Mono Matrix", "Stereo Matrix" }
                                  << QStringList { "ip", "grp", "stgrp", "aux", "staux", "main", "mtx", "stmtx" } << 16
                                  << "grmeter/comp/ip/\\d+"
                                  << "grmeter/gate/stmtx/\\d+";
    QTest::newRow("second family") << "vsp_zunet_grmeter" << QStringList { "Compressor", "Gate", "Full Range Limiter" }
                                   << QStringList { "comp", "gate", "limiter" } << QStringList { "Input", "Zones" }
                                   << QStringList { "ip", "zone" } << 6 << "grmeter/comp/ip/\\d+"
                                   << "grmeter/limiter/zone/\\d+";
}

void tst_GRMeterWidget::familyTables()
{
    QFETCH(QString, type);
    QFETCH(QStringList, meterTypes);
    QFETCH(QStringList, meterCodes);
    QFETCH(QStringList, channelTypes);
    QFETCH(QStringList, channelCodes);
    QFETCH(int, patterns);
    QFETCH(QString, firstPattern);
    QFETCH(QString, lastPattern);

    auto widget = Make(type);
    QCOMPARE(widget->Type(), type);
    // The labels are checked against the combo values below, so the editor offers exactly the
    // table's rows in the table's order.
    QCOMPARE(Labels(widget->GetMeterTypeIndexToCodes()), meterTypes);
    QCOMPARE(widget->GetMeterTypeIndexToCodes().Codes(), meterCodes);
    QCOMPARE(Labels(widget->GetChannelTypeIndexToCodes()), channelTypes);
    QCOMPARE(widget->GetChannelTypeIndexToCodes().Codes(), channelCodes);
    QCOMPARE(widget->mMeterType->comboValues(), meterTypes);
    QCOMPARE(widget->mChannelType->comboValues(), channelTypes);

    const std::list<std::string> expressions = widget->GetAllObjectRequestRegExps();
    // The first pattern pairs the first meter type with the first channel type, and the last
    // pattern pairs the last of each.
    QCOMPARE(int(expressions.size()), patterns);
    QCOMPARE(QString::fromStdString(expressions.front()), firstPattern);
    QCOMPARE(QString::fromStdString(expressions.back()), lastPattern);
    // Meter types outside, channel types inside.
    QCOMPARE(QString::fromStdString(*std::next(expressions.begin())),
        QStringLiteral("grmeter/%1/%2/\\d+").arg(meterCodes[0], channelCodes[1]));
    // Index 0 is "on" and "vertical", which the orientation test relies on when it sets index 0
    // and then 1.
    QCOMPARE(widget->mOnOffIndexToCodes.Codes(), (QStringList { "on", "off" }));
    QCOMPARE(widget->mOrientationIndexToCodes.Codes(), (QStringList { "vertical", "horizontal" }));
}

void tst_GRMeterWidget::requestKeys_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");

    const QString first = QStringLiteral("zunet_grmeter");
    const QString second = QStringLiteral("vsp_zunet_grmeter");
    // The last field of the key is the channel number minus one. The default channel number 1
    // gives 0, and channel 12 gives 11.
    QTest::newRow("compressor, input 1") << first << ""
                                         << "grmeter/comp/ip/0";
    QTest::newRow("gate, stereo group 1") << first << R"(meterType="gate" channelType="stgrp" channelNumber="1")"
                                          << "grmeter/gate/stgrp/0";
    QTest::newRow("gate, stereo matrix 12") << first << R"(meterType="gate" channelType="stmtx" channelNumber="12")"
                                            << "grmeter/gate/stmtx/11";
    QTest::newRow("limiter, zone 3") << second << R"(meterType="limiter" channelType="zone" channelNumber="3")"
                                     << "grmeter/limiter/zone/2";
    // Codes outside this family's tables fall back to the first rows. In the first family, limiter
    // becomes comp and zone becomes ip, while the number still counts: 5 gives 4.
    QTest::newRow("unknown codes: first rows") << first << R"(meterType="limiter" channelType="zone" channelNumber="5")"
                                               << "grmeter/comp/ip/4";
    QTest::newRow("unknown codes, second family") << second << R"(meterType="expander" channelType="grp")"
                                                  << "grmeter/comp/ip/0";
}

// Each key is one the family's patterns match.
void tst_GRMeterWidget::requestKeys()
{
    QFETCH(QString, type);
    QFETCH(QString, attributes);
    QFETCH(QString, key);

    auto widget = Make(type, attributes);
    QCOMPARE(QString::fromStdString(widget->RequestKey()), key);
    // Exactly one match is required, so each family's patterns never overlap on a valid key.
    int matches = 0;
    for (const std::string& expression : widget->GetAllObjectRequestRegExps())
        matches += std::regex_match(key.toStdString(), std::regex(expression)) ? 1 : 0;
    QCOMPARE(matches, 1);
}

void tst_GRMeterWidget::propertiesAndDefaults()
{
    auto widget = Make(QStringLiteral("zunet_grmeter"));
    QStringList labels;
    for (const cProperty* property : widget->AllProperties())
        labels << property->name();
    const QStringList own { "Unit", "Radius", "Text", "Font", "Text Colour", "Image", "Show Scale", "Orientation",
        "Channel Type", "Channel Number", "Meter Type" };
    // Each label is searched from just past the previous one. Other labels may come between them,
    // but these must keep this relative order.
    int from = 0;
    for (const QString& label : own) {
        const int at = labels.indexOf(label, from);
        QVERIFY2(at >= 0, qPrintable(label + " in order in " + labels.join(", ")));
        from = at + 1;
    }

    QCOMPARE(widget->text(), QString());
    QCOMPARE(widget->imageIdentifier(), QStringLiteral("_basic"));
    // These are the defaults when the element gives no attributes.
    QCOMPARE(widget->meterRadius(), 0.2f);
    QVERIFY(widget->showMeterScale());
    QCOMPARE(widget->textColour(), QStringLiteral("#000000"));
    QCOMPARE(widget->orientation(), QStringLiteral("vertical"));
    QCOMPARE(widget->mChannelNumber.IntValue(), 1);
    QVERIFY(!widget->isOn());
    QCOMPARE(widget->value(), 0.0f);
    // Each driver's name is the type key followed by the widget id, and the state driver adds
    // "_OnOff".
    QCOMPARE(widget->MeterDriver()->GetName(), std::string("zunet_grmeter1"));
    QCOMPARE(widget->OnOffDriver()->GetName(), std::string("zunet_grmeter1_OnOff"));
}

void tst_GRMeterWidget::attributes_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("image");
    QTest::addColumn<float>("radius");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<QString>("textColour");
    QTest::addColumn<QString>("orientation");

    // The first row sets every attribute to a value that differs from its default.
    QTest::newRow("all") << R"(textLabel="Vox GR" onImageResourceId="7" meterRadius="0.35" textFont="lato")"
                            R"( showMeterScale="off" textColour="#112233" orientation="horizontal")"
                         << "Vox GR"
                         << "7" << 0.35f << false << "#112233"
                         << "horizontal";
    // Values that cannot be read fall back: an unknown scale word gives true and an unknown
    // orientation gives vertical. A "nan" radius reads as 0.0, not the 0.2 default.
    QTest::newRow("unknown codes and numbers") << R"(showMeterScale="maybe" orientation="diagonal" meterRadius="nan")"
                                               << ""
                                               << "_basic" << 0.0f << true << "#000000"
                                               << "vertical";
}

// Read as given, written back in the same form, and a widget read from that holds the same.
void tst_GRMeterWidget::attributes()
{
    QFETCH(QString, attributes);
    QFETCH(QString, text);
    QFETCH(QString, image);
    QFETCH(float, radius);
    QFETCH(bool, scale);
    QFETCH(QString, textColour);
    QFETCH(QString, orientation);

    auto widget = Make(QStringLiteral("zunet_grmeter"), attributes);
    QCOMPARE(widget->text(), text);
    QCOMPARE(widget->imageIdentifier(), image);
    QCOMPARE(widget->meterRadius(), radius);
    QCOMPARE(widget->showMeterScale(), scale);
    QCOMPARE(widget->textColour(), textColour);
    QCOMPARE(widget->orientation(), orientation);

    // The copy has the same id, so only the read-back attributes can differ.
    cZUNetGRMeterWidgetTarvo copy(1, nullptr, *mConfig);
    QCOMPARE(WidgetTest::RoundTripDifferences(*widget, copy), QStringList());
    const QString written = WidgetTest::Written(*widget);
    const QStringList order { "textLabel=", "meterType=", "channelType=", "channelNumber=", "onImageResourceId=",
        "meterRadius=", "textFont=", "showMeterScale=", "textColour=", "orientation=" };
    // Each name is searched from where the previous one was found, so the written attributes must
    // follow this order.
    int from = 0;
    for (const QString& name : order) {
        const int at = written.indexOf(name, from);
        QVERIFY2(at >= 0, qPrintable(name + " in order in " + written));
        from = at;
    }
}

void tst_GRMeterWidget::onOffState_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("meterType");
    QTest::addColumn<bool>("driver");
    QTest::addColumn<bool>("isOn");

    // The two families times comp and gate times both driver values make 8 rows, and in all of
    // them the state equals the driver.
    for (const char* type : { "zunet_grmeter", "vsp_zunet_grmeter" }) {
        for (const char* meterType : { "comp", "gate" }) {
            for (bool driver : { false, true })
                QTest::addRow("%s %s %d", type, meterType, int(driver)) << type << meterType << driver << driver;
        }
    }
    // The second family's limiter inverts the state: driver off reads as on.
    QTest::newRow("limiter, driver off") << "vsp_zunet_grmeter"
                                         << "limiter" << false << true;
    QTest::newRow("limiter, driver on") << "vsp_zunet_grmeter"
                                        << "limiter" << true << false;
}

void tst_GRMeterWidget::onOffState()
{
    QFETCH(QString, type);
    QFETCH(QString, meterType);
    QFETCH(bool, driver);
    QFETCH(bool, isOn);

    auto widget = Make(type, QStringLiteral("meterType=\"%1\"").arg(meterType));
    QCOMPARE(widget->MeterTypeCode(), meterType);
    // The spy starts after construction, so only changes made by this test are counted.
    QSignalSpy changed(widget.get(), &cZUNetGRMeterWidget::isOnChanged);
    // Starts off: only a change tells.
    widget->OnOffDriver()->SetValue(driver);
    QCOMPARE(widget->isOn(), isOn);
    // The count depends only on the driver value. For the limiter, setting the driver true fires
    // once even though isOn becomes false. The off-driver row fires nothing even though isOn reads
    // true.
    QCOMPARE(changed.count(), driver ? 1 : 0);
}

void tst_GRMeterWidget::meterTypeChangeTellsAtOnce()
{
    auto widget = Make(QStringLiteral("vsp_zunet_grmeter"));
    widget->OnOffDriver()->SetValue(true);
    QVERIFY(widget->isOn());
    QSignalSpy changed(widget.get(), &cZUNetGRMeterWidget::isOnChanged);
    // Index 2 is the limiter in the second family. Choosing it inverts the state at once with one
    // signal, with no new driver value.
    widget->mMeterType.setIntValue(2);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!widget->isOn());
}

// Pair 1 is the level, linked one way without a sync; pair 2 the state, linked one way with one.
void tst_GRMeterWidget::bindingCarriesLevelAndState()
{
    cBytesObject unit("unit gr binding", 2);
    // The state is set on before binding, so the synced state link brings it to the widget without
    // another send.
    Send(unit, 1, QByteArray(1, char(1)));
    auto widget = Make(QStringLiteral("zunet_grmeter"), QString(), 21);
    // The level set while off line is 3; after SetOnline it reads 18.
    widget->MeterDriver()->SetValue(3);
    widget->SetOnline();
    QVERIFY(widget->IsOnline());
    QCOMPARE(widget->value(), 18.0f);
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    QVERIFY(widget->MeterLinked());

    // The state link comes first in the list and the level link last.
    QCOMPARE(int(widget->Links().size()), 2);
    const cZUNetWidget::sLink& state = widget->Links().front();
    QCOMPARE(int(state.mSourceParameter), PARAMETER_BASE + 1);
    QCOMPARE(state.mDestination, widget->OnOffDriver()->GetName());
    QVERIFY(state.mSync && !state.mBidirect);
    const cZUNetWidget::sLink& level = widget->Links().back();
    QCOMPARE(int(level.mSourceParameter), PARAMETER_BASE);
    QCOMPARE(level.mDestination, widget->MeterDriver()->GetName());
    QVERIFY(!level.mSync && !level.mBidirect);
    // One notify on each unit parameter and none on the drivers, because both links run one way
    // from the unit into the widget.
    QCOMPARE(int(InformCount(unit, 0)), 1);
    QCOMPARE(int(InformCount(unit, 1)), 1);
    QCOMPARE(int(InformCount(*widget->MeterDriver())), 0);
    QCOMPARE(int(InformCount(*widget->OnOffDriver())), 0);

    // The state synced at once; levels and states follow.
    QTRY_VERIFY(widget->isOn());
    QSignalSpy levels(widget.get(), &cZUNetGRMeterWidget::valueChanged);
    // Sent as bytes F6 00, which is decoded back to 8 dB.
    Send(unit, 0, Level(8.0f));
    QTRY_COMPARE(widget->value(), 8.0f);
    // The level is stored as it arrives; its notification follows on this thread's next turn.
    QTRY_VERIFY(levels.count() >= 1);
    Send(unit, 1, QByteArray(1, char(0)));
    QTRY_VERIFY(!widget->isOn());
    widget->SetOffline();
    WaitForBuilder();
}

void tst_GRMeterWidget::levelLinkedOnlyWhileShown()
{
    cBytesObject unit("unit gr shown", 2);
    auto widget = Bound(unit, 22);
    Send(unit, 0, Level(5.0f));
    QTRY_COMPARE(widget->value(), 5.0f);

    // Hiding undoes only the level link: the count on parameter 0 drops to zero while parameter 1
    // keeps its one.
    widget->SetIsVisible(false);
    WaitForBuilder();
    QVERIFY(!widget->MeterLinked());
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 1);
    // The state keeps coming while hidden; a level does not.
    Send(unit, 1, QByteArray(1, char(1)));
    QTRY_VERIFY(widget->isOn());
    // A level sent while hidden must not arrive, so after the builder settles the old 5 dB stays.
    Send(unit, 0, Level(-2.0f));
    WaitForBuilder();
    QCOMPARE(widget->value(), 5.0f);

    widget->SetIsVisible(true);
    // Showing sets 18 at once, before the builder has relinked the level.
    QCOMPARE(widget->value(), 18.0f);
    WaitForBuilder();
    QVERIFY(widget->MeterLinked());
    QCOMPARE(int(InformCount(unit, 0)), 1);
    Send(unit, 0, Level(1.5f));
    QTRY_COMPARE(widget->value(), 1.5f);
    QVERIFY(!widget->disabled());

    // A reply while hidden binds only the state.
    widget->SetIsVisible(false);
    // The reply is given while hidden, so only the state pair is linked.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    WaitForBuilder();
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 1);
    widget->SetOffline();
    WaitForBuilder();
}

void tst_GRMeterWidget::repliesThatCannotBind_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<bool>("traced");
    // A failed status does not give the "2 needed" trace; only resolved replies with too few pairs
    // do.
    QTest::newRow("failed") << int(Quendle::NameParamNotAuthenticated) << 2 << false;
    QTest::newRow("no pair") << int(Quendle::NameParamResolved) << 0 << true;
    QTest::newRow("one pair") << int(Quendle::NameParamResolved) << 1 << true;
}

// Disabled and unbound, the earlier links gone; a good reply later binds it again.
void tst_GRMeterWidget::repliesThatCannotBind()
{
    QFETCH(int, status);
    QFETCH(int, pairs);
    QFETCH(bool, traced);

    cBytesObject unit("unit gr short", 2);
    auto widget = Bound(unit, 23);
    // Captured after binding, so only traces from the bad reply and the rebind are counted.
    cTraceCapture traces;
    widget->NetObjectNamesAndParametersReceived(Quendle::eRequestNameParamStatusCode(status), Pairs(unit, pairs));
    WaitForBuilder();
    QVERIFY(widget->disabled());
    // The earlier pairs and links are cleared as well, and both unit parameters lose their notify.
    QVERIFY(widget->NamesAndParameters().empty());
    QVERIFY(widget->Links().empty());
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 0);
    QCOMPARE(traces.CountContaining(QStringLiteral("2 needed: widget disabled")), traced ? 1 : 0);
    QCOMPARE(traces.CountContaining(QStringLiteral("Failed to make link!")), 0);

    // A good reply after the bad one rebinds both parameters and enables the widget again.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(unit));
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    QCOMPARE(int(InformCount(unit, 0)), 1);
    QCOMPARE(int(InformCount(unit, 1)), 1);
    widget->SetOffline();
    WaitForBuilder();
}

void tst_GRMeterWidget::newReplyReplacesLinks()
{
    cBytesObject first("unit gr first", 2);
    cBytesObject second("unit gr second", 2);
    auto widget = Bound(first, 24);
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(second));
    WaitForBuilder();
    // The new reply moves both links: the first object keeps none and the second gets one on each
    // parameter.
    QCOMPARE(int(InformCount(first, 0)), 0);
    QCOMPARE(int(InformCount(first, 1)), 0);
    QCOMPARE(int(InformCount(second, 0)), 1);
    QCOMPARE(int(InformCount(second, 1)), 1);
    QCOMPARE(int(widget->Links().size()), 2);
    Send(second, 0, Level(-4.0f));
    QTRY_COMPARE(widget->value(), -4.0f);
    widget->SetOffline();
    WaitForBuilder();
}

// Links undone after their unit object went: hiding, a new reply and going off line all remove
// links that no longer exist, and none of it disables the meter or reports a failure.
void tst_GRMeterWidget::removalsNeverDisable()
{
    // Made on the heap so the unit object can be destroyed while the widget is still linked to it.
    auto unit = std::make_unique<cBytesObject>("unit gr gone", 2);
    auto widget = Bound(*unit, 25);
    cBytesObject other("unit gr other", 2);
    // The unit goes before any unlink, so every later removal meets links whose source no longer
    // exists.
    unit.reset();
    cTraceCapture traces;

    widget->SetIsVisible(false);
    WaitForBuilder();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, Pairs(other));
    WaitForBuilder();
    widget->SetIsVisible(true);
    WaitForBuilder();
    // After showing again, the level link is on the object from the later reply.
    QCOMPARE(int(InformCount(other, 0)), 1);
    widget->SetOffline();
    WaitForBuilder();
    // Lets queued events run before the check, so a late disable would still be seen.
    QCoreApplication::processEvents();
    QVERIFY(!widget->disabled());
    QCOMPARE(traces.CountContaining(QStringLiteral("Failed to make link!")), 0);
}

// A link the builder cannot make still disables the meter: the callback is there for additions.
void tst_GRMeterWidget::failedLinkDisables()
{
    auto widget = Make(QStringLiteral("zunet_grmeter"), QString(), 26);
    widget->SetOnline();
    cTraceCapture traces;
    // Both pairs name an object that does not exist, so each link attempt fails.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved,
        { { "no such gr object", PARAMETER_BASE }, { "no such gr object", PARAMETER_BASE + 1 } });
    WaitForBuilder();
    // Retried, because the disable comes from the builder's callback and may arrive after the
    // wait.
    QTRY_VERIFY(widget->disabled());
    QVERIFY(traces.CountContaining(QStringLiteral("Failed to make link!")) >= 1);
    widget->SetOffline();
    WaitForBuilder();
}

void tst_GRMeterWidget::offlineAndDeletionUnbind()
{
    cBytesObject unit("unit gr offline", 2);
    auto widget = Bound(unit, 27);
    Send(unit, 0, Level(9.0f));
    QTRY_COMPARE(widget->value(), 9.0f);
    widget->SetOffline();
    WaitForBuilder();
    QVERIFY(!widget->IsOnline());
    QVERIFY(widget->Links().empty());
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 0);
    // The drivers stay; the level from before does not: no reduction shows until the unit sends one.
    QVERIFY(widget->MeterDriver() && widget->OnOffDriver());
    // Going off line resets the level to the no-reduction value instead of keeping the 9 dB.
    QCOMPARE(widget->value(), cZUNetGRMeterWidget::mNoGainReduction);
    // Hidden and shown off line: nothing is linked.
    widget->SetIsVisible(false);
    widget->SetIsVisible(true);
    WaitForBuilder();
    QCOMPARE(int(InformCount(unit, 0)), 0);

    // A second widget on the same unit, with a different id, to check that destroying it unlinks.
    auto bound = Bound(unit, 28);
    QCOMPARE(int(InformCount(unit, 0)), 1);
    // Destroying the bound widget removes its links, and both counts return to zero.
    bound.reset();
    WaitForBuilder();
    QCOMPARE(int(InformCount(unit, 0)), 0);
    QCOMPARE(int(InformCount(unit, 1)), 0);
}

// Loading a horizontal meter keeps its size; changing the orientation afterwards turns it on its
// parent, and a meter that keeps its aspect takes the reciprocal one.
void tst_GRMeterWidget::orientationTurn()
{
    // Read as horizontal with a narrow, tall size that loading does not swap.
    auto widget = Make(
        QStringLiteral("zunet_grmeter"), R"(x="0.1" y="0.1" width="0.03" height="0.4" orientation="horizontal")");
    QCOMPARE(widget->orientation(), QStringLiteral("horizontal"));
    QCOMPARE(widget->widthFraction(), 0.03f);
    QCOMPARE(widget->heightFraction(), 0.4f);

    // The widget is 30 × 240 pixels in a 1000 × 600 parent.
    widget->setCurrentEditorPixelSizes(30, 240, 1000, 600);
    QSignalSpy turned(widget.get(), &cZUNetGRMeterWidget::orientationChanged);
    // Turning to vertical swaps the pixel sizes to 240 × 30. The aspect becomes 30 / 240 = 0.125,
    // and the fractions become 240 / 1000 = 0.24 and 30 / 600 = 0.05.
    widget->mOrientation.setIntValue(0);
    QCOMPARE(turned.count(), 1);
    QCOMPARE(widget->EditorWidgetWidth(), 240.0f);
    QCOMPARE(widget->EditorWidgetHeight(), 30.0f);
    QCOMPARE(widget->EditorAspect(), 0.125f);
    QCOMPARE(widget->widthFraction(), 0.24f);
    QCOMPARE(widget->heightFraction(), 0.05f);

    // With aspect kept at 8, turning back to horizontal gives 1 / 8 = 0.125. The fractions return
    // to 30 / 1000 = 0.03 and 240 / 600 = 0.4.
    widget->ContentSizeModeProperty()->setValue(1);
    widget->PixelAspectProperty()->setFloatValue(8.0f);
    widget->mOrientation.setIntValue(1);
    QCOMPARE(widget->pixelAspect(), 0.125f);
    QCOMPARE(widget->widthFraction(), 0.03f);
    QCOMPARE(widget->heightFraction(), 0.4f);
}

void tst_GRMeterWidget::demoWalk_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("meterType");
    QTest::newRow("compressor") << "zunet_grmeter"
                                << "comp";
    QTest::newRow("limiter") << "vsp_zunet_grmeter"
                             << "limiter";
}

// Within 0 to 25 dB, at most 5 dB a tick, shown switched in.
void tst_GRMeterWidget::demoWalk()
{
    QFETCH(QString, type);
    QFETCH(QString, meterType);
    auto widget = Make(type, QStringLiteral("meterType=\"%1\"").arg(meterType));
    // Demo mode starts a 20 ms timer and shows the meter as switched in, including the limiter.
    widget->SetWidgetToDemoMode();
    QVERIFY(widget->DemoTimer());
    QCOMPARE(widget->DemoTimer()->interval(), 20);
    QVERIFY(widget->isOn());
    // Read after each tick: connected after the widget's own reaction.
    QList<float> values { widget->value() };
    // This lambda is connected after the widget's own handler, so each entry is the value after
    // that tick.
    connect(widget->DemoTimer(), &QTimer::timeout, this, [&values, &widget] { values << widget->value(); });
    // More than 40 ticks at 20 ms each take about a second; the 10 s bound only limits a stalled
    // timer.
    QTRY_VERIFY_WITH_TIMEOUT(values.size() > 40, 10000);
    int changes = 0;
    // Starts at 1, so the value from before demo mode is compared only as the first step's origin,
    // not range-checked.
    for (int i = 1; i < values.size(); ++i) {
        QVERIFY2(values[i] >= 0.0f && values[i] <= 25.0f, qPrintable(QString::number(values[i])));
        QVERIFY(std::abs(values[i] - values[i - 1]) <= 5.0f);
        changes += values[i] != values[i - 1] ? 1 : 0;
    }
    // More than 5 changes shows the value moves rather than staying at one level.
    QVERIFY(changes > 5);
}

QTEST_MAIN(tst_GRMeterWidget)
#include "tst_grmeterwidget.moc"
