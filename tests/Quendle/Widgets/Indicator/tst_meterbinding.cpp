// Bar meters end to end: bound through the configuration's unit to the unit program running as a
// separate process on the test network, they ask for their meter's object and link to it; the
// unit's levels reach the QML property whether its meter sends them as stream messages or as
// datagrams, on command or at the meters' own pace; a hidden meter costs the unit no link, and off
// line none is left.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/AppCommon/PasswordHashing.h"
#include "Quendle/AppCommon/QuendleConfigClient.h"
#include "Quendle/Widgets/Indicator/MeterWidgetTarvo.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/Connections.h"
#include "tests/support/quendle/QuendleUnit.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitMeterObjects.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

namespace
{

const QString kUnitAddress = QStringLiteral("127.0.0.2");

/// The default unit with two meters: input 1's sends stream messages, input 2's datagrams.
QJsonObject Description()
{
    QJsonObject description = cQuendleUnit::DefaultDescription();
    QJsonObject keys = description.value(QStringLiteral("keys")).toObject();
    keys.insert(QStringLiteral("meter/postpre/ip/0"), cQuendleUnit::Key(QStringLiteral("MeterStream")));
    keys.insert(QStringLiteral("meter/postpre/ip/1"), cQuendleUnit::Key(QStringLiteral("MeterDatagram")));
    // Another meter type of input 1, and the two sides of stereo group 1.
    keys.insert(QStringLiteral("meter/postcomp/ip/0"), cQuendleUnit::Key(QStringLiteral("MeterDatagram")));
    keys.insert(QStringLiteral("meter/postfad/stgrp/0/lefths"), cQuendleUnit::Key(QStringLiteral("MeterStream")));
    keys.insert(QStringLiteral("meter/postfad/stgrp/0/righths"), cQuendleUnit::Key(QStringLiteral("MeterDatagram")));
    description.insert(QStringLiteral("keys"), keys);
    description.insert(QStringLiteral("meters"),
        QJsonArray { QJsonObject { { "name", "MeterStream" }, { "datagram", false } },
            QJsonObject { { "name", "MeterDatagram" }, { "datagram", true } } });
    return description;
}

} // namespace

class tst_MeterBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void levelsFromTheUnit_data();
    void levelsFromTheUnit();
    void levelsAtTheMetersPace_data();
    void levelsAtTheMetersPace();
    void meterTypeOrSourceChangedOnLine();

private:
    /// A bar meter of the unit's input `channel`, set on line.
    auto OnlineMeter(int channel)
    {
        auto meter = WidgetTest::Make<cZUNetMeterWidgetTarvo>(
            QStringLiteral(
                "<Widget id=\"%1\" type=\"zunet_meter\" unitId=\"0\" channelType=\"ip\" channelNumber=\"%1\"/>")
                .arg(channel),
            channel, nullptr, *mConfig);
        if (meter)
            meter->SetOnline();
        return meter;
    }
    int MeterLinks(const QString& object)
    {
        return mUnit->Ask("meterlinks " + object, "unit: meterlinks " + object + " ");
    }

    cStartedNetwork mNetwork;
    std::unique_ptr<cQuendleUnit> mUnit;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
    cConfigUnit* mConfigUnit = nullptr;
};

void tst_MeterBinding::initTestCase()
{
    mUnit = std::make_unique<cQuendleUnit>();
    QTemporaryDir dir;
    QVERIFY(mUnit->Start(kUnitAddress, dir.filePath(QStringLiteral("none.xml")), {}, Description()));
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    mConfigUnit
        = new cConfigUnit(mConfig.get(), 0, kUnitAddress, QStringLiteral("tarvo"), true, QString(), mConfig.get());
    QVERIFY(mConfig->InsertNewUnit(mConfigUnit) >= 0);

    QSignalSpy found(mConfigUnit, &cConnectionUnit::ConfigClientFound);
    mConfigUnit->ConnectToUnit(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(found.count() > 0 && mConfigUnit->connected(), 15000);
    QSignalSpy signedIn(mConfigUnit, &cConnectionUnit::Authenticated);
    mConfigUnit->ConfigClient()->Authenticate(
        Quendle::GetHashedString(QStringLiteral("Bob")), Quendle::GetHashedBlankPassword());
    QTRY_VERIFY_WITH_TIMEOUT(signedIn.count() > 0, 10000);
}

void tst_MeterBinding::cleanupTestCase()
{
    mConfig.reset();
    mApplication.reset();
    EndEveryConnection();
    QVERIFY(mUnit->Stop());
    mUnit.reset();
}

void tst_MeterBinding::levelsFromTheUnit_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("object");
    QTest::newRow("stream") << 1 << "MeterStream";
    QTest::newRow("datagram") << 2 << "MeterDatagram";
}

// On line and visible the meter links to the unit's meter and shows each level it sends; hidden, the
// link goes and levels no longer arrive; shown again, it links anew; off line, nothing is left.
void tst_MeterBinding::levelsFromTheUnit()
{
    QFETCH(int, channel);
    QFETCH(QString, object);
    auto meter = OnlineMeter(channel);
    QVERIFY(meter);
    QVERIFY(meter->IsOnline());
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 1, 10000);
    QVERIFY(!meter->disabled());

    for (const QString& db : { QStringLiteral("-6"), QStringLiteral("12.5"), QStringLiteral("-39") }) {
        QVERIFY(mUnit->Command("level " + object + " " + db));
        QTRY_COMPARE_WITH_TIMEOUT(meter->property("value").toFloat(), db.toFloat(), 5000);
    }

    meter->SetIsVisible(false);
    QCOMPARE(meter->value(), -40.0f);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 0, 10000);
    QVERIFY(mUnit->Command("level " + object + " 3"));
    QTest::qWait(100);
    QCOMPARE(meter->value(), -40.0f);

    meter->SetIsVisible(true);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 1, 10000);
    QVERIFY(mUnit->Command("level " + object + " 3"));
    QTRY_COMPARE_WITH_TIMEOUT(meter->value(), 3.0f, 5000);

    meter->SetOffline();
    QCOMPARE(meter->value(), -40.0f);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 0, 10000);
    QVERIFY(!meter->disabled());
}

void tst_MeterBinding::levelsAtTheMetersPace_data()
{
    levelsFromTheUnit_data();
}

// Meters that send by themselves, as the benchmarks drive them: the run ends on its last round's
// level, which the meter shows, every earlier one replaced.
void tst_MeterBinding::levelsAtTheMetersPace()
{
    QFETCH(int, channel);
    QFETCH(QString, object);
    auto meter = OnlineMeter(channel);
    QVERIFY(meter);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 1, 10000);

    const int runs = mUnit->CountLines(QStringLiteral("unit: meterrun done 5"));
    QVERIFY(mUnit->Command(QStringLiteral("meterrun 10 5")));
    QVERIFY(mUnit->WaitForLine(QStringLiteral("unit: meterrun done 5"), runs + 1));
    const float last = float(UnitMeterLevel(channel - 1, 4));
    QVERIFY(last != float(UnitMeterLevel(channel - 1, 3)));
    QTRY_COMPARE_WITH_TIMEOUT(meter->value(), last, 5000);

    meter->SetOffline();
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(object), 0, 10000);
}

// A new meter type or side chosen on line asks the unit again: the link moves to the meter the new
// key names and the levels follow it.
void tst_MeterBinding::meterTypeOrSourceChangedOnLine()
{
    auto meter = OnlineMeter(1);
    QVERIFY(meter);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterStream")), 1, 10000);
    const int postcomp = meter->MeterTypeCodes().indexOf(QStringLiteral("postcomp"));
    QVERIFY(postcomp > 0);
    meter->mMeterTypeProperty->setValue(postcomp);
    QCOMPARE(meter->RequestKey(), std::string("meter/postcomp/ip/0"));
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterDatagram")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterStream")), 0, 10000);
    QVERIFY(mUnit->Command(QStringLiteral("level MeterDatagram -12")));
    QTRY_COMPARE_WITH_TIMEOUT(meter->value(), -12.0f, 5000);
    meter->SetOffline();
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterDatagram")), 0, 10000);

    auto stereo = WidgetTest::Make<cZUNetMeterWidgetTarvo>(
        QStringLiteral("<Widget id=\"9\" type=\"zunet_meter\" unitId=\"0\" channelType=\"stgrp\" "
                       "channelNumber=\"1\" meterType=\"postfad\" leftRightSource=\"lefths\"/>"),
        9, nullptr, *mConfig);
    QVERIFY(stereo);
    stereo->SetOnline();
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterStream")), 1, 10000);
    stereo->mLeftRightSourceProperty->setValue(1);
    QCOMPARE(stereo->RequestKey(), std::string("meter/postfad/stgrp/0/righths"));
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterDatagram")), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterStream")), 0, 10000);
    QVERIFY(!stereo->disabled());
    stereo->SetOffline();
    QTRY_COMPARE_WITH_TIMEOUT(MeterLinks(QStringLiteral("MeterDatagram")), 0, 10000);
}

QTEST_MAIN(tst_MeterBinding)
#include "tst_meterbinding.moc"
