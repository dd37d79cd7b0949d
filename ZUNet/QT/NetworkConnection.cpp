/*
 * Runs the process-wide connection manager: a fixed table whose entry at index i serves connection
 * id i + 1 and holds an in-use flag, a generation number and the controller of the connection's
 * thread. Outgoing and incoming connections each take a free entry before their controller starts.
 * Every close ends in DisconnectAtIndex, reached by a direct or queued signal carrying the
 * generation seen when the close was asked for, so a stale request for a reused id does nothing.
 * mLock guards the table, mPendingLock the outgoing attempts, and mLostCommsLock the lost-comms
 * controllers.
 */
#include "ZUNet/QT/NetworkConnection.h"

#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"
#include "ZUNet/QT/ConnectionThreads.h"
#include "ZUNet/QT/NetworkMetaTypes.h"
#include "ZUNet/QT/ServerConnection.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <vector>

#include <unistd.h>

namespace
{
std::mutex gAllowInstanceMutex;
std::mutex gSingletonMutex;
// Cleared by AllowInstanceOf(false); while it is false, Instance returns null instead of creating
// or returning the manager.
bool gAllowInstanceOf = true;
// Atomic so that Instance can return an existing manager on its first check, before it takes
// gSingletonMutex.
std::atomic<cNetworkConnection*> gNetworkConnection { nullptr };

void InitialiseNetworkConnection()
{
    cNetworkConnection::Instance();
}

// Starting the syscall interface brings the manager up.
struct sInitialiserInstaller {
    // The installed initialiser only calls Instance, so creation through it still needs the main
    // thread.
    sInitialiserInstaller() { SetNetworkInitialiser(&InitialiseNetworkConnection); }
} gInitialiserInstaller;
} // namespace

void SetNetworkConnection(cNetworkConnection* connection)
{
    SetNetworkInterface(connection);
}

// False when no QCoreApplication exists, which makes Instance refuse to create and DeleteInstance
// refuse to delete.
bool cNetworkConnection::IsMainThread()
{
    QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void cNetworkConnection::AllowInstanceOf(bool allow)
{
    // The initialiser is registered here again. The flag then changes under gAllowInstanceMutex,
    // so this waits for any Instance call already in progress.
    SetNetworkInitialiser(&InitialiseNetworkConnection);
    std::lock_guard<std::mutex> locker(gAllowInstanceMutex);
    gAllowInstanceOf = allow;
}

cNetworkConnection* cNetworkConnection::Instance()
{
    // gAllowInstanceMutex is held for the whole call. The atomic is read once without
    // gSingletonMutex and again with it, so two callers racing to create the manager make only
    // one.
    std::lock_guard<std::mutex> allowLocker(gAllowInstanceMutex);
    if (!gAllowInstanceOf) {
        ZU_ERR("Network Connection access after destruction");
        return nullptr;
    }
    if (cNetworkConnection* existing = gNetworkConnection.load())
        return existing;
    std::lock_guard<std::mutex> singletonLocker(gSingletonMutex);
    if (cNetworkConnection* existing = gNetworkConnection.load())
        return existing;
    // A manager created here lives on the main thread, which is where its queued disconnects then
    // run.
    if (!IsMainThread()) {
        ZU_ERR("Attempting to create instance on non-main thread");
        return nullptr;
    }
    auto* created = new cNetworkConnection();
    gNetworkConnection.store(created);
    SetNetworkConnection(created);
    return created;
}

void cNetworkConnection::DeleteInstance()
{
    if (!IsMainThread()) {
        ZU_ERR("Attempting to delete instance on non-main thread");
        return;
    }
    // Order matters. The syscall interface stops pointing at the manager, mClosed makes
    // BeginAttempt refuse new outgoing attempts, and Uninitialise stops the connections. The
    // global is cleared before the lock drops, and the delete happens outside it.
    cNetworkConnection* doomed = nullptr;
    {
        std::lock_guard<std::mutex> locker(gSingletonMutex);
        doomed = gNetworkConnection.load();
        if (!doomed)
            return;
        if (GetNetworkInterface() == doomed)
            SetNetworkConnection(nullptr);
        {
            std::lock_guard<std::mutex> pendingLocker(doomed->mPendingLock);
            doomed->mClosed = true;
        }
        doomed->Uninitialise();
        gNetworkConnection.store(nullptr);
    }
    delete doomed;
}

cNetworkConnection::cNetworkConnection()
    : QObject(nullptr)
{
    RegisterNetworkMetaTypes();
    // Both signals reach DisconnectAtIndex. The direct one runs it at once in the emitting thread;
    // the queued one runs it later on the manager's own thread.
    connect(this, &cNetworkConnection::DisconnectAtIndexRightNow, this, &cNetworkConnection::DisconnectAtIndex,
        Qt::DirectConnection);
    connect(this, &cNetworkConnection::CallDisconnectAtIndex, this, &cNetworkConnection::DisconnectAtIndex,
        Qt::QueuedConnection);
}

cNetworkConnection::~cNetworkConnection()
{
    {
        std::lock_guard<std::mutex> locker(mPendingLock);
        mClosed = true;
    }
    // Also reached from DeleteInstance, after Uninitialise has already run there. The lost-comms
    // controllers are taken out under their lock and deleted outside it, receiver first.
    Uninitialise();
    cLostCommsSenderController* sender = nullptr;
    cLostCommsReceiverController* receiver = nullptr;
    {
        std::lock_guard<std::mutex> locker(mLostCommsLock);
        std::swap(sender, mLostCommsSender);
        std::swap(receiver, mLostCommsReceiver);
    }
    delete receiver;
    delete sender;
}

// ---------------------------------------------------------------------------------------------
// Connection ids

UWORD cNetworkConnection::AcquireNextAvaiableConnectionID()
{
    std::lock_guard<std::recursive_mutex> locker(mLock);
    // Takes the lowest free entry, so ids are reused. For example, after ids 1 and 2 are taken and
    // 1 is released, the next call returns 1 again with a new generation.
    for (int index = 0; index < ZUNET_MAX_CONNECTIONS; ++index) {
        sEntry& entry = mTable[index];
        if (entry.mInUse)
            continue;
        entry.mInUse = true;
        entry.mController = nullptr;
        // On wrap-around the generation skips kAnyGeneration, so no entry given out here matches
        // the wildcard that DisconnectAtIndex accepts for any generation.
        if (++mLastGeneration == kAnyGeneration)
            ++mLastGeneration;
        entry.mGeneration = mLastGeneration;
        ++mNumberOfConnections;
        Q_EMIT NumberOfConnectionsChanged(mNumberOfConnections);
        return UWORD(index + 1);
    }
    ZU_ERR("All availible connections are in use");
    return ZUNET_NO_CONNECTION;
}

void cNetworkConnection::ReleaseConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId)) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    std::lock_guard<std::recursive_mutex> locker(mLock);
    // A free entry is not released again, so the count cannot drop twice for one id.
    if (!mTable[connectionId - 1].mInUse) {
        ZU_ERR("Inconsistent state");
        return;
    }
    ReleaseEntry(UWORD(connectionId - 1));
}

void cNetworkConnection::ReleaseEntry(UWORD index)
{
    // Caller holds mLock and has checked the entry is in use.
    mTable[index] = sEntry();
    // Every caller checks mInUse first, so the count drops once per acquired entry.
    --mNumberOfConnections;
    Q_EMIT NumberOfConnectionsChanged(mNumberOfConnections);
}

bool cNetworkConnection::IsConnectionIDInUse(UWORD connectionId)
{
    if (!ValidId(connectionId))
        return false;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    return mTable[connectionId - 1].mInUse;
}

ULONG cNetworkConnection::GetConnectionGeneration(UWORD connectionId)
{
    // Invalid ids answer kAnyGeneration, which DisconnectAtIndex treats as matching any entry.
    if (!ValidId(connectionId))
        return kAnyGeneration;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    return mTable[connectionId - 1].mGeneration;
}

void cNetworkConnection::SetConnectionThreadAtIndex(cConnectionThreadControllerBase* controller, UWORD index)
{
    // Takes a zero-based table index, not a connection id. A mismatch between the controller and
    // the in-use flag is logged, but the controller is stored anyway.
    if (index >= ZUNET_MAX_CONNECTIONS) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    std::lock_guard<std::recursive_mutex> locker(mLock);
    sEntry& entry = mTable[index];
    if ((controller && !entry.mInUse) || (!controller && entry.mInUse))
        ZU_ERR("Inconsistent state");
    entry.mController = controller;
}

void cNetworkConnection::SetPendingClientConnectionThread(cClientConnectionThreadController* controller)
{
    std::lock_guard<std::mutex> locker(mPendingLock);
    // Only one pending client is tracked, and a second one replaces the first after the error is
    // logged. Every attempt is also kept in mAttempts.
    if (controller && mPendingClient)
        ZU_ERR("Pending thread already set");
    mPendingClient = controller;
}

void cNetworkConnection::AbortPendingClientConnection()
{
    std::lock_guard<std::mutex> locker(mPendingLock);
    // Aborts only this one pending attempt; AbortAttemptsAndWait reaches all of them.
    if (mPendingClient)
        mPendingClient->AbortPendingConnectionAttempt();
}

// False when the manager is closing: the caller must not start an attempt.
bool cNetworkConnection::BeginAttempt()
{
    std::lock_guard<std::mutex> locker(mPendingLock);
    // mStopping counts Uninitialise calls that are still aborting attempts, so starts are refused
    // during each of them, not only after the manager is closed.
    if (mClosed || mStopping > 0)
        return false;
    ++mAttemptsRunning;
    return true;
}

// The last thing an attempt does with the manager: once it returns, closing may delete it.
void cNetworkConnection::EndAttempt()
{
    std::lock_guard<std::mutex> locker(mPendingLock);
    --mAttemptsRunning;
    // Notified under the lock: the waiter may delete the manager as soon as it has the lock.
    mAttemptsEnded.notify_all();
}

void cNetworkConnection::AbortAttemptsAndWait()
{
    std::unique_lock<std::mutex> locker(mPendingLock);
    // A counter rather than a flag, so two overlapping calls cannot clear each other's refusal.
    ++mStopping;
    for (cClientConnectionThreadController* attempt : mAttempts)
        attempt->AbortPendingConnectionAttempt();
    // The wait releases mPendingLock while blocked, which lets each attempt take it in EndAttempt.
    // An attempt caught between BeginAttempt and joining mAttempts sees mStopping and aborts
    // itself.
    mAttemptsEnded.wait(locker, [this] { return mAttemptsRunning == 0; });
    --mStopping;
}

void cNetworkConnection::ConnectController(cConnectionThreadControllerBase* controller)
{
    // The generation is captured when connecting, so a disconnect report from this controller
    // names its own generation even after its entry has been reused.
    const ULONG generation = controller->GetGeneration();
    connect(controller, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this,
        [this, generation](UWORD connectionId) { ConnectionThreadHasDisconnected(connectionId, generation); });
}

// ---------------------------------------------------------------------------------------------
// Opening

UWORD cNetworkConnection::OutgoingRemoteConnection(const std::string& host)
{
    // On every path below, a successful BeginAttempt is matched by exactly one EndAttempt, and
    // that EndAttempt is the last use of the manager.
    if (!BeginAttempt()) {
        ZU_DIAG("Outgoing Remote Connection rejected: \"%s\"", host.c_str());
        return ZUNET_NO_CONNECTION;
    }
    const UWORD connectionId = AcquireNextAvaiableConnectionID();
    if (connectionId == ZUNET_NO_CONNECTION) {
        ZU_DIAG("Outgoing Remote Connection rejected: \"%s\"", host.c_str());
        EndAttempt();
        return ZUNET_NO_CONNECTION;
    }
    ZU_DIAG("Outgoing Remote Connection: %d - \"%s\"", connectionId, host.c_str());
    const UWORD index = UWORD(connectionId - 1);
    // The controller is not stored in the table yet, so sends to this id are dropped until it is.
    auto* controller = new cClientConnectionThreadController(connectionId, host);
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        controller->SetGeneration(mTable[index].mGeneration);
    }
    ConnectController(controller);
    controller->SetLinkEventHandler(this);
    controller->Start();
    SetPendingClientConnectionThread(controller);
    {
        std::lock_guard<std::mutex> locker(mPendingLock);
        mAttempts.push_back(controller);
        // Closing began after this attempt did, and may have aborted the others already.
        if (mStopping > 0)
            controller->AbortPendingConnectionAttempt();
    }
    // Whatever this wait ends with, IsSocketConnected then decides between storing the controller
    // and tearing it down.
    controller->WaitForSocketAttemptingConnection();
    bool stopping = false;
    {
        // Off the lists before anyone else can end and delete it.
        std::lock_guard<std::mutex> locker(mPendingLock);
        mAttempts.erase(std::remove(mAttempts.begin(), mAttempts.end(), controller), mAttempts.end());
        if (mPendingClient == controller)
            mPendingClient = nullptr;
        stopping = mStopping > 0;
    }

    // Connected while the manager stops: ended as failed, or it would outlive the table.
    if (controller->IsSocketConnected() && !stopping) {
        // Given the same thread as incoming controllers. DisconnectAtIndex compares that thread
        // with the current one to choose how to end the connection.
        if (QCoreApplication* application = QCoreApplication::instance())
            controller->moveToThread(application->thread());
        SetConnectionThreadAtIndex(controller, index);
        // A connection that dropped before it was stored has reported it to nobody.
        if (controller->WasDisconnectReported())
            Q_EMIT CallDisconnectAtIndex(index, false, controller->GetGeneration());
        EndAttempt();
        return connectionId;
    }

    ZU_DIAG("Unsuccessful Connection: %d, Code: %d, Resolved: %s - \"%s\"", connectionId,
        controller->GetSocketErrorValue(), controller->DidHostNameResolve() ? "True" : "False", host.c_str());
    // Its signals are cut first, so its own disconnect report cannot queue a close for the entry
    // about to be released.
    disconnect(controller, nullptr, this, nullptr);
    controller->DontRegisterForLostComms();
    delete controller; // joins its thread before the id can be given out again
    TellLostCommsClosed(connectionId); // a registration made before the thread stopped
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        ReleaseEntry(index);
    }
    EndAttempt();
    return ZUNET_NO_CONNECTION;
}

void cNetworkConnection::IncomingRemoteConnection(qintptr socketDescriptor)
{
    ZU_DIAG("Incoming Remote Connection");
    // Incoming connections take no BeginAttempt, so closing does not wait for them. They are
    // stored at once and stopped by Uninitialise's table sweep.
    const UWORD connectionId = AcquireNextAvaiableConnectionID();
    if (connectionId == ZUNET_NO_CONNECTION) {
        ::close(int(socketDescriptor)); // refused: the peer sees the connection closed
        return;
    }
    const UWORD index = UWORD(connectionId - 1);
    auto* controller = new cServerConnectionThreadController(connectionId, socketDescriptor);
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        controller->SetGeneration(mTable[index].mGeneration);
    }
    ConnectController(controller);
    controller->SetLinkEventHandler(this);
    if (QCoreApplication* application = QCoreApplication::instance())
        controller->moveToThread(application->thread());
    // Stored before its thread starts: the first message it receives may be answered at once, and
    // an answer for an id with no controller yet would be dropped.
    SetConnectionThreadAtIndex(controller, index);
    controller->Start();
}

// ---------------------------------------------------------------------------------------------
// Sending and receiving

void cNetworkConnection::SendNetworkMessage(const cZUNetMessage& message)
{
    if (!ValidId(message.mConnectionId))
        return;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    // The lookup and the send both happen under mLock, so DisconnectAtIndex cannot take the
    // controller out mid-send. Invalid ids and entries without a controller drop the message
    // silently.
    if (cConnectionThreadControllerBase* controller = mTable[message.mConnectionId - 1].mController)
        controller->SendNetworkMessage(message);
}

void cNetworkConnection::SendNetworkDatagramMessage(const cZUNetMessage& message)
{
    if (!ValidId(message.mConnectionId))
        return;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    if (cConnectionThreadControllerBase* controller = mTable[message.mConnectionId - 1].mController)
        controller->SendNetworkDatagramMessage(message);
}

void cNetworkConnection::SendNetworkDatagramMessage(const UBYTE* payload, UWORD length, UWORD connectionId)
{
    if (!ValidId(connectionId))
        return;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    if (cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController)
        controller->SendNetworkDatagramMessage(payload, length);
}

void cNetworkConnection::UtilityMessageReceived(const UBYTE* payload, UWORD length, UWORD connectionId)
{
    // Null or empty payloads are ignored. Only the keep-alive type is handled, and any other first
    // byte is logged.
    if (!payload || length < 1)
        return;
    if (payload[0] != ZUNetWire::kUtilityKeepAlive) {
        ZU_ERR("Unknown Util Message Received Byte[0] %d", payload[0]);
        return;
    }
    std::lock_guard<std::mutex> locker(mLostCommsLock);
    // Without an initialised lost-comms receiver, keep-alives are dropped.
    if (mLostCommsReceiver)
        mLostCommsReceiver->ReceivedMessage(connectionId);
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string cNetworkConnection::GetHostNameFromConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId))
        return std::string();
    std::lock_guard<std::recursive_mutex> locker(mLock);
    const sEntry& entry = mTable[connectionId - 1];
    // While DisconnectAtIndex is closing the entry, its controller is gone but mEndingHostName
    // still answers, so the name stays known while the close is reported.
    return entry.mController ? entry.mController->GetHostName() : entry.mEndingHostName;
}

std::string cNetworkConnection::GetHostStringFromConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId))
        return std::string();
    std::lock_guard<std::recursive_mutex> locker(mLock);
    cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController;
    return controller ? controller->GetHostDescription() : std::string();
}

cConnectionThreadControllerBase* cNetworkConnection::GetConnectionThreadFromConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId))
        return nullptr;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    return mTable[connectionId - 1].mController;
}

UWORD cNetworkConnection::GetConnectionIDFromHostName(const std::string& host)
{
    std::lock_guard<std::recursive_mutex> locker(mLock);
    // Returns the first entry by index whose host name matches exactly. Entries without a
    // controller, such as those still attempting or being closed, never match.
    for (int index = 0; index < ZUNET_MAX_CONNECTIONS; ++index) {
        cConnectionThreadControllerBase* controller = mTable[index].mController;
        if (controller && controller->GetHostName() == host)
            return UWORD(index + 1);
    }
    return ZUNET_NO_CONNECTION;
}

QHostAddress cNetworkConnection::GetRemoteAddressFromHostName(const std::string& host)
{
    // mLock is held across both the lookup and the use, so the controller found cannot be removed
    // in between. Because the mutex is recursive, the nested lookup can take it again.
    std::lock_guard<std::recursive_mutex> locker(mLock);
    const UWORD connectionId = GetConnectionIDFromHostName(host);
    if (connectionId == ZUNET_NO_CONNECTION)
        return QHostAddress();
    return mTable[connectionId - 1].mController->GetRemoteAddress();
}

QHostAddress cNetworkConnection::GetRemoteAddressFromConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId))
        return QHostAddress();
    std::lock_guard<std::recursive_mutex> locker(mLock);
    cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController;
    return controller ? controller->GetRemoteAddress() : QHostAddress();
}

UWORD cNetworkConnection::GetNumberOfConnections()
{
    std::lock_guard<std::recursive_mutex> locker(mLock);
    return mNumberOfConnections;
}

UWORD cNetworkConnection::FindConnection(const char* host)
{
    if (!host)
        return ZUNET_NO_CONNECTION;
    // An existing connection to the host is reused. Otherwise this blocks in
    // OutgoingRemoteConnection, which returns ZUNET_NO_CONNECTION on failure.
    const UWORD connectionId = GetConnectionIDFromHostName(host);
    if (connectionId != ZUNET_NO_CONNECTION)
        return connectionId;
    return OutgoingRemoteConnection(host);
}

bool cNetworkConnection::ConnectionExists(const char* host)
{
    return host && GetConnectionIDFromHostName(host) != ZUNET_NO_CONNECTION;
}

std::string cNetworkConnection::HostNameFromConnectionId(UWORD connectionId)
{
    return GetHostNameFromConnectionID(connectionId);
}

UWORD cNetworkConnection::NumberOfConnections()
{
    return GetNumberOfConnections();
}

// ---------------------------------------------------------------------------------------------
// Ending

void cNetworkConnection::DisconnectConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId)) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    ULONG generation;
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        // The generation is read when the close is queued. For example, if generation 7 is queued
        // but the entry is released and reacquired as 8 before DisconnectAtIndex runs, the
        // mismatch makes the close do nothing.
        generation = mTable[connectionId - 1].mGeneration;
    }
    Q_EMIT CallDisconnectAtIndex(UWORD(connectionId - 1), false, generation);
}

void cNetworkConnection::DisconnectFromHost(const std::string& host)
{
    ULONG generation = 0;
    UWORD connectionId;
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        connectionId = GetConnectionIDFromHostName(host);
        if (connectionId != ZUNET_NO_CONNECTION)
            generation = mTable[connectionId - 1].mGeneration;
    }
    if (connectionId == ZUNET_NO_CONNECTION) {
        ZU_ERR("Cannot find connection for host: %s", host.c_str());
        return;
    }
    Q_EMIT CallDisconnectAtIndex(UWORD(connectionId - 1), false, generation);
}

void cNetworkConnection::ConnectionThreadHasDisconnected(UWORD ConnectionID, ULONG Generation)
{
    if (!ValidId(ConnectionID))
        return;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    const sEntry& entry = mTable[ConnectionID - 1];
    // Reports from an older generation, or for an entry already taken out of the table, are
    // ignored.
    if (!entry.mController || entry.mGeneration != Generation)
        return;
    // Cut after the first report, so later reports from the same controller queue nothing more.
    disconnect(entry.mController, &cConnectionThreadControllerBase::ConnectionThreadDisconnected, this, nullptr);
    Q_EMIT CallDisconnectAtIndex(UWORD(ConnectionID - 1), false, Generation);
}

bool cNetworkConnection::IsTransmitStalled(UWORD connectionId, std::chrono::milliseconds limit)
{
    if (!ValidId(connectionId))
        return false;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    const cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController;
    return controller && controller->TCPLinkStalled(limit);
}

bool cNetworkConnection::LinkHasRoom(UWORD connectionId)
{
    // Invalid ids and entries without a controller report room, just as IsTransmitStalled reports
    // no stall for them.
    if (!ValidId(connectionId))
        return true;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    const cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController;
    return !controller || controller->TCPLinkHasRoom();
}

bool cNetworkConnection::SendBulk(UWORD connectionId, std::unique_ptr<cBulkSource>& source)
{
    if (!ValidId(connectionId))
        return false;
    std::lock_guard<std::recursive_mutex> locker(mLock);
    cConnectionThreadControllerBase* controller = mTable[connectionId - 1].mController;
    // Without a controller, SendBulk is never called, the source is left with the caller, and
    // false is returned.
    return controller && controller->SendBulk(source);
}

void cNetworkConnection::LostCommsForConnectionID(UWORD connectionId)
{
    if (!ValidId(connectionId)) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    std::string host;
    ULONG generation = 0;
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        const sEntry& entry = mTable[connectionId - 1];
        if (!entry.mController)
            return;
        host = entry.mController->GetHostName();
        entry.mController->SetHasLostComms(true);
        generation = entry.mGeneration;
    }
    // The direct signal runs DisconnectAtIndex in this thread before returning. The connection is
    // therefore already closed, with LostComms true, by the time LostComms is emitted.
    Q_EMIT DisconnectAtIndexRightNow(UWORD(connectionId - 1), true, generation);
    Q_EMIT LostComms(connectionId, host);
}

void cNetworkConnection::DisconnectAtIndex(UWORD Index, bool LostComms, ULONG Generation)
{
    if (Index >= ZUNET_MAX_CONNECTIONS) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    const UWORD connectionId = UWORD(Index + 1);
    cConnectionThreadControllerBase* controller = nullptr;
    std::string host;
    bool errorReported = false;
    int error = -1;

    {
        cPollLocker poll;
        {
            std::lock_guard<std::recursive_mutex> locker(mLock);
            sEntry& entry = mTable[Index];
            // kAnyGeneration matches whatever generation the entry holds; otherwise only the
            // requested generation matches. A second close for the same entry finds no controller
            // and returns.
            if (entry.mController && (Generation == kAnyGeneration || entry.mGeneration == Generation)) {
                // Out of the table at once, so nothing sends to it any more; the id stays in use
                // until its thread has stopped.
                controller = entry.mController;
                entry.mController = nullptr;
                host = controller->GetHostName();
                entry.mEndingHostName = host;
                errorReported = controller->WasSocketErrorReported();
                error = controller->GetSocketError();
            }
        }
        if (!controller)
            return;
        // Cut before the signals below, so no later report from this controller reaches the
        // manager.
        disconnect(controller, nullptr, this, nullptr);
        TellLostCommsClosed(connectionId);
        Q_EMIT ConnectionDisconnected(connectionId, host, errorReported, QAbstractSocket::SocketError(error));
        // Told while the name is still known: the system builder drops what it queued for the
        // unit by that name. Nothing can send to the connection or find it by name meanwhile.
        if (gRegistryRouter)
            gRegistryRouter->ConnectionTerminated(connectionId, LostComms);
        std::lock_guard<std::recursive_mutex> locker(mLock);
        // From here on the id resolves to no name, though its entry stays in use.
        mTable[Index].mEndingHostName.clear();
    }

    // Joined with no lock held: BYE may take a moment, and other connections carry on meanwhile.
    if (controller->thread() == QThread::currentThread() && IsMainThread() && controller->Thread()->isRunning()) {
        // The user interface's thread never waits for BYE: the connection's thread ends its links
        // on its own, and is joined once its worker has gone. The id stays in use until then.
        {
            std::lock_guard<std::recursive_mutex> locker(mLock);
            mClosing.push_back(controller);
        }
        // Queued, so FinishClose runs on the manager's thread only after the worker object's
        // destruction has fully returned. Quit then lets the connection's thread wind down.
        connect(
            controller->WorkerObject(), &QObject::destroyed, this,
            [this, controller, Index] { FinishClose(controller, Index); }, Qt::QueuedConnection);
        controller->Quit();
        return;
    }
    // A controller that belongs to this thread but did not take the deferred path is deleted at
    // once. Otherwise this thread joins the controller's thread, and deleteLater leaves the
    // object's deletion to its owning thread.
    if (controller->thread() == QThread::currentThread()) {
        delete controller;
    } else {
        controller->Quit();
        controller->Wait();
        controller->deleteLater(); // the object belongs to the main thread
    }
    TellLostCommsClosed(connectionId); // a registration the thread made before it stopped

    std::lock_guard<std::recursive_mutex> locker(mLock);
    // Released only if it is still in use and empty. Uninitialise may already have released it,
    // and a second release would drop the count twice.
    if (mTable[Index].mInUse && !mTable[Index].mController)
        ReleaseEntry(Index);
}

void cNetworkConnection::FinishClose(cConnectionThreadControllerBase* controller, UWORD index)
{
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        // Whichever of FinishClose and Uninitialise takes the controller out of mClosing deletes
        // it, so it is deleted only once.
        const auto closing = std::find(mClosing.begin(), mClosing.end(), controller);
        if (closing == mClosing.end())
            return; // shutdown has joined it already
        mClosing.erase(closing);
    }
    delete controller; // its worker is gone: the thread is ending, the wait is short
    TellLostCommsClosed(UWORD(index + 1));
    std::lock_guard<std::recursive_mutex> locker(mLock);
    if (mTable[index].mInUse && !mTable[index].mController)
        ReleaseEntry(index);
}

void cNetworkConnection::Uninitialise()
{
    // Attempts are aborted and waited for first, so none can store a controller in the table while
    // it is being swept.
    AbortAttemptsAndWait();
    std::vector<cConnectionThreadControllerBase*> stopping;
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        for (int index = 0; index < ZUNET_MAX_CONNECTIONS; ++index) {
            cConnectionThreadControllerBase* controller = mTable[index].mController;
            if (!controller)
                continue;
            disconnect(controller, nullptr, this, nullptr);
            // Released before its thread stops, so the id can be taken again while the old thread
            // is still winding down.
            ReleaseEntry(UWORD(index));
            controller->Quit();
            stopping.push_back(controller);
        }
    }
    for (cConnectionThreadControllerBase* controller : stopping) {
        // Joined after mLock has been released, so the table stays usable while each thread ends.
        controller->Wait();
        TellLostCommsClosed(controller->GetConnectionID());
        delete controller;
    }
    // Closes still ending their links are waited for too: nothing may outlive the manager.
    std::vector<cConnectionThreadControllerBase*> closing;
    {
        std::lock_guard<std::recursive_mutex> locker(mLock);
        closing.swap(mClosing);
    }
    for (cConnectionThreadControllerBase* controller : closing) {
        // Its worker may be gone already; a finish still queued for it finds nothing to do.
        controller->Wait();
        const UWORD id = controller->GetConnectionID();
        TellLostCommsClosed(id);
        delete controller;
        std::lock_guard<std::recursive_mutex> locker(mLock);
        // The entry may still be in use here, because the deferred close had not yet released it.
        if (mTable[id - 1].mInUse && !mTable[id - 1].mController)
            ReleaseEntry(UWORD(id - 1));
    }
}

// ---------------------------------------------------------------------------------------------
// Lost comms

void cNetworkConnection::InitialiseLostComms()
{
    // Main thread only, so both controllers and the signal connection are made on that thread.
    if (!IsMainThread()) {
        ZU_ERR("Must be called on main thread");
        return;
    }
    std::lock_guard<std::mutex> locker(mLostCommsLock);
    if (mLostCommsSender || mLostCommsReceiver) {
        ZU_ERR("Inconsistent state");
        return;
    }
    mLostCommsSender = new cLostCommsSenderController(this);
    mLostCommsReceiver = new cLostCommsReceiverController(this);
    // Low-TTL warnings from the receiver are re-emitted as the manager's own signal.
    connect(mLostCommsReceiver, &cLostCommsReceiverController::UnitLowTTLWarning, this,
        &cNetworkConnection::UnitLowTTLWarning);
}

void cNetworkConnection::UninitialiseLostComms()
{
    if (!IsMainThread()) {
        ZU_ERR("Must be called on main thread");
        return;
    }
    // Connections stop first, so none registers or reports a keep-alive to what is going away.
    Uninitialise();
    cLostCommsSenderController* sender = nullptr;
    cLostCommsReceiverController* receiver = nullptr;
    {
        std::lock_guard<std::mutex> locker(mLostCommsLock);
        // True when exactly one of the two exists; in that case both are still taken and deleted
        // below.
        if (!mLostCommsSender != !mLostCommsReceiver)
            ZU_ERR("Inconsistent state: %s,  %s", mLostCommsReceiver ? "Reciever Present" : "Reciever Null",
                mLostCommsSender ? "Sender Present" : "Sender Null");
        std::swap(sender, mLostCommsSender);
        std::swap(receiver, mLostCommsReceiver);
    }
    // Joined outside the lock: the receiver thread may be closing a lost connection right now.
    delete receiver;
    delete sender;
}

void cNetworkConnection::RegisterConnectionWithLostComms(UWORD connectionId)
{
    if (!ValidId(connectionId)) {
        ZU_ERR("Invalid Connection ID");
        return;
    }
    std::lock_guard<std::mutex> locker(mLostCommsLock);
    // Either controller may be absent, and each one present is told of the connection.
    if (mLostCommsSender)
        mLostCommsSender->NewUDPConnection(connectionId);
    if (mLostCommsReceiver)
        mLostCommsReceiver->NewUDPConnection(connectionId);
}

void cNetworkConnection::TellLostCommsClosed(UWORD connectionId)
{
    // May run more than once for a single close. The receiver is told before the sender.
    std::lock_guard<std::mutex> locker(mLostCommsLock);
    if (mLostCommsReceiver)
        mLostCommsReceiver->ConnectionClosed(connectionId);
    if (mLostCommsSender)
        mLostCommsSender->ConnectionClosed(connectionId);
}
