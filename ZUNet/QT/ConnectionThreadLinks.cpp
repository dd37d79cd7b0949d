// The connection threads' side of the TCP and datagram links.
#include "ZUNet/QT/ConnectionThreads.h"

#include "ZUNet/Core/Trace.h"
#include "ZUNet/QT/LinkEventHandler.h"
#include "ZUNet/QT/LostComms.h"
#include "ZUNet/QT/ServerConnection.h"
#include "ZUNet/QT/TCPConnection.h"
#include "ZUNet/QT/UDPConnection.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <QTcpSocket>
#include <QTimer>

#include <unistd.h>

void cConnectionThreadWorkerBase::InitTCPConnection(cTCPConnection* link)
{
    {
        // Published under the lock, so senders on other threads see the link only once it is fully
        // set.
        std::lock_guard<std::mutex> locker(mTCPLinkLock);
        mTCPLink = link;
    }
    // Queued, so the disconnected handling runs on this worker's thread whatever thread the link
    // emits from.
    connect(link, &cTCPConnection::TCPConnectionDisconnected, this, &cConnectionThreadWorkerBase::CallDisconnectedSlot,
        Qt::QueuedConnection);
}

void cConnectionThreadWorkerBase::InitUDPConnection(cUDPConnection* link)
{
    // The handler is given before the link is published, so the link has it before any sender can
    // reach it.
    link->SetLinkEventHandler(mLinkEventHandler.load());
    std::lock_guard<std::mutex> locker(mUDPLinkLock);
    mUDPLink = link;
}

void cConnectionThreadWorkerBase::DestroyTCPConnection(bool lostComms)
{
    // Taken out under the lock, ended outside it: a sender never waits for BYE to be written.
    cTCPConnection* link = nullptr;
    {
        std::lock_guard<std::mutex> locker(mTCPLinkLock);
        // The swap leaves the member null under the lock: later sends find no link and do nothing,
        // and of two concurrent destroys only one gets the pointer.
        std::swap(link, mTCPLink);
    }
    if (!link)
        return;
    link->TCPDisconnect(lostComms);
    delete link;
}

void cConnectionThreadWorkerBase::DestroyUDPConnection(bool lostComms)
{
    cUDPConnection* link = nullptr;
    {
        std::lock_guard<std::mutex> locker(mUDPLinkLock);
        std::swap(link, mUDPLink);
    }
    if (!link)
        return;
    link->UDPDisconnect(lostComms);
    delete link;
}

void cConnectionThreadWorkerBase::SendNetworkMessage(const cZUNetMessage& message)
{
    std::lock_guard<std::mutex> locker(mTCPLinkLock);
    // The lock is held across the send, so DestroyTCPConnection, which needs the same lock to take
    // the link, cannot delete it mid-call.
    if (mTCPLink)
        mTCPLink->SendMessage(message);
}

bool cConnectionThreadWorkerBase::TCPLinkHasRoom() const
{
    std::lock_guard<std::mutex> locker(mTCPLinkLock);
    // With no link, false would leave a bulk sender waiting for a NotifyLinkRoom that no link
    // remains to make, so it reports room.
    return !mTCPLink || mTCPLink->HasRoomOrWakeLater();
}

bool cConnectionThreadWorkerBase::SendBulk(std::unique_ptr<cBulkSource>& source)
{
    std::lock_guard<std::mutex> locker(mTCPLinkLock);
    return mTCPLink && mTCPLink->AddBulkSource(source);
}

bool cConnectionThreadWorkerBase::TCPLinkStalled(std::chrono::milliseconds limit) const
{
    std::lock_guard<std::mutex> locker(mTCPLinkLock);
    return mTCPLink && mTCPLink->IsTransmitStalled(limit);
}

void cConnectionThreadWorkerBase::SendNetworkDatagramMessage(const cZUNetMessage& message)
{
    std::lock_guard<std::mutex> locker(mUDPLinkLock);
    if (mUDPLink)
        mUDPLink->SendMessage(message);
}

void cConnectionThreadWorkerBase::SendNetworkDatagramMessage(const UBYTE* payload, UWORD length)
{
    std::lock_guard<std::mutex> locker(mUDPLinkLock);
    if (mUDPLink)
        mUDPLink->SendMessage(payload, length);
}

QHostAddress cConnectionThreadWorkerBase::GetRemoteAddress() const
{
    std::lock_guard<std::mutex> locker(mTCPLinkLock);
    // The address is reported only while a TCP link exists; after teardown an empty QHostAddress
    // is returned.
    return mTCPLink ? mRemoteAddress : QHostAddress();
}

// ---------------------------------------------------------------------------------------------

void cClientConnectionThreadWorker::TCPSocketConnected()
{
    // Once a socket error has been reported, a later connected notice is ignored and the attempt
    // stays failed.
    if (WasSocketErrorReported())
        return;
    {
        std::lock_guard<std::mutex> locker(mConnectedLock);
        mSocketConnected = true;
    }
    ZU_DIAG("Connection made to %s (ZUNet)", GetHostDescription().c_str());
    // Low delay turns off Nagle's coalescing, so small frames leave at once.
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    SetRemoteAddress(mSocket->peerAddress());
    auto* tcp = new cTCPConnection(*mSocket, mConnectionId);
    InitTCPConnection(tcp);
    // Direct connection: the HELLO ACK's UDP port is handled inside the emitter's call, with no
    // queued hop.
    connect(tcp, &cTCPConnection::HelloAckReceived, this, &cClientConnectionThreadWorker::RemoteUDPPortReceived,
        Qt::DirectConnection);
    // Keep-alives leave from the address this side connected from, which the unit sees as its peer.
    auto* udp = new cUDPConnection(mConnectionId, mSocket->peerAddress(), 0, mSocket->localAddress());
    InitUDPConnection(udp);
    // HELLO carries this side's datagram port; the unit's reply, HELLO ACK, brings its own port to
    // RemoteUDPPortReceived.
    tcp->SendHello(udp->GetLocalPortNumber());
    // The caller goes on only now, so HELLO is queued ahead of anything it sends.
    SetFinishedAttemptingConnection();
}

void cClientConnectionThreadWorker::RemoteUDPPortReceived(ushort UDPPort)
{
    // The datagram link may already be gone; the port is then ignored.
    if (cUDPConnection* udp = UDPLink())
        udp->SetRemotePortNumber(UDPPort, GetRegisterForLostComms());
}

// ---------------------------------------------------------------------------------------------

void cServerConnectionThreadWorker::InitOnThread()
{
    mSocket = new QTcpSocket(this);
    // Adopts the accepted descriptor. On failure the socket did not take it, so it is closed here
    // and set to -1, the error is recorded and disconnection is requested through the signal.
    if (!mSocket->setSocketDescriptor(mSocketDescriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(int(mSocketDescriptor));
        mSocketDescriptor = -1;
        SetSocketErrorReported(int(mSocket->error()));
        Q_EMIT CallDisconnectedSignal();
        return;
    }
    connect(mSocket, &QTcpSocket::errorOccurred, this, &cServerConnectionThreadWorker::TCPSocketError);
    // The peer's address text serves as both the host name and the host description.
    const std::string peer = mSocket->peerAddress().toString().toStdString();
    SetHostName(peer);
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    {
        std::lock_guard<std::mutex> locker(mDescriptionLock);
        mHostDescription = peer;
    }
    ZU_DIAG("Connection made from %s (ZUNet)", GetHostDescription().c_str());
    SetRemoteAddress(mSocket->peerAddress());
    auto* tcp = new cTCPConnection(*mSocket, mConnectionId);
    // A runner that stops reading must not grow the unit without end.
    tcp->SetQueuedBytesLimit(cConnectionBaseQt::kUnitMostQueuedBytes);
    InitTCPConnection(tcp);
    connect(tcp, &cTCPConnection::HelloReceived, this, &cServerConnectionThreadWorker::RemoteUDPPortReceived,
        Qt::DirectConnection);
    // A peer that never says HELLO would hold its id for ever: it gets the lost-comms time.
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [this] {
        // A datagram link exists only once HELLO has been handled, so its presence means HELLO
        // came in time.
        if (UDPLink())
            return;
        ZU_ERR("CONNECTION no HELLO in time, closed: mConnectionId = %d", mConnectionId);
        Q_EMIT CallDisconnectedSignal();
    });
    // The deadline is GetLostCommsPeriod() times kTimeToLive, in the timer's milliseconds.
    deadline->start(GetLostCommsPeriod() * int(LostComms::kTimeToLive));
}

void cServerConnectionThreadWorker::RemoteUDPPortReceived(ushort UDPPort)
{
    cTCPConnection* tcp = TCPLink();
    // HELLO after the TCP link has gone is ignored.
    if (!tcp)
        return;
    if (UDPLink())
        return; // one datagram link per connection
    // Bound to the address the runner connected to: a unit with several addresses would otherwise
    // send from the route's preferred source, and the runner drops datagrams from a stranger.
    auto* udp = new cUDPConnection(mConnectionId, mSocket->peerAddress(),
        quint16(ZUNetWire::kUnitDatagramPortBase + mConnectionId), mSocket->localAddress());
    InitUDPConnection(udp);
    // The remote port is set before HELLO ACK goes out, so the link knows where to send by the
    // time the runner learns this side's port.
    udp->SetRemotePortNumber(UDPPort, GetRegisterForLostComms());
    tcp->SendHelloAck(udp->GetLocalPortNumber());
}

void cServerConnectionThreadWorker::StopTransmitting()
{
    // With no TCP link there is nothing to stop.
    if (cTCPConnection* tcp = TCPLink())
        tcp->SetTransmitStopped();
}
