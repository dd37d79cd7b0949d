#include "Quendle/Global/ReplyWorkerThread.h"

#include "Quendle/Global/ConfigManagerRecords.h"

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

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
    if (mDone)
        return false;
    message.SetAddress(mReply.mConnectionId, mReply.mDestination, mReply.mSource, M_REPLY_OK);
    const int length = int(std::min<qint64>(kChunkSize, mTotal - mSent));
    if (!Fill(reinterpret_cast<char*>(data) + kChunkHeaderSize, length)) {
        ZU_ERR("Problem sending file %d %d %d", mIndex, mLastIndex, int(mFile->atEnd()));
        message.mMethod = M_REPLY_FAIL;
        message.mLength = 0;
        mDone = true;
        return true;
    }
    data[0] = UBYTE(mIndex >> 8);
    data[1] = UBYTE(mIndex);
    data[2] = UBYTE(mLastIndex >> 8);
    data[3] = UBYTE(mLastIndex);
    message.mLength = UWORD(kChunkHeaderSize + length);
    mSent += length;
    mDone = mIndex == mLastIndex;
    ++mIndex;
    return true;
}

bool cReplyChunks::Fill(char* out, int length)
{
    // The reply's bytes [mSent, mSent + length): the middle, then each resource range, then the tail.
    qint64 at = mSent;
    int filled = 0;
    auto copyFrom = [&](qint64 segmentLength, auto copy) {
        if (filled < length && at < segmentLength) {
            const int take = int(std::min<qint64>(segmentLength - at, length - filled));
            if (!copy(at, out + filled, take))
                return false;
            filled += take;
            at += take;
        }
        at -= segmentLength;
        return true;
    };
    auto fromBytes = [](const QByteArray& bytes) {
        return [&bytes](qint64 offset, char* to, int count) {
            std::memcpy(to, bytes.constData() + offset, std::size_t(count));
            return true;
        };
    };
    bool ok = copyFrom(mPlan.mMiddle.size(), fromBytes(mPlan.mMiddle));
    for (int i = 0; ok && i < mPlan.mResourcePositions.size(); ++i) {
        const qint64 position = mPlan.mResourcePositions[i];
        ok = copyFrom(mPlan.mResourceLengths[i], [&](qint64 offset, char* to, int count) {
            // Chunks follow each other in the file: a seek only where a range starts.
            QFile& file = *mFile;
            const bool there = file.pos() == position + offset || file.seek(position + offset);
            return there && file.read(to, count) == count;
        });
    }
    ok = ok && copyFrom(mPlan.mTail.size(), fromBytes(mPlan.mTail));
    return ok && filled == length;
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
