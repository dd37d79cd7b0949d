#pragma once

#include "ZUNet/Core/ZUNetMessage.h"

#include <functional>
#include <memory>
#include <string>

/// A bulk reply (a configuration download) that a connection's link pulls on its own thread,
/// message after message, while its queue is short: the sender hands the whole reply over once
/// instead of queueing each message and waiting for room, and the link never waits for the sender.
/// The link drops it, unfinished, when the connection ends.
class cBulkSource
{
public:
    virtual ~cBulkSource() = default;
    /// The most data bytes one of its messages holds.
    virtual UWORD MostDataLength() const = 0;
    /// Sets the next message's address, method and data length in `message` (whose data buffer
    /// is left alone) and writes its data to `data`, which has room for `MostDataLength()` bytes.
    /// False once the last message was given. Called on the link's thread, without its locks.
    virtual bool Next(cZUNetMessage& message, UBYTE* data) = 0;
    /// As `Next` for up to `most` messages at once, into `messages[i]` and `data[i]`; returns how
    /// many were given, fewer than `most` only once the last was. The default asks `Next` for each;
    /// a source that reads a file reads for all of them at once.
    virtual int NextMany(cZUNetMessage* messages, UBYTE* const* data, int most)
    {
        int given = 0;
        while (given < most && Next(messages[given], data[given]))
            ++given;
        return given;
    }
};

/// What the object core needs of the connection manager. The manager installs itself with
/// `SetNetworkInterface`; tests install a fake. Without one, sends are dropped and lookups fail.
class cNetworkInterface
{
public:
    virtual ~cNetworkInterface() = default;
    /// Id of the connection to `host`, opening one when needed (may block); 0xFFFF on failure.
    virtual UWORD FindConnection(const char* host) = 0;
    virtual bool ConnectionExists(const char* host) = 0;
    virtual std::string HostNameFromConnectionId(UWORD connectionId) = 0;
    virtual UWORD NumberOfConnections() = 0;
    virtual void SendMessage(const cZUNetMessage& message) = 0;
    virtual void SendDatagramMessage(const cZUNetMessage& message) = 0;
    /// False while the connection's link holds so much unsent that bulk senders should wait; the
    /// link then calls `NotifyLinkRoom` once it has written enough.
    virtual bool LinkHasRoom(UWORD /*connectionId*/) { return true; }
    /// Hands `source` to the connection's link, which then sends its messages behind whatever
    /// is queued; false, leaving `source` with the caller, when the link cannot pull.
    virtual bool SendBulk(UWORD /*connectionId*/, std::unique_ptr<cBulkSource>& /*source*/) { return false; }
};

void SetNetworkInterface(cNetworkInterface* network);
cNetworkInterface* GetNetworkInterface();

/// Called by `InitialiseSyscall`; the connection manager's layer installs it so that starting
/// the network brings the manager up.
using tNetworkInitialiser = void (*)();
void SetNetworkInitialiser(tNetworkInitialiser initialiser);
void NetworkInitialise();

UWORD NetworkFindConnection(const char* host);
bool DoesNetworkConnectionExist(const char* host);
std::string NetworkGetHostNameFromConnId(UWORD connectionId);
UWORD NetworkGetNumberOfConnections();
void SendNetworkMessage(const cZUNetMessage& message);
void SendNetworkDatagramMessage(const cZUNetMessage& message);
/// True for local messages (connection 0), without a network, and while the link has room. When
/// false, the link calls `NotifyLinkRoom` once it has room again.
bool NetworkLinkHasRoom(UWORD connectionId);
/// `cNetworkInterface::SendBulk`; false for local messages and without a network.
bool NetworkSendBulk(UWORD connectionId, std::unique_ptr<cBulkSource>& source);

/// Bulk senders sleep while their links are full; a link wakes them through these instead of
/// their polling. `waker` is called on a link's thread with none of the link's locks held, and
/// not after `RemoveLinkRoomWaker` returns.
using tLinkRoomWaker = std::function<void()>;
int AddLinkRoomWaker(tLinkRoomWaker waker);
void RemoveLinkRoomWaker(int id);
/// A link that a bulk sender found full has room again: calls every waker.
void NotifyLinkRoom();
