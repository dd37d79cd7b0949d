#pragma once

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/QT/ConnectionBaseQt.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <QIODevice>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

class QAbstractSocket;
class QSocketNotifier;

/// The TCP link of a connection: carries every ordinary message and the HELLO, HELLO ACK and BYE
/// utility frames. It reads and writes any byte-stream device; a connection gives it its
/// QTcpSocket, tests may give it an in-memory device.
///
/// On a connected socket, frames are written straight from the sending thread while nothing is
/// queued, through a descriptor of the link's own (a duplicate of the socket's, so that Qt closing
/// its socket never leaves a sender writing to a reused descriptor). Only what the socket cannot
/// take at once is queued, and the link's thread writes it when the socket is writable again. This
/// keeps a thread hand-off off every message's path.
class cTCPConnection : public cConnectionBaseQt
{
    Q_OBJECT
public:
    /// How long closing waits for BYE to leave when the socket cannot take it at once.
    static constexpr int kByeWriteTimeoutMs = 1000;
    /// The link pulls its bulk sources' messages while less than this is queued.
    static constexpr ULONG kPullQueuedBytes = 512u << 10;
    /// The most one turn of the link's thread pulls before it lets its other events in.
    static constexpr ULONG kMostPulledPerTurn = 2u << 20;
    /// The most frames asked of a bulk source at once.
    static constexpr ULONG kMostFramesPerPull = 32;
    /// The link reads its socket into a buffer of this size while no large frame is being read.
    static constexpr ULONG kReceiveBufferLength = 256u << 10;
    /// While large frames come in, one read also takes up to this many frames after the current
    /// one, each straight into a message of its own, guessing they are as long as it is.
    static constexpr int kMostFramesReadAhead = 32;
    /// The most bytes one read takes ahead so.
    static constexpr ULONG kMostBytesReadAhead = 1u << 20;

    /// `device` (normally the connection's QTcpSocket) is not owned and lives on the link's
    /// thread, as the link does.
    cTCPConnection(QIODevice& device, UWORD connectionId);
    ~cTCPConnection() override;

    /// Queues the message unless BYE was sent.
    void SendMessage(const cZUNetMessage& message) override;
    /// Queues a utility frame unless BYE was sent.
    void SendMessage(const UBYTE* payload, UWORD length) override;
    /// Takes `source` and sends its messages, in order, behind what is queued and behind earlier
    /// sources, pulling them on the link's thread while the queue is short (`cBulkSource`).
    /// False, leaving `source` with the caller, when the link does not write its socket itself.
    /// A link that is closing or stopped takes it and drops it: nothing more reaches the peer.
    bool AddBulkSource(std::unique_ptr<cBulkSource>& source);
    /// Bulk sources not yet pulled to their end.
    std::size_t GetBulkSourceCount() const;
    void SendHello(UWORD localUdpPort);
    void SendHelloAck(UWORD localUdpPort);

    /// Ends the link once: on lost comms closes the device without BYE; otherwise writes what is
    /// still queued and BYE (when connected), waiting at most kByeWriteTimeoutMs. Emits
    /// `TCPConnectionDisconnected`. Runs on the link's thread.
    void TCPDisconnect(bool lostComms);

    /// Stops `Transmit` for good (the accepting side does so when its socket reports an error).
    void SetTransmitStopped() { mTransmitStopped.store(true); }
    /// The most bytes the link may hold queued (0: no limit). A frame that would take it over
    /// drops the queue, stops the link for good and reports it disconnected: the peer does not read.
    void SetQueuedBytesLimit(ULONG limit) { mQueuedBytesLimit.store(limit); }
    bool WasByeSent() const { return mByeSent.load(); }
    bool WasByeReceived() const { return mByeReceived.load(); }
    /// True when frames go straight to the socket's descriptor rather than through the device.
    bool WritesDirectly() const;

Q_SIGNALS:
    void TCPConnectionDisconnected();
    void HelloReceived(ushort RemoteUDPPort);
    void HelloAckReceived(ushort RemoteUDPPort);

public Q_SLOTS:
    void Transmit() override;
    void Receive();

protected:
    void ZUNetMessageReceived(cZUNetMessage& message) override;
    void UtilMessageReceived(UBYTE* payload, UWORD length) override;
    void CheckDisconnectMessage(UBYTE* payload, UWORD length) override;

private:
    bool IsConnected() const;
    bool WriteAll(const UBYTE* bytes, ULONG length);
    void WriteQueuedFrames();
    /// What `Transmit` writes, under the transmit-queue lock.
    void WriteTransmitQueue();
    void SendHelloPayload(UBYTE kind, UWORD localUdpPort);
    void ReceiveDirect(int fd);
    /// Hands on the frames a read took ahead (`count` bytes after the current frame's data) and
    /// parses whatever the guess did not cover.
    void ParseReadAhead(int ahead, UWORD length, ULONG count);
    // Direct writing; every one of these runs with the transmit-queue lock held.
    void SendFrame(const UBYTE* frame, ULONG length, cFrameBlock owned = cFrameBlock());
    bool WriteQueuedFramesDirect(tTransmitQueueLock& locker);
    /// Pulls bulk messages until kPullQueuedBytes are queued or `budget` is spent; link thread only.
    void PullBulk(tTransmitQueueLock& locker, ULONG& budget);
    long SendSome(const UBYTE* bytes, ULONG length);
    void Overflow(tTransmitQueueLock& locker);
    void CloseDirectDescriptor();
    void BeginClose();
    void EndWriting();
    void FlushDirectThenBye();

    QIODevice& mDevice;
    QAbstractSocket* const mSocket; // mDevice as a socket, or null
    std::atomic<bool> mByeSent { false };
    std::atomic<bool> mByeReceived { false };
    std::atomic<bool> mTransmitStopped { false };
    std::atomic<ULONG> mQueuedBytesLimit { 0 };
    bool mHelloReceived = false;
    bool mHelloAckReceived = false;
    // Guarded by the transmit-queue lock.
    int mDirectFd = -1;
    ULONG mHeadOffset = 0; // bytes of the first queued frame already written
    bool mClosing = false; // a close has begun: only the close itself writes from now on
    bool mOverflowed = false; // the queue went over its limit: nothing is queued any more
    bool mWritingQueue = false; // the link's thread is writing queued frames with the lock let go
    // Added by any thread; only the link's thread takes one away, so the first stays while it
    // pulls from it without the lock.
    std::deque<std::unique_ptr<cBulkSource>> mBulkSources;
    std::chrono::steady_clock::time_point mLastWrite;
    QSocketNotifier* mWriteNotifier = nullptr; // link thread only
    std::unique_ptr<UBYTE[]> mReceiveBuffer; // link thread only; made at the first read
    bool mReadingLargeFrames = false; // link thread only: the last frame's data was read into it
    // Link thread only: where a read puts each frame it takes ahead, the end byte before it and its
    // header, then its data.
    UBYTE mAheadHeaders[kMostFramesReadAhead][ZUNetWire::kObjectFrameOverhead] = {};
    std::vector<cZUNetMessage> mAheadMessages;
};
