/*
 * cStorageBlock is an ordered list of pieces, each either copied bytes or a network message it has
 * taken over, viewed through an offset and a length; mSize is their total. A block writes itself
 * to a device, using writev for files. cStorageWriter owns a thread that writes the queued blocks
 * in order to the current device and records the first failure in mFailed. The same thread also
 * unlinks the paths given to RemoveLater. Shared state lives under mLock, and mChanged is notified
 * at each change the waits depend on. The caller calls Begin, then Write per block, then Finish or
 * Drop, and may reuse an emptied block from TakeSpare.
 */
#include "Quendle/AppCommon/StorageWriter.h"

#include <QFile>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include <sys/uio.h>
#include <unistd.h>

// ---- block -------------------------------------------------------------------------------

const char* cStorageBlock::sPiece::Data() const
{
    // A piece that holds a message points into its buffer at mOffset; any other piece points at
    // its own copied bytes.
    return mMessage.mDataBuffer ? reinterpret_cast<const char*>(mMessage.mDataBuffer) + mOffset : mCopied.constData();
}

void cStorageBlock::Append(const char* data, int length)
{
    if (length <= 0)
        return;
    // Consecutive copies merge into the last copied piece; after a taken-over message a new piece
    // starts, so byte order is kept.
    if (mPieces.empty() || mPieces.back().mMessage.mDataBuffer)
        mPieces.emplace_back();
    sPiece& piece = mPieces.back();
    piece.mCopied.append(data, length);
    piece.mLength = piece.mCopied.size();
    mSize += length;
}

void cStorageBlock::Adopt(cZUNetMessage& message, int offset, int length)
{
    if (length <= 0)
        return;
    mPieces.emplace_back();
    sPiece& piece = mPieces.back();
    piece.mMessage = std::move(message);
    piece.mOffset = offset;
    piece.mLength = length;
    mSize += length;
}

void cStorageBlock::Clear()
{
    mPieces.clear(); // keeps its capacity
    mSize = 0;
}

bool cStorageBlock::WriteTo(QIODevice& device) const
{
    // A file takes the block in one system call, however many pieces it has; what Qt still buffers
    // goes first, and Qt's position follows what was written past it.
    auto* file = qobject_cast<QFileDevice*>(&device);
    // A single piece goes through the plain loop below. Flushing first puts the bytes Qt still
    // buffers ahead of this block in the file.
    if (file && mPieces.size() > 1 && file->handle() >= 0 && file->flush()) {
        const qint64 at = file->pos();
        // The seek moves Qt's position past the bytes written around it, so later writes through
        // QFile append.
        return WriteToFile(file->handle()) && file->seek(at + mSize);
    }
    for (const sPiece& piece : mPieces) {
        if (device.write(piece.Data(), piece.mLength) != piece.mLength)
            return false;
    }
    return true;
}

bool cStorageBlock::WriteToFile(int descriptor) const
{
    std::vector<iovec> pieces(mPieces.size());
    for (std::size_t i = 0; i < mPieces.size(); ++i)
        pieces[i] = iovec { const_cast<char*>(mPieces[i].Data()), std::size_t(mPieces[i].mLength) };
    std::size_t first = 0;
    while (first < pieces.size()) {
        // IOV_MAX caps the vectors per call; for example, 2500 pieces with an IOV_MAX of 1024 take
        // at least three calls.
        const int count = int(std::min<std::size_t>(pieces.size() - first, IOV_MAX));
        ssize_t written = ::writev(descriptor, pieces.data() + first, count);
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, so the loop cannot spin forever.
        if (written <= 0)
            return false;
        // Past the pieces written whole, into the one written in part.
        while (first < pieces.size() && std::size_t(written) >= pieces[first].iov_len) {
            written -= ssize_t(pieces[first].iov_len);
            ++first;
        }
        if (first < pieces.size()) {
            pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + written;
            pieces[first].iov_len -= std::size_t(written);
        }
    }
    return true;
}

QByteArray cStorageBlock::ToByteArray() const
{
    QByteArray bytes;
    // Reserving the total size up front means one allocation however many pieces the block has.
    bytes.reserve(mSize);
    for (const sPiece& piece : mPieces)
        bytes.append(piece.Data(), piece.mLength);
    return bytes;
}

// ---- writer ------------------------------------------------------------------------------

cStorageWriter::cStorageWriter()
    : mThread([this] { Run(); })
{
}

// With the device given here, the thread can write without a call to Begin.
cStorageWriter::cStorageWriter(QIODevice& file)
    : mFile(&file)
    , mThread([this] { Run(); })
{
}

cStorageWriter::~cStorageWriter()
{
    {
        std::lock_guard<std::mutex> locker(mLock);
        mStop = true;
        // Queued blocks are discarded, but Run still performs every queued removal before it
        // returns, and join waits for a write already under way.
        mWaiting.clear();
    }
    mChanged.notify_all();
    mThread.join();
}

void cStorageWriter::Begin(QIODevice& file)
{
    std::lock_guard<std::mutex> locker(mLock);
    mFile = &file;
    // mFailed is reset per file, so one failed download does not refuse the next.
    mFailed = false;
}

bool cStorageWriter::Write(cStorageBlock block)
{
    std::unique_lock<std::mutex> locker(mLock);
    // The caller waits while kMostWaiting blocks are queued, and wakes at once when a write fails.
    mChanged.wait(locker, [this] { return mFailed || int(mWaiting.size()) < kMostWaiting; });
    // After Drop, mFile is null, so blocks are refused until the next Begin.
    if (mFailed || !mFile)
        return false;
    mWaiting.push_back(std::move(block));
    locker.unlock();
    mChanged.notify_all();
    return true;
}

bool cStorageWriter::Finish()
{
    std::unique_lock<std::mutex> locker(mLock);
    mChanged.wait(locker, [this] { return mFailed || (mWaiting.empty() && !mWriting); });
    return !mFailed;
}

void cStorageWriter::Drop()
{
    std::unique_lock<std::mutex> locker(mLock);
    mWaiting.clear();
    // Waits for a write under way, so the device can be deleted once Drop returns.
    mChanged.wait(locker, [this] { return !mWriting; });
    mFile = nullptr;
}

void cStorageWriter::RemoveLater(const QString& path)
{
    {
        std::lock_guard<std::mutex> locker(mLock);
        // Encoded to the local 8-bit file-name form that unlink takes.
        mRemovals.push_back(QFile::encodeName(path));
    }
    mChanged.notify_all();
}

cStorageBlock cStorageWriter::TakeSpare()
{
    std::lock_guard<std::mutex> locker(mLock);
    return std::exchange(mSpare, cStorageBlock());
}

void cStorageWriter::Run()
{
    std::unique_lock<std::mutex> locker(mLock);
    for (;;) {
        mChanged.wait(locker, [this] { return mStop || !mWaiting.empty() || !mRemovals.empty(); });
        if (!mRemovals.empty() && (mWaiting.empty() || mStop)) {
            // Files to remove were done with before anything now queued was written.
            const QByteArray path = std::move(mRemovals.front());
            mRemovals.pop_front();
            locker.unlock();
            ::unlink(path.constData());
            locker.lock();
            continue;
        }
        if (mStop)
            return;
        cStorageBlock block = std::move(mWaiting.front());
        mWaiting.pop_front();
        mWriting = true;
        // The device is read under the lock, but the write runs unlocked so the caller can keep
        // queuing blocks.
        QIODevice& file = *mFile;
        locker.unlock();
        const bool written = block.WriteTo(file);
        // Cleared but kept as the spare, so its piece storage is reused by the next block.
        block.Clear();
        locker.lock();
        mWriting = false;
        if (!written) {
            mFailed = true;
            // After a failure the rest of the queue is dropped, and mFailed releases the waits in
            // Write and Finish.
            mWaiting.clear();
        } else {
            mSpare = std::move(block);
        }
        mChanged.notify_all();
    }
}
