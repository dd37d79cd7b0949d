#pragma once

// A unit object whose parameters hold byte strings (room vectors, names), for the rooms widget's
// tests and the unit program.

#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/Syscall.h"

#include <QByteArray>

#include <mutex>
#include <vector>

/// Each parameter holds bytes: a value set here or received from a linked object is stored and
/// passed on to the parameter's other linked objects; a Sync link gets the bytes at once.
class cBytesObject : public cNetObject
{
public:
    cBytesObject(const char* name, UWORD numberOfParameters)
        : cNetObject(name, numberOfParameters)
        , mValues(numberOfParameters)
    {
    }
    ~cBytesObject() override { Unregister(); }

    /// Stores and sends to the parameter's links. Callers off the syscall thread hold the poll lock.
    void SetBytes(UWORD parameter, const QByteArray& bytes)
    {
        if (parameter >= mNumberOfParameters)
            return;
        {
            std::lock_guard<std::mutex> locker(mMutex);
            mValues[parameter] = bytes;
        }
        cZUNetMessage change(UWORD(bytes.size()));
        Write(change, bytes);
        change.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, UWORD(PARAMETER_BASE + parameter));
        InformOtherObjects(change);
    }
    /// A text as a string driver sends it: its bytes and a NUL.
    void SetText(UWORD parameter, const QByteArray& text) { SetBytes(parameter, text + '\0'); }
    QByteArray Bytes(UWORD parameter) const
    {
        std::lock_guard<std::mutex> locker(mMutex);
        return parameter < mNumberOfParameters ? mValues[parameter] : QByteArray();
    }

    void EntrypointMessage(cZUNetMessage& message) override
    {
        const int parameter = int(message.mMethod) - int(PARAMETER_BASE);
        if (parameter < 0 || parameter >= int(mNumberOfParameters)) {
            cNetObject::EntrypointMessage(message);
            return;
        }
        const QByteArray bytes(reinterpret_cast<const char*>(message.mDataBuffer), int(message.mLength));
        {
            std::lock_guard<std::mutex> locker(mMutex);
            mValues[std::size_t(parameter)] = bytes;
        }
        InformOtherObjects(message); // not back to the sender
    }

    void UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod) override
    {
        const int parameter = int(sourceMethod) - int(PARAMETER_BASE);
        if (parameter < 0 || parameter >= int(mNumberOfParameters))
            return;
        const QByteArray bytes = Bytes(UWORD(parameter));
        // Nothing set yet: nothing to sync.
        if (bytes.isEmpty())
            return;
        cZUNetMessage update(UWORD(bytes.size()));
        Write(update, bytes);
        update.SetAddress(connectionId, handle, mHandle, destinationMethod);
        SyscallSendMessage(update);
    }

private:
    static void Write(cZUNetMessage& message, const QByteArray& bytes)
    {
        message.SetLength(UWORD(bytes.size()));
        for (int i = 0; i < bytes.size(); ++i)
            message.SetDataBufferUBYTE(UBYTE(bytes[i]), i);
    }

    mutable std::mutex mMutex;
    std::vector<QByteArray> mValues;
};
