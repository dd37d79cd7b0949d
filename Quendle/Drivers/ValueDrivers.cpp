/*
 * Implements the value drivers on `cZUNetDriverBase`, together with the helper that queues their
 * links. Each driver keeps one value under its own mutex. A change from the user side goes through
 * `StoreSendTell` with three lambdas: store if changed, send, and signal. A message from the
 * network passes `TakesValue`, then `SetValueFromNetwork` stores it and calls
 * `NotifyValueFromNetwork` only when it differs, and the message is passed on with
 * `InformOtherObjects`. Each `EmitValueChanged` override emits using the value held at that
 * moment.
 */
#include "Quendle/Drivers/ValueDrivers.h"

#include "AES-Standards/Conversions.h"
#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <cstring>

namespace
{

/// Stores `value` under the value's mutex; false when it is the value held already.
template <typename tValue> bool StoreChanged(std::mutex& mutex, tValue& held, const tValue& value)
{
    std::lock_guard<std::mutex> locker(mutex);
    // Returning false for an equal value lets callers skip the notification and the signal.
    if (held == value)
        return false;
    held = value;
    return true;
}

template <typename tValue> tValue Read(std::mutex& mutex, const tValue& held)
{
    // The value is copied while the lock is held, so a string or vector is never read while the
    // syscall thread replaces it.
    std::lock_guard<std::mutex> locker(mutex);
    return held;
}

} // namespace

// The remote parameter is the source and the driver's parameter 0 the destination. A null
// `remoteName` becomes an empty path.
void QueueDriverLink(const cNetObject& driver, const char* remoteName, UWORD remoteParameter, bool sync, bool remove,
    tLinkCallback callback)
{
    // A path too long is kept unterminated by the command, and the builder refuses it.
    sParameterLinkingCommand command = sParameterLinkingCommand::Make(
        remoteName ? remoteName : "", remoteParameter, driver.GetName(), PARAMETER_BASE, sync, remove);
    if (!remove)
        command.mCompletionCallback = std::move(callback);
    cPollLocker locker;
    if (!gSystemBuilder) {
        ZU_ERR("No system builder, link to \"%s\" not queued", driver.GetName());
        return;
    }
    gSystemBuilder->AddLinkCommandToList(command, true);
}

// ---- boolean switch

cZUNetBooleanSwitchDriver::cZUNetBooleanSwitchDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 2, lock)
{
}

cZUNetBooleanSwitchDriver::~cZUNetBooleanSwitchDriver()
{
    Unregister();
}

bool cZUNetBooleanSwitchDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

void cZUNetBooleanSwitchDriver::SetValue(bool value)
{
    // The byte is made before the call because the send lambda captures it by reference.
    const UBYTE byte = BoolToUBYTE(value);
    StoreSendTell([&] { return StoreChanged(mValueMutex, mValue, value); }, [&] { SendParameterMessage(&byte, 1); },
        [this] { Q_EMIT ValueChanged(); });
}

void cZUNetBooleanSwitchDriver::SetValueFromNetwork(bool value)
{
    if (StoreChanged(mValueMutex, mValue, value))
        NotifyValueFromNetwork();
}

void cZUNetBooleanSwitchDriver::EmitValueChanged()
{
    Q_EMIT ValueChanged();
}

void cZUNetBooleanSwitchDriver::Link(const char* remoteName, UWORD remoteParameter, bool remove, tLinkCallback callback)
{
    QueueDriverLink(*this, remoteName, remoteParameter, true, remove, std::move(callback));
}

void cZUNetBooleanSwitchDriver::EntrypointMessage(cZUNetMessage& message)
{
    // Delta messages on parameter 1 are logged and dropped, and are not passed on to other
    // objects.
    if (message.mMethod == PARAMETER_BASE + 1) {
        ZU_ERR("M_SWITCH_DELTA not handled");
        return;
    }
    // A message that `TakesValue` refuses is neither stored nor passed on.
    if (!TakesValue(message, 1))
        return;
    // Any non-zero byte is on; the unit is not told off for sending 2.
    SetValueFromNetwork(message.GetDataBufferUBYTE(0) != 0);
    InformOtherObjects(message);
}

// ---- meter

cZUNetMeterDriver::cZUNetMeterDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 7, lock)
{
}

cZUNetMeterDriver::~cZUNetMeterDriver()
{
    Unregister();
}

float cZUNetMeterDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

void cZUNetMeterDriver::SetValue(float value)
{
    // A null send step, so a local change is stored and signalled but never sent.
    StoreSendTell([&] { return StoreChanged(mValueMutex, mValue, value); }, nullptr, [this] { Q_EMIT ValueChanged(); });
}

void cZUNetMeterDriver::SetValueFromNetwork(float value)
{
    if (StoreChanged(mValueMutex, mValue, value))
        NotifyValueFromNetwork();
}

void cZUNetMeterDriver::EmitValueChanged()
{
    Q_EMIT ValueChanged();
}

void cZUNetMeterDriver::Link(const char* remoteName, UWORD remoteParameter, bool remove, tLinkCallback callback)
{
    QueueDriverLink(*this, remoteName, remoteParameter, false, remove, std::move(callback));
}

void cZUNetMeterDriver::EntrypointMessage(cZUNetMessage& message)
{
    if (!TakesValue(message, 2))
        return;
    // 0.00390625 is 1/256, so a raw value of -4608 gives -18 + 18 = 0 dB and a raw value of 0
    // gives +18 dB.
    SetValueFromNetwork(LevelFromWire(message.GetDataBufferSWORD(0)));
    InformOtherObjects(message);
}

// ---- string

cZUNetStringDriver::cZUNetStringDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 1, lock)
{
}

cZUNetStringDriver::~cZUNetStringDriver()
{
    Unregister();
}

std::string cZUNetStringDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

void cZUNetStringDriver::Set(const std::string& value, bool sendUnchanged)
{
    // `MAX_LENGTH` is 0xFFFE, so the string plus its NUL fills at most a 0xFFFF-byte message.
    if (value.size() > MAX_LENGTH) {
        ZU_ERR("Value of %s refused: %d characters do not fit one message", GetName(), int(value.size()));
        return;
    }
    // The sent length counts the NUL from `c_str()`, so "ab" goes out as three bytes.
    StoreSendTell([&] { return StoreChanged(mValueMutex, mValue, value); },
        [&] { SendParameterMessage(reinterpret_cast<const UBYTE*>(value.c_str()), int(value.size()) + 1); },
        [&] { Q_EMIT ValueChanged(QString::fromStdString(value)); }, sendUnchanged);
}

void cZUNetStringDriver::SetValue(const std::string& value)
{
    Set(value, false);
}

void cZUNetStringDriver::SetValueAndSendNetworkMessage(const std::string& value)
{
    Set(value, true);
}

void cZUNetStringDriver::SetValueFromNetwork(const std::string& value)
{
    if (StoreChanged(mValueMutex, mValue, value))
        NotifyValueFromNetwork();
}

void cZUNetStringDriver::EmitValueChanged()
{
    // `Value()` is read at emit time, so several coalesced changes emit only the latest text.
    Q_EMIT ValueChanged(QString::fromStdString(Value()));
}

void cZUNetStringDriver::EntrypointMessage(cZUNetMessage& message)
{
    if (!TakesValue(message, 0))
        return;
    // Up to the NUL, or the whole data when a peer left it out.
    const char* text = reinterpret_cast<const char*>(message.mDataBuffer);
    // An empty message skips `memchr` and yields an empty string. "ab\0x" of length 4 gives "ab",
    // and "abc" of length 3 with no NUL gives "abc".
    const void* nul = message.mLength ? std::memchr(text, 0, message.mLength) : nullptr;
    const std::size_t length = nul ? std::size_t(static_cast<const char*>(nul) - text) : message.mLength;
    SetValueFromNetwork(std::string(text ? text : "", length));
    InformOtherObjects(message);
}

// ---- byte

cZUNetUBYTEDriver::cZUNetUBYTEDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 1, lock)
{
}

cZUNetUBYTEDriver::~cZUNetUBYTEDriver()
{
    Unregister();
}

UBYTE cZUNetUBYTEDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

void cZUNetUBYTEDriver::SetValue(UBYTE value)
{
    StoreSendTell([&] { return StoreChanged(mValueMutex, mValue, value); }, [&] { SendParameterMessage(&value, 1); },
        [&] { Q_EMIT ValueChanged(int(value)); });
}

void cZUNetUBYTEDriver::SetValueFromNetwork(UBYTE value)
{
    if (StoreChanged(mValueMutex, mValue, value))
        NotifyValueFromNetwork();
}

void cZUNetUBYTEDriver::EmitValueChanged()
{
    Q_EMIT ValueChanged(int(Value()));
}

void cZUNetUBYTEDriver::EntrypointMessage(cZUNetMessage& message)
{
    if (!TakesValue(message, 1))
        return;
    SetValueFromNetwork(message.GetDataBufferUBYTE(0));
    InformOtherObjects(message);
}

// ---- word

cZUNetUWORDDriver::cZUNetUWORDDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 1, lock)
{
}

cZUNetUWORDDriver::~cZUNetUWORDDriver()
{
    Unregister();
}

UWORD cZUNetUWORDDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

void cZUNetUWORDDriver::Set(UWORD value, bool sendUnchanged)
{
    // High byte first: 0x1234 is sent as {0x12, 0x34}.
    const UBYTE bytes[2] = { UBYTE(value >> 8), UBYTE(value) };
    StoreSendTell([&] { return StoreChanged(mValueMutex, mValue, value); }, [&] { SendParameterMessage(bytes, 2); },
        [this] { Q_EMIT ValueChanged(); }, sendUnchanged);
}

void cZUNetUWORDDriver::SetValue(UWORD value)
{
    Set(value, false);
}

void cZUNetUWORDDriver::SetValueAndSendNetworkMessage(UWORD value)
{
    Set(value, true);
}

void cZUNetUWORDDriver::SetValueFromNetwork(UWORD value)
{
    if (StoreChanged(mValueMutex, mValue, value))
        NotifyValueFromNetwork();
}

void cZUNetUWORDDriver::EmitValueChanged()
{
    Q_EMIT ValueChanged();
}

void cZUNetUWORDDriver::EntrypointMessage(cZUNetMessage& message)
{
    if (!TakesValue(message, 2))
        return;
    // A 0xFFFF from the unit is stored like any other value, which makes `HasValue` false again.
    SetValueFromNetwork(message.GetDataBufferUWORD(0));
    InformOtherObjects(message);
}

// ---- byte string

cZUNetVectorUBYTEDriver::cZUNetVectorUBYTEDriver(QObject* parent, const char* name, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 1, lock)
{
}

cZUNetVectorUBYTEDriver::~cZUNetVectorUBYTEDriver()
{
    Unregister();
}

std::vector<UBYTE> cZUNetVectorUBYTEDriver::Value() const
{
    return Read(mValueMutex, mValue);
}

bool cZUNetVectorUBYTEDriver::Store(const UBYTE* data, std::size_t length)
{
    std::lock_guard<std::mutex> locker(mValueMutex);
    // The length-0 test keeps `memcmp` from being called on the data pointer of an empty vector.
    // Equal size and bytes count as unchanged.
    if (mValue.size() == length && (length == 0 || std::memcmp(mValue.data(), data, length) == 0))
        return false;
    mValue.assign(data, data + length);
    return true;
}

void cZUNetVectorUBYTEDriver::Set(const std::vector<UBYTE>& value, bool sendUnchanged)
{
    // With no terminator added, a byte string may fill the whole 0xFFFF-byte message.
    if (value.size() > MAX_LENGTH) {
        ZU_ERR("Value of %s refused: %d bytes do not fit one message", GetName(), int(value.size()));
        return;
    }
    StoreSendTell([&] { return Store(value.data(), value.size()); },
        [&] { SendParameterMessage(value.data(), int(value.size())); }, [this] { Q_EMIT ValueChanged(); },
        sendUnchanged);
}

void cZUNetVectorUBYTEDriver::SetValue(const std::vector<UBYTE>& value)
{
    Set(value, false);
}

void cZUNetVectorUBYTEDriver::SetValueAndSendNetworkMessage(const std::vector<UBYTE>& value)
{
    Set(value, true);
}

void cZUNetVectorUBYTEDriver::SetValueFromNetwork(const cZUNetMessage& message)
{
    // Exactly `mLength` bytes of the data buffer are taken, including any NUL bytes.
    if (Store(message.mDataBuffer, message.mLength))
        NotifyValueFromNetwork();
}

void cZUNetVectorUBYTEDriver::EmitValueChanged()
{
    Q_EMIT ValueChanged();
}

void cZUNetVectorUBYTEDriver::EntrypointMessage(cZUNetMessage& message)
{
    if (!TakesValue(message, 0))
        return;
    SetValueFromNetwork(message);
    InformOtherObjects(message);
}
