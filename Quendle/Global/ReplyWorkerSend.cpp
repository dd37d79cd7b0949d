#include "Quendle/Global/ReplyWorkerThread.h"

#include "Quendle/Global/ConfigManagerRecords.h"

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <sys/uio.h>

namespace Quendle
{

bool cReplyWorkerThread::SendConfigDataMessage(
    cZUNetMessage& message, const char* bytes, int length, int index, int lastIndex)
{
    if (Cancelled())
        return false;
    message.SetLength(static_cast<UWORD>(length + kChunkHeaderSize));
    WriteChunkHeader(message, static_cast<UWORD>(index), static_cast<UWORD>(lastIndex));
    if (length > 0)
        std::memcpy(message.mDataBuffer + kChunkHeaderSize, bytes, static_cast<std::size_t>(length));
    message.mMethod = M_REPLY_OK;
    SyscallSendMessage(message);
    return true;
}

void cReplyWorkerThread::SendEmptyConfig(cZUNetMessage& reply)
{
    SendConfigDataMessage(reply, nullptr, 0, 0, 0);
}

void cReplyWorkerThread::SendFail(cZUNetMessage& reply)
{
    if (Cancelled())
        return;
    reply.SetLength(0);
    reply.mMethod = M_REPLY_FAIL;
    SyscallSendMessage(reply);
}

bool cReplyWorkerThread::OpenConfigFileOrAnswer(QFile& file, cZUNetMessage& reply)
{
    if (!file.exists() || file.size() == 0) {
        SendEmptyConfig(reply);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ZU_ERR("Could not open quendle config file");
        SendFail(reply);
        return false;
    }
    return true;
}

void cReplyWorkerThread::SendFullConfigData(cZUNetMessage& reply)
{
    QMutexLocker fileLocker(mConfigFileMutex); // no-op without a shared file lock
    auto file = std::make_unique<QFile>(mConfigFilePath);
    if (!OpenConfigFileOrAnswer(*file, reply))
        return;
    sRunnerConfigPlan whole;
    whole.mResourcePositions.append(0);
    whole.mResourceLengths.append(file->size());
    StartSending(reply, std::move(file), std::move(whole));
}

void cReplyWorkerThread::SendRunnerConfigData(
    cZUNetMessage& reply, UBYTE deviceType, const std::string& userName, const std::set<int>& resourceIdsHeld)
{
    QMutexLocker fileLocker(mConfigFileMutex); // no-op without a shared file lock
    auto file = std::make_unique<QFile>(mConfigFilePath);
    if (!OpenConfigFileOrAnswer(*file, reply))
        return;
    sRunnerFilter runner = RunnerFilter(deviceType, userName);
    runner.mResourceIdsHeld = resourceIdsHeld;
    sRunnerConfigPlan plan = mFilter.PlanRunnerConfig(*file, runner);
    if (!plan.mTopLevelTagFound)
        ZU_ERR("Problem getting top level tag");
    if (Cancelled())
        return;
    RememberLayoutsSent(reply, plan.mLayoutIndices);
    StartSending(reply, std::move(file), std::move(plan));
}

void cReplyWorkerThread::StartSending(cZUNetMessage& reply, std::unique_ptr<QFile> file, sRunnerConfigPlan plan)
{
    if (Cancelled())
        return;
    std::unique_ptr<cBulkSource> chunks = std::make_unique<cReplyChunks>(reply, std::move(file), std::move(plan));
    // The link pulls the chunks itself as its socket takes them: no hand-off per chunk, and a
    // runner that does not read holds up only its own link.
    if (NetworkSendBulk(reply.mConnectionId, chunks))
        return;
    mActive.emplace_back(static_cast<cReplyChunks*>(chunks.release()));
}

bool cReplyWorkerThread::SendActiveChunks(bool ignoreRoom)
{
    // Chunks a reply sends in one turn while its link has room: fewer turns of the loop and
    // wake-ups per download, and still a turn for every other reply and for new requests soon.
    constexpr int kChunksPerTurn = 8;
    bool sent = false;
    for (auto it = mActive.begin(); it != mActive.end();) {
        cReplyChunks& active = **it;
        bool done = false;
        // A runner that does not read holds back only its own reply; its link is dropped as
        // lost if it stays full.
        for (int i = 0; i < kChunksPerTurn; ++i) {
            if (!ignoreRoom && !NetworkLinkHasRoom(active.ConnectionId()))
                break;
            mChunk.SetLength(active.MostDataLength());
            if (!active.Next(mChunk, mChunk.mDataBuffer)) {
                done = true;
                break;
            }
            sent = true;
            SyscallSendMessage(mChunk);
        }
        if (done)
            it = mActive.erase(it);
        else
            ++it;
    }
    return sent;
}

cReplyChunks::cReplyChunks(const cZUNetMessage& reply, std::unique_ptr<QFile> file, sRunnerConfigPlan plan)
    : mFile(std::move(file))
    , mPlan(std::move(plan))
{
    mReply.SetAddress(reply.mConnectionId, reply.mDestination, reply.mSource, M_REPLY_OK);
    mTotal = mPlan.Size();
    mLastIndex = mTotal > 0 ? int((mTotal - 1) / kChunkSize) : 0;
}

bool cReplyChunks::Next(cZUNetMessage& message, UBYTE* data)
{
    return NextMany(&message, &data, 1) == 1;
}

int cReplyChunks::NextMany(cZUNetMessage* messages, UBYTE* const* data, int most)
{
    // File pieces that follow each other in the file are read together, in one system call, into
    // the chunks they belong to; `owners` tells which chunk each piece fills.
    iovec pieces[64];
    int owners[64];
    int pieceCount = 0;
    qint64 readAt = 0;
    qint64 readLength = 0;
    int failedChunk = -1;
    const int fd = mFile->handle();
    auto readPieces = [&] {
        int first = 0;
        qint64 done = 0;
        while (first < pieceCount) {
            const ssize_t count = ::preadv(fd, pieces + first, pieceCount - first, off_t(readAt + done));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                if (failedChunk < 0)
                    failedChunk = owners[first];
                break;
            }
            done += count;
            // Past what the read gave: whole pieces, then into the first it left unfinished.
            for (std::size_t left = std::size_t(count); left > 0;) {
                if (left >= pieces[first].iov_len) {
                    left -= pieces[first].iov_len;
                    ++first;
                } else {
                    pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
                    pieces[first].iov_len -= left;
                    left = 0;
                }
            }
        }
        pieceCount = 0;
        readLength = 0;
    };

    int given = 0;
    for (; given < most && !mDone && failedChunk < 0; ++given) {
        UBYTE* const out = data[given];
        const int length = int(std::min<qint64>(kChunkSize, mTotal - mSent));
        char* const bytes = reinterpret_cast<char*>(out) + kChunkHeaderSize;
        // The reply's bytes [mSent, mSent + length): the middle, then each resource range, then the tail.
        qint64 at = mSent;
        int filled = 0;
        auto fromBytes = [&](const QByteArray& segment) {
            if (filled < length && at < segment.size()) {
                const int take = int(std::min<qint64>(segment.size() - at, length - filled));
                std::memcpy(bytes + filled, segment.constData() + at, std::size_t(take));
                filled += take;
                at += take;
            }
            at -= segment.size();
        };
        fromBytes(mPlan.mMiddle);
        for (int i = 0; i < mPlan.mResourcePositions.size(); ++i) {
            const qint64 rangeLength = mPlan.mResourceLengths[i];
            if (filled < length && at < rangeLength) {
                const int take = int(std::min<qint64>(rangeLength - at, length - filled));
                const qint64 position = mPlan.mResourcePositions[i] + at;
                if (pieceCount > 0 && (readAt + readLength != position || pieceCount == int(std::size(pieces))))
                    readPieces();
                if (pieceCount == 0)
                    readAt = position;
                pieces[pieceCount] = iovec { bytes + filled, std::size_t(take) };
                owners[pieceCount++] = given;
                readLength += take;
                filled += take;
                at += take;
            }
            at -= rangeLength;
        }
        fromBytes(mPlan.mTail);
        cZUNetMessage& message = messages[given];
        message.SetAddress(mReply.mConnectionId, mReply.mDestination, mReply.mSource, M_REPLY_OK);
        message.mLength = UWORD(kChunkHeaderSize + length);
        out[0] = UBYTE(mIndex >> 8);
        out[1] = UBYTE(mIndex);
        out[2] = UBYTE(mLastIndex >> 8);
        out[3] = UBYTE(mLastIndex);
        mSent += length;
        mDone = mIndex == mLastIndex;
        ++mIndex;
        if (filled != length && failedChunk < 0)
            failedChunk = given;
    }
    readPieces();
    if (failedChunk < 0)
        return given;
    // The chunk whose bytes could not be read, and all after it, become one failure: the last message.
    ZU_ERR("Problem sending file %d %d %d", int(mIndex - given + failedChunk), mLastIndex, int(mFile->atEnd()));
    cZUNetMessage& failure = messages[failedChunk];
    failure.SetAddress(mReply.mConnectionId, mReply.mDestination, mReply.mSource, M_REPLY_FAIL);
    failure.mLength = 0;
    mDone = true;
    return failedChunk + 1;
}

void cReplyWorkerThread::DropRepliesToEndedConnections()
{
    for (UWORD connectionId : mEndedConnections) {
        mActive.remove_if([connectionId](const std::unique_ptr<cReplyChunks>& active) {
            return active->ConnectionId() == connectionId;
        });
    }
    mEndedConnections.clear();
}

} // namespace Quendle
