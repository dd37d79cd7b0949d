#include "tests/support/FakeNetwork.h"

#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"

#include <QStringList>

namespace
{
/// A copy that shares no data with the list a sending thread appends to: Qt's shared-data check
/// before an append is a relaxed read, which orders nothing against this thread's reads.
QVector<cZUNetMessage> DeepCopy(const QVector<cZUNetMessage>& messages)
{
    QVector<cZUNetMessage> copy;
    copy.reserve(messages.size());
    for (const cZUNetMessage& message : messages)
        copy.append(message);
    return copy;
}
} // namespace

cFakeNetwork::cFakeNetwork()
{
    SetNetworkInterface(this);
}

cFakeNetwork::~cFakeNetwork()
{
    // Uninstalls itself only when still installed, so a fake made later that already replaced it
    // stays in place.
    if (GetNetworkInterface() == this)
        SetNetworkInterface(nullptr);
}

UWORD cFakeNetwork::FindConnection(const char* host)
{
    std::lock_guard<std::mutex> locker(mMutex);
    // Every lookup is recorded, including those for unknown hosts, which answer
    // ZUNET_NO_CONNECTION.
    mFindRequests.append(QString::fromUtf8(host));
    return mConnections.value(QString::fromUtf8(host), ZUNET_NO_CONNECTION);
}

bool cFakeNetwork::ConnectionExists(const char* host)
{
    std::lock_guard<std::mutex> locker(mMutex);
    return mConnections.contains(QString::fromUtf8(host));
}

std::string cFakeNetwork::HostNameFromConnectionId(UWORD connectionId)
{
    std::lock_guard<std::mutex> locker(mMutex);
    for (auto it = mConnections.cbegin(); it != mConnections.cend(); ++it) {
        if (it.value() == connectionId)
            return it.key().toStdString();
    }
    // Reached while EndConnection has taken the host out of the table but is still telling the
    // router, so router callbacks can still name it.
    if (connectionId == mEndingConnectionId)
        return mEndingHost.toStdString();
    return std::string();
}

UWORD cFakeNetwork::NumberOfConnections()
{
    std::lock_guard<std::mutex> locker(mMutex);
    return UWORD(mConnections.size());
}

void cFakeNetwork::SendMessage(const cZUNetMessage& message)
{
    std::lock_guard<std::mutex> locker(mMutex);
    mSent.append(message);
}

void cFakeNetwork::SendDatagramMessage(const cZUNetMessage& message)
{
    std::lock_guard<std::mutex> locker(mMutex);
    mSentDatagrams.append(message);
}

void cFakeNetwork::AddConnection(const QString& host, UWORD connectionId)
{
    std::lock_guard<std::mutex> locker(mMutex);
    mConnections.insert(host, connectionId);
}

void cFakeNetwork::RemoveConnection(const QString& host)
{
    std::lock_guard<std::mutex> locker(mMutex);
    mConnections.remove(host);
}

void cFakeNetwork::EndConnection(const QString& host, bool lostComms)
{
    cPollLocker poll;
    UWORD connectionId = ZUNET_NO_CONNECTION;
    {
        // Out of the table first, so nothing finds it by name; its name is still given by id.
        std::lock_guard<std::mutex> locker(mMutex);
        connectionId = mConnections.value(host, ZUNET_NO_CONNECTION);
        // An unknown host ends nothing, and the router is not called.
        if (connectionId == ZUNET_NO_CONNECTION)
            return;
        mConnections.remove(host);
        mEndingHost = host;
        mEndingConnectionId = connectionId;
    }
    // The mutex is released before this call, so router code that calls back into lookups such as
    // HostNameFromConnectionId can take it again without deadlocking.
    if (gRegistryRouter)
        gRegistryRouter->ConnectionTerminated(connectionId, lostComms);
    std::lock_guard<std::mutex> locker(mMutex);
    mEndingHost.clear();
    mEndingConnectionId = ZUNET_NO_CONNECTION;
}

QVector<cZUNetMessage> cFakeNetwork::Sent() const
{
    std::lock_guard<std::mutex> locker(mMutex);
    return DeepCopy(mSent);
}

QVector<cZUNetMessage> cFakeNetwork::SentDatagrams() const
{
    std::lock_guard<std::mutex> locker(mMutex);
    return DeepCopy(mSentDatagrams);
}

QStringList cFakeNetwork::FindRequests() const
{
    std::lock_guard<std::mutex> locker(mMutex);
    return mFindRequests;
}

void cFakeNetwork::Clear()
{
    std::lock_guard<std::mutex> locker(mMutex);
    // The connection table stays; only the records of what was sent and asked for are dropped.
    mSent.clear();
    mSentDatagrams.clear();
    mFindRequests.clear();
}
