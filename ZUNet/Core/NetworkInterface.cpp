/*
 * Forwards the object core's network calls to whichever cNetworkInterface is installed. When none
 * is installed, each call gives a fixed answer (no connection, false, an empty name or zero) or
 * does nothing. The interface and initialiser pointers are atomics, so any thread may swap or read
 * them; each call loads the pointer once and uses that copy. Link-room wakers sit in a
 * mutex-guarded map keyed by rising ids: a sender adds one, later removes it by id, and
 * NotifyLinkRoom calls whichever are registered.
 */
#include "ZUNet/Core/NetworkInterface.h"

#include <atomic>
#include <map>
#include <mutex>

namespace
{
std::atomic<cNetworkInterface*> gNetwork { nullptr };
std::atomic<tNetworkInitialiser> gInitialiser { nullptr };

struct sRoomWakers {
    std::mutex mMutex;
    std::map<int, tLinkRoomWaker> mWakers;
    // Ids start at 1 and only count up, so removing a waker does not free its id for another.
    int mNextId = 1;
};

sRoomWakers& RoomWakers()
{
    // Allocated once and never deleted, so adds, removals and notifies made during static teardown
    // still find a live map and mutex.
    static auto* wakers = new sRoomWakers;
    return *wakers;
}
} // namespace

void SetNetworkInterface(cNetworkInterface* network)
{
    gNetwork.store(network);
}

cNetworkInterface* GetNetworkInterface()
{
    return gNetwork.load();
}

void SetNetworkInitialiser(tNetworkInitialiser initialiser)
{
    gInitialiser.store(initialiser);
}

void NetworkInitialise()
{
    if (tNetworkInitialiser initialiser = gInitialiser.load())
        initialiser();
}

UWORD NetworkFindConnection(const char* host)
{
    cNetworkInterface* network = gNetwork.load();
    return network ? network->FindConnection(host) : ZUNET_NO_CONNECTION;
}

bool DoesNetworkConnectionExist(const char* host)
{
    cNetworkInterface* network = gNetwork.load();
    return network ? network->ConnectionExists(host) : false;
}

std::string NetworkGetHostNameFromConnId(UWORD connectionId)
{
    cNetworkInterface* network = gNetwork.load();
    return network ? network->HostNameFromConnectionId(connectionId) : std::string();
}

UWORD NetworkGetNumberOfConnections()
{
    cNetworkInterface* network = gNetwork.load();
    return network ? network->NumberOfConnections() : 0;
}

void SendNetworkMessage(const cZUNetMessage& message)
{
    if (cNetworkInterface* network = gNetwork.load())
        network->SendMessage(message);
}

void SendNetworkDatagramMessage(const cZUNetMessage& message)
{
    if (cNetworkInterface* network = gNetwork.load())
        network->SendDatagramMessage(message);
}

bool NetworkLinkHasRoom(UWORD connectionId)
{
    // Local messages never pass through a link, so they never wait for room.
    if (connectionId == ZUNET_LOCAL_CONNECTION)
        return true;
    cNetworkInterface* network = gNetwork.load();
    // With no interface installed the answer is true, so a bulk sender does not sleep waiting for
    // a link that does not exist.
    return !network || network->LinkHasRoom(connectionId);
}

bool NetworkSendBulk(UWORD connectionId, std::unique_ptr<cBulkSource>& source)
{
    // A null source or the local connection fails at once, leaving the caller's source untouched.
    if (connectionId == ZUNET_LOCAL_CONNECTION || !source)
        return false;
    cNetworkInterface* network = gNetwork.load();
    return network && network->SendBulk(connectionId, source);
}

int AddLinkRoomWaker(tLinkRoomWaker waker)
{
    sRoomWakers& wakers = RoomWakers();
    std::lock_guard<std::mutex> locker(wakers.mMutex);
    // Post-increment: the first call returns 1, the next 2.
    const int id = wakers.mNextId++;
    wakers.mWakers.emplace(id, std::move(waker));
    return id;
}

void RemoveLinkRoomWaker(int id)
{
    sRoomWakers& wakers = RoomWakers();
    std::lock_guard<std::mutex> locker(wakers.mMutex);
    wakers.mWakers.erase(id);
}

void NotifyLinkRoom()
{
    // Called under the mutex, so a waker removed is never called afterwards. Wakers only set a
    // flag and notify under their own lock.
    sRoomWakers& wakers = RoomWakers();
    std::lock_guard<std::mutex> locker(wakers.mMutex);
    for (const auto& entry : wakers.mWakers)
        entry.second();
}
