/*
 * Probes, on a thread of its own, whether something accepts TCP connections on one port of an
 * address. The probe owns a worker that it moves onto its thread; Start runs the thread and emits
 * StartSignal, which reaches the worker's Start on that thread, where the worker connects a socket
 * and arms a one-shot time-out. Whichever socket signal or time-out comes first ends the probe
 * through SetFinishedState, and the worker then drops its socket pointer so every later slot
 * returns at once. State and failure sit under a mutex for readers on other threads, and the
 * destructor joins the thread, which deletes the worker as it finishes.
 */
#include "ZUNet/QT/TestDottedIPAddress.h"

#include "ZUNet/Core/HandOver.h"
#include "ZUNet/QT/ConnectionBaseQt.h"
#include "ZUNet/QT/NetworkMetaTypes.h"
#include "ZUNet/QT/TestSettings.h"
#include "ZUNet/QT/ZUNetWire.h"

#include <QTcpSocket>
#include <QTimer>

namespace
{
constexpr quint16 kUnitTcpPort = ZUNetWire::kUnitTcpPort;
} // namespace

cTestDottedIPAddress::cTestDottedIPAddress(QObject* parent, const std::string& address)
    : QObject(parent)
{
    RegisterNetworkMetaTypes();
    const int timeout = ZUNetTestSettings::ProbeTimeout();
    const quint16 port = ZUNetTestSettings::ProbePort();
    // A time-out setting of 0 or less, or a port of 0, falls back to kTimeoutMs and the unit's TCP
    // port.
    mWorker
        = new cTestDottedIPAddressWorker(this, address, timeout > 0 ? timeout : kTimeoutMs, port ? port : kUnitTcpPort);
    mWorker->moveToThread(&mThread);
    // Deleted on its thread as that ends; the sanitizer learns that what the thread wrote, into this
    // probe too, comes before the join in the destructor.
    cTestDottedIPAddressWorker* worker = mWorker;
    // The direct connection runs the lambda on the finishing thread itself, so the worker and its
    // child socket are deleted on the thread they live on.
    connect(
        &mThread, &QThread::finished, &mThread,
        [this, worker] {
            delete worker;
            HandOverRelease(&mThread);
        },
        Qt::DirectConnection);
}

cTestDottedIPAddress::~cTestDottedIPAddress()
{
    // Start never ran, so the worker sits on a thread that never started and is still this
    // object's to delete.
    if (!mStarted) {
        delete mWorker; // never moved onto a running thread
        return;
    }
    mThread.quit();
    mThread.wait();
    HandOverAcquire(&mThread);
}

void cTestDottedIPAddress::Start()
{
    if (mStarted)
        return;
    mStarted = true;
    mThread.start(QThread::InheritPriority);
    // The worker lives on mThread, so this emit is queued and Start runs there once the thread's
    // event loop turns.
    Q_EMIT mWorker->StartSignal();
}

cTestDottedIPAddress::eState cTestDottedIPAddress::GetState() const
{
    std::lock_guard<std::mutex> locker(mStateLock);
    return mState;
}

cTestDottedIPAddress::eFailure cTestDottedIPAddress::GetFailure() const
{
    std::lock_guard<std::mutex> locker(mStateLock);
    return mFailure;
}

void cTestDottedIPAddress::SetFinishedState(eState state, eFailure failure)
{
    {
        std::lock_guard<std::mutex> locker(mStateLock);
        mState = state;
        // A failure reason is kept only for Failed; a Reachable probe always reports NoFailure.
        mFailure = state == Failed ? failure : NoFailure;
    }
    Q_EMIT FinishedSignal();
    // Waiters go on only after the signal, so one that deletes the probe never races the emit.
    {
        std::lock_guard<std::mutex> locker(mStateLock);
        mFinished = true;
    }
    mStateCondition.notify_all();
}

void cTestDottedIPAddress::WaitUntilFinished()
{
    std::unique_lock<std::mutex> locker(mStateLock);
    // Returns at once when the probe has already finished, and the predicate keeps a spurious
    // wake-up from returning early.
    mStateCondition.wait(locker, [this] { return mFinished; });
}

// ---------------------------------------------------------------------------------------------

cTestDottedIPAddressWorker::cTestDottedIPAddressWorker(
    cTestDottedIPAddress* probe, const std::string& address, int timeoutMs, quint16 port)
    : QObject(nullptr)
    , mProbe(probe)
    , mAddress(address)
    , mTimeoutMs(timeoutMs)
    , mPort(port)
{
    connect(this, &cTestDottedIPAddressWorker::StartSignal, this, &cTestDottedIPAddressWorker::Start);
}

void cTestDottedIPAddressWorker::Start()
{
    if (mStarted)
        return; // a probe runs once
    mStarted = true;
    mSocket = new QTcpSocket(this);
    connect(mSocket, &QTcpSocket::connected, this, &cTestDottedIPAddressWorker::TcpPingConnected);
    connect(mSocket, &QTcpSocket::disconnected, this, &cTestDottedIPAddressWorker::TcpPingDisconnected);
    connect(mSocket, &QTcpSocket::errorOccurred, this, &cTestDottedIPAddressWorker::AbortTcpPing);
    mSocket->connectToHost(QString::fromStdString(mAddress), mPort, QIODevice::ReadWrite);
    QTimer::singleShot(mTimeoutMs, Qt::CoarseTimer, this, &cTestDottedIPAddressWorker::TcpPingTimedOut);
}

void cTestDottedIPAddressWorker::TcpPingConnected()
{
    // A null socket means the probe has already finished, for example after a time-out, so a late
    // connect is ignored.
    if (!mSocket)
        return;
    mSocket->write(cConnectionBaseQt::GetByeMessage());
    mSocket->disconnectFromHost();
}

void cTestDottedIPAddressWorker::TcpPingDisconnected()
{
    if (!mSocket)
        return;
    // Cleared before reporting, so an error or the time-out that comes afterwards finds no socket
    // and does nothing.
    mSocket = nullptr;
    mProbe->SetFinishedState(cTestDottedIPAddress::Reachable);
}

void cTestDottedIPAddressWorker::AbortTcpPing()
{
    if (!mSocket)
        return;
    switch (mSocket->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        Fail(cTestDottedIPAddress::Refused);
        break;
    // The socket reports no route, a host that does not answer ARP and an unreachable network alike.
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::HostNotFoundError:
        Fail(cTestDottedIPAddress::Unreachable);
        break;
    case QAbstractSocket::SocketTimeoutError:
        Fail(cTestDottedIPAddress::TimedOut);
        break;
    default:
        Fail(cTestDottedIPAddress::OtherError);
        break;
    }
}

void cTestDottedIPAddressWorker::TcpPingTimedOut()
{
    // The timer is never cancelled; after the probe finishes it finds no socket and leaves the
    // result alone.
    if (mSocket)
        Fail(cTestDottedIPAddress::TimedOut);
}

void cTestDottedIPAddressWorker::Fail(cTestDottedIPAddress::eFailure failure)
{
    // mSocket is cleared before the report and the abort, so any signal the abort raises reaches
    // slots that return early.
    QTcpSocket* socket = mSocket;
    mSocket = nullptr;
    mProbe->SetFinishedState(cTestDottedIPAddress::Failed, failure);
    // A connect that completes after the time-out must not stay open without BYE.
    socket->abort();
}
