/*
 * Binds widget listeners to the object paths the configuration manager resolves for them. A
 * request files its listener twice: by path, for later update notices, and by a fresh request id,
 * for the one reply. mListenerKeys records both keys, so forgetting a listener needs no scan.
 * Replies and updates are queued under the mutex on the syscall thread, then drained one per slot
 * call on the owner's thread. The slots prefix each returned name with the manager's host before
 * handing the list over. When the last listener of a path goes, the manager is told to stop
 * sending notices for it.
 */
#include "Quendle/AppCommon/QuendleConfigClient.h"

#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <mutex>
#include <vector>

using namespace Quendle;

// The name-and-parameter binding widgets use; runs on the owner's thread only.

ULONG cQuendleConfigClient::GetNetObjectNameAndParameterRequestNextUp()
{
    // Post-increment, so the first id is 0 and ids count up until ULONG wraps.
    return mNextRequestId++;
}

void cQuendleConfigClient::RequestNetObjectNameAndParameter(
    const std::string& objectPath, cZUNetWidgetClientInterface* listener)
{
    // A listener asking again first loses its old path and pending id, so it sits in each map at
    // most once; this may send a forget notice for its old path.
    RemoveNetObjectNameAndParameterListener(listener);
    // Refused before the listener is kept: it would wait for an answer that never comes.
    if (objectPath.size() + 5 > ZUNET_MAX_DATA_LENGTH) {
        ZU_ERR("Object path too long: %zu", objectPath.size());
        return;
    }
    mListenersByPath.emplace(objectPath, listener);
    const ULONG requestId = GetNetObjectNameAndParameterRequestNextUp();
    mListenersByRequestId.emplace(requestId, listener);
    mListenerKeys[listener] = { objectPath, requestId, true };
    cZUNetMessage request(static_cast<UWORD>(objectPath.size() + 5));
    {
        // The manager's connection and handle are changed by the seek answer and by the
        // connection's end on other threads, so they are read under the mutex; the send itself
        // happens after release.
        std::lock_guard<cRequestMutex> locker(mMutex);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_REQUEST_NAME_PARAM);
    }
    request.SetDataBufferULONG(requestId, 0);
    request.SetDataBufferString(objectPath.c_str(), 4);
    SyscallSendMessage(request);
}

void cQuendleConfigClient::RemoveNetObjectNameAndParameterListener(cZUNetWidgetClientInterface* listener)
{
    const auto keys = mListenerKeys.find(listener);
    if (keys == mListenerKeys.end())
        return;
    const sListenerKeys found = std::move(keys->second);
    mListenerKeys.erase(keys);
    // Only this listener's entry is erased; other widgets bound to the same path stay registered.
    const auto range = mListenersByPath.equal_range(found.mPath);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second != listener)
            continue;
        mListenersByPath.erase(it);
        if (mListenersByPath.count(found.mPath) == 0)
            NetObjectNameParameterNotificationsNotRequired(found.mPath);
        break;
    }
    // Erasing the pending id makes a reply that arrives later miss at the lookup in
    // NameAndParamReplyReceivedSlot and be dropped.
    if (found.mWaiting)
        mListenersByRequestId.erase(found.mRequestId);
}

void cQuendleConfigClient::NetObjectNameParameterNotificationsNotRequired(const std::string& objectPath)
{
    // The path plus its terminator must fit one message; a longer path was never registered,
    // because RequestNetObjectNameAndParameter refuses it first.
    if (objectPath.size() + 1 > ZUNET_MAX_DATA_LENGTH)
        return;
    cZUNetMessage request(static_cast<UWORD>(objectPath.size() + 1));
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_FORGET_NAME_PARAM);
    }
    request.SetDataBufferString(objectPath.c_str(), 0);
    SyscallSendMessage(request);
}

std::string cQuendleConfigClient::NameHostPrefix()
{
    UWORD connectionId;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        connectionId = mManagerConnectionId;
    }
    // A local manager adds no prefix. A remote one adds "host/". The bare "/" marks a connection
    // with no usable host, and callers drop the item.
    if (connectionId == ZUNET_LOCAL_CONNECTION)
        return std::string();
    if (connectionId == ZUNET_NO_CONNECTION)
        return "/"; // connection gone: the caller drops the answer
    const std::string host = NetworkGetHostNameFromConnId(connectionId);
    return host.empty() ? std::string("/") : host + "/";
}

void cQuendleConfigClient::NameAndParamReplyReceivedSlot()
{
    sNameParamReply item;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        if (mNameParamReplyQueue.isEmpty())
            return;
        item = mNameParamReplyQueue.takeFirst();
    }
    // The listener maps are touched only on this thread, so they are read without the mutex; a
    // reply for a removed or re-requested listener finds no id and is dropped.
    const auto listener = mListenersByRequestId.find(item.mRequestId);
    if (listener == mListenersByRequestId.end())
        return;
    const std::string prefix = NameHostPrefix();
    // With no host the reply is dropped before its id is erased, so the listener stays filed as
    // waiting.
    if (prefix == "/")
        return;
    for (auto& entry : item.mNamesAndParameters)
        entry.first = prefix + entry.first;
    cZUNetWidgetClientInterface* target = listener->second;
    // Both the id entry and mWaiting are cleared before the callback, so a listener that removes
    // itself or asks again from inside it finds consistent maps.
    mListenersByRequestId.erase(listener);
    const auto keys = mListenerKeys.find(target);
    if (keys != mListenerKeys.end())
        keys->second.mWaiting = false;
    target->NetObjectNamesAndParametersReceived(
        static_cast<eRequestNameParamStatusCode>(item.mStatus), item.mNamesAndParameters);
}

void cQuendleConfigClient::NameAndParamUpdateReceivedSlot()
{
    sNameParamUpdate item;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        if (mNameParamUpdateQueue.isEmpty())
            return;
        item = mNameParamUpdateQueue.takeFirst();
    }
    // Updates go to every listener filed under the path, whether or not it still waits for its own
    // reply.
    const std::string prefix = NameHostPrefix();
    if (prefix == "/")
        return;
    for (auto& entry : item.mNamesAndParameters)
        entry.first = prefix + entry.first;
    // Listeners may change the map from inside the call: collect them first.
    std::vector<cZUNetWidgetClientInterface*> listeners;
    const auto range = mListenersByPath.equal_range(item.mObjectPath);
    for (auto it = range.first; it != range.second; ++it)
        listeners.push_back(it->second);
    for (cZUNetWidgetClientInterface* listener : listeners)
        listener->NetObjectNamesAndParametersReceived(
            static_cast<eRequestNameParamStatusCode>(item.mStatus), item.mNamesAndParameters);
}
