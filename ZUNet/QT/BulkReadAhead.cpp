/*
 * Reads a bulk source ahead of the link on a thread of its own, building each message into a
 * complete object frame and queueing the frames until the link takes them. The reader waits on
 * mRoom until a full-size frame fits under kMostBytesAhead, and the link waits on mReady for
 * frames. When no thread can be started, Take reads the source itself.
 */
#include "ZUNet/QT/BulkReadAhead.h"

#include "ZUNet/Core/Trace.h"
#include "ZUNet/QT/FrameWriter.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <algorithm>
#include <system_error>

cBulkReadAhead::cBulkReadAhead(std::unique_ptr<cBulkSource> source, UWORD connectionId)
    : mSource(std::move(source))
    , mConnectionId(connectionId)
{
}

cBulkReadAhead::~cBulkReadAhead()
{
    Stop();
}

std::deque<cBulkReadAhead::sFrame> cBulkReadAhead::StopAndTakeAll()
{
    // Joining the reader first means no read adds frames after these are taken.
    Stop();
    std::lock_guard<std::mutex> locker(mMutex);
    std::deque<sFrame> frames;
    frames.swap(mFrames);
    mBytes = 0;
    return frames;
}

void cBulkReadAhead::Stop()
{
    {
        std::lock_guard<std::mutex> locker(mMutex);
        mStop = true;
    }
    // A read already under way finishes before join returns.
    mRoom.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void cBulkReadAhead::Start()
{
    // Only the link's thread starts and stops it, so mStop and mEnded are read here without the lock
    // before the thread exists.
    if (mThread.joinable() || mEnded || mStop || mInline)
        return;
    try {
        mThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Out of threads: the link reads the source itself, as it waits for frames.
        ZU_ERR("No thread to read a bulk source ahead, read on the link's: mConnectionId = %d", mConnectionId);
        mInline = true;
    }
}

cBulkReadAhead::eTaken cBulkReadAhead::Take(std::deque<sFrame>& out, int most, ULONG bytes, bool wait)
{
    // Reading only when nothing is queued and the source has not ended keeps the wait below from
    // blocking for good.
    if (mInline && wait) {
        bool empty = false;
        {
            const std::lock_guard<std::mutex> locker(mMutex);
            empty = mFrames.empty() && !mEnded;
        }
        const ULONG frameRoom = ZUNetWire::kObjectFrameOverhead + mSource->MostDataLength();
        if (empty)
            ReadOnce(int(std::min<ULONG>(kMostBytesAhead / frameRoom, kFramesPerRead)));
    }
    std::unique_lock<std::mutex> locker(mMutex);
    if (wait)
        mReady.wait(locker, [this] { return !mFrames.empty() || mEnded || mStop; });
    // Empty here means the source ended, the reader stopped, or, without wait, nothing is read
    // yet.
    if (mFrames.empty())
        return mEnded ? eTaken::kEnded : eTaken::kNoneYet;
    ULONG taken = 0;
    // At least one frame is taken, then more while under `bytes`, so the total can pass it by one
    // frame: bytes 1000 and frames of 600 take two (1200).
    for (int i = 0; i < most && !mFrames.empty() && (i == 0 || taken < bytes); ++i) {
        taken += mFrames.front().mLength;
        out.push_back(std::move(mFrames.front()));
        mFrames.pop_front();
    }
    mBytes -= taken;
    locker.unlock();
    mRoom.notify_one();
    return eTaken::kFrames;
}

void cBulkReadAhead::Run()
{
    const ULONG frameRoom = ZUNetWire::kObjectFrameOverhead + mSource->MostDataLength();
    for (;;) {
        int count = 0;
        {
            std::unique_lock<std::mutex> locker(mMutex);
            mRoom.wait(locker, [&] { return mStop || mBytes + frameRoom <= kMostBytesAhead; });
            if (mStop)
                return;
            // The wait leaves room for one frame, so count is at least 1 and never above the
            // kFramesPerRead stack arrays ReadOnce fills.
            count = int(std::min<ULONG>((kMostBytesAhead - mBytes) / frameRoom, kFramesPerRead));
        }
        if (!ReadOnce(count))
            return;
    }
}

bool cBulkReadAhead::ReadOnce(int count)
{
    const UWORD most = mSource->MostDataLength();
    const ULONG frameRoom = ZUNetWire::kObjectFrameOverhead + most;
    // Read without the lock: the link takes the frames before these meanwhile.
    cFrameBlock blocks[kFramesPerRead];
    // The source writes its data at each block's frame data offset, so the frame header is written
    // around it in place.
    UBYTE* data[kFramesPerRead];
    cZUNetMessage messages[kFramesPerRead];
    for (int i = 0; i < count; ++i) {
        blocks[i] = cFrameBlock(frameRoom);
        data[i] = blocks[i].get() + cFrameWriter::kObjectFrameDataOffset;
    }
    const int given = std::clamp(mSource->NextMany(messages, data, count), 0, count);
    bool ended = given < count;
    std::deque<sFrame> frames;
    ULONG bytes = 0;
    for (int i = 0; i < given; ++i) {
        // A message longer than the source's most ends the source; frames before it are still
        // queued and the rest of the batch is dropped.
        if (messages[i].mLength > most) {
            ZU_ERR("Bulk message of %d bytes over its source's %d, source dropped: mConnectionId = %d",
                messages[i].mLength, most, mConnectionId);
            ended = true;
            break;
        }
        const ULONG length = cFrameWriter::WriteObjectFrameAround(messages[i], blocks[i].get());
        frames.push_back(sFrame { std::move(blocks[i]), length });
        bytes += length;
    }
    {
        std::lock_guard<std::mutex> locker(mMutex);
        for (sFrame& frame : frames)
            mFrames.push_back(std::move(frame));
        mBytes += bytes;
        mEnded = ended;
    }
    mReady.notify_one();
    return !ended;
}
