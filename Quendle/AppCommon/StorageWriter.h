#pragma once

#include "ZUNet/Core/ZUNetMessage.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QIODevice;

/// Bytes to store, in order: runs of bytes copied in, and the data of received messages taken
/// over and written where it lies, so that a download's chunks are not copied once more.
class cStorageBlock
{
public:
    /// Copies `length` bytes in.
    void Append(const char* data, int length);
    /// Takes over the message's data buffer (the message is left empty); the `length` bytes at
    /// `offset`, which lie inside its data, are stored.
    void Adopt(cZUNetMessage& message, int offset, int length);
    int Size() const { return mSize; }
    bool IsEmpty() const { return mSize == 0; }
    /// Forgets every byte.
    void Clear();
    /// Writes the bytes in order, at once where the device is a file; false when it took fewer.
    bool WriteTo(QIODevice& device) const;
    /// All the bytes in one array, for checks.
    QByteArray ToByteArray() const;

private:
    struct sPiece {
        QByteArray mCopied;
        cZUNetMessage mMessage; // a taken-over buffer, when mCopied is unused
        int mOffset = 0;
        int mLength = 0;
        const char* Data() const;
    };
    bool WriteToFile(int descriptor) const;

    std::vector<sPiece> mPieces;
    int mSize = 0;
};

/// Writes blocks to a file on a thread of its own, in order, while the caller fills the next: a
/// download's dispatch is not held up by the file system. At most one block waits; the caller
/// waits for room beyond that, so memory stays bounded whatever the file system's pace. One writer
/// serves one file after another, and removes the files it is given on its thread too: a large
/// file takes the file system milliseconds to remove.
class cStorageWriter
{
public:
    /// A writer with no file yet (`Begin`).
    cStorageWriter();
    /// A writer for `file`, as `Begin`.
    explicit cStorageWriter(QIODevice& file);
    /// Drops what still waits, removes the files it was given and joins the thread.
    ~cStorageWriter();
    cStorageWriter(const cStorageWriter&) = delete;
    cStorageWriter& operator=(const cStorageWriter&) = delete;

    /// Writes to `file` from now on. `file` is open for writing and is used only by the writer's
    /// thread until `Finish` or `Drop` returns; the file before it is done with (`Finish`, `Drop`).
    void Begin(QIODevice& file);
    /// Queues the block; false once a write has failed (nothing more is written then).
    bool Write(cStorageBlock block);
    /// Waits until every queued block is written; false when one was not.
    bool Finish();
    /// Forgets the blocks still waiting and waits out a write under way: the file may go.
    void Drop();
    /// Removes the file at `path` on the writer's thread, after what is queued before it.
    void RemoveLater(const QString& path);
    /// A block already written, cleared, for the next fill (empty when there is none).
    cStorageBlock TakeSpare();

private:
    static constexpr int kMostWaiting = 1;

    void Run();

    QIODevice* mFile = nullptr;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<cStorageBlock> mWaiting;
    std::deque<QByteArray> mRemovals; // paths, encoded for the file system
    cStorageBlock mSpare;
    bool mWriting = false;
    bool mFailed = false;
    bool mStop = false;
    std::thread mThread;
};
