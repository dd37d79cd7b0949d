/*
 * Test net object that holds one 16-bit value per parameter, stores values set locally or
 * received, forwards them to the parameter's inform list, and answers a new link with the stored
 * value. Construction runs under the poll lock, which is released only after the full constructor
 * chain.
 */
#include "tests/support/ValueObject.h"

#include "ZUNet/Core/Syscall.h"

cValueObject::cValueObject(const char* name, UWORD numberOfParameters)
    : cValueObject(name, numberOfParameters, sDerived {})
{
    // Only this constructor releases the lock. The sDerived constructor leaves that to the derived
    // class, so dispatch waits until the most derived constructor ends.
    ValueObjectConstructed();
}

cValueObject::cValueObject(const char* name, UWORD numberOfParameters, sDerived)
    : cNetObject(name, numberOfParameters)
    , mValueMessage(2)
{
}

cValueObject::~cValueObject()
{
    Unregister();
}

void cValueObject::SetValue(UWORD value, UWORD parameter)
{
    mValues[parameter] = value;
    // Restores the two-byte length before the value is written.
    mValueMessage.SetLength(2);
    mValueMessage.SetDataBufferUWORD(value, 0);
    mValueMessage.SetAddress(ZUNET_LOCAL_CONNECTION, mHandle, mHandle, static_cast<UWORD>(PARAMETER_BASE + parameter));
    InformOtherObjects(mValueMessage);
}

void cValueObject::EntrypointMessage(cZUNetMessage& message)
{
    // For example, a method of PARAMETER_BASE + 1 gives parameter 1. Other methods go to
    // cNetObject.
    const int parameter = int(message.mMethod) - int(PARAMETER_BASE);
    if (parameter < 0 || parameter >= int(mNumberOfParameters)) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    if (!ZU_CHECK_LENGTH(message, 2))
        return;
    const UWORD value = message.GetDataBufferUWORD(0);
    mValues[parameter] = value;
    ++mUpdates;
    InformOtherObjects(message); // not back to the sender
    if (mOnValue)
        mOnValue(value);
}

void cValueObject::UpdateNewObject(UWORD connectionId, UWORD handle, UWORD destinationMethod, UWORD sourceMethod)
{
    cZUNetMessage update(2);
    // The source method maps back to the parameter whose stored value is sent.
    update.SetDataBufferUWORD(mValues[sourceMethod - PARAMETER_BASE].load(), 0);
    update.SetAddress(connectionId, handle, mHandle, destinationMethod);
    SyscallSendMessage(update);
}
