// Buttons on the real registry, syscall thread and system builder, with the unit's objects standing
// in as local objects: the request keys of every function against the family's own patterns, the
// level steps (never from "no value yet", never wrapping), latching and the pulse, custom MIDI,
// tap tempo on a given clock, and a repeated answer that moves a button to other objects.
#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/CustomIPNetObject.h"
#include "Quendle/Drivers/PlaybackNetObject.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Properties/CustomIPProperty.h"
#include "Quendle/Properties/Properties.h"
#include "Quendle/Widgets/Control/ButtonWidgetTarvo.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "tests/support/Connections.h"
#include "tests/support/ValueObject.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <mutex>
#include <vector>

namespace
{

using WidgetTest::cSilentObject;
using WidgetTest::InformCount;
using WidgetTest::WaitForBuilder;

/// Keeps the data of every message it receives.
class cRecordingObject : public cNetObject
{
public:
    // parameters sets how many parameters the object has; only messages to those are recorded.
    explicit cRecordingObject(const char* name, UWORD parameters = 1)
        : cNetObject(name, parameters)
        , mOutgoing(16)
    {
    }
    // Tests make these on their stack, so each one unregisters as it leaves scope.
    ~cRecordingObject() override { Unregister(); }
    void EntrypointMessage(cZUNetMessage& message) override
    {
        // Methods from PARAMETER_BASE up are parameter writes: PARAMETER_BASE + 1 on a
        // three-parameter object is recorded as parameter 1.
        const int parameter = int(message.mMethod) - int(PARAMETER_BASE);
        // Methods below the base or past the last parameter go to cNetObject as usual and are not
        // recorded.
        if (parameter < 0 || parameter >= int(mNumberOfParameters)) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        // mLength bytes are copied one by one, so an empty message is recorded as an empty array.
        QByteArray data;
        for (int i = 0; i < message.mLength; ++i)
            data.append(char(message.GetDataBufferUBYTE(i)));
        // Messages may come in while the test reads the lists, so every write and read holds
        // mMutex.
        const std::lock_guard<std::mutex> locker(mMutex);
        mMessages.append(data);
        mParameters.append(parameter);
    }
    // Returns a copy taken under the lock, which the caller can index while more messages come in.
    QList<QByteArray> Messages()
    {
        const std::lock_guard<std::mutex> locker(mMutex);
        return mMessages;
    }
    /// "parameter:hex" of each message, in order.
    QStringList Received()
    {
        const std::lock_guard<std::mutex> locker(mMutex);
        // An empty message on parameter 0 reads "0:", and the byte 0x01 on parameter 1 reads
        // "1:01".
        QStringList received;
        for (int i = 0; i < mMessages.size(); ++i)
            received << QStringLiteral("%1:%2").arg(mParameters[i]).arg(QString::fromLatin1(mMessages[i].toHex()));
        return received;
    }
    // Tests clear before the step they check, which drops whatever linking or earlier presses
    // sent.
    void Clear()
    {
        const std::lock_guard<std::mutex> locker(mMutex);
        mMessages.clear();
        mParameters.clear();
    }
    /// As the unit changes a parameter: to every object linked to it.
    void Send(UWORD parameter, const QByteArray& data)
    {
        // The poll lock keeps message handling from running while the shared outgoing message is
        // filled and passed on.
        SyscallMessagesPollLock();
        mOutgoing.SetLength(UWORD(data.size()));
        for (int i = 0; i < data.size(); ++i)
            mOutgoing.SetDataBufferUBYTE(UBYTE(data[i]), i);
        // Source and destination are both this object's handle on the local connection, with the
        // parameter's method, as a change made at the unit would carry.
        mOutgoing.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, UWORD(PARAMETER_BASE + parameter));
        // The objects linked to this one get the message, which is how a widget sees the unit
        // change a value.
        InformOtherObjects(mOutgoing);
        SyscallMessagesPollUnLock();
    }

private:
    std::mutex mMutex;
    QList<QByteArray> mMessages;
    QList<int> mParameters;
    cZUNetMessage mOutgoing;
};

// Two bytes, high first: Word(500) is 0x01 0xF4 and Word(11) is 0x00 0x0B, the form the unit
// objects receive for 16-bit values.
QByteArray Word(int value)
{
    QByteArray word;
    word.append(char(value >> 8));
    word.append(char(value & 0xFF));
    return word;
}

} // namespace

// Every slot runs against one application and configuration made in initTestCase; each test makes
// its widgets from XML through Tarvo or Vespril.
class tst_Buttons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void propertiesShownPerFunction_data();
    void propertiesShownPerFunction();
    void tarvoKeys_data();
    void tarvoKeys();
    void tarvoPatternsCoverEveryKey();
    void everyFunctionHasItsRow_data();
    void everyFunctionHasItsRow();
    void levelSteps_data();
    void levelSteps();
    void levelUpAndDownAtTheUnit();
    void latchingAndPulse_data();
    void latchingAndPulse();
    void customMidi();
    void customMidiWithoutMessage();
    void sceneRecallSendsTheNumberLessOne_data();
    void sceneRecallSendsTheNumberLessOne();
    void writtenBack_data();
    void writtenBack();
    void linkThatCannotBeMadeDisables_data();
    void linkThatCannotBeMadeDisables();
    void tapTempo();
    void repeatedAnswerMovesEveryLink_data();
    void repeatedAnswerMovesEveryLink();
    void vesprilKeys_data();
    void vesprilKeys();
    void vesprilPatternsCoverEveryKey();
    void channelTypesFollowTheFunction();
    void pagingZones_data();
    void pagingZones();
    void pagingPresses();
    void roomDivider();
    void customIP();
    void playback();
    void playbackTrackOutsideItsRange_data();
    void playbackTrackOutsideItsRange();

private:
    // Loads a button from a Widget element of type zunet_button; attributes is pasted in as raw
    // XML, so its values carry their own quotes.
    std::unique_ptr<cZUNetButtonWidgetTarvo> Tarvo(const QString& attributes, int id = 1)
    {
        return WidgetTest::Make<cZUNetButtonWidgetTarvo>(
            QStringLiteral("<Widget id=\"%1\" type=\"zunet_button\" %2/>").arg(id).arg(attributes), id, nullptr,
            *mConfig);
    }
    // The same for the second family, whose element type is vsp_zunet_button.
    std::unique_ptr<cZUNetButtonWidgetVespril> Vespril(const QString& attributes, int id = 1)
    {
        return WidgetTest::Make<cZUNetButtonWidgetVespril>(
            QStringLiteral("<Widget id=\"%1\" type=\"vsp_zunet_button\" %2/>").arg(id).arg(attributes), id, nullptr,
            *mConfig);
    }
    // The request key is the string the widget asks the unit to resolve into object names and
    // parameters.
    static std::string Key(cZUNetButtonWidget& widget)
    {
        std::string key;
        widget.GetObjectNamesAndParametersString(key);
        return key;
    }

    // Declared first, so it is built before the application and configuration and destroyed after
    // them.
    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
};

void tst_Buttons::initTestCase()
{
    // The configuration is built on the application, so the application comes first.
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    // A single unit numbered 0 with the configuration as its parent; a negative result from
    // InsertNewUnit fails the whole run here.
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.50"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
}

void tst_Buttons::cleanupTestCase()
{
    // The order is the reverse of creation: the configuration goes before the application it was
    // built on.
    mConfig.reset();
    mApplication.reset();
}

void tst_Buttons::propertiesShownPerFunction_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("shown");
    const QString tarvo = QStringLiteral("zunet_button");
    const QString vespril = QStringLiteral("vsp_zunet_button");
    // The lists are added in the order the editor lists the properties, because the comparison is
    // order-sensitive.
    const QStringList hold { "Press/Hold Time (ms)" };
    const QStringList channel { "Channel Type", "Channel Number" };
    const QStringList destination { "Dest Channel Type", "Dest Channel Number" };
    const QStringList window { "Min Gain", "Max Gain", "Min = -inf" };
    QTest::newRow("mute") << tarvo << "mute" << hold + channel;
    QTest::newRow("pafl") << tarvo << "pafl" << hold + channel + QStringList { "PAFL Number" };
    QTest::newRow("pafl clear") << tarvo << "paflclear" << hold + QStringList { "PAFL Number" };
    QTest::newRow("scene recall") << tarvo << "scenerecall" << hold + QStringList { "Scene Number" };
    QTest::newRow("talkback assign") << tarvo << "talkbackassign" << hold + destination;
    QTest::newRow("mute group") << tarvo << "mutegrp" << hold + QStringList { "Mute Group" };
    QTest::newRow("level up") << tarvo << "levelup" << hold + channel + window;
    QTest::newRow("level down") << tarvo << "leveldown" << hold + channel + window;
    QTest::newRow("send level up") << tarvo << "sendlevelup" << hold + channel + destination + window;
    QTest::newRow("send level down") << tarvo << "sendleveldown" << hold + channel + destination + window;
    QTest::newRow("amm channel active") << tarvo << "ammchactive" << hold + QStringList { "Channel Number" };
    QTest::newRow("amm in-out") << tarvo << "amminout" << hold + QStringList { "AMM Number" };
    // Tap tempo has two properties labelled Source, so the name appears twice.
    QTest::newRow("tap tempo: no hold time") << tarvo << "taptempo" << QStringList { "FX Unit", "Source", "Source" };
    QTest::newRow("custom MIDI: its messages, no hold time")
        << tarvo << "custmidi" << QStringList { "MIDI Press", "MIDI Release" };
    QTest::newRow("send assign") << tarvo << "sendonoff" << hold + channel + destination;

    QTest::newRow("second family mute") << vespril << "mute" << hold + channel;
    QTest::newRow("crosspoint mute") << vespril << "xpmute" << hold + channel + destination;
    QTest::newRow("preset recall") << vespril << "scenerecall" << hold + QStringList { "Preset Number" };
    QTest::newRow("second family level up") << vespril << "levelup" << hold + channel + window;
    QTest::newRow("crosspoint level down") << vespril << "sendleveldown" << hold + channel + destination + window;
    QTest::newRow("second family amm in-out") << vespril << "amminout" << hold + QStringList { "AMM Number" };
    QTest::newRow("second family custom MIDI") << vespril << "custmidi" << QStringList { "MIDI Press", "MIDI Release" };
    QTest::newRow("custom IP: its messages, no hold time")
        << vespril << "custip" << QStringList { "IP Press", "IP Release" };
    QTest::newRow("paging") << vespril << "paging" << hold + QStringList { "Channel Number", "Dest Channels" };
    QTest::newRow("playback") << vespril << "playback"
                              << hold
            + QStringList { "Paused Image", "Paused Colour", "Track Number", "Playback Channel" };
    QTest::newRow("room divider") << vespril << "roomdivider" << hold + QStringList { "Room A", "Room B" };
}

// Behind the looks and the Function, the editor shows exactly what the function uses, in list order;
// a change of function on an existing button shows the same as a button loaded with it.
void tst_Buttons::propertiesShownPerFunction()
{
    QFETCH(QString, type);
    QFETCH(QString, function);
    QFETCH(QStringList, shown);
    // Collects the visible property names after On Image and leaves out Function, so the shared
    // look properties never count.
    auto visibleAfterTheLooks = [](cZUNetButtonWidget& widget) {
        QStringList visible;
        bool looksDone = false;
        for (cProperty* property : widget.AllProperties()) {
            if (!looksDone) {
                // On Image itself is skipped as well, because continue also runs for the matching
                // property.
                looksDone = property->name() == QLatin1String("On Image");
                continue;
            }
            if (!property->visible() || property->name() == QLatin1String("Function"))
                continue;
            QString name = property->name();
            // The MIDI and network messages share their labels.
            if (auto* message = qobject_cast<cCustomIPProperty*>(property))
                name.prepend(message->isMIDI() ? QStringLiteral("MIDI ") : QStringLiteral("IP "));
            visible << name;
        }
        return visible;
    };
    const bool isTarvo = type == QLatin1String("zunet_button");
    std::unique_ptr<cZUNetButtonWidget> loaded;
    std::unique_ptr<cZUNetButtonWidget> changed;
    if (isTarvo) {
        // loaded gets the function from XML; changed starts as mute with id 2 and is switched
        // below, so both ways are compared to the same list.
        loaded = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
        changed = Tarvo(QStringLiteral("function=\"mute\""), 2);
    } else {
        loaded = Vespril(QStringLiteral("function=\"%1\"").arg(function));
        changed = Vespril(QStringLiteral("function=\"mute\""), 2);
    }
    QCOMPARE(loaded->FunctionCode(), function);
    QCOMPARE(visibleAfterTheLooks(*loaded), shown);
    // Through the editor's property, as a person changes it.
    const QStringList codes = isTarvo ? cZUNetButtonWidgetTarvo::mButtonFunctionIndexToCodes.Codes()
                                      : cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes.Codes();
    // The combo is set to the function's index as an editor would set it; for the mute rows this
    // is the index it already has.
    for (cProperty* property : changed->AllProperties()) {
        if (property->name() == QLatin1String("Function"))
            property->setValue(QVariant(int(codes.indexOf(function))));
    }
    QCOMPARE(changed->FunctionCode(), function);
    QCOMPARE(visibleAfterTheLooks(*changed), shown);
}

void tst_Buttons::tarvoKeys_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");
    // custom MIDI has no parts after its code.
    QTest::newRow("custom MIDI: bare") << "function=\"custmidi\""
                                       << "custmidi";
    QTest::newRow("mute on stereo FX send 1") << "function=\"mute\" channelType=\"stfx\" channelNumber=\"1\""
                                              << "mute/stfx/0";
    // Numbers are 1-based in the attributes and 0-based in keys: channel 3 becomes 2, and
    // destination 2 becomes 1.
    QTest::newRow("send assign") << "function=\"sendonoff\" channelType=\"ip\" channelNumber=\"3\" "
                                    "destChannelType=\"aux\" destChannelNumber=\"2\""
                                 << "sendonoff/ip/2/aux/1";
    // fxUnitNumber 2 becomes 1, and the two source names go into the key as written.
    QTest::newRow("tap tempo") << "function=\"taptempo\" fxUnitNumber=\"2\" globalLocalSource=\"local\" "
                                  "leftRightSource=\"righths\""
                               << "taptempo/1/local/righths";
    // Both the channel 5 and the PAFL number 3 lose one: pafl/ip/4/2.
    QTest::newRow("pafl") << "function=\"pafl\" channelType=\"ip\" channelNumber=\"5\" paflChannelNumber=\"3\""
                          << "pafl/ip/4/2";
    QTest::newRow("level up") << "function=\"levelup\" channelType=\"dca\" channelNumber=\"1\""
                              << "levelup/dca/0";
    QTest::newRow("send level down") << "function=\"sendleveldown\" channelType=\"grp\" channelNumber=\"2\" "
                                        "destChannelType=\"mtx\" destChannelNumber=\"4\""
                                     << "sendleveldown/grp/1/mtx/3";
    // Scene 12 is asked for as 11.
    QTest::newRow("scene") << "function=\"scenerecall\" sceneNumber=\"12\""
                           << "scenerecall/11";
}

void tst_Buttons::tarvoKeys()
{
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    auto widget = Tarvo(attributes);
    QCOMPARE(QString::fromStdString(Key(*widget)), key);
}

// Every key any Tarvo button can build, over every function, channel type, destination type and
// source, matches one of the family's patterns in full; the list has its 502 entries in order.
void tst_Buttons::tarvoPatternsCoverEveryKey()
{
    // The static pattern list is checked by count and at both ends before every key is matched
    // against it.
    const std::list<std::string> patterns = cZUNetButtonWidgetTarvo::GetAllObjectRequestRegExpsStatic();
    QCOMPARE(int(patterns.size()), 502);
    QCOMPARE(patterns.front(), std::string("mute/dca/\\d+"));
    QCOMPARE(*std::next(patterns.begin()), std::string("mute/ip/\\d+"));
    QCOMPARE(patterns.back(), std::string("sendonoff/fxret/\\d+/fxret/\\d+"));
    // anchoredPattern makes each pattern match the whole key, so a key with extra parts fails
    // rather than matching on a prefix.
    std::vector<QRegularExpression> expressions;
    for (const std::string& pattern : patterns)
        expressions.emplace_back(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));

    const QStringList types = cZUNetButtonWidgetTarvo::mChannelTypeIndexToCodes.Codes();
    int keys = 0;
    // The nested loops make one widget for each function, channel type, destination type,
    // global/local source and left/right side: four widgets per pair of types for each function.
    for (const QString& function : cZUNetButtonWidgetTarvo::mButtonFunctionIndexToCodes.Codes()) {
        for (const QString& type : types) {
            for (const QString& destination : types) {
                for (const char* source : { "global", "local" }) {
                    for (const char* side : { "lefths", "righths" }) {
                        // Channel 7 becomes 6 and destination 1000 becomes 999, so the \d+ parts
                        // must match more than one digit.
                        auto widget = Tarvo(QStringLiteral("function=\"%1\" channelType=\"%2\" destChannelType=\"%3\" "
                                                           "globalLocalSource=\"%4\" leftRightSource=\"%5\" "
                                                           "channelNumber=\"7\" destChannelNumber=\"1000\"")
                                                .arg(function, type, destination, source, side));
                        const QString key = QString::fromStdString(Key(*widget));
                        // The key must start with its function code, so a widget that fell back to
                        // another function fails here as well as at the patterns.
                        QVERIFY2(key.startsWith(function), qPrintable(key));
                        const bool matched = std::any_of(expressions.begin(), expressions.end(),
                            [&](const QRegularExpression& expression) { return expression.match(key).hasMatch(); });
                        QVERIFY2(matched, qPrintable(key));
                        ++keys;
                    }
                }
            }
            // The custmidi key has no channel parts, so one channel type is enough and the type
            // loop stops after its first pass.
            if (function == QLatin1String("custmidi"))
                break;
        }
    }
    // This is a lower bound, not an exact count; it shows the loops ran across the tables.
    QVERIFY(keys > 8000);
}

void tst_Buttons::everyFunctionHasItsRow_data()
{
    QTest::addColumn<QStringList>("functions");
    QTest::newRow("large family") << cZUNetButtonWidgetTarvo::mButtonFunctionIndexToCodes.Codes();
    QTest::newRow("second family") << cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes.Codes();
}

// Every function a button offers is a row of the function table, written once: a function without
// one would be asked for by its bare code, with a switch and no links.
void tst_Buttons::everyFunctionHasItsRow()
{
    QFETCH(QStringList, functions);
    QVERIFY(!functions.isEmpty());
    for (const QString& function : functions) {
        // FunctionRows is the base's one table of rows shared by both families.
        const auto& rows = cZUNetControlWidgetBase::FunctionRows();
        const auto count = std::count_if(rows.begin(), rows.end(),
            [&](const cZUNetControlWidgetBase::sFunctionRow& row) { return function == row.mCode; });
        // A missing row and a duplicated row both fail here, named by the function code.
        QVERIFY2(count == 1, qPrintable(function));
        // FunctionRow must return the row for that same code.
        QCOMPARE(QString(cZUNetControlWidgetBase::FunctionRow(function).mCode), function);
    }
}

void tst_Buttons::levelSteps_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("minGain");
    QTest::addColumn<int>("maxGain");
    QTest::addColumn<bool>("minToMinusInf");
    QTest::addColumn<int>("expected");
    // The rows fit a gain g at 0x8000 + g × 0x100, as the comment below gives +127 at 0xFF00. So
    // -40 is 0x5800, 10 is 0x8A00, and one step is 0x180. From 0, the -inf level, up lands on the
    // floor rather than one step above it.
    QTest::newRow("up from -inf to the floor") << 0 << true << -40 << 10 << true << 0x5800;
    QTest::newRow("up one step") << 0x5800 << true << -40 << 10 << true << 0x5980;
    // The top clamps: 0x8900 + 0x180 would be 0x8A80, past 0x8A00, so the result stops at 0x8A00.
    QTest::newRow("up at the top") << 0x8A00 << true << -40 << 10 << true << 0x8A00;
    QTest::newRow("up stops at the top") << 0x8900 << true << -40 << 10 << true << 0x8A00;
    // Max -50 lies below min -40, and the floor 0x5800 still wins.
    QTest::newRow("floor beats a low top") << 0 << true << -40 << -50 << true << 0x5800;
    QTest::newRow("down one step") << 0x8A00 << false << -40 << 10 << true << 0x8880;
    // Down from the floor goes to 0 only with minToMinusInf; without it the level stays at the
    // floor.
    QTest::newRow("down at the bottom, -inf on") << 0x5800 << false << -40 << 10 << true << 0;
    QTest::newRow("down at the bottom, -inf off") << 0x5800 << false << -40 << 10 << false << 0x5800;
    // 0x5980 - 0x180 reaches the floor 0x5800 exactly, which with -inf on becomes 0.
    QTest::newRow("down onto the bottom, -inf on") << 0x5980 << false << -40 << 10 << true << 0;
    QTest::newRow("down from -inf") << 0 << false << -40 << 10 << false << 0;
    // A min of -128 is taken as -127, whose floor is 0x0100; 0x0200 - 0x180 would be 0x0080, below
    // it, so the result is 0x0100.
    QTest::newRow("min gain -128 is -127") << 0x0200 << false << -128 << 10 << false << 0x0100;
    // A top of +127 dB is 0xFF00: a step from near it must not wrap to a low level.
    QTest::newRow("max gain 127, up near the top") << 0xFE90 << true << -40 << 127 << true << 0xFF00;
    // A level above the top, 0xFFF0 against 0x8A00, is brought down to the top, not moved one step
    // from where it is.
    QTest::newRow("down from above the top") << 0xFFF0 << false << -40 << 10 << true << 0x8A00;
    // Gains far outside any 16-bit level are clamped into the window, so 0x8000 goes up one plain
    // step to 0x8180.
    QTest::newRow("gains beyond a word's range") << 0x8000 << true << -100000 << 100000 << true << 0x8180;
}

void tst_Buttons::levelSteps()
{
    QFETCH(int, level);
    QFETCH(bool, up);
    QFETCH(int, minGain);
    QFETCH(int, maxGain);
    QFETCH(bool, minToMinusInf);
    QFETCH(int, expected);
    // StepLevel is static, so no widget, link or unit is involved.
    QCOMPARE(int(cZUNetButtonWidget::StepLevel(UWORD(level), up, minGain, maxGain, minToMinusInf)), expected);
}

// Through the links: nothing is stepped or sent while the unit has not sent a level; from the
// unit's level, up and down reach the unit's object.
void tst_Buttons::levelUpAndDownAtTheUnit()
{
    // The unit's gain object holds no value until the SetValue below.
    cSilentObject gain("unit gain", 1);
    auto up = Tarvo("function=\"levelup\" channelType=\"ip\"", 1);
    auto down = Tarvo("function=\"leveldown\" channelType=\"ip\"", 2);
    for (auto* widget : { up.get(), down.get() }) {
        widget->SetOnline();
        // Both widgets resolve to the same object, so the builder links it to each and InformCount
        // reaches 2.
        widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit gain", PARAMETER_BASE } });
    }
    WaitForBuilder();
    QCOMPARE(InformCount(gain), UWORD(2));
    // Clicks before the unit has sent a level must not step from nothing: no update reaches the
    // gain, and the driver still has no value.
    up->clicked();
    down->clicked();
    WaitForBuilder();
    QCOMPARE(gain.Updates(), 0);
    QVERIFY(!up->UWORDDriver()->HasValue());

    // The value is set under the poll lock, as a message arriving from the unit would be, and the
    // linked drivers then receive it.
    SyscallMessagesPollLock();
    gain.SetValue(0x5800);
    SyscallMessagesPollUnLock();
    QTRY_COMPARE(int(up->UWORDDriver()->Value()), 0x5800);
    QTRY_COMPARE(int(down->UWORDDriver()->Value()), 0x5800);
    // Up from the default floor 0x5800 gives 0x5980 and then 0x5B00, and the down widget sees
    // 0x5B00 through its own link.
    up->clicked();
    QTRY_COMPARE(int(gain.Value()), 0x5980);
    up->clicked();
    QTRY_COMPARE(int(gain.Value()), 0x5B00);
    QTRY_COMPARE(int(down->UWORDDriver()->Value()), 0x5B00);
    down->clicked();
    QTRY_COMPARE(int(gain.Value()), 0x5980);
    // Onto the window's bottom is minus infinity.
    down->clicked();
    QTRY_COMPARE(int(gain.Value()), 0);
    QTRY_COMPARE(int(up->UWORDDriver()->Value()), 0);
    // From -inf, up returns to the floor, not one step above 0.
    up->clicked();
    QTRY_COMPARE(int(gain.Value()), 0x5800);
}

void tst_Buttons::latchingAndPulse_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("latches");
    QTest::newRow("mute latches") << "mute" << true;
    QTest::newRow("send assign latches") << "sendonoff" << true;
    QTest::newRow("level up pulses") << "levelup" << false;
    QTest::newRow("scene recall pulses") << "scenerecall" << false;
    QTest::newRow("pafl clear pulses") << "paflclear" << false;
}

void tst_Buttons::latchingAndPulse()
{
    QFETCH(QString, function);
    QFETCH(bool, latches);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    QCOMPARE(widget->IsToggle(), latches);
    // Both kinds have a switch driver; IsToggle alone decides whether the value holds.
    QVERIFY(widget->SwitchDriver());
    widget->clicked();
    QCOMPARE(widget->SwitchDriver()->Value(), true);
    // A pulse ends by its timer, which a loaded machine may fire late: waited for, not timed.
    if (latches) {
        // 200 ms are waited out, so a latched value that drops too soon is caught.
        QTest::qWait(200);
        QCOMPARE(widget->SwitchDriver()->Value(), true);
    } else {
        QTRY_COMPARE(widget->SwitchDriver()->Value(), false);
    }
    // The second click turns a latch off (!latches is false) and fires a new pulse (true), which
    // then ends by itself.
    widget->clicked();
    QCOMPARE(widget->SwitchDriver()->Value(), !latches);
    QTRY_COMPARE(widget->SwitchDriver()->Value(), false);
    // Nothing may turn the switch back on in the next 200 ms.
    QTest::qWait(200);
    QCOMPARE(widget->SwitchDriver()->Value(), false);
}

// The press bytes go at the press (also when the same again), the release bytes at the click, and
// the button lights for the pulse; a release outside the button (no click) sends no release.
void tst_Buttons::customMidi()
{
    cRecordingObject midi("unit midi");
    // midiPress is read as hex bytes 0x90 0x3C 0x7F, while midiReleaseString goes out as its
    // characters, the bytes 'A' and 'B'.
    auto widget = Tarvo("function=\"custmidi\" midiPress=\"90,3C,7F\" midiReleaseString=\"AB\"");
    widget->SetOnline();
    // The answer names the recording object's first parameter, so the vector driver is linked to
    // it.
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit midi", PARAMETER_BASE } });
    WaitForBuilder();
    QVERIFY(widget->VectorDriver());
    QVERIFY(!widget->disabled());
    // Two presses, two releases and one click give three messages: press, press, release.
    widget->pressed();
    QVERIFY(widget->value());
    widget->released();
    widget->pressed();
    widget->released();
    widget->clicked();
    QTRY_COMPARE(midi.Messages().size(), 3);
    QCOMPARE(midi.Messages()[0], QByteArray("\x90\x3C\x7F"));
    QCOMPARE(midi.Messages()[1], QByteArray("\x90\x3C\x7F"));
    QCOMPARE(midi.Messages()[2], QByteArray("AB"));
    // The light lasts only for the pulse, so value() falls back to false.
    QTRY_VERIFY(!widget->value());
}

// A custom MIDI button given no message still sends one at the press and at the click: the empty one.
void tst_Buttons::customMidiWithoutMessage()
{
    cRecordingObject midi("unit midi empty");
    auto widget = Tarvo("function=\"custmidi\"");
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit midi empty", PARAMETER_BASE } });
    WaitForBuilder();
    QVERIFY(widget->VectorDriver());
    widget->pressed();
    widget->released();
    widget->clicked();
    // Received shows each empty message as "0:", on parameter 0 with no bytes.
    QTRY_COMPARE(midi.Received(), (QStringList { "0:", "0:" }));
    // The wait gives a stray third message time to arrive before the count is checked.
    QTest::qWait(50);
    QCOMPARE(midi.Messages().size(), 2);
}

void tst_Buttons::sceneRecallSendsTheNumberLessOne_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<int>("number");
    QTest::newRow("scene 12") << false << 12;
    QTest::newRow("scene 1") << false << 1;
    QTest::newRow("second family, preset 7") << true << 7;
}

// A click recalls the scene (or preset) the unit counts from 0, sent even when it is the one shown.
void tst_Buttons::sceneRecallSendsTheNumberLessOne()
{
    QFETCH(bool, vespril);
    QFETCH(int, number);
    cRecordingObject scene("unit scene");
    // sceneNumber is 1-based in the attributes.
    const QString attributes = QStringLiteral("function=\"scenerecall\" sceneNumber=\"%1\"").arg(number);
    std::unique_ptr<cZUNetButtonWidget> widget;
    if (vespril)
        widget = Vespril(attributes);
    else
        widget = Tarvo(attributes);
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit scene", PARAMETER_BASE } });
    WaitForBuilder();
    // Clear drops whatever linking sent, so only the clicks remain.
    scene.Clear();
    widget->clicked();
    // The second click sends the same number again rather than being skipped as unchanged.
    widget->clicked();
    QTRY_COMPARE(scene.Messages().size(), 2);
    // Scene 12 goes out as Word(11), the bytes 00 0B.
    QCOMPARE(scene.Messages(), (QList<QByteArray> { Word(number - 1), Word(number - 1) }));
    QTRY_VERIFY(widget->value());
    // The widget goes offline and the builder is waited for before the recording object leaves
    // scope.
    widget->SetOffline();
    WaitForBuilder();
}

void tst_Buttons::writtenBack_data()
{
    QTest::addColumn<bool>("vespril");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("written");
    QTest::newRow("level window")
        << false << "function=\"levelup\" minGain=\"-20\" maxGain=\"5\" minToMinusInf=\"off\" holdTime=\"700\""
        << "minGain=\"-20\" maxGain=\"5\" minToMinusInf=\"off\"";
    // An unknown minToMinusInf value is read as on and written back as on.
    QTest::newRow("unknown min = -inf is On") << false << "function=\"levelup\" minToMinusInf=\"maybe\""
                                              << "minToMinusInf=\"on\"";
    QTest::newRow("second family, level window")
        << true << "function=\"leveldown\" minGain=\"-60\" maxGain=\"0\" minToMinusInf=\"off\""
        << "minGain=\"-60\" maxGain=\"0\" minToMinusInf=\"off\"";
    QTest::newRow("playback") << true << "function=\"playback\" playbackTrack=\"258\" playbackChannel=\"stereo\""
                              << "playbackTrack=\"258\" playbackChannel=\"stereo\"";
    // An unknown playback channel is written back as left.
    QTest::newRow("unknown playback channel kept") << true << "function=\"playback\" playbackChannel=\"mono\""
                                                   << "playbackChannel=\"left\"";
    QTest::newRow("paging") << true << "function=\"paging\" pagingDestChannels=\"1,3,5\""
                            << "pagingDestChannels=\"1,3,5\"";
    QTest::newRow("room divider") << true << "function=\"roomdivider\" roomA=\"2\" roomB=\"3\""
                                  << "roomA=\"2\" roomB=\"3\"";
}

// What either family writes of itself holds what it loaded, and loads back into the same widget.
void tst_Buttons::writtenBack()
{
    QFETCH(bool, vespril);
    QFETCH(QString, attributes);
    QFETCH(QString, written);
    std::unique_ptr<cZUNetButtonWidget> widget;
    std::unique_ptr<cZUNetButtonWidget> copy;
    if (vespril) {
        widget = Vespril(attributes);
        // copy is made bare with the same id, for the written form to be loaded into.
        copy = std::make_unique<cZUNetButtonWidgetVespril>(1, nullptr, *mConfig);
    } else {
        widget = Tarvo(attributes);
        copy = std::make_unique<cZUNetButtonWidgetTarvo>(1, nullptr, *mConfig);
    }
    // The expected attributes need only appear somewhere in the written text.
    const QString text = WidgetTest::Written(*widget);
    QVERIFY2(text.contains(written), qPrintable(text));
    QCOMPARE(WidgetTest::RoundTripDifferences(*widget, *copy), QStringList());
}

void tst_Buttons::linkThatCannotBeMadeDisables_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::newRow("level up") << "function=\"levelup\"";
    QTest::newRow("send level down") << "function=\"sendleveldown\"";
    QTest::newRow("custom MIDI") << "function=\"custmidi\" midiPress=\"90\"";
    QTest::newRow("custom IP") << "function=\"custip\" customIPPress=\"127.0.0.1:5000:0:01\"";
}

// Bound to an object the unit lacks, a button of these kinds (whose links only it makes) shows
// disabled instead of silently doing nothing.
void tst_Buttons::linkThatCannotBeMadeDisables()
{
    QFETCH(QString, attributes);
    auto widget = Vespril(attributes, 31);
    widget->SetOnline();
    // Right after the answer the widget is still enabled; the failure shows only once the system
    // builder has tried the link.
    QVERIFY(!widget->disabled());
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "no such button object", PARAMETER_BASE } });
    QVERIFY(!widget->disabled());
    WaitForBuilder();
    // QTRY_VERIFY waits, because disabling follows the builder's failed attempt.
    QTRY_VERIFY(widget->disabled());
    widget->SetOffline();
    WaitForBuilder();
}

// Taps 500 ms apart send 500; the first tap and a gap over 65.535 s only note the time.
void tst_Buttons::tapTempo()
{
    cRecordingObject tap("unit tap");
    // A second object for the indicator, so the answer names two parameters.
    cValueObject indicator("unit tap led", 1);
    // The widget reads the time from this variable, so each press sees exactly the time the test
    // sets.
    qint64 now = 1000000;
    auto widget = Tarvo("function=\"taptempo\"");
    widget->SetClock([&now] { return now; });
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "unit tap", PARAMETER_BASE }, { "unit tap led", PARAMETER_BASE } });
    WaitForBuilder();
    widget->pressed();
    // 500 ms after the first tap, 500 is sent.
    now += 500;
    widget->pressed();
    now += 500;
    widget->pressed(); // the same interval is sent again
    // 70000 ms is over 65535, so this tap sends nothing and only restarts the timing.
    now += 70000;
    widget->pressed();
    // A gap of exactly 65535 ms is still sent.
    now += 65535;
    widget->pressed();
    // Three of the five taps send: the first and the one after 70 s only note the time.
    QTRY_COMPARE(tap.Messages().size(), 3);
    QCOMPARE(tap.Messages(), (QList<QByteArray> { Word(500), Word(500), Word(65535) }));
}

void tst_Buttons::repeatedAnswerMovesEveryLink_data()
{
    QTest::addColumn<QString>("function");
    QTest::newRow("level up") << "levelup";
    QTest::newRow("custom MIDI") << "custmidi";
    QTest::newRow("tap tempo") << "taptempo";
    QTest::newRow("scene recall") << "scenerecall";
    QTest::newRow("pafl clear") << "paflclear";
}

// A second answer naming other objects leaves no link to the first ones: the button never drives two.
void tst_Buttons::repeatedAnswerMovesEveryLink()
{
    QFETCH(QString, function);
    // The first answer names the two old objects, and the second answer names the two new ones.
    cValueObject oldFirst("old first", 1);
    cValueObject oldLast("old last", 1);
    cValueObject newFirst("new first", 1);
    cValueObject newLast("new last", 1);
    auto widget = Tarvo(QStringLiteral("function=\"%1\"").arg(function));
    // Every entry of every inform list is one direction of a recorded link, and no more.
    auto entriesMatchLinks = [&] {
        // A bidirectional link puts an entry on the inform list of each side, so it counts twice.
        int directions = 0;
        for (const cZUNetWidget::sLink& link : widget->Links())
            directions += link.mBidirect ? 2 : 1;
        int entries = 0;
        // Drivers the function does not use are null and are skipped.
        for (const cNetObject* object : std::initializer_list<const cNetObject*> { &oldFirst, &oldLast, &newFirst,
                 &newLast, widget->SwitchDriver(), widget->UWORDDriver(), widget->VectorDriver() }) {
            if (object)
                entries += InformCount(*object);
        }
        // At least one link must exist, so a widget with no links cannot pass.
        return directions > 0 && entries == directions;
    };
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "old first", PARAMETER_BASE }, { "old last", PARAMETER_BASE } });
    WaitForBuilder();
    // The second answer must give the same number of links as the first.
    const size_t links = widget->Links().size();
    QVERIFY(entriesMatchLinks());
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "new first", PARAMETER_BASE }, { "new last", PARAMETER_BASE } });
    WaitForBuilder();
    QCOMPARE(widget->Links().size(), links);
    for (const cZUNetWidget::sLink& link : widget->Links())
        QVERIFY(link.mSource.rfind("old", 0) != 0 && link.mDestination.rfind("old", 0) != 0);
    // The old objects' inform lists are empty again.
    QCOMPARE(InformCount(oldFirst), UWORD(0));
    QCOMPARE(InformCount(oldLast), UWORD(0));
    QVERIFY(entriesMatchLinks());
}

void tst_Buttons::vesprilKeys_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("key");
    // Zone 4 becomes 3, since numbers are 0-based in keys.
    QTest::newRow("mute zone") << "function=\"mute\" channelType=\"zone\" channelNumber=\"4\""
                               << "mute/zone/3";
    QTest::newRow("level up a room") << "function=\"levelup\" channelType=\"room\" channelNumber=\"1\""
                                     << "levelup/room/0";
    // Attribute order does not matter: the channel type is kept even when it comes before the
    // function.
    QTest::newRow("channel type before function") << "channelType=\"room\" function=\"levelup\""
                                                  << "levelup/room/0";
    // Without channelNumber the channel is 0, destination 3 becomes 2, and the destination type
    // comes out as zone without being given.
    QTest::newRow("crosspoint mute") << "function=\"xpmute\" channelType=\"zone\" destChannelNumber=\"3\""
                                     << "xpmute/zone/0/zone/2";
    QTest::newRow("crosspoint level") << "function=\"sendlevelup\" channelType=\"ip\" channelNumber=\"5\" "
                                         "destChannelType=\"zone\" destChannelNumber=\"2\""
                                      << "sendlevelup/ip/4/zone/1";
    QTest::newRow("preset") << "function=\"scenerecall\" sceneNumber=\"7\""
                            << "scenerecall/6";
    // channelNumber 2 leads as 1, followed by zones 1 and 3 as 0 and 2.
    QTest::newRow("paging") << "function=\"paging\" channelNumber=\"2\" pagingDestChannels=\"1,3\""
                            << "paging/1/0/2";
    // Empty, non-numeric, zero and negative entries are dropped and the repeated 3 appears once,
    // so zones 1, 3 and 4 follow the default channel 0 as 0, 2 and 3.
    QTest::newRow("paging, bad zones skipped") << "function=\"paging\" pagingDestChannels=\"1,3,,x,4,0,-2,3\""
                                               << "paging/0/0/2/3";
    // Rooms 2 and 3 go out as 1 and 2.
    QTest::newRow("room divider") << "function=\"roomdivider\" roomA=\"2\" roomB=\"3\""
                                  << "roomdivider/1/2";
    // The custom IP and playback keys carry only the function code.
    QTest::newRow("custom IP") << "function=\"custip\""
                               << "custip";
    QTest::newRow("playback") << "function=\"playback\""
                              << "playback";
}

void tst_Buttons::vesprilKeys()
{
    QFETCH(QString, attributes);
    QFETCH(QString, key);
    auto widget = Vespril(attributes);
    QCOMPARE(QString::fromStdString(Key(*widget)), key);
}

void tst_Buttons::vesprilPatternsCoverEveryKey()
{
    const std::list<std::string> patterns = cZUNetButtonWidgetVespril::GetAllObjectRequestRegExpsStatic();
    // The whole list in order, so an added, missing or moved pattern fails.
    const std::list<std::string> expected { "mute/controlgrp/\\d+", "mute/ip/\\d+", "mute/zone/\\d+",
        "xpmute/ip/\\d+/zone/\\d+", "xpmute/zone/\\d+/zone/\\d+", "scenerecall/\\d+", "levelup/controlgrp/\\d+",
        "levelup/ip/\\d+", "levelup/zone/\\d+", "levelup/room/\\d+", "leveldown/controlgrp/\\d+", "leveldown/ip/\\d+",
        "leveldown/zone/\\d+", "leveldown/room/\\d+", "sendlevelup/ip/\\d+/zone/\\d+",
        "sendlevelup/zone/\\d+/zone/\\d+", "sendleveldown/ip/\\d+/zone/\\d+", "sendleveldown/zone/\\d+/zone/\\d+",
        "ammchactive/\\d+", "amminout/\\d+", "custmidi", "custip", "paging(/\\d+)+", "playback",
        "roomdivider/\\d+/\\d+" };
    QCOMPARE(patterns, expected);
    std::vector<QRegularExpression> expressions;
    for (const std::string& pattern : patterns)
        expressions.emplace_back(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    for (const QString& function : cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes.Codes()) {
        for (const char* type : { "controlgrp", "ip", "zone", "room" }) {
            // Channel 9, zones 2, 5 and 16 and room A 16 give multi-digit numbers for every
            // function on all four channel types; paging(/\d+)+ takes any count of zones.
            auto widget = Vespril(QStringLiteral("function=\"%1\" channelType=\"%2\" channelNumber=\"9\" "
                                                 "pagingDestChannels=\"2,5,16\" roomA=\"16\"")
                                      .arg(function, type));
            const QString key = QString::fromStdString(Key(*widget));
            QVERIFY2(key.startsWith(function), qPrintable(key));
            QVERIFY2(std::any_of(expressions.begin(), expressions.end(),
                         [&](const QRegularExpression& expression) { return expression.match(key).hasMatch(); }),
                qPrintable(key));
        }
    }
}

void tst_Buttons::channelTypesFollowTheFunction()
{
    auto widget = Vespril("function=\"levelup\" channelType=\"room\"");
    // levelup offers all four channel types, so the room from the XML sits at index 3.
    QCOMPARE(widget->GetChannelTypeIndexToCodes().Codes(), (QStringList { "controlgrp", "ip", "zone", "room" }));
    cComboProperty* channelType = nullptr;
    cComboProperty* function = nullptr;
    for (cProperty* property : widget->AllProperties()) {
        if (property->name() == QLatin1String("Channel Type"))
            channelType = static_cast<cComboProperty*>(property);
        if (property->name() == QLatin1String("Function"))
            function = static_cast<cComboProperty*>(property);
    }
    QVERIFY(channelType && function);
    QCOMPARE(channelType->Index(), 3);
    // setValue takes an index, looked up here by code.
    function->setValue(cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes.IndexOfCode("xpmute"));
    // xpmute offers only Input and Zone; room is not in that list, so the selection drops back to
    // index 0, Input.
    QCOMPARE(channelType->comboValues(), (QStringList { "Input", "Zone" }));
    QCOMPARE(channelType->Index(), 0);
    // The key follows at once: channel ip 0, destination zone 0.
    QCOMPARE(Key(*widget), std::string("xpmute/ip/0/zone/0"));
    // The same list again keeps the selection.
    channelType->setValue(1);
    // sendlevelup offers the same two types as xpmute.
    function->setValue(cZUNetButtonWidgetVespril::mButtonFunctionIndexToCodes.IndexOfCode("sendlevelup"));
    QCOMPARE(channelType->Index(), 1);
}

void tst_Buttons::pagingZones_data()
{
    QTest::addColumn<QString>("destinations");
    QTest::addColumn<QStringList>("drivers");
    // Zones 1, 3 and 4 give drivers 0, 2 and 3, and the empty entry and x are skipped.
    QTest::newRow("numbers, gaps and words") << "1,3,,x,4" << QStringList { "0", "2", "3" };
    // 0 and -1 are skipped, the second 2 is dropped, and " 5" with its space is read as 5, giving
    // 1 and 4.
    QTest::newRow("zero, negative and repeated") << "0,-1,2,2, 5" << QStringList { "1", "4" };
    // With no valid zone there are no drivers.
    QTest::newRow("none") << "x" << QStringList {};
}

void tst_Buttons::pagingZones()
{
    QFETCH(QString, destinations);
    QFETCH(QStringList, drivers);
    auto widget = Vespril(QStringLiteral("function=\"paging\" pagingDestChannels=\"%1\"").arg(destinations));
    widget->SetOnline();
    QStringList names;
    // The zone drivers exist from SetOnline, before any answer arrives.
    for (cZUNetBooleanSwitchDriver* driver : widget->PagingZoneDrivers()) {
        QVERIFY(!driver->RegistrationFailed());
        // Idle is open, so the first press has a change to send.
        QVERIFY(driver->Value());
        names << QString::fromStdString(driver->GetName());
    }
    QStringList expected;
    // Each name is the widget's type and id followed by the 0-based zone.
    for (const QString& zone : drivers)
        expected << "vsp_zunet_button1_paging_zone_" + zone;
    QCOMPARE(names, expected);
}

// A short press latches paging (zones closed) until the next press; a long press is momentary; a zone
// the unit opens while paging is closed again.
void tst_Buttons::pagingPresses()
{
    // Three parameters, of which the answer uses the first two, one for each zone.
    cRecordingObject zones("unit zones", 3);
    qint64 now = 1000;
    auto widget = Vespril("function=\"paging\" pagingDestChannels=\"1,2\"");
    widget->SetClock([&now] { return now; });
    widget->SetOnline();
    // Parameters 0 and 1 of the same object, in the order of pagingDestChannels.
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "unit zones", PARAMETER_BASE }, { "unit zones", PARAMETER_BASE + 1 } });
    WaitForBuilder();
    QVERIFY(!widget->disabled());
    // Linking alone sends nothing to the zones.
    QVERIFY(zones.Received().isEmpty());

    // The press closes both zones at once with 00 on each parameter.
    widget->pressed();
    QVERIFY(widget->value());
    QTRY_COMPARE(zones.Received(), (QStringList { "0:00", "1:00" }));
    // A release after 100 ms ends a short press, so paging stays latched.
    now += 100;
    widget->released();
    widget->clicked(); // no effect: paging is worked by press and release
    QVERIFY(widget->value());
    zones.Clear();
    // The unit opens zone 1 with 01 on parameter 1, and the widget closes it again with 00.
    zones.Send(1, QByteArray(1, '\x01'));
    QTRY_COMPARE(zones.Received(), (QStringList { "1:00" }));
    zones.Clear();
    // The next press ends the latch and opens both zones with 01.
    widget->pressed();
    QVERIFY(!widget->value());
    QTRY_COMPARE(zones.Received(), (QStringList { "0:01", "1:01" }));
    now += 50;
    widget->released();

    zones.Clear();
    // A press held for 500 ms is long: the zones close at the press and open again at the release,
    // and the button ends off.
    widget->pressed();
    now += 500;
    widget->released();
    QVERIFY(!widget->value());
    QTRY_COMPARE(zones.Received(), (QStringList { "0:00", "1:00", "0:01", "1:01" }));
}

void tst_Buttons::roomDivider()
{
    cValueObject divider("unit divider", 1);
    auto widget = Vespril("function=\"roomdivider\" roomA=\"2\" roomB=\"3\"");
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit divider", PARAMETER_BASE } });
    WaitForBuilder();
    // A single link from the unit's divider object to the widget's switch driver, synced in both
    // directions.
    QCOMPARE(int(widget->Links().size()), 1);
    const cZUNetWidget::sLink& link = widget->Links().front();
    QCOMPARE(link.mSource, std::string("unit divider"));
    QCOMPARE(link.mDestination, widget->SwitchDriver()->GetName());
    QVERIFY(link.mSync && link.mBidirect);
    // A latching button, so 200 ms after a click it is still on.
    QVERIFY(widget->IsToggle());
    widget->clicked();
    QTest::qWait(200);
    QVERIFY(widget->value());
}

// One record per message: version 2, protocol (1 UDP), 16 bytes of host, the port big-endian, the
// length and the data; nothing for a message without an address.
void tst_Buttons::customIP()
{
    cRecordingObject sender("unit custom ip");
    auto widget
        = Vespril("function=\"custip\" customIPPress=\"127.0.0.1:5000:0:01 02\" customIPRelease=\":5000:0:03\"");
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "unit custom ip", PARAMETER_BASE } });
    WaitForBuilder();
    QVERIFY(widget->CustomIPObject());
    widget->pressed();
    QVERIFY(widget->value());
    widget->released();
    widget->clicked();
    // There is one record, and the 50 ms wait shows that no second one follows for the release.
    QTRY_COMPARE(sender.Messages().size(), 1);
    QTest::qWait(50);
    QCOMPARE(sender.Messages().size(), 1);
    const QByteArray record = sender.Messages().front();
    // 2 header bytes, then 22: 16 of host, 2 of port, 2 of length and the 2 data bytes.
    QCOMPARE(record.size(), 2 + 22);
    QCOMPARE(int(record[0]), 2);
    QCOMPARE(int(record[1]), 1);
    // The host text and its terminating zero fill the first 10 of its 16 bytes.
    QCOMPARE(record.mid(2, 10), QByteArray("127.0.0.1\0", 10));
    // Port 5000 is 0x1388, high byte first.
    QCOMPARE(record.mid(18, 2).toHex(), QByteArray("1388"));
    // A length of 2 for the data bytes 01 02.
    QCOMPARE(record.mid(20, 2).toHex(), QByteArray("0002"));
    QCOMPARE(record.mid(22).toHex(), QByteArray("0102"));
}

// Short and long presses against the unit's player: a start from stopped, then pause and stop as the
// unit reports its states; playing and paused show on, paused also the alternative look.
void tst_Buttons::playback()
{
    // Three objects, one for each parameter of the answer: start records go to the first, requests
    // on a playing slot to the second, and the third sends the unit's state reports.
    cRecordingObject start("unit start");
    cRecordingObject request("unit request");
    cRecordingObject reports("unit reports");
    qint64 now = 1000;
    auto widget = Vespril("function=\"playback\" playbackTrack=\"258\" playbackChannel=\"stereo\"");
    widget->SetClock([&now] { return now; });
    widget->SetOnline();
    widget->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved,
        { { "unit start", PARAMETER_BASE }, { "unit request", PARAMETER_BASE }, { "unit reports", PARAMETER_BASE } });
    WaitForBuilder();
    QVERIFY(widget->PlaybackObject());
    QVERIFY(!widget->value());
    // Counts altValueChanged signals; the count is checked after the pause.
    QSignalSpy alt(widget.get(), &cZUNetButtonWidget::altValueChanged);

    // From stopped, the release sends one start record to the start object.
    widget->pressed();
    now += 999;
    widget->released();
    QTRY_COMPARE(start.Received(), (QStringList { "0:020102" }));
    // The unit plays it in slot 4: slot, track, channel, state.
    reports.Send(0, QByteArray::fromHex("0401020200"));
    // A report with state 0 shows the button on without the alternative look.
    QTRY_VERIFY(widget->value());
    QVERIFY(!widget->altValue());
    // A 300 ms press sends slot 4 with code 01 to the request object.
    widget->pressed();
    now += 300;
    widget->released();
    QTRY_COMPARE(request.Received(), (QStringList { "0:0401" }));
    // A report with state 01 turns on the alternative look while value() stays on.
    reports.Send(0, QByteArray::fromHex("0401020201"));
    QTRY_VERIFY(widget->altValue());
    QVERIFY(widget->value());
    QVERIFY(alt.count() > 0);
    // A 1000 ms press sends code 02 for the same slot, after the 01 before it.
    widget->pressed();
    now += 1000;
    widget->released();
    QTRY_COMPARE(request.Received(), (QStringList { "0:0401", "0:0402" }));
}

void tst_Buttons::playbackTrackOutsideItsRange_data()
{
    QTest::addColumn<QString>("track");
    // 0 and 65536 lie just past either end of 1 to 65535, and -1 is negative.
    QTest::newRow("0") << "0";
    QTest::newRow("65536") << "65536";
    QTest::newRow("-1") << "-1";
}

// A track the unit cannot number makes no player and no links, rather than playing another track.
void tst_Buttons::playbackTrackOutsideItsRange()
{
    QFETCH(QString, track);
    auto widget = Vespril(QStringLiteral("function=\"playback\" playbackTrack=\"%1\"").arg(track));
    widget->SetOnline();
    // SetOnline makes no player object for such a track.
    QVERIFY(!widget->PlaybackObject());
    widget->NetObjectNamesAndParametersReceived(
        Quendle::NameParamResolved, { { "a", PARAMETER_BASE }, { "b", PARAMETER_BASE }, { "c", PARAMETER_BASE } });
    // Checked without waiting for the builder, since the answer makes no links at all.
    QVERIFY(widget->Links().empty());
    widget->pressed();
    widget->released();
    // A press and release leave the button off.
    QVERIFY(!widget->value());
}

// The moc include supplies the Q_OBJECT code for tst_Buttons, which is declared in this file.
QTEST_MAIN(tst_Buttons)
#include "tst_buttons.moc"
