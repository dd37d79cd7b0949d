// The TCP and datagram links on real sockets over 127.0.0.1, against a raw peer socket.

#include "ZUNet/Core/ZUNetMethods.h"
#include "ZUNet/QT/FrameWriter.h"
#include "ZUNet/QT/TCPConnection.h"
#include "ZUNet/QT/UDPConnection.h"
#include "ZUNet/QT/ZUNetWire.h"
#include "tests/support/HexData.h"
#include "tests/support/MemoryStreamDevice.h"
#include "tests/support/MessageData.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RecordingLinkHandler.h"
#include "tests/support/RouterFixture.h"
#include "tests/support/TraceCapture.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

const QHostAddress kLoopback(QHostAddress::LocalHost);

cZUNetMessage MakeMessage(UWORD destination, UWORD method, const QByteArray& data)
{
    return MessageWithData(0x4321, destination, 9, method, data);
}

/// A connected pair of TCP sockets on 127.0.0.1: `mLinkSide` for the link, `mPeer` raw.
struct sTcpPair {
    QTcpServer mServer;
    QTcpSocket mPeer;
    std::unique_ptr<QTcpSocket> mLinkSide;
    QByteArray mPeerReceived;

    bool Connect()
    {
        if (!mServer.listen(kLoopback, 0))
            return false;
        mPeer.connectToHost(kLoopback, mServer.serverPort());
        if (!mServer.waitForNewConnection(5000))
            return false;
        mLinkSide.reset(mServer.nextPendingConnection());
        mLinkSide->setParent(nullptr);
        return mLinkSide != nullptr;
    }
    /// Everything the peer has read so far.
    const QByteArray& PeerReceived()
    {
        mPeerReceived += mPeer.readAll();
        return mPeerReceived;
    }
};

/// Enough frames of kLargeData bytes to fill a loopback socket that is not read.
constexpr int kLargeData = 60000;
constexpr int kFramesToFill = 300;

/// Sends more large frames than an unread loopback socket takes, stopping early once the link
/// queues more than `queuedAtMost` bytes itself; returns their bytes.
QByteArray FillSocket(cTCPConnection& link, ULONG queuedAtMost = ULONG(-1))
{
    QByteArray frames;
    for (int i = 0; i < kFramesToFill && link.GetQueuedBytes() <= queuedAtMost; ++i) {
        const cZUNetMessage message = MakeMessage(UWORD(i), PARAMETER_BASE, QByteArray(kLargeData, char(i)));
        frames += cFrameWriter::ObjectFrame(message);
        link.SendMessage(message);
    }
    return frames;
}

/// A link on connection 7 reading what a raw peer writes, routed to a probe that takes every
/// message.
struct sReceivingLink {
    cRouterFixture mRouter;
    cProbeObject mProbe { "probe" };
    sTcpPair mPair;
    std::unique_ptr<cTCPConnection> mLink;

    bool Connect()
    {
        mProbe.mSwallowAll = true;
        if (!mPair.Connect())
            return false;
        mLink = std::make_unique<cTCPConnection>(*mPair.mLinkSide, 7);
        return mLink->WritesDirectly();
    }
    /// A frame to the probe whose method tells its index.
    QByteArray Frame(int index, const QByteArray& data) const
    {
        return cFrameWriter::ObjectFrame(MakeMessage(mProbe.GetHandle(), UWORD(PARAMETER_BASE + index), data));
    }
    /// Waits until the probe holds as many messages as `expected` (a frame's index and data), then
    /// checks each, in order, and that no large buffer is left taken.
    void ExpectReceived(const QVector<QPair<int, QByteArray>>& expected)
    {
        QTRY_COMPARE_WITH_TIMEOUT((mRouter.Drain(), mProbe.mReceived.size()), expected.size(), 20000);
        for (int i = 0; i < expected.size(); ++i) {
            const auto& message = mProbe.mReceived.at(i);
            QCOMPARE(message.mMethod, UWORD(PARAMETER_BASE + expected.at(i).first));
            QCOMPARE(message.mConnectionId, UWORD(7));
            QVERIFY2(MessageData(message) == expected.at(i).second, qPrintable(QString::number(expected.at(i).first)));
        }
        QCOMPARE(mRouter.Router().MessagePool().LargePool().GetHeapUsed(), ULONG(0));
    }
};

/// A link-side QTcpSocket whose peer is a plain descriptor read on a thread of its own, so that
/// it can read while this thread is held up in a close.
struct sRawPeer {
    QTcpServer mServer;
    std::unique_ptr<QTcpSocket> mLinkSide;
    int mFd = -1;
    std::thread mReader;
    QByteArray mReceived;

    bool Connect()
    {
        if (!mServer.listen(kLoopback, 0))
            return false;
        mFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in where {};
        where.sin_family = AF_INET;
        where.sin_port = htons(mServer.serverPort());
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(mFd, reinterpret_cast<sockaddr*>(&where), sizeof(where)) != 0)
            return false;
        if (!mServer.waitForNewConnection(5000))
            return false;
        mLinkSide.reset(mServer.nextPendingConnection());
        mLinkSide->setParent(nullptr);
        return mLinkSide != nullptr;
    }
    void StartReading()
    {
        mReader = std::thread([this] {
            char buffer[65536];
            ssize_t count;
            while ((count = ::recv(mFd, buffer, sizeof(buffer), 0)) > 0)
                mReceived.append(buffer, int(count));
        });
    }
    /// Everything read until the link side closed.
    QByteArray WaitForEnd()
    {
        if (mReader.joinable())
            mReader.join();
        return mReceived;
    }
    ~sRawPeer()
    {
        if (mFd >= 0)
            ::shutdown(mFd, SHUT_RDWR);
        if (mReader.joinable())
            mReader.join();
        if (mFd >= 0)
            ::close(mFd);
    }
};

/// Bytes written by the link that the peer has not read: in the link side's send queue and the
/// peer's receive queue.
long long SocketHeldBytes(sRawPeer& peer)
{
    int unsent = 0;
    int unread = 0;
    if (::ioctl(int(peer.mLinkSide->socketDescriptor()), TIOCOUTQ, &unsent) != 0
        || ::ioctl(peer.mFd, FIONREAD, &unread) != 0)
        return -1;
    return (long long)unsent + unread;
}

/// The threads this process runs now.
int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

/// Lets the link's queue empty, ends the link with its peer and checks the peer read `expected`,
/// byte for byte, and nothing more.
void EndAndExpectReceived(cTCPConnection& link, sRawPeer& peer, const QByteArray& expected)
{
    QTRY_COMPARE_WITH_TIMEOUT(link.GetQueuedBytes(), ULONG(0), 20000);
    link.TCPDisconnect(true);
    peer.mLinkSide->close();
    const QByteArray received = peer.WaitForEnd();
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
}

/// A bulk reply of `count` messages to `destination`, the last one `lastLength` data bytes long and
/// the others `length`; each message's bytes tell its source and index apart. Counts what the link
/// pulled and whether it was dropped.
class cCountingSource : public cBulkSource
{
public:
    cCountingSource(UWORD destination, int count, UWORD length, UWORD lastLength, std::atomic<int>* destroyed = nullptr)
        : mDestination(destination)
        , mCount(count)
        , mLength(length)
        , mLastLength(lastLength)
        , mDestroyed(destroyed)
    {
    }
    ~cCountingSource() override
    {
        if (mDestroyed)
            ++*mDestroyed;
    }
    UWORD MostDataLength() const override { return std::max(mLength, mLastLength); }
    bool Next(cZUNetMessage& message, UBYTE* data) override
    {
        if (mPulled.load() == mCount)
            return false;
        const int index = mPulled.load();
        const QByteArray bytes = Data(index);
        message.SetAddress(0x4321, mDestination, 9, PARAMETER_BASE);
        message.mLength = UWORD(bytes.size());
        std::memcpy(data, bytes.constData(), std::size_t(bytes.size()));
        ++mPulled;
        return true;
    }
    /// The frames of its first `count` messages (all by default), as the peer should see them.
    QByteArray Frames(int count = -1) const
    {
        QByteArray frames;
        for (int i = 0; i < (count < 0 ? mCount : count); ++i)
            frames += cFrameWriter::ObjectFrame(MakeMessage(mDestination, PARAMETER_BASE, Data(i)));
        return frames;
    }
    int Pulled() const { return mPulled.load(); }

private:
    QByteArray Data(int index) const
    {
        QByteArray bytes(index == mCount - 1 ? mLastLength : mLength, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(mDestination * 31 + index * 7 + i);
        return bytes;
    }

    const UWORD mDestination;
    const int mCount;
    const UWORD mLength;
    const UWORD mLastLength;
    std::atomic<int>* const mDestroyed;
    std::atomic<int> mPulled { 0 };
};

} // namespace

class tst_LinksLoopback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tcpCarriesFramesBothWays();
    void tcpReceivesLargeAndSmallFramesInOrder_data();
    void tcpReceivesLargeAndSmallFramesInOrder();
    void tcpReceivesFramesSplitAnywhere_data();
    void tcpReceivesFramesSplitAnywhere();
    void tcpPeerByeIsAnsweredOnce();
    void tcpByeLeavesADescriptorReusedMeanwhileAlone();
    void tcpCloseSendsBye();
    void tcpLostCommsClosesWithoutBye();
    void tcpPeerDisconnectIsReported();
    void tcpFullSocketQueuesInOrder();
    void tcpCloseFlushesAFullSocketThenBye();
    void tcpQueueOverItsLimitEndsTheConnection();
    void tcpQueueOverItsLimitWhileTheLinkWrites();
    void tcpCloseGivesUpOnAPeerThatNeverReads();
    void tcpCloseThatGivesUpWritesNothingMore();
    void tcpPeerThatNeverReadsStallsTheLink();
    void tcpSendingToAResetPeerIsHarmless();
    void tcpBulkSourcesGoOutInOrder_data();
    void tcpBulkSourcesGoOutInOrder();
    void tcpBulkSourceIsPulledOnlyAsThePeerReads();
    void tcpBulkFramesCutBySmallWritesStayWhole();
    void tcpClosedLinkDropsItsBulkSources_data();
    void tcpClosedLinkDropsItsBulkSources();
    void tcpLinkOnAnotherDeviceLeavesBulkToItsSender();

    void udpSendsOnlyOnceThePeerPortIsKnown();
    void udpAcceptsOnlyThePeer();
    void udpRegistersForLostComms();
    void udpOversizedDatagramIsTraced();
    void udpBindFallsBackToAnotherPort();
    void udpDisconnectStopsSending();
};

void tst_LinksLoopback::tcpCarriesFramesBothWays()
{
    cRouterFixture router;
    cProbeObject probe("probe");
    probe.mSwallowAll = true;
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QSignalSpy hello(&link, &cTCPConnection::HelloReceived);

    pair.mPeer.write(LoadHexData("frames/hello.hex"));
    pair.mPeer.write(cFrameWriter::ObjectFrame(MakeMessage(probe.GetHandle(), PARAMETER_BASE, "value")));
    pair.mPeer.write(cFrameWriter::ObjectFrame(
        MakeMessage(probe.GetHandle(), M_OBJECT_ADD_TO_INFORM_LIST, HexBytes("12 34 00 07 10 00 10 01 00 01"))));
    QTRY_COMPARE(hello.count(), 1);
    QCOMPARE(hello.at(0).at(0).value<ushort>(), ushort(51321));
    QTRY_COMPARE((router.Drain(), probe.mReceived.size()), 2);
    QCOMPARE(probe.mReceived.at(0).mConnectionId, UWORD(7));
    QCOMPARE(MessageData(probe.mReceived.at(0)), QByteArray("value"));
    QCOMPARE(ToHex(MessageData(probe.mReceived.at(1))), QStringLiteral("00 07 00 07 10 00 10 01 00 01"));

    const cZUNetMessage reply = MakeMessage(3, PARAMETER_BASE + 2, QByteArray(1000, 'r'));
    link.SendHelloAck(51331);
    link.SendMessage(reply);
    const QByteArray expected
        = LoadHexData("frames/hello-ack.hex").replace(5, 2, HexBytes("C8 83")) + cFrameWriter::ObjectFrame(reply);
    QTRY_COMPARE(pair.PeerReceived().size(), expected.size());
    QCOMPARE(ToHex(pair.PeerReceived()), ToHex(expected));
}

void tst_LinksLoopback::tcpReceivesLargeAndSmallFramesInOrder_data()
{
    // Data lengths of the frames the peer sends back to back; -1 is a large frame whose end byte
    // is wrong, which is dropped while the frames around it arrive; -2 a large frame whose data
    // bytes are all end bytes.
    QTest::addColumn<QVector<int>>("lengths");
    QTest::newRow("download chunks") << QVector<int>(40, 32004);
    QTest::newRow("chunks and small frames in turn")
        << QVector<int> { 32004, 2, 32004, 0, 32004, 10, 1281, 32004, 4, 65535, 3, 65535 };
    QTest::newRow("around the size read into a frame")
        << QVector<int> { 4095, 4096, 4097, 4107, 4108, 4109, 1, 4095, 4096, 8192, 0, 4096, 4096, 4096 };
    QTest::newRow("largest frames") << QVector<int>(12, 65535);
    QTest::newRow("small frames after chunks") << (QVector<int>(6, 32004) + QVector<int>(300, 7));
    QTest::newRow("wrong end byte among chunks") << QVector<int> { 32004, 32004, -1, 32004, 5, -1, 6, 32004 };
    // A read that takes frames ahead guesses each is as long as the one before.
    QTest::newRow("chunks of another length among chunks")
        << (QVector<int>(8, 32004) + QVector<int> { 20000, 32004, 32005, 65535 } + QVector<int>(8, 32004));
    QTest::newRow("wrong end bytes among many chunks")
        << (QVector<int>(10, 32004) + QVector<int> { -1, -1 } + QVector<int>(10, 32004) + QVector<int> { -1 });
    QTest::newRow("shorter chunk with end bytes where a guess would end it")
        << (QVector<int>(12, 32004) + QVector<int> { 20000, -2, -2 } + QVector<int>(12, 32004)
               + QVector<int> { 20000, -2, -2 } + QVector<int>(4, 32004));
    QTest::newRow("small frame after many chunks") << (QVector<int>(30, 32004) + QVector<int> { 0, 32004, 1 });
}

// Frames of any size, as many as the socket holds at once, arrive whole and in order however the
// link splits its reads between its buffer and a frame's own data.
void tst_LinksLoopback::tcpReceivesLargeAndSmallFramesInOrder()
{
    QFETCH(QVector<int>, lengths);
    sReceivingLink receiving;
    QVERIFY(receiving.Connect());

    QByteArray stream;
    QVector<QPair<int, QByteArray>> expected;
    for (int i = 0; i < lengths.size(); ++i) {
        const bool broken = lengths[i] == -1;
        const bool endBytes = lengths[i] == -2;
        QByteArray data(lengths[i] < 0 ? 32004 : lengths[i], Qt::Uninitialized);
        for (int j = 0; j < data.size(); ++j)
            data[j] = endBytes ? char(ZUNetWire::kObjectFrameEnd) : char(i * 31 + j * 7);
        QByteArray frame = receiving.Frame(i, data);
        if (broken)
            frame[frame.size() - 1] = char(0x55);
        else
            expected.append({ i, data });
        stream += frame;
    }
    cTraceCapture capture;
    receiving.mPair.mPeer.write(stream);
    receiving.ExpectReceived(expected);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(capture.Lines().count(QStringLiteral(
                 "ERROR: ERROR - Invalid ZUNetMessage Data Packet! - No message delimiter mConnectionId = 7")),
        int(std::count(lengths.begin(), lengths.end(), -1)));
}

void tst_LinksLoopback::tcpReceivesFramesSplitAnywhere_data()
{
    QTest::addColumn<int>("split");
    // Around each frame's first bytes, its header's end and its end byte: the link has read the
    // first part before the rest comes.
    constexpr int kFrame = 32004 + 12;
    for (int frame = 0; frame < 3; ++frame) {
        for (const int offset : { -1, 0, 1, 2, 11, 12, 13, 4096, kFrame - 4097 }) {
            const int split = frame * kFrame + offset;
            if (split > 0)
                QTest::newRow(qPrintable(QStringLiteral("frame %1 %2").arg(frame).arg(offset))) << split;
        }
    }
}

// Chunks in two writes, the first read whole before the second is sent, whatever the frame the
// split falls in: each arrives once, whole and in order.
void tst_LinksLoopback::tcpReceivesFramesSplitAnywhere()
{
    QFETCH(int, split);
    sReceivingLink receiving;
    QVERIFY(receiving.Connect());

    QByteArray stream;
    QVector<QPair<int, QByteArray>> expected;
    for (int i = 0; i < 12; ++i) {
        QByteArray data(i == 11 ? 3 : 32004, Qt::Uninitialized);
        for (int j = 0; j < data.size(); ++j)
            data[j] = char(i * 29 + j * 5);
        stream += receiving.Frame(i, data);
        expected.append({ i, data });
    }
    const int linkFd = int(receiving.mPair.mLinkSide->socketDescriptor());
    const auto held = [linkFd] {
        int count = 0;
        return ::ioctl(linkFd, FIONREAD, &count) == 0 ? count : -1;
    };
    QTcpSocket& peer = receiving.mPair.mPeer;
    peer.write(stream.left(split));
    QVERIFY(peer.waitForBytesWritten(5000));
    QTRY_COMPARE_WITH_TIMEOUT((receiving.mRouter.Drain(), held()), 0, 5000);
    peer.write(stream.mid(split));
    receiving.ExpectReceived(expected);
}

void tst_LinksLoopback::tcpPeerByeIsAnsweredOnce()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    QSignalSpy send(&link, &cConnectionBaseQt::Send);

    pair.mPeer.write(LoadHexData("frames/bye.hex"));
    QTRY_COMPARE(pair.PeerReceived(), cConnectionBaseQt::GetByeMessage());
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(link.WasByeReceived());
    link.SendMessage(MakeMessage(1, PARAMETER_BASE, "late"));
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));
    QCOMPARE(send.count(), 0);
}

// The peer's BYE ends the link in the middle of a read, which closes the link's own descriptor.
// A connection accepted on another thread at that moment can be given the same number: the link
// must read nothing more through it (it used to swallow that connection's HELLO).
void tst_LinksLoopback::tcpByeLeavesADescriptorReusedMeanwhileAlone()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    int stranger[2] = { -1, -1 };
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stranger), 0);
    // The link's descriptor takes the lowest free number.
    const int linkFd = ::fcntl(stranger[0], F_DUPFD_CLOEXEC, 0);
    QVERIFY(linkFd >= 0);
    ::close(linkFd);
    cTCPConnection link(*pair.mLinkSide, 7);
    QVERIFY(link.WritesDirectly());

    const QByteArray hello = "the first bytes of another connection";
    int reused = -1;
    connect(
        &link, &cTCPConnection::TCPConnectionDisconnected, this,
        [&] {
            reused = ::fcntl(stranger[0], F_DUPFD_CLOEXEC, linkFd);
            if (reused == linkFd)
                (void)::send(stranger[1], hello.constData(), size_t(hello.size()), MSG_NOSIGNAL);
        },
        Qt::DirectConnection);
    pair.mPeer.write(LoadHexData("frames/bye.hex"));
    QTRY_VERIFY(link.WasByeReceived());
    QTRY_COMPARE(pair.PeerReceived(), cConnectionBaseQt::GetByeMessage());
    QCOMPARE(reused, linkFd);
    QCoreApplication::processEvents();
    int waiting = 0;
    QCOMPARE(::ioctl(reused, FIONREAD, &waiting), 0);
    QCOMPARE(waiting, hello.size());
    ::close(reused);
    ::close(stranger[0]);
    ::close(stranger[1]);
}

void tst_LinksLoopback::tcpCloseSendsBye()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    const cZUNetMessage last = MakeMessage(1, PARAMETER_BASE, "last words");
    link.SendMessage(last);
    link.TCPDisconnect(false);
    QVERIFY(link.WasByeSent());
    const QByteArray expected = cFrameWriter::ObjectFrame(last) + cConnectionBaseQt::GetByeMessage();
    QTRY_COMPARE(pair.PeerReceived().size(), expected.size());
    QCOMPARE(pair.PeerReceived(), expected);
}

void tst_LinksLoopback::tcpLostCommsClosesWithoutBye()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QSignalSpy peerClosed(&pair.mPeer, &QTcpSocket::disconnected);
    link.TCPDisconnect(true);
    QTRY_COMPARE(peerClosed.count(), 1);
    QCOMPARE(pair.PeerReceived(), QByteArray());
    QVERIFY(!link.WasByeSent());
}

void tst_LinksLoopback::tcpPeerDisconnectIsReported()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    pair.mPeer.disconnectFromHost();
    QTRY_COMPARE(disconnected.count(), 1);
}

// Frames the socket cannot take wait in the queue and go out, in order, once the peer reads.
void tst_LinksLoopback::tcpFullSocketQueuesInOrder()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QVERIFY(link.WritesDirectly());
    const QByteArray expected = FillSocket(link);
    QVERIFY2(link.GetTransmitQueueLength() > 0, "the socket never filled");
    QTRY_COMPARE_WITH_TIMEOUT(pair.PeerReceived().size(), expected.size(), 20000);
    QVERIFY(pair.PeerReceived() == expected);
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));
}

// Closing with the socket full writes the rest and BYE while the peer reads them.
void tst_LinksLoopback::tcpCloseFlushesAFullSocketThenBye()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    // A few MB beyond what the socket holds: enough to need the flush, little enough to write
    // within the BYE wait on a loaded machine under sanitizers.
    const QByteArray expected = FillSocket(link, 2 * cConnectionBaseQt::kRoomQueuedBytes);
    QVERIFY2(link.GetTransmitQueueLength() > 0, "the socket never filled");
    peer.StartReading();
    link.TCPDisconnect(false);
    QVERIFY(link.WasByeSent());
    peer.mLinkSide->close();
    const QByteArray received = peer.WaitForEnd();
    QCOMPARE(received.size(), expected.size() + 7);
    QVERIFY(received == expected + cConnectionBaseQt::GetByeMessage());
}

// A unit's link to a runner that never reads holds at most its limit; the frame that would go over
// ends the connection, and what was queued is freed at once.
void tst_LinksLoopback::tcpQueueOverItsLimitEndsTheConnection()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    link.SetQueuedBytesLimit(cConnectionBaseQt::kUnitMostQueuedBytes);
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    cTraceCapture trace;
    QByteArray sent;
    ULONG mostQueued = 0;
    for (int i = 0; i < kFramesToFill; ++i) {
        const cZUNetMessage message = MakeMessage(UWORD(i), PARAMETER_BASE, QByteArray(kLargeData, char(i)));
        sent += cFrameWriter::ObjectFrame(message);
        link.SendMessage(message);
        mostQueued = std::max(mostQueued, link.GetQueuedBytes());
    }
    QVERIFY2(sent.size() > int(cConnectionBaseQt::kUnitMostQueuedBytes) * 3, "more than the socket and the limit hold");
    QVERIFY(mostQueued <= cConnectionBaseQt::kUnitMostQueuedBytes);
    QVERIFY(mostQueued > cConnectionBaseQt::kUnitMostQueuedBytes - ULONG(kLargeData) - 12);
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(trace.CountContaining("Transmit queue over 4194304 bytes"), 1);
    QCOMPARE(link.GetQueuedBytes(), ULONG(0));
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));
    link.SendMessage(MakeMessage(1, PARAMETER_BASE, "late"));
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));

    // The peer reads again: it gets a part of what was sent, nothing twice and no BYE.
    peer.StartReading();
    link.TCPDisconnect(false);
    peer.mLinkSide->close();
    const QByteArray received = peer.WaitForEnd();
    QVERIFY(received.size() < sent.size());
    QVERIFY(received == sent.left(received.size()));
}

// Senders on other threads go over the limit while the link's thread writes the queue with the
// lock let go: the frames it is writing stay valid until the write returns, and it then finds the
// queue dropped rather than taking what was written off frames no longer there.
void tst_LinksLoopback::tcpQueueOverItsLimitWhileTheLinkWrites()
{
    for (int round = 0; round < 40; ++round) {
        sRawPeer peer;
        QVERIFY(peer.Connect());
        cTCPConnection link(*peer.mLinkSide, 7);
        link.SetQueuedBytesLimit(512 * 1024);
        // Told on the sender's thread that went over.
        std::atomic<int> ends { 0 };
        QObject::connect(&link, &cTCPConnection::TCPConnectionDisconnected, [&ends] { ++ends; });
        cTraceCapture trace;
        // A peer that reads a little at a time keeps the link writing in parts.
        std::atomic<bool> stop { false };
        std::thread reader([&] {
            char buffer[16384];
            while (!stop.load() && ::recv(peer.mFd, buffer, sizeof(buffer), 0) > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
        });
        std::vector<std::thread> senders;
        for (int i = 0; i < 3; ++i) {
            senders.emplace_back([&link, &stop, i] {
                const cZUNetMessage message = MakeMessage(UWORD(i), PARAMETER_BASE, QByteArray(kLargeData, char(i)));
                while (!stop.load() && link.GetTransmitQueueLength() < 1000)
                    link.SendMessage(message);
            });
        }
        const bool ended = QTest::qWaitFor([&ends] { return ends.load() > 0; }, 20000);
        stop.store(true);
        for (std::thread& sender : senders)
            sender.join();
        ::shutdown(peer.mFd, SHUT_RDWR);
        reader.join();
        QVERIFY2(ended, qPrintable(QStringLiteral("round %1").arg(round)));
        QTRY_COMPARE(link.GetTransmitQueueLength(), std::size_t(0));
        QCOMPARE(link.GetQueuedBytes(), ULONG(0));
    }
}

// A peer that never reads cannot hold a close up for longer than the BYE wait.
void tst_LinksLoopback::tcpPeerThatNeverReadsStallsTheLink()
{
    using std::chrono::milliseconds;
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    QVERIFY(link.HasRoom());
    const QByteArray expected = FillSocket(link);
    // Bulk senders wait while the link holds this much; a peer that takes nothing for the
    // lost-comms time is stalled, one that reads again is not.
    QVERIFY(link.GetQueuedBytes() > cConnectionBaseQt::kRoomQueuedBytes);
    QVERIFY(!link.HasRoom());
    QVERIFY(!link.IsTransmitStalled(milliseconds(60000)));
    // The kernel may still take a frame or two while a loaded machine catches up.
    QTRY_VERIFY_WITH_TIMEOUT(link.IsTransmitStalled(milliseconds(100)), 5000);

    peer.StartReading();
    QTRY_VERIFY_WITH_TIMEOUT(link.GetQueuedBytes() == 0, 20000);
    QVERIFY(link.HasRoom());
    QVERIFY(!link.IsTransmitStalled(milliseconds(0)));
    link.TCPDisconnect(true);
    QCOMPARE(peer.WaitForEnd().size(), expected.size());
}

void tst_LinksLoopback::tcpCloseGivesUpOnAPeerThatNeverReads()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    FillSocket(link);
    QVERIFY2(link.GetTransmitQueueLength() > 0, "the socket never filled");
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    link.TCPDisconnect(false);
    QCOMPARE(disconnected.count(), 1);
    QVERIFY(link.WasByeSent());
    link.SendMessage(MakeMessage(1, PARAMETER_BASE, "late"));
    peer.StartReading();
    peer.mLinkSide->close();
    const QByteArray received = peer.WaitForEnd();
    QVERIFY(!received.endsWith("late"));
}

// The peer sends BYE and stops reading while frames are queued; the close writes part of them
// and gives up. A send posted before the close must not write the queue again: the peer would
// get a frame's head twice.
void tst_LinksLoopback::tcpCloseThatGivesUpWritesNothingMore()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    const QByteArray expected = FillSocket(link);
    QVERIFY2(link.GetTransmitQueueLength() > 0, "the socket never filled");
    const QByteArray bye = cConnectionBaseQt::GetByeMessage();
    QCOMPARE(::send(peer.mFd, bye.constData(), size_t(bye.size()), 0), ssize_t(bye.size()));
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 5000);
    QVERIFY(link.WasByeReceived());
    Q_EMIT link.Send(); // a sender queued a frame just before the BYE arrived
    link.Transmit();
    QCoreApplication::processEvents();
    peer.StartReading();
    QTest::qWait(200); // time for anything still written to arrive
    peer.mLinkSide->abort();
    const QByteArray received = peer.WaitForEnd();
    QVERIFY(!received.isEmpty());
    QVERIFY2(received.size() < expected.size(), "the close gave up before all was written");
    QVERIFY2(received == expected.left(received.size()), "nothing written twice, nothing after the cut");
}

// Writing to a peer that reset the connection must neither raise SIGPIPE nor pile up frames.
void tst_LinksLoopback::tcpSendingToAResetPeerIsHarmless()
{
    sTcpPair pair;
    QVERIFY(pair.Connect());
    cTCPConnection link(*pair.mLinkSide, 7);
    QSignalSpy disconnected(&link, &cTCPConnection::TCPConnectionDisconnected);
    pair.mPeer.abort();
    for (int i = 0; i < 200 && disconnected.isEmpty(); ++i) {
        link.SendMessage(MakeMessage(1, PARAMETER_BASE, QByteArray(1000, 'z')));
        QTest::qWait(5);
    }
    QTRY_COMPARE(disconnected.count(), 1);
    link.SendMessage(MakeMessage(1, PARAMETER_BASE, "after"));
    QVERIFY(link.GetTransmitQueueLength() <= 1);
}

void tst_LinksLoopback::tcpBulkSourcesGoOutInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("lastLength");
    QTest::newRow("one empty message") << 1 << 0 << 0;
    QTest::newRow("download chunks") << 200 << 32004 << 1204;
    QTest::newRow("largest frames") << 60 << 65535 << 65535;
    QTest::newRow("small messages") << 5000 << 10 << 3;
}

// Bulk sources go out whole and one after another, in the order they were handed over, behind what
// was sent before them; a source is dropped once it has given its last message.
void tst_LinksLoopback::tcpBulkSourcesGoOutInOrder()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(int, lastLength);
    sRawPeer peer;
    QVERIFY(peer.Connect());
    peer.StartReading();
    std::atomic<int> destroyed { 0 };
    {
        cTCPConnection link(*peer.mLinkSide, 7);
        QVERIFY(link.WritesDirectly());
        const cZUNetMessage before = MakeMessage(1, PARAMETER_BASE, "before");
        link.SendMessage(before);
        auto* first = new cCountingSource(2, count, UWORD(length), UWORD(lastLength), &destroyed);
        auto* second = new cCountingSource(3, count, UWORD(length), UWORD(lastLength), &destroyed);
        const QByteArray expected = cFrameWriter::ObjectFrame(before) + first->Frames() + second->Frames();
        std::unique_ptr<cBulkSource> source(first);
        QVERIFY(link.AddBulkSource(source));
        QVERIFY(!source);
        source.reset(second);
        QVERIFY(link.AddBulkSource(source));
        QCOMPARE(link.GetBulkSourceCount(), std::size_t(2));
        QTRY_COMPARE_WITH_TIMEOUT(destroyed.load(), 2, 20000);
        QCOMPARE(link.GetBulkSourceCount(), std::size_t(0));
        EndAndExpectReceived(link, peer, expected);
    }
}

// A peer that stops reading holds the link's pulls at what the socket and a short queue take: a
// long reply stays in its source, not in memory. Once the peer reads again, all of it arrives.
void tst_LinksLoopback::tcpBulkSourceIsPulledOnlyAsThePeerReads()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    constexpr int kCount = 500; // 16 MB: more than twice what an unread loopback socket holds
    auto* counting = new cCountingSource(2, kCount, 32004, 100);
    std::unique_ptr<cBulkSource> source(counting);
    QVERIFY(link.AddBulkSource(source));
    ULONG mostQueued = 0;
    int pulled = -1;
    // Until the socket is full and the link has stopped pulling.
    for (int round = 0; round < 200 && counting->Pulled() != pulled; ++round) {
        pulled = counting->Pulled();
        QTest::qWait(50);
        mostQueued = std::max(mostQueued, link.GetQueuedBytes());
    }
    QVERIFY2(counting->Pulled() > 0, "nothing was pulled");
    QVERIFY2(counting->Pulled() < kCount / 2, qPrintable(QString::number(counting->Pulled())));
    QVERIFY2(mostQueued <= cTCPConnection::kPullQueuedBytes + 32016, qPrintable(QString::number(mostQueued)));
    QVERIFY(link.GetQueuedBytes() > 0);
    // What was pulled and is in neither socket is held by the link, in its queue.
    const long long pulledBytes = counting->Frames(counting->Pulled()).size();
    const long long held = pulledBytes - SocketHeldBytes(peer);
    const long long bound = (long long)cTCPConnection::kPullQueuedBytes + 32016;
    QVERIFY2(held <= bound, qPrintable(QStringLiteral("%1 held, %2 at most").arg(held).arg(bound)));

    const QByteArray expected = counting->Frames();
    peer.StartReading();
    QTRY_COMPARE_WITH_TIMEOUT(link.GetBulkSourceCount(), std::size_t(0), 60000);
    EndAndExpectReceived(link, peer, expected);
}

void tst_LinksLoopback::tcpClosedLinkDropsItsBulkSources_data()
{
    QTest::addColumn<bool>("lostComms");
    QTest::newRow("lost comms") << true;
    QTest::newRow("closed with BYE") << false;
}

// Ending a link drops the sources it has not finished, and what it still queues is whole frames,
// nothing after BYE; a closed link takes a source only to drop it, without a pull.
void tst_LinksLoopback::tcpClosedLinkDropsItsBulkSources()
{
    QFETCH(bool, lostComms);
    sRawPeer peer;
    QVERIFY(peer.Connect());
    cTCPConnection link(*peer.mLinkSide, 7);
    std::atomic<int> destroyed { 0 };
    const int threads = ThreadCount();
    auto* counting = new cCountingSource(2, 2000, 32004, 100, &destroyed);
    std::unique_ptr<cBulkSource> source(counting);
    QVERIFY(link.AddBulkSource(source));
    // Another behind it, not yet pulled from.
    source.reset(new cCountingSource(3, 10, 100, 100, &destroyed));
    QVERIFY(link.AddBulkSource(source));
    QTRY_VERIFY_WITH_TIMEOUT(counting->Pulled() > 0 && link.GetQueuedBytes() > 0, 20000);
    QTest::qWait(100); // the socket fills
    const QByteArray sent = counting->Frames(counting->Pulled());
    peer.StartReading();
    link.TCPDisconnect(lostComms);
    // Both sources went, and no thread of the link's is left behind.
    QCOMPARE(destroyed.load(), 2);
    QCOMPARE(ThreadCount(), threads + 1); // the peer's reader
    QCOMPARE(link.GetBulkSourceCount(), std::size_t(0));
    QCOMPARE(link.GetQueuedBytes(), ULONG(0));

    auto* late = new cCountingSource(3, 10, 100, 100, &destroyed);
    source.reset(late);
    QVERIFY(link.AddBulkSource(source));
    QCOMPARE(destroyed.load(), 3);
    QCoreApplication::processEvents();
    peer.mLinkSide->close();
    QByteArray received = peer.WaitForEnd();
    if (!lostComms) {
        const QByteArray bye = cConnectionBaseQt::GetByeMessage();
        QVERIFY(received.endsWith(bye));
        received.chop(bye.size());
    }
    // Whole frames only: lost comms may cut the stream anywhere, a BYE only between frames.
    QVERIFY(received.size() <= sent.size());
    QVERIFY(received == sent.left(received.size()));
    if (!lostComms)
        QVERIFY2(received.size() == sent.size(), "the frames queued before BYE go out whole");
}

namespace
{
/// Splits `stream` into object frames, each checked by its start and end bytes, and joins them
/// again by destination.
bool SplitByDestination(const QByteArray& stream, std::map<int, QByteArray>& byDestination)
{
    const auto byte = [&stream](int at) { return int(UBYTE(stream[at])); };
    int at = 0;
    while (at < stream.size()) {
        if (at + 12 > stream.size() || byte(at) != ZUNetWire::kObjectFrameStart)
            return false;
        const int frame = 12 + ((byte(at + 9) << 8) | byte(at + 10));
        if (at + frame > stream.size() || byte(at + frame - 1) != ZUNetWire::kObjectFrameEnd)
            return false;
        byDestination[(byte(at + 3) << 8) | byte(at + 4)] += stream.mid(at, frame);
        at += frame;
    }
    return true;
}
} // namespace

// A socket that takes a few kilobytes at a time cuts nearly every bulk frame (a small receive
// buffer on loopback would stall on the peer's window instead); messages sent meanwhile from
// another thread go out only between whole frames.
void tst_LinksLoopback::tcpBulkFramesCutBySmallWritesStayWhole()
{
    sRawPeer peer;
    QVERIFY(peer.Connect());
    const int small = 4096;
    QCOMPARE(::setsockopt(int(peer.mLinkSide->socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)), 0);
    cTCPConnection link(*peer.mLinkSide, 7);
    auto* counting = new cCountingSource(2, 40, 32004, 1204);
    const QByteArray bulk = counting->Frames();
    std::unique_ptr<cBulkSource> source(counting);
    QVERIFY(link.AddBulkSource(source));
    peer.StartReading();
    QByteArray others;
    std::atomic<bool> stop { false };
    std::thread sender([&] {
        for (int i = 0; i < 5000 && !stop.load(); ++i) {
            // Small frames that may go straight out, and frames too large to.
            const cZUNetMessage message = MakeMessage(5, PARAMETER_BASE, QByteArray(i % 2 ? 50 : 5000, char(i)));
            others += cFrameWriter::ObjectFrame(message);
            link.SendMessage(message);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(link.GetBulkSourceCount() == 0, 60000);
    stop.store(true);
    sender.join();
    QTRY_COMPARE_WITH_TIMEOUT(link.GetQueuedBytes(), ULONG(0), 20000);
    link.TCPDisconnect(true);
    peer.mLinkSide->close();
    const QByteArray received = peer.WaitForEnd();
    std::map<int, QByteArray> byDestination;
    QVERIFY2(SplitByDestination(received, byDestination), "whole frames only");
    QVERIFY(byDestination[2] == bulk);
    QVERIFY(byDestination[5] == others);
    QCOMPARE(byDestination.size(), std::size_t(2));
    // The other frames went out among the bulk ones, not only before or after them.
    const int firstOther = received.indexOf(others.left(12));
    QVERIFY(firstOther >= 0);
    QVERIFY2(firstOther < received.lastIndexOf(bulk.right(12)), "no frame went out between bulk frames");
}

// A link that writes through a device rather than its own descriptor does not pull: the sender
// keeps its source and sends as before.
void tst_LinksLoopback::tcpLinkOnAnotherDeviceLeavesBulkToItsSender()
{
    cMemoryStreamDevice device;
    cTCPConnection link(device, 7);
    QVERIFY(!link.WritesDirectly());
    std::unique_ptr<cBulkSource> source = std::make_unique<cCountingSource>(2, 3, 10, 10);
    QVERIFY(!link.AddBulkSource(source));
    QVERIFY(source);
    QCOMPARE(link.GetBulkSourceCount(), std::size_t(0));
}

void tst_LinksLoopback::udpSendsOnlyOnceThePeerPortIsKnown()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(kLoopback, 0));
    cRecordingLinkHandler handler;
    cUDPConnection link(5, kLoopback, 0);
    link.SetLinkEventHandler(&handler);
    QVERIFY(link.GetLocalPortNumber() != 0);

    const cZUNetMessage early = MakeMessage(1, PARAMETER_BASE, "early");
    const cZUNetMessage later = MakeMessage(1, PARAMETER_BASE, "later");
    link.SendMessage(early);
    link.SendMessage(ZUNetWire::kKeepAlivePayload, ZUNetWire::kKeepAlivePayloadLength);
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));

    link.SetRemotePortNumber(peer.localPort(), false);
    link.SendMessage(later);
    QTRY_VERIFY(peer.hasPendingDatagrams());
    QByteArray datagram(int(peer.pendingDatagramSize()), Qt::Uninitialized);
    QHostAddress sender;
    quint16 senderPort = 0;
    peer.readDatagram(datagram.data(), datagram.size(), &sender, &senderPort);
    QCOMPARE(ToHex(datagram), ToHex(cFrameWriter::ObjectFrame(later)));
    QCOMPARE(senderPort, quint16(link.GetLocalPortNumber()));
    QVERIFY(handler.Registered().isEmpty());
}

// Only datagrams from the peer's address and port are parsed; each datagram stands alone.
void tst_LinksLoopback::udpAcceptsOnlyThePeer()
{
    cRouterFixture router;
    cProbeObject probe("probe");
    probe.mSwallowAll = true;
    cTraceCapture capture;
    QUdpSocket peer;
    QUdpSocket stranger;
    QVERIFY(peer.bind(kLoopback, 0));
    QVERIFY(stranger.bind(kLoopback, 0));
    cRecordingLinkHandler handler;
    cUDPConnection link(5, kLoopback, 0);
    link.SetLinkEventHandler(&handler);
    const QHostAddress to = kLoopback;
    const quint16 port = link.GetLocalPortNumber();

    const QByteArray keepAlive = LoadHexData("frames/keep-alive.hex");
    const auto* keepAliveBytes = reinterpret_cast<const UBYTE*>(keepAlive.constData());
    link.DatagramReceived(keepAliveBytes, ULONG(keepAlive.size()), kLoopback, peer.localPort()); // port unknown
    link.SetRemotePortNumber(peer.localPort(), false);
    link.DatagramReceived(keepAliveBytes, ULONG(keepAlive.size()), QHostAddress("127.0.0.2"), peer.localPort());
    QVERIFY(handler.Utility().isEmpty());
    stranger.writeDatagram(LoadHexData("frames/keep-alive.hex"), to, port);
    peer.writeDatagram(cFrameWriter::ObjectFrame(MakeMessage(
                           probe.GetHandle(), M_OBJECT_REMOVE_FROM_INFORM_LIST, HexBytes("12 34 00 07 10 00 10 01"))),
        to, port);
    peer.writeDatagram(HexBytes("E0 00 01 03 E7"), to, port);
    peer.writeDatagram(HexBytes("E0 00 01 07 E7"), to, port);
    peer.writeDatagram(HexBytes("E0 00 00 E7"), to, port);
    peer.writeDatagram(HexBytes("F0 00 01 00 02 00 03 10 00 00 09 01"), to, port); // cut short
    peer.writeDatagram(HexBytes("E0 00 01 03 E7"), to, port);

    const QByteArray alive("\x03", 1);
    QTRY_COMPARE(handler.Utility(),
        (QList<QPair<UWORD, QByteArray>> { { 5, alive }, { 5, QByteArray("\x07", 1) }, { 5, alive } }));
    QCOMPARE(router.Drain(), 1);
    QCOMPARE(probe.mReceived.size(), 1);
    QCOMPARE(probe.mReceived.at(0).mConnectionId, UWORD(5));
    QCOMPARE(ToHex(MessageData(probe.mReceived.at(0))), QStringLiteral("00 05 00 07 10 00 10 01"));
    QCOMPARE(capture.Lines(),
        (QStringList { "ERROR: Empty Util Message Received mConnectionId = 5",
            "ERROR: Datagram ends inside a frame, dropped: mConnectionId = 5" }));
}

void tst_LinksLoopback::udpRegistersForLostComms()
{
    cRecordingLinkHandler handler;
    cUDPConnection link(9, kLoopback, 0);
    link.SetLinkEventHandler(&handler);
    link.SetRemotePortNumber(40000, true);
    QCOMPARE(handler.Registered(), QList<UWORD> { 9 });
    QCOMPARE(link.GetRemotePortNumber(), UWORD(40000));
}

// A frame too big for one datagram is traced and lost; the link goes on.
void tst_LinksLoopback::udpOversizedDatagramIsTraced()
{
    cTraceCapture capture;
    QUdpSocket peer;
    QVERIFY(peer.bind(kLoopback, 0));
    cUDPConnection link(5, kLoopback, 0);
    link.SetRemotePortNumber(peer.localPort(), false);
    link.SendMessage(MakeMessage(1, PARAMETER_BASE, QByteArray(65535, 'x')));
    link.SendMessage(ZUNetWire::kKeepAlivePayload, ZUNetWire::kKeepAlivePayloadLength);
    QTRY_VERIFY(peer.hasPendingDatagrams());
    QByteArray datagram(int(peer.pendingDatagramSize()), Qt::Uninitialized);
    peer.readDatagram(datagram.data(), datagram.size());
    QCOMPARE(datagram, LoadHexData("frames/keep-alive.hex"));
    QCOMPARE(capture.Lines(),
        QStringList { QStringLiteral("ERROR: Error writing datagram -1 65547 %1")
                          .arg(int(QAbstractSocket::DatagramTooLargeError)) });
}

void tst_LinksLoopback::udpBindFallsBackToAnotherPort()
{
    cTraceCapture capture;
    QUdpSocket holder;
    QVERIFY(holder.bind(QHostAddress::Any, 0, QAbstractSocket::DontShareAddress));
    const quint16 held = holder.localPort();
    cUDPConnection link(5, kLoopback, held);
    QVERIFY(link.GetLocalPortNumber() != 0);
    QVERIFY(link.GetLocalPortNumber() != held);
    QCOMPARE(capture.Lines(), QStringList()); // the fallback is a diagnostic only
}

void tst_LinksLoopback::udpDisconnectStopsSending()
{
    QUdpSocket peer;
    QVERIFY(peer.bind(kLoopback, 0));
    cUDPConnection link(5, kLoopback, 0);
    link.SetRemotePortNumber(peer.localPort(), false);
    link.SendMessage(ZUNetWire::kKeepAlivePayload, ZUNetWire::kKeepAlivePayloadLength);
    link.UDPDisconnect(false);
    link.SendMessage(ZUNetWire::kKeepAlivePayload, ZUNetWire::kKeepAlivePayloadLength);
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(1));
    QCoreApplication::processEvents(); // the write loop frees what was queued without sending it
    QCOMPARE(link.GetTransmitQueueLength(), std::size_t(0));
    QVERIFY(link.IsDisconnecting());
}

QTEST_GUILESS_MAIN(tst_LinksLoopback)
#include "tst_links_loopback.moc"
