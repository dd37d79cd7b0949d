// A button's custom MIDI and custom IP messages as they leave the runner for a unit: sent over the
// runner's real connection (its TCP link, or its datagram link) to a unit at 127.0.0.2 that keeps
// every byte it receives, and read back from those bytes with the wire's frame parser.

#include "Quendle/AppCommon/ConfigUnit.h"
#include "Quendle/Drivers/CustomIPNetObject.h"
#include "Quendle/Drivers/ValueDrivers.h"
#include "Quendle/Widgets/Control/ButtonWidgetTarvo.h"
#include "Quendle/Widgets/Control/ButtonWidgetVespril.h"
#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/ZUNetMethods.h"
#include "ZUNet/QT/FrameParser.h"
#include "tests/support/Connections.h"
#include "tests/support/FakeUnit.h"
#include "tests/support/quendle/TestConfig.h"
#include "tests/support/quendle/UnitObjectKit.h"
#include "tests/support/quendle/WidgetTestKit.h"

#include <QHostAddress>
#include <QtTest>

#include <memory>

namespace
{

const char* const kUnitAddress = "127.0.0.2";
/// The handle and parameter the unit's object has in the link made below.
constexpr UWORD kUnitHandle = 0x0234;
constexpr UWORD kUnitParameter = PARAMETER_BASE + 3;

struct sFrame {
    UWORD mDestination;
    UWORD mMethod;
    QByteArray mData;
};

/// The parameter messages in a byte stream (utility frames such as HELLO and keep-alives, and the
/// link's own object messages, left out).
class cObjectFrames : public cFrameParser::cReceiver
{
public:
    void ObjectFrameParsed(cZUNetMessage& message) override
    {
        if (message.mMethod < PARAMETER_BASE)
            return;
        mFrames.append({ message.mDestination, message.mMethod,
            QByteArray(reinterpret_cast<const char*>(message.mDataBuffer), int(message.mLength)) });
    }
    void UtilityFrameParsed(UBYTE*, UWORD) override { }

    QList<sFrame> mFrames;
};

/// The object frames of a stream's bytes, or of datagrams, each a frame of its own.
QList<sFrame> Frames(const QList<QByteArray>& pieces)
{
    cObjectFrames frames;
    cFrameParser parser(frames);
    for (const QByteArray& piece : pieces) {
        parser.Feed(reinterpret_cast<const UBYTE*>(piece.constData()), ULONG(piece.size()));
        parser.Reset();
    }
    return frames.mFrames;
}

/// Adds the unit's object to the inform list of `parameter` of `object`, over the connection, as the
/// system builder's link request does once it has found the object on the unit.
void LinkToUnit(cNetObject& object, UWORD parameter, UWORD connection, bool datagram)
{
    cZUNetMessage request(LinkRequest::kAddLength);
    request.SetDataBufferUWORD(connection, LinkRequest::kConnectionId);
    request.SetDataBufferUWORD(kUnitHandle, LinkRequest::kHandle);
    request.SetDataBufferUWORD(kUnitParameter, LinkRequest::kDestinationMethod);
    request.SetDataBufferUWORD(parameter, LinkRequest::kSourceMethod);
    request.SetDataBufferUBYTE(datagram ? 1 : 0, LinkRequest::kDataGram);
    request.SetDataBufferUBYTE(0, LinkRequest::kSync);
    SyscallMessagesPollLock();
    object.AddObjectToInformList(request);
    SyscallMessagesPollUnLock();
}

} // namespace

class tst_ButtonWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void messagesOnTheWire_data();
    void messagesOnTheWire();

private:
    cStartedNetwork mNetwork;
    std::unique_ptr<cTestApplication> mApplication;
    std::unique_ptr<cTestConfig> mConfig;
    std::unique_ptr<cFakeUnit> mUnit;
    QTimer mKeepAlive;
    UWORD mConnection = ZUNET_NO_CONNECTION;
};

void tst_ButtonWire::initTestCase()
{
    mApplication = std::make_unique<cTestApplication>();
    mConfig = std::make_unique<cTestConfig>(mApplication.get());
    auto* unit = new cConfigUnit(
        mConfig.get(), 0, QStringLiteral("10.77.0.50"), QStringLiteral("tarvo"), true, QString(), mConfig.get());
    QVERIFY(mConfig->InsertNewUnit(unit) >= 0);
    mUnit = std::make_unique<cFakeUnit>(QHostAddress(QString::fromLatin1(kUnitAddress)));
    QVERIFY(mUnit->IsListening());
    mUnit->SetAnswerHello(true);
    mConnection = NetworkFindConnection(kUnitAddress);
    QVERIFY(mConnection != ZUNET_NO_CONNECTION);
    // The first keep-alive comes once the runner has the unit's HELLO ACK: both links are up.
    QTRY_VERIFY_WITH_TIMEOUT(!mUnit->Datagrams().isEmpty(), 15000);
    // The unit's keep-alives, so that the runner keeps the connection.
    connect(&mKeepAlive, &QTimer::timeout, this,
        [this] { mUnit->SendDatagram(0, mUnit->HelloPort(0), QByteArray::fromHex("E0000103E7")); });
    mKeepAlive.start(100);
}

void tst_ButtonWire::cleanupTestCase()
{
    mKeepAlive.stop();
    EndEveryConnection();
    mUnit.reset();
    mConfig.reset();
    mApplication.reset();
}

void tst_ButtonWire::messagesOnTheWire_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("datagram");
    QTest::addColumn<QList<QByteArray>>("expected"); // press, then click, as hex
    const QString midi = QStringLiteral("<Widget id=\"%1\" type=\"zunet_button\" function=\"custmidi\" "
                                        "midiPress=\"90,3C,7F\" midiRelease=\"80,3C,00\"/>");
    // Protocol 0 is TCP, 1 UDP; the address fills 16 bytes; port and length are big-endian.
    const QString ip = QStringLiteral("<Widget id=\"%1\" type=\"vsp_zunet_button\" function=\"custip\" "
                                      "customIPPress=\"10.20.30.40:51321:1:0A,FF,00\" "
                                      "customIPRelease=\"192.168.100.200:258:0:7E\"/>");
    const QList<QByteArray> midiBytes { "903c7f", "803c00" };
    const QList<QByteArray> ipBytes { "02"
                                      "00"
                                      "31302e32302e33302e34300000000000"
                                      "c879"
                                      "0003"
                                      "0aff00",
        "02"
        "01"
        "3139322e3136382e3130302e32303000"
        "0102"
        "0001"
        "7e" };
    QTest::newRow("custom MIDI over TCP") << 1 << midi.arg(1) << false << midiBytes;
    QTest::newRow("custom MIDI as datagrams") << 2 << midi.arg(2) << true << midiBytes;
    QTest::newRow("custom IP over TCP") << 3 << ip.arg(3) << false << ipBytes;
    QTest::newRow("custom IP as datagrams") << 4 << ip.arg(4) << true << ipBytes;
}

void tst_ButtonWire::messagesOnTheWire()
{
    QFETCH(int, id);
    QFETCH(QString, element);
    QFETCH(bool, datagram);
    QFETCH(QList<QByteArray>, expected);

    WidgetTest::cSilentObject local("local stand-in", 1);
    std::unique_ptr<cZUNetButtonWidget> button;
    if (element.contains(QLatin1String("vsp_")))
        button = WidgetTest::Make<cZUNetButtonWidgetVespril>(element, id, nullptr, *mConfig);
    else
        button = WidgetTest::Make<cZUNetButtonWidgetTarvo>(element, id, nullptr, *mConfig);
    QVERIFY(button);
    button->SetOnline();
    button->NetObjectNamesAndParametersReceived(Quendle::NameParamResolved, { { "local stand-in", PARAMETER_BASE } });
    WidgetTest::WaitForBuilder();
    cNetObject* sender = button->VectorDriver();
    if (!sender)
        sender = button->CustomIPObject();
    QVERIFY(sender);
    LinkToUnit(*sender, PARAMETER_BASE, mConnection, datagram);

    const int streamBefore = mUnit->Received(0).size();
    const int datagramsBefore = mUnit->Datagrams().size();
    auto sent = [&]() {
        QList<QByteArray> pieces;
        if (datagram) {
            const auto datagrams = mUnit->Datagrams();
            for (int i = datagramsBefore; i < datagrams.size(); ++i)
                pieces.append(datagrams.at(i).second);
        } else {
            pieces.append(mUnit->Received(0).mid(streamBefore));
        }
        return Frames(pieces);
    };
    button->pressed();
    button->released();
    button->clicked();
    QTRY_COMPARE_WITH_TIMEOUT(sent().size(), expected.size(), 5000);
    QTest::qWait(100);
    const QList<sFrame> frames = sent();
    QCOMPARE(frames.size(), expected.size());
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(frames.at(i).mDestination, kUnitHandle);
        QCOMPARE(frames.at(i).mMethod, kUnitParameter);
        QCOMPARE(frames.at(i).mData.toHex(), expected.at(i));
    }
    if (datagram)
        QVERIFY(Frames({ mUnit->Received(0).mid(streamBefore) }).isEmpty());
    button->SetOffline();
    WidgetTest::WaitForBuilder();
}

QTEST_MAIN(tst_ButtonWire)
#include "tst_buttonwire.moc"
