/*
 * Implements the registry and router. A free-handle ring and a name map track registered objects,
 * and a growable ring queues pooled copies of local messages. Posting threads take only the queue
 * lock, copy the message into a pooled buffer or take it over, then wake the dispatching thread,
 * possibly deferred by a thread-local wake batch. The dispatch loop pops messages one at a time
 * and delivers each under the recursive poll lock, which registrations and scans also take. The
 * registry answers its own handle for ticks, tocks and find requests, forwarding "unit/name" finds
 * to that unit's registry.
 */
#include "ZUNet/Core/RegistryRouter.h"

#include "ZUNet/Core/NetObject.h"
#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/SeekObject.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/SystemBuilder.h"
#include "ZUNet/Core/Trace.h"
#include "ZUNet/Core/ZUNetMethods.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// ---- message ring -------------------------------------------------------------------------

void cRegistryRouter::cMessageRing::Grow()
{
    // Doubling the ring copies the live items in queue order into slots 0 onward, so after the
    // swap the head is 0 and At(i) is still the i-th item: a full 4096 ring with head 4000 becomes
    // 8192 slots holding the same order.
    std::vector<sQueuedMessage> bigger(mItems.size() * 2);
    for (std::size_t i = 0; i < mCount; ++i)
        bigger[i] = At(i);
    mItems.swap(bigger);
    mHead = 0;
}

void cRegistryRouter::cMessageRing::PushBack(const sQueuedMessage& item)
{
    if (mCount == mItems.size())
        Grow();
    // The back slot is head plus count, wrapped: with head 4090, count 10 and 4096 slots, the item
    // lands in slot 4.
    mItems[(mHead + mCount) % mItems.size()] = item;
    ++mCount;
}

void cRegistryRouter::cMessageRing::PushFront(const sQueuedMessage& item)
{
    if (mCount == mItems.size())
        Grow();
    // Adding the size before subtracting one keeps the unsigned index from going below zero: head
    // 0 of 4096 becomes 4095.
    mHead = (mHead + mItems.size() - 1) % mItems.size();
    mItems[mHead] = item;
    ++mCount;
}

cRegistryRouter::sQueuedMessage cRegistryRouter::cMessageRing::PopFront()
{
    // Callers check Empty first.
    sQueuedMessage item = mItems[mHead];
    mHead = (mHead + 1) % mItems.size();
    --mCount;
    return item;
}

// ---- name map ----------------------------------------------------------------------------

cRegistryRouter::cNameMap::cNameMap(std::size_t buckets)
    : mBuckets(buckets)
{
}

ULONG cRegistryRouter::cNameMap::Hash(const char* name)
{
    ULONG h = 0;
    // Each char is widened through SBYTE, so bytes above 127 count as negative whatever char's
    // signedness; unsigned overflow just wraps. For "ab" the hash is 97 * 31 + 98 = 3105.
    for (const char* c = name; *c; ++c)
        h = h * 31U + static_cast<ULONG>(static_cast<SLONG>(static_cast<SBYTE>(*c)));
    return h;
}

cNetObject* cRegistryRouter::cNameMap::Find(const char* name) const
{
    const ULONG hash = Hash(name);
    const sBucket& bucket = mBuckets[hash % mBuckets.size()];
    // A null first key means the whole chain is empty, since Remove promotes a chained entry
    // whenever the first goes.
    if (!bucket.mFirst.mKey)
        return nullptr;
    if (bucket.mFirst.Is(hash, name))
        return bucket.mFirst.mObject;
    if (bucket.mMore) {
        for (const sEntry& entry : *bucket.mMore) {
            if (entry.Is(hash, name))
                return entry.mObject;
        }
    }
    return nullptr;
}

void cRegistryRouter::cNameMap::Append(sBucket& bucket, const sEntry& entry)
{
    // The inline first slot fills before anything spills; the heap vector is made only for a
    // chain's second entry.
    if (!bucket.mFirst.mKey) {
        bucket.mFirst = entry;
        return;
    }
    if (!bucket.mMore)
        bucket.mMore.reset(new std::vector<sEntry>());
    bucket.mMore->push_back(entry);
}

void cRegistryRouter::cNameMap::Insert(const char* key, cNetObject* object)
{
    const ULONG hash = Hash(key);
    // Only the key pointer is stored, so the string must outlive the entry; RegisterNetworkObject
    // passes the handle's own name slot.
    Append(mBuckets[hash % mBuckets.size()], sEntry { hash, key, object });
    ++mCount;
    // Grows when the count passes three quarters of the buckets: with 800 buckets the 601st name
    // (2404 > 2400) rebuilds into 1601. The stored hashes are reused, so no key is hashed again.
    if (mCount * 4 > mBuckets.size() * 3) {
        // Chains keep their order: each old chain is walked from its start.
        std::vector<sBucket> rebuilt(mBuckets.size() * 2 + 1);
        for (const sBucket& bucket : mBuckets) {
            if (!bucket.mFirst.mKey)
                continue;
            Append(rebuilt[bucket.mFirst.mHash % rebuilt.size()], bucket.mFirst);
            if (bucket.mMore) {
                for (const sEntry& entry : *bucket.mMore)
                    Append(rebuilt[entry.mHash % rebuilt.size()], entry);
            }
        }
        mBuckets.swap(rebuilt);
    }
}

void cRegistryRouter::cNameMap::Remove(const char* name)
{
    const ULONG hash = Hash(name);
    sBucket& bucket = mBuckets[hash % mBuckets.size()];
    if (!bucket.mFirst.mKey)
        return;
    if (bucket.mFirst.Is(hash, name)) {
        // Promoting the first chained entry keeps Find's early stop at an empty first slot
        // correct.
        if (bucket.mMore && !bucket.mMore->empty()) {
            bucket.mFirst = bucket.mMore->front();
            bucket.mMore->erase(bucket.mMore->begin());
        } else {
            bucket.mFirst = sEntry { 0, nullptr, nullptr };
        }
        --mCount;
        return;
    }
    if (!bucket.mMore)
        return;
    for (auto it = bucket.mMore->begin(); it != bucket.mMore->end(); ++it) {
        if (it->Is(hash, name)) {
            bucket.mMore->erase(it);
            --mCount;
            return;
        }
    }
}

// ---- router ------------------------------------------------------------------------------

cRegistryRouter::cRegistryRouter(const sZUNetMessagePoolConfig& poolConfig)
    : mNames(new char[ZUNET_MAX_HANDLE][ZUNET_MAX_NAME_LENGTH + 1]())
    , mObjects(new cNetObject*[ZUNET_MAX_HANDLE]())
    , mFreeHandles(new UWORD[ZUNET_MAX_HANDLE])
    , mMessagePool(new cZUNetMessagePool(poolConfig))
{
    // The free-handle ring starts as 1..ZUNET_MAX_HANDLE in order, so the first handles given are
    // 1, 2, 3; handle h owns name and object slot h - 1.
    for (ULONG i = 0; i < ZUNET_MAX_HANDLE; ++i)
        mFreeHandles[i] = static_cast<UWORD>(i + 1);
}

cRegistryRouter::~cRegistryRouter()
{
    // Queued messages go back with the length they were asked for, since that length picks their
    // pool.
    mTickScan.clear();
    mTockScan.clear();
    std::lock_guard<std::recursive_mutex> locker(mQueueLock);
    while (!mQueue.Empty()) {
        sQueuedMessage item = mQueue.PopFront();
        mMessagePool->ReturnZUNetMessage(item.mMessage, item.mAskedLength);
    }
    mQueueCount = 0;
}

UWORD cRegistryRouter::TakeHandle()
{
    // The free handles lie from the take position up to the release position, and take == release
    // means all are free. Taking stops one slot short of release, so at most ZUNET_MAX_HANDLE - 1
    // handles are out at once.
    const ULONG next = (mTakePosition + 1) % ZUNET_MAX_HANDLE;
    if (next == mReleasePosition) {
        ZU_ERR("Not enough handles available!");
        return ZUNET_NO_HANDLE;
    }
    const UWORD handle = mFreeHandles[mTakePosition];
    mTakePosition = next;
    return handle;
}

void cRegistryRouter::ReleaseHandle(UWORD handle)
{
    if (mReleasePosition == mTakePosition) {
        // Writing now would overwrite a handle never given out and let another be given twice.
        ZU_ERR("There are no used handles to release!");
        return;
    }
    mFreeHandles[mReleasePosition] = handle;
    // A freed handle joins the end of the free queue, so it is reissued only after every handle
    // already free.
    mReleasePosition = (mReleasePosition + 1) % ZUNET_MAX_HANDLE;
}

void cRegistryRouter::RegisterNetworkObject(cNetObject* object, const char* name)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    // Names up to ZUNET_MAX_NAME_LENGTH fit, since each slot has one more byte for the terminator.
    const std::size_t length = std::strlen(name);
    if (length > std::size_t(ZUNET_MAX_NAME_LENGTH)) {
        ZU_ERR("ObjectName length too long: %d", int(length));
        ZU_ERR("Name: \"%s\"", name);
        return;
    }
    const UWORD handle = TakeHandle();
    if (handle == ZUNET_NO_HANDLE) {
        ZU_ERR("Registry is full");
        return;
    }
    // The name is copied into the handle's slot before the duplicate check, because the map keeps
    // this very pointer as its key.
    char* slot = mNames[handle - 1];
    std::memcpy(slot, name, length + 1);
    if (mNameMap.Find(slot)) {
        // The rejected name stays in the slot until the handle is reissued, and GetObjectName
        // shows it.
        ReleaseHandle(handle);
        ZU_ERR("Net object name is not unique, %s", name);
        return;
    }
    mNameMap.Insert(slot, object);
    // The poll lock, held throughout, keeps the dispatcher from reaching the object before the
    // name map, its handle and mObjects all agree.
    object->YourHandleIs(handle, slot);
    mObjects[handle - 1] = object;
    mHandlesInUse.insert(handle);
}

void cRegistryRouter::RemoveFirst(std::vector<cNetObject*>& scan, cNetObject* object)
{
    // Only the first occurrence goes, so an object added to a scan twice stays in it once.
    auto it = std::find(scan.begin(), scan.end(), object);
    if (it != scan.end())
        scan.erase(it);
}

void cRegistryRouter::UnRegisterNetworkObject(cNetObject* object)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    const UWORD handle = object->GetHandle();
    // The slot must still point at this very object, so a second unregister, or one for an object
    // that never got a handle, does nothing.
    if (handle == 0 || handle > ZUNET_MAX_HANDLE || mObjects[handle - 1] != object)
        return;
    RemoveFirst(mTickScan, object);
    RemoveFirst(mTockScan, object);
    // Removal uses the slot string, the same pointer the map holds as key.
    mNameMap.Remove(mNames[handle - 1]);
    mObjects[handle - 1] = nullptr;
    mHandlesInUse.erase(handle);
    ReleaseHandle(handle);
}

void cRegistryRouter::AddObjectToScan(cNetObject* object)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    mTickScan.push_back(object);
}

void cRegistryRouter::AddObjectToTockScan(cNetObject* object)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    mTockScan.push_back(object);
}

UWORD cRegistryRouter::GetHandle(const char* name)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    cNetObject* object = mNameMap.Find(name);
    return object ? object->GetHandle() : ZUNET_NO_HANDLE;
}

const char* cRegistryRouter::GetObjectName(UWORD handle)
{
    // The registry's own handle has no name slot.
    if (handle == ZUNET_REGISTRY_HANDLE)
        return "";
    if (handle > ZUNET_MAX_HANDLE) {
        ZU_ERR("Invalid Handle %d", handle);
        return "";
    }
    // Slots are not cleared on unregister, so a freed handle still gives the last holder's name.
    return mNames[handle - 1];
}

cNetObject* cRegistryRouter::GetObject(UWORD handle)
{
    // Handle 0 and out-of-range handles, peers' included, give null instead of indexing outside
    // the table.
    if (handle == 0 || handle > ZUNET_MAX_HANDLE)
        return nullptr;
    return mObjects[handle - 1];
}

void cRegistryRouter::WakeSyscallThread()
{
    if (cSyscallWaitCondition* condition = gSyscallWaitCondition.load())
        condition->WakeAll();
}

namespace
{
struct sWakeBatchState {
    int mDepth = 0;
    bool mPending = false;
    ULONG mMessages = 0;
    ULONG mBytes = 0;
};
// Per thread, so one thread's batch never holds back another thread's wake-ups.
thread_local sWakeBatchState tWakeBatch;

void WakeDispatcher()
{
    if (cSyscallWaitCondition* condition = gSyscallWaitCondition.load())
        condition->WakeAll();
}
} // namespace

cRegistryRouter::cWakeBatch::cWakeBatch()
{
    ++tWakeBatch.mDepth;
}

cRegistryRouter::cWakeBatch::~cWakeBatch()
{
    // Only the outermost batch flushes; inner ones just lower the depth.
    if (--tWakeBatch.mDepth == 0)
        Flush();
}

void cRegistryRouter::cWakeBatch::Flush()
{
    sWakeBatchState& batch = tWakeBatch;
    // The counts reset even when nothing was held, but the dispatcher is woken only if some post
    // was.
    const bool pending = batch.mPending;
    batch.mPending = false;
    batch.mMessages = 0;
    batch.mBytes = 0;
    if (pending)
        WakeDispatcher();
}

bool cRegistryRouter::cWakeBatch::Holds(UWORD length)
{
    sWakeBatchState& batch = tWakeBatch;
    // Outside any batch the caller wakes the dispatcher itself.
    if (batch.mDepth == 0)
        return false;
    batch.mPending = true;
    ++batch.mMessages;
    batch.mBytes += length;
    // The counts include this message, so the 256th message, or the one that brings the bytes to
    // 128 KiB, ends the hold and makes the caller wake.
    if (batch.mMessages < kMostMessages && batch.mBytes < kMostBytes)
        return true;
    // Enough waits: the dispatcher starts on it while the rest of the batch is read.
    batch.mPending = false;
    batch.mMessages = 0;
    batch.mBytes = 0;
    return false;
}

void cRegistryRouter::PostLocalMessage(const cZUNetMessage& message)
{
    AddMessage(message, false);
    if (!cWakeBatch::Holds(message.mLength))
        WakeSyscallThread();
}

void cRegistryRouter::PostLocalMessage(cZUNetMessage&& message)
{
    // The length is saved first because the take-over may empty `message` before Holds is asked.
    const UWORD length = message.mLength;
    AddMessage(message, false, &message);
    if (!cWakeBatch::Holds(length))
        WakeSyscallThread();
}

void cRegistryRouter::PrependLocalMessage(const cZUNetMessage& message)
{
    // A prepend always wakes at once, ignoring any batch.
    AddMessage(message, true);
    WakeSyscallThread();
}

void cRegistryRouter::AddMessage(const cZUNetMessage& message, bool atFront, cZUNetMessage* takeFrom)
{
    bool report = false;
    {
        std::lock_guard<std::recursive_mutex> locker(mQueueLock);
        // Read before a take-over empties the message.
        const UWORD length = message.mLength;
        // A take-over moves a large message's buffer into a pooled message; otherwise a buffer
        // sized for `length` is fetched and the message is copied in.
        cZUNetMessage* pooled
            = takeFrom ? mMessagePool->TakeOverZUNetMessage(*takeFrom) : mMessagePool->GetZUNetMessage(length);
        if (pooled) {
            if (!takeFrom)
                *pooled = message;
            // The asked length travels with the item, so the buffer returns to the pool it came
            // from.
            const sQueuedMessage item { pooled, length };
            if (atFront)
                mQueue.PushFront(item);
            else
                mQueue.PushBack(item);
            mQueueCount.fetch_add(1);
            return;
        }
        // Only the first pool failure reports; this and later messages are dropped.
        report = !mPoolsFullReported;
        mPoolsFullReported = true;
    }
    // Outside the queue lock: the report asks the system builder, whose lock comes first.
    if (report)
        ReportPoolsFull(message);
}

void cRegistryRouter::ReportPoolsFull(const cZUNetMessage& message)
{
    ZU_ERR("Message Pools Full, Length: %d,  CID:%d, S:%d, D:%d, M:%d", message.mLength, message.mConnectionId,
        message.mSource, message.mDestination, message.mMethod);
    if (message.mSource != 0) {
        if (cNetObject* source = GetObject(message.mSource))
            ZU_ERR("Possible Local Source = 0x%X :- \"%s\"", message.mSource, source->GetName());
    }
    if (message.mDestination != 0) {
        if (cNetObject* destination = GetObject(message.mDestination))
            ZU_ERR("Possible Local Destination = 0x%X :- \"%s\"", message.mDestination, destination->GetName());
    }
    if (cSystemBuilder* builder = gSystemBuilder) {
        if (builder->IsBusy()) {
            ZU_ERR("SysBuild is busy. Current link is:");
            builder->ReportCurrentLinkAsAnError();
        }
        ZU_ERR("SysBuild LinkPerformance:-  Requested: %lu   Made: %lu   Queued: %lu",
            static_cast<unsigned long>(builder->GetRequested()), static_cast<unsigned long>(builder->GetMade()),
            static_cast<unsigned long>(builder->GetQueued()));
    }
}

void cRegistryRouter::SendLocalMessage(cZUNetMessage& message)
{
    // Runs the handler at once on the caller's thread, bypassing the queue.
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    Dispatch(message);
}

void cRegistryRouter::Dispatch(cZUNetMessage& message)
{
    // The registry's own handle is served here, not through the object table.
    if (message.mDestination == ZUNET_REGISTRY_HANDLE) {
        EntrypointMessage(message);
        return;
    }
    // Destinations come from peers too: anything outside the handle table is dropped.
    if (cNetObject* object = GetObject(message.mDestination))
        object->EntrypointMessage(message);
}

void cRegistryRouter::SyscallPoll()
{
    SyscallPollAtMost(-1);
}

int cRegistryRouter::SyscallPollAtMost(int maximum)
{
    int dispatched = 0;
    std::unique_lock<std::recursive_mutex> queueLocker(mQueueLock);
    // A negative maximum means no limit. Clearing mSyscallPollCanRun stops the loop between
    // messages and keeps the rest queued.
    while (mSyscallPollCanRun.load() && !mQueue.Empty() && (maximum < 0 || dispatched < maximum)) {
        sQueuedMessage item = mQueue.PopFront();
        mQueueCount.fetch_sub(1);
        // Dropping the queue lock before taking the poll lock keeps one order, poll lock then
        // queue lock, because handlers post while holding the poll lock; it also lets other
        // threads post during dispatch.
        queueLocker.unlock();
        {
            std::lock_guard<std::recursive_mutex> pollLocker(mPollLock);
            Dispatch(*item.mMessage);
        }
        ++dispatched;
        queueLocker.lock();
        // The buffer goes back only after its handler returns, under the queue lock again.
        mMessagePool->ReturnZUNetMessage(item.mMessage, item.mAskedLength);
    }
    return dispatched;
}

void cRegistryRouter::SetSyscallPollCanRun(bool canRun)
{
    mSyscallPollCanRun.store(canRun);
    // A dispatcher asleep with messages waiting must look again.
    if (canRun)
        WakeSyscallThread();
}

ULONG cRegistryRouter::GetNumberOfMessagesInBuffer()
{
    // The atomic count gives the backlog without the queue lock.
    return mQueueCount.load();
}

void cRegistryRouter::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    std::lock_guard<std::recursive_mutex> locker(mPollLock);
    // A copy: an object told may end or start others. Most processes hold few objects, and
    // connections end often: the copy lives on the stack then.
    constexpr std::size_t kFew = 64;
    UWORD few[kFew];
    std::vector<UWORD> many;
    const UWORD* handles = few;
    // With 64 or fewer registered handles the copy stays in the stack array; 65 or more use the
    // vector.
    const std::size_t count = mHandlesInUse.size();
    if (count <= kFew) {
        std::copy(mHandlesInUse.begin(), mHandlesInUse.end(), few);
    } else {
        many.assign(mHandlesInUse.begin(), mHandlesInUse.end());
        handles = many.data();
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Each handle is looked up again, so an object unregistered by an earlier callback is
        // skipped.
        if (cNetObject* object = mObjects[handles[i] - 1])
            object->ConnectionTerminated(connectionId, lostComms);
    }
}

void cRegistryRouter::EntrypointMessage(cZUNetMessage& message)
{
    switch (message.mMethod) {
    case M_REG_TICK:
        RegistryTick();
        break;
    case M_REG_TOCK:
        RegistryTock();
        break;
    case M_REG_FIND_OBJECT:
        FindObject(message);
        break;
    case M_TEST_PRINT_REGISTRY:
        PrintRegistry();
        break;
    case M_TEST_PRINT_MESS_POOLS:
        PrintMesspools();
        break;
    case M_REG_DO_WORK:
        RegistryDoAudioWork();
        break;
    default:
        ZU_ERR("Reg EntrypointMessage unknown method 0x%X, Message->mSource = 0x%X, Message->mConnectionId = 0x%X",
            message.mMethod, message.mSource, message.mConnectionId);
        break;
    }
}

void cRegistryRouter::RegistryTick()
{
    // By index: a tick may make objects join the scan.
    for (std::size_t i = 0; i < mTickScan.size(); ++i)
        mTickScan[i]->ActionTick();
    // After every tick a tock addressed to the registry itself is sent, so the tock scan runs when
    // that message is dispatched, not inside this tick.
    mRegMessage.SetLength(0);
    mRegMessage.SetAddress(ZUNET_LOCAL_CONNECTION, ZUNET_REGISTRY_HANDLE, ZUNET_REGISTRY_HANDLE, M_REG_TOCK);
    SyscallSendMessage(mRegMessage);
}

void cRegistryRouter::RegistryTock()
{
    for (std::size_t i = 0; i < mTockScan.size(); ++i)
        mTockScan[i]->ActionTock();
}

void cRegistryRouter::FindObject(cZUNetMessage& request)
{
    // A local seeker matches replies to its requests by knowing which we answered ourselves and
    // which went out over a connection.
    cSeekObject* seeker = nullptr;
    // Only a local request's source can be a seeker; a remote source is a handle on the peer.
    if (request.mConnectionId == ZUNET_LOCAL_CONNECTION)
        seeker = dynamic_cast<cSeekObject*>(GetObject(request.mSource));
    auto handled = [seeker](UWORD forwardedConnectionId) {
        if (seeker)
            seeker->RegistryHandledFindRequest(forwardedConnectionId);
    };

    auto reply = [this, &handled, &request](UWORD method, UWORD handle) {
        // Every direct reply tells the seeker it was answered locally before the reply is sent.
        handled(ZUNET_LOCAL_CONNECTION);
        if (method == M_REPLY_OK) {
            // Success carries the found handle as two bytes at offset 0; failure carries no data.
            mRegMessage.SetLength(2);
            mRegMessage.SetDataBufferUWORD(handle, 0);
        } else {
            mRegMessage.SetLength(0);
        }
        mRegMessage.SetAddress(request.mConnectionId, request.mSource, ZUNET_REGISTRY_HANDLE, method);
        SyscallSendMessage(mRegMessage);
    };

    // Data that is not a valid string fails without being read as a path.
    if (!ZU_CHECK_STRING(request, 0)) {
        reply(M_REPLY_FAIL, 0);
        return;
    }
    const char* path = request.GetDataBufferString(0);
    if (const char* slash = std::strchr(path, '/')) {
        // Only our own objects may make us reach out through a connection: forwarding a peer's
        // request would open connections on its behalf and send the answer to the wrong handle.
        if (request.mConnectionId != ZUNET_LOCAL_CONNECTION) {
            ZU_ERR("Find request for \"%s\" from connection %d refused", path, request.mConnectionId);
            reply(M_REPLY_FAIL, 0);
            return;
        }
        // A search given up while its request waited here (its unit lost, its command dropped) must
        // not open a connection to that unit again.
        if (seeker && !seeker->WantsOldestFindRequest()) {
            reply(M_REPLY_FAIL, 0);
            return;
        }
        // The path splits at the first slash: "unitA/mixer/gain" gives unit "unitA" and sends
        // "mixer/gain" on.
        const std::string unit(path, static_cast<std::size_t>(slash - path));
        const UWORD connectionId = NetworkFindConnection(unit.c_str());
        if (connectionId == ZUNET_NO_CONNECTION) {
            reply(M_REPLY_FAIL, 0);
            return;
        }
        const char* rest = slash + 1;
        // The length counts the terminator: "mixer/gain" is 10 characters and 11 bytes.
        mForwardMessage.SetLength(static_cast<UWORD>(std::strlen(rest) + 1));
        mForwardMessage.SetDataBufferString(rest, 0);
        // Addressed to the far registry with the seeker as source, so the far side replies
        // straight to the seeker's handle.
        mForwardMessage.SetAddress(connectionId, request.mDestination, request.mSource, request.mMethod);
        // The seeker learns which connection took its request, so it can match the reply that
        // comes back over it.
        handled(connectionId);
        SendNetworkMessage(mForwardMessage);
        return;
    }
    // Without a slash, the name is looked up in this registry only.
    cNetObject* object = mNameMap.Find(path);
    if (object)
        reply(M_REPLY_OK, object->GetHandle());
    else
        reply(M_REPLY_FAIL, 0);
}

void cRegistryRouter::PrintMesspools()
{
    // Append mode keeps earlier printouts in the file.
    std::FILE* file = std::fopen("Messpools.txt", "a");
    if (!file) {
        ZU_ERR("Could not open Messpools.txt for writing");
        return;
    }
    char timeText[64];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(timeText, sizeof(timeText), "%H:%M:%S %d/%m/%Y", &local);
    std::fprintf(file, "-------------------Messpools Printout: %s\n", timeText);

    // Copies are taken under the queue lock and printed after it, so posting threads do not wait
    // while the file is written.
    std::vector<cZUNetMessage> copy;
    {
        std::lock_guard<std::recursive_mutex> locker(mQueueLock);
        copy.reserve(mQueue.Size());
        for (std::size_t i = 0; i < mQueue.Size(); ++i)
            copy.push_back(*mQueue.At(i).mMessage);
    }

    auto objectText = [this](UWORD handle) -> std::string {
        if (handle == ZUNET_REGISTRY_HANDLE)
            return "Registry";
        if (handle > ZUNET_MAX_HANDLE)
            return "INVALID_HANDLE";
        if (cNetObject* object = GetObject(handle))
            return object->GetName();
        return "NULL Object - Handle " + std::to_string(handle);
    };

    for (const cZUNetMessage& message : copy) {
        std::string methodText;
        // The adjusted value is the offset within the method's range: PARAMETER_BASE + 3 prints 3.
        int adjusted = message.mMethod;
        if (const char* name = CommonMethodName(message.mMethod)) {
            methodText = std::string("Is: ") + name;
        } else if (message.mMethod < NON_PARAMETER_BASE) {
            methodText = "unspecified base method";
        } else if (message.mMethod < PARAMETER_BASE) {
            methodText = "NON_PARAMETER_BASE method";
            adjusted = message.mMethod - NON_PARAMETER_BASE;
        } else {
            methodText = "PARAMETER_BASE method";
            adjusted = message.mMethod - PARAMETER_BASE;
        }
        // Remote sources are the peer's handles, so they are not looked up here.
        const std::string source = message.mConnectionId == ZUNET_LOCAL_CONNECTION
            ? objectText(message.mSource)
            : "Remote Object - Handle " + std::to_string(message.mSource);
        const std::string destination = objectText(message.mDestination);
        std::fprintf(file,
            "Message - Connection ID: %d   RawMethod: %d  Adjusted: %d  %s   Length: %d   Source: \"%s\"   "
            "Destination: \"%s\"\n",
            message.mConnectionId, message.mMethod, adjusted, methodText.c_str(), message.mLength, source.c_str(),
            destination.c_str());
    }
    std::time_t end = std::time(nullptr);
    localtime_r(&end, &local);
    std::strftime(timeText, sizeof(timeText), "%H:%M:%S %d/%m/%Y", &local);
    std::fprintf(file, "----------------------------------End: %s\n", timeText);
    std::fclose(file);
}
