// The chromatic meter of both families: the lamp's colour at known levels of every band with the
// default thresholds and colours (every blend a valid colour), thresholds and colours changed at run
// time, the silent grey of the empty meter, pairs read only in the writer's order, the LED image and
// the radius, and the same keys and meter types as the bar meter of each family.
#include "Quendle/AppCommon/ChannelColours.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/ChromaticMeterWidgetVespril.h"
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"
#include "Quendle/Widgets/Indicator/MeterWidgetVespril.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QtTest>

#include <limits>
#include <memory>

namespace
{

const QColor kUpperNominal("#D35400");
const QColor kNominal("#F1C40F");
const QColor kLowerNominal("#2ECC71");
const QColor kSignalPresent("#16A085");
const QColor kActive("#2471A3");
const QColor kInactive("#001326");

QColor Blend(const QColor& from, const QColor& to, double t)
{
    return cColorInterpolator::InterpolateColour(from, to, t);
}

QStringList Labels(const QList<cProperty*>& properties)
{
    QStringList labels;
    for (const cProperty* property : properties)
        labels << property->name();
    return labels;
}

} // namespace

class tst_ChromaticMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void newMeter();
    void bandColours_data();
    void bandColours();
    void everyDefaultBlendIsAColour();
    void thresholdsRecolourAtOnceColoursAtTheNextLevel();
    void emptyMeterIsGreyUntilTheNextLevel();
    void pairsInTheWritersOrder_data();
    void pairsInTheWritersOrder();
    void ledImageAndRadius();
    void sameKeysAsTheBarMeter_data();
    void sameKeysAsTheBarMeter();

private:
    std::unique_ptr<cZUNetChromaticMeterWidget> Make(const QString& attributes, bool vespril = false, int id = 1);

    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_ChromaticMeter::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
}

void tst_ChromaticMeter::cleanupTestCase()
{
    mConfig.reset();
    mApplication.reset();
}

std::unique_ptr<cZUNetChromaticMeterWidget> tst_ChromaticMeter::Make(const QString& attributes, bool vespril, int id)
{
    const QString element = QStringLiteral("<Widget id=\"%1\" type=\"c\" %2/>").arg(id).arg(attributes);
    if (vespril)
        return WidgetTest::Make<cZUNetChromaticMeterWidgetVespril>(element, id, nullptr, *mConfig);
    return WidgetTest::Make<cZUNetChromaticMeterWidgetTarvo>(element, id, nullptr, *mConfig);
}

// Type keys, editor order, the driver's name, the lamp at the lowest band, and the round trip.
void tst_ChromaticMeter::newMeter()
{
    auto meter = Make(QString(), false, 7);
    QCOMPARE(meter->Type(), QStringLiteral("zunet_chrom_meter"));
    QCOMPARE(Make(QString(), true)->Type(), QStringLiteral("vsp_zunet_chrom_meter"));
    QCOMPARE(QString::fromStdString(meter->MeterDriver()->GetName()), QStringLiteral("zunet_chrom_meter7"));
    QCOMPARE(meter->value(), -200.0f);
    QCOMPARE(meter->meterColor(), kInactive);
    QCOMPARE(meter->imageOnIdentifier(), QStringLiteral("default_led_on_0"));
    QCOMPARE(meter->ImageIdentifiers(), QStringList { QStringLiteral("default_led_on_0") });

    const QStringList labels = Labels(meter->AllProperties());
    const QStringList own { "Radius", "Text", "Font", "Text Colour", "LED Image", "Channel Type", "Channel Number",
        "Source", "Meter Type", "Upper Nominal Level", "Colour Upp Nom", "Nominal Level", "Colour Nom",
        "Lower Nominal Level", "Colour Low Nom", "Signal Present", "Colour Sig Pres", "Active 'Open Mic'",
        "Colour Active", "Inactive", "Colour Inactive" };
    const int radius = labels.indexOf(QStringLiteral("Radius"));
    QVERIFY(radius > 0);
    QCOMPARE(labels.mid(radius, own.size()), own);
    QCOMPARE(meter->mThresholdProperties[0]->Min(), -78);
    QCOMPARE(meter->mThresholdProperties[0]->Max(), 18);

    auto loaded = Make(QStringLiteral("channelType=\"stgrp\" leftRightSource=\"righths\" threshold_1=\"10\" "
                                      "color_1=\"#112233\" threshold_2=\"0\" color_2=\"#445566\" "
                                      "onImageResourceId=\"_basic\""));
    cZUNetChromaticMeterWidgetTarvo copy(2, nullptr, *mConfig);
    QVERIFY(WidgetTest::RoundTripDifferences(*loaded, copy).isEmpty());
    QCOMPARE(copy.mThresholdProperties[1].IntValue(), 0);
    QCOMPARE(copy.mColourProperties[0].ColourValue(), QColor("#112233"));
}

void tst_ChromaticMeter::bandColours_data()
{
    QTest::addColumn<float>("level");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("far above the top") << 18.0f << kUpperNominal;
    QTest::newRow("at the top threshold") << 12.0f << kUpperNominal;
    QTest::newRow("just below the top") << 11.5f << Blend(kNominal, kUpperNominal, 8.5 / 9);
    QTest::newRow("+5 dB") << 5.0f << Blend(kNominal, kUpperNominal, 2.0 / 9);
    QTest::newRow("at 3 dB") << 3.0f << kNominal;
    QTest::newRow("-10 dB") << -10.0f << Blend(kLowerNominal, kNominal, 10.0 / 23);
    QTest::newRow("-45 dB") << -45.0f << Blend(kActive, kSignalPresent, 0.5);
    QTest::newRow("-60 dB") << -60.0f << Blend(kInactive, kActive, 18.0 / 28);
    QTest::newRow("at -78 dB") << -78.0f << kInactive;
    QTest::newRow("-90 dB") << -90.0f << kInactive;
    QTest::newRow("the empty meter's -200 dB") << -200.0f << kInactive;
    QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << kInactive;
}

// The lamp's colour for a level with the default pairs: the band's own colour at its threshold, a
// blend towards the band above in between.
void tst_ChromaticMeter::bandColours()
{
    QFETCH(float, level);
    QFETCH(QColor, colour);
    auto meter = Make(QString());
    meter->MeterDriver()->SetValue(level);
    QCOMPARE(meter->meterColor(), colour);
    QVERIFY(meter->meterColor().isValid());
}

// Every level from -100 to +20 dB in quarter steps gives a valid colour: blends that leave the RGB
// range are clamped, never made invalid.
void tst_ChromaticMeter::everyDefaultBlendIsAColour()
{
    auto meter = Make(QString());
    int distinct = 0;
    QColor previous;
    for (float level = -100.0f; level <= 20.0f; level += 0.25f) {
        const QColor colour = meter->ColourFor(level);
        QVERIFY2(colour.isValid() && colour.alpha() == 255, qPrintable(QString::number(level)));
        distinct += colour != previous ? 1 : 0;
        previous = colour;
    }
    QVERIFY(distinct > 200);
}

// A new threshold recolours the lamp at once; a new colour shows only with the next level.
void tst_ChromaticMeter::thresholdsRecolourAtOnceColoursAtTheNextLevel()
{
    auto meter = Make(QString());
    meter->MeterDriver()->SetValue(5.0f);
    QSignalSpy changed(meter.get(), &cZUNetChromaticMeterWidget::meterColorChanged);
    meter->mThresholdProperties[1].SetIntValue(5);
    QCOMPARE(meter->meterColor(), kNominal);
    QCOMPARE(changed.count(), 1);

    meter->mColourProperties[1].setStringValue(QStringLiteral("#0000FF"));
    QCOMPARE(meter->meterColor(), kNominal);
    QCOMPARE(changed.count(), 1);
    meter->MeterDriver()->SetValue(6.0f);
    QCOMPARE(meter->meterColor(), Blend(QColor("#0000FF"), kUpperNominal, 1.0 / 7));
    QCOMPARE(changed.count(), 2);
    // Through the editor's property object as well.
    meter->mThresholdProperties[1]->SetIntValue(6);
    QCOMPARE(meter->meterColor(), QColor("#0000FF"));
    QCOMPARE(changed.count(), 3);
}

// Going on line or changing visibility empties the meter: grey without a signal, then the lowest
// band's colour when that changes the level; already at -200 dB the grey stays until a level comes.
void tst_ChromaticMeter::emptyMeterIsGreyUntilTheNextLevel()
{
    auto meter = Make(QString());
    meter->MeterDriver()->SetValue(0.0f);
    QSignalSpy changed(meter.get(), &cZUNetChromaticMeterWidget::meterColorChanged);
    meter->SetOffline();
    QCOMPARE(meter->value(), -200.0f);
    QCOMPARE(meter->meterColor(), kInactive);
    QCOMPARE(changed.count(), 1);
    meter->SetOffline();
    QCOMPARE(meter->meterColor(), QColor(QStringLiteral("lightgrey")));
    QCOMPARE(changed.count(), 1);
    meter->MeterDriver()->SetValue(-100.0f);
    QCOMPARE(meter->meterColor(), kInactive);
    QCOMPARE(changed.count(), 2);
}

void tst_ChromaticMeter::pairsInTheWritersOrder_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QList<int>>("thresholds");
    QTest::addColumn<QString>("colour2");

    const QList<int> defaults { 12, 3, -20, -40, -50, -78 };
    QTest::newRow("in order") << "threshold_1=\"11\" color_1=\"#010101\" threshold_2=\"2\" color_2=\"#020202\""
                              << QList<int> { 11, 2, -20, -40, -50, -78 } << "#020202";
    QTest::newRow("threshold 2 before colour 1 is lost")
        << "threshold_1=\"11\" threshold_2=\"2\" color_1=\"#010101\" color_2=\"#020202\""
        << QList<int> { 11, 3, -20, -40, -50, -78 } << "#020202";
    QTest::newRow("a missing colour stops the pairs after it")
        << "threshold_1=\"11\" threshold_2=\"2\" color_2=\"#020202\"" << QList<int> { 11, 3, -20, -40, -50, -78 }
        << "#f1c40f";
    QTest::newRow("other attributes anywhere")
        << "threshold_1=\"11\" textLabel=\"x\" color_1=\"#010101\" unitId=\"0\" threshold_2=\"2\" color_2=\"#020202\""
        << QList<int> { 11, 2, -20, -40, -50, -78 } << "#020202";
    QString all;
    QList<int> written;
    for (int pair = 1; pair <= 6; ++pair) {
        all += QStringLiteral("threshold_%1=\"%2\" color_%1=\"#0%1%1%1%1%1\" ").arg(pair).arg(10 - pair);
        written << 10 - pair;
    }
    QTest::newRow("all six") << all << written << "#022222";
    QTest::newRow("no seventh pair") << all + "threshold_7=\"1\" color_7=\"#777777\"" << written << "#022222";
    QTest::newRow("none") << QString() << defaults << "#f1c40f";
}

// Pair k is read only after pair k - 1's colour; other pair numbers are ignored.
void tst_ChromaticMeter::pairsInTheWritersOrder()
{
    QFETCH(QString, attributes);
    QFETCH(QList<int>, thresholds);
    QFETCH(QString, colour2);
    auto meter = Make(attributes);
    QList<int> read;
    for (const cLazyInt& threshold : meter->mThresholdProperties)
        read << threshold.IntValue();
    QCOMPARE(read, thresholds);
    QCOMPARE(meter->mColourProperties[1].ColourValue(), QColor(colour2));
}

// Radius is offered only for the built-in rectangle; the LED image is the one image id.
void tst_ChromaticMeter::ledImageAndRadius()
{
    auto meter = Make(QString());
    QVERIFY(!meter->mRadiusProperty.visible());
    QSignalSpy identifier(meter.get(), &cZUNetChromaticMeterWidget::imageOnIdentifierChanged);
    meter->ReplaceImageId(QStringLiteral("default_led_on_0"), QStringLiteral("_basic"));
    QCOMPARE(meter->imageOnIdentifier(), QStringLiteral("_basic"));
    QCOMPARE(identifier.count(), 1);
    QVERIFY(meter->mRadiusProperty.visible());
    meter->ReplaceImageId(QStringLiteral("other"), QStringLiteral("img3"));
    QCOMPARE(meter->imageOnIdentifier(), QStringLiteral("_basic"));
    QVERIFY(Make(QStringLiteral("onImageResourceId=\"_basic\""))->mRadiusProperty->visible());
    QVERIFY(!Make(QStringLiteral("onImageResourceId=\"img4\""))->mRadiusProperty->visible());
}

void tst_ChromaticMeter::sameKeysAsTheBarMeter_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::newRow("stereo group") << false
                                  << "channelType=\"stgrp\" channelNumber=\"3\" meterType=\"postfad\" "
                                     "leftRightSource=\"righths\"";
    QTest::newRow("monitor 2") << false << "channelType=\"mon\" channelNumber=\"2\"";
    QTest::newRow("zone") << true << "channelType=\"zone\" meterType=\"postlim\"";
}

// The chromatic meter of each family asks for the bar meter's keys and offers its meter types.
void tst_ChromaticMeter::sameKeysAsTheBarMeter()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    auto chromatic = Make(attributes, vespril);
    const QString element = QStringLiteral("<Widget id=\"9\" type=\"m\" %1/>").arg(attributes);
    std::unique_ptr<cZUNetMeterWidget> bar;
    if (vespril)
        bar = WidgetTest::Make<cZUNetMeterWidgetVespril>(element, 9, nullptr, *mConfig);
    else
        bar = WidgetTest::Make<cZUNetMeterWidgetTarvo>(element, 9, nullptr, *mConfig);
    QCOMPARE(chromatic->RequestKey(), bar->RequestKey());
    QCOMPARE(chromatic->MeterTypeCodes(), bar->MeterTypeCodes());
    QCOMPARE(chromatic->GetAllObjectRequestRegExps(), bar->GetAllObjectRequestRegExps());
    QCOMPARE(chromatic->GetChannelTypeIndexToCodes(), bar->GetChannelTypeIndexToCodes());
}

QTEST_MAIN(tst_ChromaticMeter)
#include "tst_chromaticmeter.moc"
