/*
 * Resolves object paths to a connection id and handle, answering each search from a ring cache,
 * from the local registry's name table, or by a find request to the registry, and hands the result
 * to FoundObject. Every request is logged in mRepliesDue under mRepliesMutex with a sequence
 * number. Answers the object makes itself are posted to its own queue as three-byte M_REPLY_OK
 * messages holding the handle and the sequence's low byte. Registry replies are matched in the
 * order the registry took the requests. mSeekBusy and mSearchSequence mark the one search whose
 * reply reaches FoundObject; when a connection ends, its forwarded requests are dropped and a
 * marker fences off replies from it that are already queued.
 */
#include "ZUNet/Core/SeekObject.h"

#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <algorithm>
#include <cstring>

// ---- handle cache --------------------------------------------------------------------------

cObjectHandleCache::cObjectHandleCache(UWORD size)
    : mSize(size)
{
}

// Indices at or past the entries taken so far read as one shared default item, with mValid 0, so
// callers can walk 0..Size()-1 before the ring is full.
const cObjectHandleCache::sObjectHandleCacheItem& cObjectHandleCache::Item(UWORD index) const
{
    static const sObjectHandleCacheItem kNotTaken;
    return index < mItems.size() ? mItems[index] : kNotTaken;
}

// Stores the answer in slot mNextSlot, overwriting the oldest entry once the ring holds mSize
// entries; with size 3 the slots are taken as 0, 1, 2, then 0 again. A zero-size cache or an
// overlong path stores nothing.
void cObjectHandleCache::AddObjectToCache(const char* path, UWORD connectionId, UWORD handle)
{
    if (mSize == 0 || std::strlen(path) > std::size_t(ZUNET_MAX_PATH_LENGTH))
        return;
    // mNextSlot equals the entry count only until the ring wraps; after that it is below it and an
    // existing entry is reused.
    if (mNextSlot == mItems.size()) {
        // Still filling the ring: it grows towards its size, never past it.
        if (mItems.size() == mItems.capacity())
            mItems.reserve(std::min<std::size_t>(mSize, std::max<std::size_t>(4, mItems.size() * 2)));
        mItems.emplace_back();
    }
    sObjectHandleCacheItem& item = mItems[mNextSlot];
    std::strcpy(item.mPath, path);
    item.mConnectionId = connectionId;
    item.mHandle = handle;
    item.mValid = 1;
    // The modulo brings the slot back to 0 after the last entry.
    mNextSlot = static_cast<UWORD>((mNextSlot + 1) % mSize);
}

// Tries every taken entry once, starting at the last hit and wrapping: with 5 entries and mLastHit
// 3 the order is 3, 4, 0, 1, 2. The hit becomes the new start, so repeated lookups of one path
// cost one comparison.
bool cObjectHandleCache::TryCacheFind(const char* path, UWORD& connectionId, UWORD& handle)
{
    // Entries not taken yet are empty: the walk from the last hit skips them, as it would.
    const std::size_t used = mItems.size();
    for (std::size_t n = 0; n < used; ++n) {
        const std::size_t index = (mLastHit + n) % used;
        const sObjectHandleCacheItem& item = mItems[index];
        if (item.mValid && std::strcmp(item.mPath, path) == 0) {
            connectionId = item.mConnectionId;
            handle = item.mHandle;
            mLastHit = static_cast<UWORD>(index);
            return true;
        }
    }
    return false;
}

// Only clears mValid: entries keep their slots, so the order in which the ring overwrites them is
// unchanged.
void cObjectHandleCache::ClearObjectCache(UWORD connectionId)
{
    for (sObjectHandleCacheItem& item : mItems) {
        if (connectionId == ZUNET_NO_CONNECTION || item.mConnectionId == connectionId)
            item.mValid = 0;
    }
}

// ---- seek object ---------------------------------------------------------------------------

namespace
{
constexpr UWORD kSelfAnswerLength = 3; // handle, then the low byte of the search's sequence
// Byte offset of the sequence's low byte, right after the two-byte handle.
constexpr int kSelfSequenceOffset = 2;
} // namespace

// A cache size of 0 leaves mCache null; the cache wrappers then store and find nothing.
cSeekObject::cSeekObject(const char* name, int numberOfParameters, bool tickScan, UWORD cacheSize)
    : cNetObject(name, static_cast<UWORD>(numberOfParameters), tickScan, false)
    , mCache(cacheSize != 0 ? new cObjectHandleCache(cacheSize) : nullptr)
    , mCacheSize(cacheSize)
{
}

cSeekObject::~cSeekObject() = default;

// Sequences grow by one per request and wrap at 65536. The new one becomes mSearchSequence, which
// makes every earlier search's reply stale.
UWORD cSeekObject::NewSearch(eReplyOrigin origin, UWORD connectionId)
{
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    const UWORD sequence = mNextSequence++;
    mSearchSequence = sequence;
    mRepliesDue.push_back(sReplyDue { sequence, origin, REQUEST_QUEUED, connectionId, 0, true });
    if (mRepliesDue.size() > kMaxRepliesDue) {
        // Only lost messages (exhausted pools) leave replies due for ever; keep the list bounded.
        ZU_ERR("%s: too many replies due, forgetting the oldest", mName);
        const sReplyDue& oldest = mRepliesDue.front();
        // A dropped marker will never be matched, so its id is removed from mEndedConnections
        // here; otherwise replies from that connection id would go on being discarded.
        if (oldest.mOrigin == QUEUE_MARKER)
            mEndedConnections.erase(
                std::find(mEndedConnections.begin(), mEndedConnections.end(), oldest.mEndedConnectionId));
        mRepliesDue.erase(mRepliesDue.begin());
    }
    return sequence;
}

// Builds a reply shaped like the registry's, addressed to this object, three bytes long so
// TakeReplyDue matches it by connection id and sequence byte. It is posted rather than handed
// straight to FoundObject, so the caller returns first and the answer keeps its place in the
// queue.
void cSeekObject::AnswerSelf(UWORD connectionId, UWORD handle, UWORD sequence, bool atFront)
{
    mFoundMessage.SetLength(kSelfAnswerLength);
    mFoundMessage.SetAddress(connectionId, mHandle, ZUNET_REGISTRY_HANDLE, M_REPLY_OK);
    mFoundMessage.SetDataBufferUWORD(handle, 0);
    mFoundMessage.SetDataBufferUBYTE(static_cast<UBYTE>(sequence), kSelfSequenceOffset);
    if (!gRegistryRouter)
        return;
    // Always into the local queue, whatever connection the cached answer names.
    if (atFront)
        gRegistryRouter->PrependLocalMessage(mFoundMessage);
    else
        gRegistryRouter->PostLocalMessage(mFoundMessage);
}

// Sends the path with its NUL to the local registry. RegistryHandledFindRequest and the reply then
// settle the oldest queued registry entry.
void cSeekObject::SendFindRequest(const char* path)
{
    const std::size_t length = std::strlen(path);
    mServiceMessage.SetLength(static_cast<UWORD>(length + 1));
    std::memcpy(mServiceMessage.mDataBuffer, path, length + 1);
    mServiceMessage.SetAddress(ZUNET_LOCAL_CONNECTION, ZUNET_REGISTRY_HANDLE, mHandle, M_REG_FIND_OBJECT);
    SyscallSendMessage(mServiceMessage);
}

// Each branch records its reply due before anything is sent, so the answer always finds its entry.
bool cSeekObject::SeekObject(const char* path)
{
    if (mSeekBusy.load())
        return true;
    const std::size_t length = std::strlen(path);
    if (length > std::size_t(ZUNET_MAX_PATH_LENGTH)) {
        // Cutting it would search for another, possibly existing, object: answer "not found".
        ZU_ERR("Seek path too long (%d characters, at most %d): \"%.*s...\"", int(length), ZUNET_MAX_PATH_LENGTH,
            ZUNET_MAX_PATH_LENGTH, path);
        // mSeekPath keeps the first 127 characters, terminated, for GetSeekPath and FoundObject.
        std::memcpy(mSeekPath, path, ZUNET_MAX_PATH_LENGTH);
        mSeekPath[ZUNET_MAX_PATH_LENGTH] = '\0';
        // Busy is set before the answer goes out because HandleReply drops any reply that arrives
        // while no search is busy.
        mSeekBusy.store(true);
        const UWORD sequence = NewSearch(REPLY_FROM_SELF, ZUNET_NO_CONNECTION);
        AnswerSelf(ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE, sequence, false);
        return false;
    }
    std::memcpy(mSeekPath, path, length + 1);
    UWORD connectionId = ZUNET_NO_CONNECTION;
    UWORD handle = ZUNET_NO_HANDLE;
    // A hit is answered by a self-posted reply naming the cached connection, which is also what
    // the reply due records for matching.
    if (TryCacheFind(path, connectionId, handle)) {
        mSeekBusy.store(true);
        const UWORD sequence = NewSearch(REPLY_FROM_SELF, connectionId);
        AnswerSelf(connectionId, handle, sequence, false);
        return false;
    }
    mSeekBusy.store(true);
    NewSearch(REPLY_FROM_REGISTRY, ZUNET_NO_CONNECTION);
    SendFindRequest(path);
    return false;
}

// Only a bare name (no '/') that the local registry knows is answered directly, at the front of
// the local queue. Anything else, including an unknown bare name, goes through SeekObject.
bool cSeekObject::FindLocalSeekRemote(const char* path)
{
    if (mSeekBusy.load())
        return true;
    if (std::strchr(path, '/') == nullptr && std::strlen(path) <= std::size_t(ZUNET_MAX_PATH_LENGTH)
        && gRegistryRouter) {
        const UWORD handle = gRegistryRouter->GetHandle(path);
        if (handle != ZUNET_NO_HANDLE) {
            std::strcpy(mSeekPath, path);
            mSeekBusy.store(true);
            const UWORD sequence = NewSearch(REPLY_FROM_SELF, ZUNET_LOCAL_CONNECTION);
            AnswerSelf(ZUNET_LOCAL_CONNECTION, handle, sequence, true);
            return false;
        }
    }
    // The busy check already passed, so SeekObject starts the search and the result is false
    // either way.
    SeekObject(path);
    return false;
}

// The entry has mSearch false and a sequence drawn after the search's, so TakeReplyDue never
// reports its reply as current.
void cSeekObject::FindObject(const char* path)
{
    if (std::strlen(path) > std::size_t(ZUNET_MAX_PATH_LENGTH)) {
        ZU_ERR("Find path too long: \"%.*s...\"", ZUNET_MAX_PATH_LENGTH, path);
        return;
    }
    {
        // A request of its own: its sequence never is the search's.
        std::lock_guard<std::mutex> locker(mRepliesMutex);
        mRepliesDue.push_back(
            sReplyDue { mNextSequence++, REPLY_FROM_REGISTRY, REQUEST_QUEUED, ZUNET_NO_CONNECTION, 0, false });
    }
    SendFindRequest(path);
}

// Moves the oldest still-queued registry entry on: 0 marks it answered here, any other id marks it
// forwarded with that connection recorded. With no queued registry entry nothing changes.
void cSeekObject::RegistryHandledFindRequest(UWORD forwardedConnectionId)
{
    // The registry takes our requests in the order we queued them.
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    for (sReplyDue& reply : mRepliesDue) {
        if (reply.mOrigin == REPLY_FROM_REGISTRY && reply.mState == REQUEST_QUEUED) {
            if (forwardedConnectionId == ZUNET_LOCAL_CONNECTION) {
                reply.mState = REQUEST_ANSWERED_HERE;
            } else {
                reply.mState = REQUEST_FORWARDED;
                reply.mConnectionId = forwardedConnectionId;
            }
            return;
        }
    }
}

// Only the oldest queued registry request counts. A FindObject request is always wanted; a
// search's request is wanted only while it is the current search and busy. With none queued the
// answer is true.
bool cSeekObject::WantsOldestFindRequest() const
{
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    for (const sReplyDue& reply : mRepliesDue) {
        if (reply.mOrigin == REPLY_FROM_REGISTRY && reply.mState == REQUEST_QUEUED)
            return !reply.mSearch || (reply.mSequence == mSearchSequence && mSeekBusy.load());
    }
    return true;
}

int cSeekObject::RepliesDue() const
{
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    return int(std::count_if(
        mRepliesDue.begin(), mRepliesDue.end(), [](const sReplyDue& reply) { return reply.mOrigin != QUEUE_MARKER; }));
}

// Requests answered here or by the object itself stay. A marker is posted only when something was
// removed.
void cSeekObject::ForgetRepliesFrom(UWORD connectionId)
{
    std::size_t forgotten = 0;
    {
        std::lock_guard<std::mutex> locker(mRepliesMutex);
        const std::size_t before = mRepliesDue.size();
        mRepliesDue.erase(std::remove_if(mRepliesDue.begin(), mRepliesDue.end(),
                              [connectionId](const sReplyDue& reply) {
                                  return reply.mState == REQUEST_FORWARDED && reply.mConnectionId == connectionId;
                              }),
            mRepliesDue.end());
        forgotten = before - mRepliesDue.size();
    }
    if (forgotten > 0)
        PostQueueMarker(connectionId);
}

// The marker is self-shaped with its own sequence, so TakeReplyDue matches it to its QUEUE_MARKER
// entry. Until then, the id in mEndedConnections makes registry replies from that connection,
// queued ahead of the marker, be discarded.
void cSeekObject::PostQueueMarker(UWORD connectionId)
{
    if (!gRegistryRouter)
        return;
    cZUNetMessage marker(kSelfAnswerLength);
    {
        std::lock_guard<std::mutex> locker(mRepliesMutex);
        const UWORD sequence = mNextSequence++;
        mRepliesDue.push_back(
            sReplyDue { sequence, QUEUE_MARKER, REQUEST_QUEUED, ZUNET_NO_CONNECTION, connectionId, false });
        mEndedConnections.push_back(connectionId);
        marker.SetDataBufferUWORD(ZUNET_NO_HANDLE, 0);
        marker.SetDataBufferUBYTE(static_cast<UBYTE>(sequence), kSelfSequenceOffset);
    }
    // No connection stamps 0xFFFF on what it receives: a peer cannot send this.
    marker.SetAddress(ZUNET_NO_CONNECTION, mHandle, ZUNET_REGISTRY_HANDLE, M_REPLY_OK);
    gRegistryRouter->PostLocalMessage(marker);
}

// Queued, answered-here and self-answered searches all give false.
bool cSeekObject::SearchWaitsOnConnection(UWORD connectionId) const
{
    if (!mSeekBusy.load())
        return false;
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    // Newest first: the search in progress is nearly always the last request made.
    for (auto it = mRepliesDue.rbegin(); it != mRepliesDue.rend(); ++it) {
        if (it->mSequence == mSearchSequence)
            return it->mState == REQUEST_FORWARDED && it->mConnectionId == connectionId;
    }
    return false;
}

// Finds, removes and reports the first entry this message answers. Self-shaped messages match a
// self or marker entry by connection id and sequence low byte. Other replies match the oldest
// answered-here entry when local, else the oldest entry forwarded over their connection: two
// requests forwarded over connection 4 take the first two replies from 4 in turn.
bool cSeekObject::TakeReplyDue(const cZUNetMessage& message, UWORD& sequence)
{
    std::lock_guard<std::mutex> locker(mRepliesMutex);
    const bool selfShaped = message.mMethod == M_REPLY_OK && message.mLength == kSelfAnswerLength;
    if (!selfShaped && message.mConnectionId != ZUNET_LOCAL_CONNECTION
        && std::find(mEndedConnections.begin(), mEndedConnections.end(), message.mConnectionId)
            != mEndedConnections.end())
        return false; // queued before its connection ended: due to nobody any more
    auto matches = [&message, selfShaped](const sReplyDue& reply) {
        if (selfShaped) {
            return reply.mOrigin != REPLY_FROM_REGISTRY && reply.mConnectionId == message.mConnectionId
                && UBYTE(reply.mSequence) == message.GetDataBufferUBYTE(kSelfSequenceOffset);
        }
        if (reply.mOrigin != REPLY_FROM_REGISTRY)
            return false;
        // Replies from one registry come in the order it took the requests.
        if (message.mConnectionId == ZUNET_LOCAL_CONNECTION)
            return reply.mState == REQUEST_ANSWERED_HERE;
        return reply.mState == REQUEST_FORWARDED && reply.mConnectionId == message.mConnectionId;
    };
    auto it = std::find_if(mRepliesDue.begin(), mRepliesDue.end(), matches);
    if (it == mRepliesDue.end())
        return false;
    sequence = it->mSequence;
    // The marker ends the discard window for its connection, so a later connection under the same
    // id is answered normally again.
    if (it->mOrigin == QUEUE_MARKER) {
        mEndedConnections.erase(std::find(mEndedConnections.begin(), mEndedConnections.end(), it->mEndedConnectionId));
        mRepliesDue.erase(it);
        return false;
    }
    mRepliesDue.erase(it);
    // A FindObject reply or a given-up search's reply gives false, yet its entry is still used up.
    return sequence == mSearchSequence;
}

void cSeekObject::HandleReply(const cZUNetMessage& message)
{
    UWORD sequence = 0;
    const bool current = TakeReplyDue(message, sequence);
    if (!current || !mSeekBusy.load())
        return; // nobody asked, or the answer to a search given up
    // Busy is cleared before FoundObject so FoundObject can start the next search at once.
    mSeekBusy.store(false);
    // Our own copy: FoundObject may start the next search, which rewrites mSeekPath.
    char path[ZUNET_MAX_PATH_LENGTH + 1];
    std::memcpy(path, mSeekPath, sizeof(path));
    if (message.mMethod == M_REPLY_OK && ZU_CHECK_LENGTH(message, 2)) {
        const UWORD handle = message.GetDataBufferUWORD(0);
        // Only a two-byte reply is cached. Self answers are three bytes, so cache hits and
        // local-name answers are not stored again. A not-found self answer (handle 0xFFFF) also
        // reaches FoundObject this way.
        if (message.mLength == 2)
            AddObjectToCache(path, message.mConnectionId, handle);
        FoundObject(path, message.mConnectionId, handle);
        return;
    }
    // M_REPLY_FAIL, or an OK reply that fails the length check, is reported as not found.
    FoundObject(path, ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE);
}

void cSeekObject::EntrypointMessage(cZUNetMessage& message)
{
    switch (message.mMethod) {
    case M_REPLY_OK:
    case M_REPLY_FAIL:
        HandleReply(message);
        break;
    default:
        cNetObject::EntrypointMessage(message);
        break;
    }
}

void cSeekObject::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    cNetObject::ConnectionTerminated(connectionId, lostComms);
    // The connection's cache entries go before its forwarded requests are forgotten.
    ClearObjectCache(connectionId);
    ForgetRepliesFrom(connectionId);
}

void cSeekObject::ClearObjectCache(UWORD connectionId)
{
    if (mCache)
        mCache->ClearObjectCache(connectionId);
}

bool cSeekObject::TryCacheFind(const char* path, UWORD& connectionId, UWORD& handle)
{
    return mCache ? mCache->TryCacheFind(path, connectionId, handle) : false;
}

void cSeekObject::AddObjectToCache(const char* path, UWORD connectionId, UWORD handle)
{
    if (mCache)
        mCache->AddObjectToCache(path, connectionId, handle);
}
