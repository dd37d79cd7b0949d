#pragma once

#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/PollLocker.h"

#include <QObject>

#include <atomic>
#include <string>
#include <type_traits>

class cDriverNotifier;
class cZUNetDriverBase;

/// What a driver's owner implements to be told of every change of the driver's value, on the
/// driver's thread, just before the driver's signal. A plain call costs a fraction of a queued
/// signal's connection lookup, which dominated a busy screen's notification cost.
class cDriverListener
{
public:
    virtual void DriverChanged(cZUNetDriverBase& driver) = 0;

protected:
    ~cDriverListener() = default;
};

/// A name for a net object of this process that no registered object holds: `wanted` itself when
/// it is free, otherwise `wanted` (cut to fit) followed by "~2", "~3" ... Widget ids repeat across
/// layouts, and two drivers under one name would link one control to both parameters. Choose and
/// register under the poll lock, so no other thread takes the name in between.
std::string UniqueNetObjectName(const char* wanted);

/// Gives back a name `UniqueNetObjectName` chose, once its object is unregistered; any other name
/// is ignored.
void ReleaseNetObjectName(const char* registered);

/// Common ground of the widgets' network objects: registered under a name unique in the process.
/// The owner checks `RegistrationFailed` (and disables itself) since nothing can link to such an
/// object. Each concrete class unregisters first thing in its destructor: once its own members
/// start to go, dispatch must no longer find it.
///
/// Values from the network are coalesced: a change stores the value and asks for one notification;
/// until it is delivered, on the driver's thread once per event-loop turn together with those of the
/// thread's other drivers, further changes only replace the value. The signal then carries the value
/// stored last, so a burst costs the user side one signal and its last value is never lost. A driver
/// stays on the thread that made it.
class cZUNetDriverBase : public QObject, public cNetObject
{
    Q_OBJECT
public:
    ~cZUNetDriverBase() override;

    /// True when the object has no handle: the name was too long or the registry was full.
    bool RegistrationFailed() const { return GetHandle() == ZUNET_NO_HANDLE; }
    /// The name the owner asked for; `GetName()` is the one registered.
    const std::string& RequestedName() const { return mRequestedName; }
    /// One listener at a time, or none; on the driver's thread. The owner clears it before it goes
    /// if the driver may outlive it.
    void SetListener(cDriverListener* listener) { mListener = listener; }
    /// Asks each object linked to parameter 0 for its value again: the link from it to this driver
    /// is made anew with Sync, so the value it holds now comes back. A control calls it as a
    /// gesture ends: its own last change and another link's change to the same value may cross on
    /// the wire, as the unit passes a change on to every link but the one it came from, and leave
    /// the control showing a value the unit does not hold. Any thread; takes the poll lock.
    void TakeValueAgain();

protected:
    /// Every driver is built under the poll lock: each class takes the lock as its constructor's
    /// last argument, defaulted where it can be made, and passes it on here.
    cZUNetDriverBase(QObject* parent, const char* name, UWORD numberOfParameters, const cBuiltUnderPollLock&);

    /// Sends `length` bytes as a parameter-0 message to every linked object. The caller holds the
    /// poll lock.
    void SendParameterMessage(const UBYTE* data, int length);
    /// Callers off the syscall thread hold the poll lock while they build and send.
    cZUNetMessage mOutgoing;

    /// Keeps the link answers apart before the object's own handling; a driver passes every message
    /// it does not take itself here.
    void EntrypointMessage(cZUNetMessage& message) override;
    void ConnectionTerminated(UWORD connectionId, bool lostComms) override;
    void SyncLinkRequested(UWORD connectionId, UWORD handle) override;
    /// True when a parameter-0 value from the network predates a change this driver sent: the
    /// driver drops it (and passes it on to nobody). Every driver asks for each value it takes, as
    /// the first one after a link's answer settles it. On the syscall thread.
    bool ValueSuperseded(const cZUNetMessage& message);
    /// True for a parameter-0 value of at least `length` bytes that this driver is to take. Any
    /// other method goes to the base's handling, a shorter value is traced and a superseded one
    /// dropped. On the syscall thread.
    bool TakesValue(cZUNetMessage& message, int length);

    /// The network side has stored a new value: asks for a notification unless one is pending.
    /// Any thread; call with no lock held.
    void NotifyValueFromNetwork();
    /// Emits the driver's `ValueChanged` for the value it holds now; on the driver's thread. Only
    /// objects that call `NotifyValueFromNetwork` need one.
    virtual void EmitValueChanged() { }
    /// What a change on the user side does before its signal.
    void TellListener()
    {
        if (mListener)
            mListener->DriverChanged(*this);
    }
    /// A change on the user side, in the one order every driver keeps: under the poll lock `store`
    /// compares and stores (true when the value changed) and, when it changed or `sendUnchanged`
    /// asks, `send` sends it, so that a unit value dispatched meanwhile cannot slip in between the
    /// two; then, with no lock held, the listener is told and `emit` signals, when it changed. A
    /// driver that never sends passes `nullptr` for `send` and takes no poll lock.
    template <typename tStore, typename tSend, typename tEmit>
    void StoreSendTell(tStore&& store, tSend&& send, tEmit&& emit, bool sendUnchanged = false)
    {
        bool changed = false;
        if constexpr (std::is_null_pointer_v<std::decay_t<tSend>>) {
            changed = store();
        } else {
            cPollLocker poll;
            changed = store();
            if (!changed && !sendUnchanged)
                return;
            send();
        }
        if (changed) {
            TellListener();
            emit();
        }
    }

private:
    friend class cDriverNotifier;

    /// A Sync link from an object to this driver whose value has not come yet. The object answers
    /// the request with its value as it processes it, and a change this driver sends meanwhile
    /// reaches the object after it and is passed on to every link but its sender's: the answer
    /// would leave the driver on a value the object no longer holds. So that answer is dropped and
    /// the value asked for again; changes and requests share one connection, so the new answer
    /// holds the change. Under the poll lock.
    struct sUnsettledLink {
        UWORD mConnectionId;
        UWORD mHandle;
        int mAnswersDue; // link requests whose answer (the delete-list request) has not come
        bool mChangeSent; // this driver sent it a change since the link was last asked for
        bool mDropUntilAnswer; // asked again: what comes before the answer is older than a change
    };
    sUnsettledLink* FindUnsettled(UWORD connectionId, UWORD handle);
    sUnsettledLink& Unsettled(UWORD connectionId, UWORD handle);
    void ForgetUnsettled(UWORD connectionId, UWORD handle);
    /// Remove, then add with Sync, each link of parameter 0 to the object: an object answers a
    /// link it already has with nothing.
    void AskAgain(UWORD connectionId, UWORD handle);
    /// Before a change goes out: marks the links it may overtake.
    void NoteChangeSent();
    std::vector<sUnsettledLink> mUnsettled;

    std::string mRequestedName;
    cDriverNotifier* mNotifier;
    std::atomic<bool> mNotificationPending { false };
    cDriverListener* mListener = nullptr;
};
