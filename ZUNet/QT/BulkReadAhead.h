#pragma once

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/QT/FrameBlock.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

/// Pulls a bulk source's messages into whole frames on a thread of its own, ahead of the link
/// that writes them: reading a download's file and writing the socket then overlap instead of
/// taking turns on the link's thread. At most kMostBytesAhead of frames wait, so a peer that does
/// not read holds no more than that here. Destroying it stops and joins the thread and drops the
/// source.
class cBulkReadAhead
{
public:
    /// The most bytes of frames read and not yet taken.
    static constexpr ULONG kMostBytesAhead = 1u << 20;
    /// Frames asked of the source at once: one system call for a source that reads a file.
    static constexpr int kFramesPerRead = 8;
    // The largest frame always fits, so a source is never held up by its frames' size.
    static_assert(kMostBytesAhead >= 65536 + 64, "room for the largest frame");

    struct sFrame {
        cFrameBlock mBlock;
        ULONG mLength = 0;
    };

    enum class eTaken {
        kFrames, ///< at least one frame
        kNoneYet, ///< none ready, more to come
        kEnded ///< the source has ended and every frame was taken
    };

    cBulkReadAhead(std::unique_ptr<cBulkSource> source, UWORD connectionId);
    ~cBulkReadAhead();
    cBulkReadAhead(const cBulkReadAhead&) = delete;
    cBulkReadAhead& operator=(const cBulkReadAhead&) = delete;

    /// Starts the reading thread, the first time only.
    void Start();
    /// Takes ready frames in order into `out`, up to `most` of them and, past the first, up to
    /// `bytes`; with `wait`, waits for the first while the source is still being read.
    eTaken Take(std::deque<sFrame>& out, int most, ULONG bytes, bool wait);

    /// Stops reading, waiting for a read under way, and gives every frame read and not taken.
    std::deque<sFrame> StopAndTakeAll();

private:
    void Stop();
    void Run();
    /// Reads the next `count` frames (1 to kFramesPerRead) into the queue; false once the source
    /// has ended.
    bool ReadOnce(int count);

    std::unique_ptr<cBulkSource> mSource;
    const UWORD mConnectionId;
    std::mutex mMutex;
    std::condition_variable mReady; // frames came, or the source ended
    std::condition_variable mRoom; // frames were taken, or stopping
    std::deque<sFrame> mFrames;
    ULONG mBytes = 0; // of mFrames
    bool mEnded = false;
    bool mStop = false;
    bool mInline = false; // no thread could be had: Take reads on the link's thread
    std::thread mThread;
};
