/*
 * Stores a downloaded configuration in a temporary file. Bytes gather in a pending block until it
 * reaches kWriteBlock, then pass to a background cStorageWriter. A download that never fills a
 * block is written directly at its end. Storage calls take mStorageMutex, except DeleteTempFile.
 * EndWriting decides whether the file survives, and RemoveTempFile leaves deletion to the writer's
 * thread.
 */
#include "Quendle/AppCommon/RunnerQuendleConfigClient.h"

cRunnerQuendleConfigClient::cRunnerQuendleConfigClient(
    const char* netObjectName, const std::array<UBYTE, 3>& ownVersion, const cBuiltUnderPollLock& lock)
    : cQuendleConfigClient(netObjectName, ownVersion, lock)
{
}

cRunnerQuendleConfigClient::~cRunnerQuendleConfigClient()
{
    Unregister();
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    // keep is false, so a download still in progress is dropped and its file removed.
    EndWriting(false);
}

void cRunnerQuendleConfigClient::DeleteTempFile()
{
    EndWriting(false);
}

std::unique_ptr<QTemporaryFile> cRunnerQuendleConfigClient::TakeConfigDataTempFile()
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    // Blocks still being written land first; a file that refused them is not handed over.
    EndWriting(true);
    std::unique_ptr<QTemporaryFile> file(mTempFile);
    mTempFile = nullptr;
    mPending.Clear();
    return file;
}

void cRunnerQuendleConfigClient::ClearDownloadedConfigDataStorage()
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    EndWriting(false);
}

bool cRunnerQuendleConfigClient::EndWriting(bool keep)
{
    // Starting true means keep=true with no writer on the file reports success with nothing to
    // wait for.
    bool written = true;
    if (mWriterOnFile) {
        // With keep false, Finish is skipped and Drop discards the queued blocks.
        written = keep && mWriter->Finish();
        if (!written)
            mWriter->Drop();
        mWriterOnFile = false;
    }
    if (!keep || !written) {
        RemoveTempFile();
        mPending.Clear();
    }
    return written;
}

void cRunnerQuendleConfigClient::RemoveTempFile()
{
    if (!mTempFile)
        return;
    // A large file takes the file system milliseconds to remove: the writer's thread does it, so
    // that neither the thread done with the download nor the next download waits for it.
    if (!mWriter)
        mWriter = std::make_unique<cStorageWriter>();
    const QString path = mTempFile->fileName();
    // With auto-removal off, deleting the QTemporaryFile only closes it; the writer's thread later
    // unlinks the path.
    mTempFile->setAutoRemove(false);
    delete mTempFile;
    mTempFile = nullptr;
    mWriter->RemoveLater(path);
}

bool cRunnerQuendleConfigClient::WritePending(bool last)
{
    if (mPending.IsEmpty())
        return true;
    if (last && !mWriterOnFile) {
        // All of a small download: written at once.
        const bool written = mPending.WriteTo(*mTempFile);
        mPending.Clear();
        return written || EndWriting(false);
    }
    if (!mWriterOnFile) {
        if (!mWriter)
            mWriter = std::make_unique<cStorageWriter>();
        mWriter->Begin(*mTempFile);
        mWriterOnFile = true;
    }
    // Write can block while the writer already holds its limit of queued blocks, which bounds
    // memory during a fast download.
    if (!mWriter->Write(std::move(mPending))) {
        EndWriting(false);
        return false;
    }
    // Reuses a block the writer has emptied, keeping its capacity, or gets an empty one if none is
    // spare yet.
    mPending = mWriter->TakeSpare();
    return true;
}

bool cRunnerQuendleConfigClient::FinishDownloadedConfigDataStorage()
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    // The order matters: the tail goes to the writer, EndWriting waits for the writer to finish,
    // then Qt's own buffer is flushed.
    return mTempFile && WritePending(true) && EndWriting(true) && mTempFile->flush();
}

bool cRunnerQuendleConfigClient::OpenTempFile()
{
    if (mTempFile)
        return true;
    mTempFile = new QTemporaryFile;
    if (mTempFile->open())
        return true;
    delete mTempFile;
    mTempFile = nullptr;
    return false;
}

bool cRunnerQuendleConfigClient::Stored()
{
    // 1 << 20 is 1048576 bytes, so, for example, sixteen 64 KiB chunks fill one block before it
    // goes to the writer.
    return mPending.Size() < kWriteBlock || WritePending(false);
}

bool cRunnerQuendleConfigClient::AddToDownloadedConfigDataStorage(const char* data, int length)
{
    return StoreCopy(data, length);
}

bool cRunnerQuendleConfigClient::StoreCopy(const char* data, int length)
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    if (!OpenTempFile())
        return false;
    // The file is opened even for zero bytes, so an empty download still leaves an empty file
    // rather than null.
    if (length <= 0)
        return true;
    mPending.Append(data, length);
    return Stored();
}

bool cRunnerQuendleConfigClient::AddChunkToDownloadedConfigDataStorage(cZUNetMessage& chunk, int offset, int length)
{
    // Chunks of at least 4096 bytes give their buffer to the block and leave the message empty;
    // smaller ones are copied.
    if (length < kTakenChunkLength)
        return StoreCopy(reinterpret_cast<const char*>(chunk.mDataBuffer) + offset, length);
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    if (!OpenTempFile())
        return false;
    mPending.Adopt(chunk, offset, length);
    return Stored();
}
