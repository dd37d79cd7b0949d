/*
 * Builds frames and keeps the link's transmit queue. Any thread appends a whole frame under
 * mTransmitQueueLock, and the append that finds the queue empty emits the queued Send, so Transmit
 * runs on the link's thread. Every push and pop also updates two atomics, the queued byte count
 * and the last-drain time, so HasRoom and IsTransmitStalled read them without the lock. A bulk
 * sender that finds no room sets mRoomWanted, and after a write WakeSendersWaitingForRoom notifies
 * it once the queue is down to half of kRoomQueuedBytes.
 */
#include "ZUNet/QT/ConnectionBaseQt.h"

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/QT/FrameWriter.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <utility>

cConnectionBaseQt::cConnectionBaseQt(UWORD connectionId)
    : QObject(nullptr)
    , cConnectionBase(connectionId)
{
    // Queued connection: Send may be emitted on any thread, yet Transmit always runs on the thread
    // this object lives on, after the emitter has left Append.
    connect(this, &cConnectionBaseQt::Send, this, &cConnectionBaseQt::Transmit, Qt::QueuedConnection);
}

cConnectionBaseQt::~cConnectionBaseQt()
{
    std::lock_guard<std::mutex> locker(mTransmitQueueLock);
    mTransmitQueue.clear();
}

void cConnectionBaseQt::AddMessageToTransmitQueue(const cZUNetMessage& message)
{
    // The frame is sized first and then written into a block of exactly that length; the length
    // goes along with the block into the queue for the byte accounting.
    const ULONG length = cFrameWriter::ObjectFrameLength(message);
    cFrameBlock block(length);
    cFrameWriter::WriteObjectFrame(message, block.get());
    Append(std::move(block), length);
}

void cConnectionBaseQt::AddMessageToTransmitQueue(const UBYTE* payload, UWORD length)
{
    const ULONG frameLength = cFrameWriter::UtilityFrameLength(length);
    cFrameBlock block(frameLength);
    cFrameWriter::WriteUtilityFrame(payload, length, block.get());
    Append(std::move(block), frameLength);
}

namespace
{
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

void cConnectionBaseQt::Append(cFrameBlock block, ULONG length)
{
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> locker(mTransmitQueueLock);
        // Decided under the lock: two threads appending at once must not both miss the wake-up.
        wasEmpty = mTransmitQueue.empty();
        PushTransmitQueueItem(sTransmitItem { std::move(block), length });
    }
    // Only the append into an empty queue signals: a queue that already held frames had its Send
    // emitted by the append that made it non-empty.
    if (wasEmpty)
        Q_EMIT Send();
}

std::unique_ptr<UBYTE[]> cConnectionBaseQt::PackageMessage(const cZUNetMessage& message, ULONG& length)
{
    return cFrameWriter::NewObjectFrame(message, length);
}

std::unique_ptr<UBYTE[]> cConnectionBaseQt::PackageMessage(const UBYTE* payload, UWORD length, ULONG& frameLength)
{
    return cFrameWriter::NewUtilityFrame(payload, length, frameLength);
}

bool cConnectionBaseQt::GetNextTransmitQueueItem(sTransmitItem& item)
{
    if (mTransmitQueue.empty())
        return false;
    item = std::move(mTransmitQueue.front());
    mTransmitQueue.pop_front();
    // The frame stops counting towards mQueuedBytes as soon as it is taken, and the stall clock
    // restarts.
    Drained(item.mLength);
    return true;
}

cConnectionBaseQt::sTransmitItem* cConnectionBaseQt::FrontTransmitQueueItem()
{
    return mTransmitQueue.empty() ? nullptr : &mTransmitQueue.front();
}

void cConnectionBaseQt::PopTransmitQueueItem()
{
    if (mTransmitQueue.empty())
        return;
    // Unlike GetNextTransmitQueueItem, a frame reached through FrontTransmitQueueItem stays
    // counted until it is popped here.
    Drained(mTransmitQueue.front().mLength);
    mTransmitQueue.pop_front();
}

void cConnectionBaseQt::PushTransmitQueueItem(sTransmitItem item)
{
    // A queue that becomes non-empty starts its stall clock now; otherwise a frame queued after a
    // long idle spell would look stalled at once, since mLastDrainMs is old.
    if (mTransmitQueue.empty())
        mLastDrainMs.store(NowMs());
    mQueuedBytes.fetch_add(item.mLength);
    mTransmitQueue.push_back(std::move(item));
}

void cConnectionBaseQt::ClearTransmitQueue()
{
    mTransmitQueue.clear();
    // Zeroed outright rather than drained item by item, so the count matches the empty queue.
    mQueuedBytes.store(0);
}

void cConnectionBaseQt::Drained(ULONG length)
{
    mQueuedBytes.fetch_sub(length);
    mLastDrainMs.store(NowMs());
}

bool cConnectionBaseQt::HasRoomOrWakeLater()
{
    if (HasRoom())
        return true;
    // Asked before looking again: a write in between either sees the request or leaves room here.
    mRoomWanted.store(true);
    return HasRoom();
}

void cConnectionBaseQt::WakeSendersWaitingForRoom()
{
    // With kRoomQueuedBytes at 1 MiB, senders are woken once 512 KiB or less is queued.
    // exchange(false) lets only one of two concurrent writers call NotifyLinkRoom, and the load
    // first skips the atomic write while nobody is waiting.
    if (mRoomWanted.load() && GetQueuedBytes() <= kRoomQueuedBytes / 2 && mRoomWanted.exchange(false))
        NotifyLinkRoom();
}

bool cConnectionBaseQt::IsTransmitStalled(std::chrono::milliseconds limit) const
{
    // Stalled needs queued bytes: with a limit of 5000 ms, 100 bytes queued and the last drain
    // 6000 ms ago, it is true; an empty queue is never stalled.
    return mQueuedBytes.load() > 0 && NowMs() - mLastDrainMs.load() > limit.count();
}

std::size_t cConnectionBaseQt::GetTransmitQueueLength()
{
    std::lock_guard<std::mutex> locker(mTransmitQueueLock);
    return mTransmitQueue.size();
}

QByteArray cConnectionBaseQt::GetByeMessage()
{
    return cFrameWriter::UtilityFrame(ZUNetWire::kByePayload, ZUNetWire::kByePayloadLength);
}

void cConnectionBaseQt::PostToRegistry(cZUNetMessage& message, bool takeData)
{
    // The stamp is applied even when there is no router; the message is then dropped.
    StampReceivedMessage(message, mConnectionId);
    cRegistryRouter* router = gRegistryRouter;
    if (!router)
        return;
    // With takeData the message is moved, so the router may keep its data buffer and leave the
    // caller's message empty.
    if (takeData)
        router->PostLocalMessage(std::move(message));
    else
        router->PostLocalMessage(message);
}
