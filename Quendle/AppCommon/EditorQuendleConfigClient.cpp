/*
 * Keeps a configuration download in memory: clearing empties the buffer and each chunk is appended
 * in arrival order, both under one mutex, and the destructor unregisters before the buffer goes.
 */
#include "Quendle/AppCommon/EditorQuendleConfigClient.h"

cEditorQuendleConfigClient::cEditorQuendleConfigClient(
    const char* netObjectName, const std::array<UBYTE, 3>& ownVersion, const cBuiltUnderPollLock& lock)
    : cQuendleConfigClient(netObjectName, ownVersion, lock)
{
}

cEditorQuendleConfigClient::~cEditorQuendleConfigClient()
{
    // No chunk may reach the storage while it goes.
    Unregister();
}

void cEditorQuendleConfigClient::ClearDownloadedConfigDataStorage()
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    mConfigData.clear();
}

bool cEditorQuendleConfigClient::AddToDownloadedConfigDataStorage(const char* data, int length)
{
    const std::lock_guard<std::mutex> locker(mStorageMutex);
    // Chunks with no positive length are skipped, yet the call still reports success.
    if (length > 0)
        mConfigData.append(data, length);
    return true;
}
