/*
 * Talks to the configuration manager over ZUNet. It finds the manager, checks that this client
 * meets the manager's minimum client version, then sends sign-in, login-token, download and upload
 * requests and turns the manager's replies and notices into Qt signals. Messages arrive on the
 * syscall thread through EntrypointMessage. Replies go to the handler for the single outstanding
 * request named by mRequestMethod, and manager notices go to HandleNotice. All shared state is
 * guarded by mMutex; reply handlers record what to emit or send in an sAfterReply and act on it
 * only after the lock is released. Runner-config downloads run one at a time, and later ones wait
 * in mDownloadQueue.
 */
#include "Quendle/AppCommon/QuendleConfigClient.h"

#include "Quendle/Global/ConfigManagerRecords.h"
#include "Quendle/Global/ConfigManagerVersionClient.h"
#include "Quendle/Global/SaltHash.h"
#include "ZUNet/Core/NetworkInterface.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

using namespace Quendle;

namespace
{

// Values stored in mFailureReason and read back through FailureReasonCode. Each one marks where a
// seek, request or connection ended.
constexpr int kReasonManagerNotFound = 2;
constexpr int kReasonConnectionTerminated = 3;
constexpr int kReasonReplyFailed = 4;
constexpr int kReasonSignInRefused = 5;
constexpr int kReasonUploadRefused = 6;
constexpr int kReasonVersionTooOld = 7;

// These are the only two methods that receive chunked config data, so only they count as a failed
// download when the connection ends.
bool IsDownload(UWORD method)
{
    return method == M_GET_RUNNER_CONFIG || method == M_GET_FULL_CONFIG;
}

} // namespace

/// Signals and requests a reply handler leaves for after the mutex is released.
struct cQuendleConfigClient::sAfterReply {
    // The flags are independent, so one reply can set several of them. For example, the last chunk
    // sets both mProgress and mDownloadSucceeded.
    bool mProgress = false;
    float mProgressFraction = 0.0f;
    bool mDownloadSucceeded = false;
    bool mDownloadFailed = false;
    bool mStartNextDownload = false;
    // Read only when mStartNextDownload is set.
    sDownloadRequest mNextDownload { 0, {} };
    bool mAuthenticated = false;
    bool mAuthenticationFailed = false;
    bool mSendRequest = false;
    // Built under the lock by AuthenticatePart2 and sent only when mSendRequest is set.
    cZUNetMessage mRequest;
    bool mTokenReceived = false;
    QByteArray mToken;
    bool mTokenFailed = false;
    // Kept as AuthenticationFailed when a failure reply carries no readable code.
    eReplyFailureCodes mTokenFailureCode = eReplyFailureCodes::AuthenticationFailed;
    // The unit reported with either token signal: the name in the reply when it is readable,
    // otherwise the unit that was asked for.
    std::string mUnit;
    std::string mFallback;
};

// The own version is converted once into a single number, so VersionManagerCheckComplete can
// compare it directly with the manager's minimum.
cQuendleConfigClient::cQuendleConfigClient(
    const char* netObjectName, const std::array<UBYTE, 3>& ownVersion, const cBuiltUnderPollLock&)
    : QObject(nullptr)
    , cSeekObject(netObjectName, 0, false, 0)
    , mOwnVersion(ToVersionLong(ownVersion))
{
    // These types travel as signal arguments (LoginTokenReceived, LoginTokenFailure). Qt must know
    // them by name to copy them through queued connections.
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<Quendle::eReplyFailureCodes>("Quendle::eReplyFailureCodes");
    // Owned here and deleted in the destructor.
    mVersionClient = new cConfigManagerVersionClient((std::string(netObjectName) + "_ManagerVersionSeek").c_str());
    connect(mVersionClient, &cConfigManagerVersionClient::VersionCheckCompleteSignal, this,
        &cQuendleConfigClient::VersionManagerCheckComplete);
    // Queued even on one thread: each emission hands exactly one queued item to the owner's thread.
    connect(this, &cQuendleConfigClient::NameAndParamReplyReceived, this,
        &cQuendleConfigClient::NameAndParamReplyReceivedSlot, Qt::QueuedConnection);
    connect(this, &cQuendleConfigClient::NameAndParamUpdateReceived, this,
        &cQuendleConfigClient::NameAndParamUpdateReceivedSlot, Qt::QueuedConnection);
}

cQuendleConfigClient::~cQuendleConfigClient()
{
    // Set to null after deletion. ManagerVersion dereferences the pointer without a check, so
    // nothing may call it once teardown has begun.
    delete mVersionClient;
    mVersionClient = nullptr;
    Unregister();
}

// VersionManagerCheckComplete compares the result with >=, so the packed number must order
// versions the same way the three parts do.
qint64 cQuendleConfigClient::ToVersionLong(const std::array<UBYTE, 3>& version)
{
    return Quendle::ToVersionLong(version[0], version[1], version[2]);
}

int cQuendleConfigClient::ManagerVersion() const
{
    return mVersionClient->ManagerVersion();
}

int cQuendleConfigClient::FailureReasonCode() const
{
    // The getters lock because the syscall thread writes these fields in its reply and connection
    // handlers.
    std::lock_guard<cRequestMutex> locker(mMutex);
    return mFailureReason;
}

bool cQuendleConfigClient::RequestInProgress() const
{
    std::lock_guard<cRequestMutex> locker(mMutex);
    // Zero means no request is waiting for a reply.
    return mRequestMethod != 0;
}

UWORD cQuendleConfigClient::ManagerConnectionId() const
{
    std::lock_guard<cRequestMutex> locker(mMutex);
    return mManagerConnectionId;
}

UWORD cQuendleConfigClient::ManagerHandle() const
{
    std::lock_guard<cRequestMutex> locker(mMutex);
    return mManagerHandle;
}

bool cQuendleConfigClient::DownloadInProgress() const
{
    std::lock_guard<cRequestMutex> locker(mMutex);
    return mDownloadInProgress;
}

// The caller must hold mMutex. Both checks only log, and the method is stored either way. Zero
// clears the slot and is always accepted.
void cQuendleConfigClient::SetRequestMethod(UWORD method)
{
    if (!mMutex.HeldByThisThread())
        ZU_ERR("Not locked!");
    if (method != 0 && mRequestMethod != 0)
        ZU_ERR("Overwriting existing request method %d with %d", mRequestMethod, method);
    mRequestMethod = method;
}

// ---------------------------------------------------------------------------------------------
// Finding the manager and checking versions

void cQuendleConfigClient::FoundObject(const char* path, UWORD connectionId, UWORD handle)
{
    // Both signals are emitted after unlocking, so a slot that calls the locking getters does not
    // run under the lock.
    std::unique_lock<cRequestMutex> locker(mMutex);
    if (connectionId == ZUNET_NO_CONNECTION || handle == ZUNET_NO_HANDLE) {
        mFailureReason = kReasonManagerNotFound;
        locker.unlock();
        Q_EMIT SeekFailed();
        return;
    }
    mManagerConnectionId = connectionId;
    mManagerHandle = handle;
    locker.unlock();
    // The version client seeks on the path's first segment: "hostA/Manager" gives "hostA", and a
    // path without a slash gives an empty string. SeekSuccessful is only emitted once that check
    // completes.
    const char* slash = std::strchr(path, '/');
    mVersionClient->StartSeek(slash ? std::string(path, static_cast<std::size_t>(slash - path)) : std::string());
}

void cQuendleConfigClient::VersionManagerCheckComplete()
{
    std::unique_lock<cRequestMutex> locker(mMutex);
    // A check that completed before the manager's connection ended is no longer news.
    if (mManagerConnectionId == ZUNET_NO_CONNECTION)
        return;
    // Example: own version 1.4.0 against a minimum of 1.3.9 passes. Against a minimum of 1.5.0 it
    // fails with kReasonVersionTooOld.
    const std::array<UBYTE, 3> minimum = mVersionClient->ClientAppMinVersion();
    if (mOwnVersion >= ToVersionLong(minimum)) {
        locker.unlock();
        Q_EMIT SeekSuccessful();
        return;
    }
    mFailureReason = kReasonVersionTooOld;
    locker.unlock();
    Q_EMIT SeekFailed();
}

// ---------------------------------------------------------------------------------------------
// Requests

void cQuendleConfigClient::Authenticate(const std::string& hashedUserName, const std::string& hashedPassword)
{
    // Read before locking, because it asks the version client and not a field under mMutex.
    const int version = ManagerVersion();
    cZUNetMessage request;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        SetRequestMethod(M_AUTHENTICATE);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_AUTHENTICATE);
        // Managers below version 1 take both hashes in one message. Newer managers reply first
        // with a salt, so the base64-decoded hashes are kept until AuthenticatePart2 salts them.
        mOneStepSignIn = version < 1;
        if (mOneStepSignIn) {
            mHashedUserName.clear();
            mHashedPassword.clear();
        } else {
            mHashedUserName = QByteArray::fromBase64(QByteArray::fromStdString(hashedUserName));
            mHashedPassword = QByteArray::fromBase64(QByteArray::fromStdString(hashedPassword));
        }
    }
    // For the two-step sign-in, no payload is written here; the first message only asks for the
    // salt.
    if (version < 1) {
        // The payload is two NUL-terminated strings back to back. A 10-byte user and a 12-byte
        // password give length 24, with the password at offset 11.
        request.SetLength(static_cast<UWORD>(hashedUserName.size() + hashedPassword.size() + 2));
        request.SetDataBufferString(hashedUserName.c_str(), 0);
        request.SetDataBufferString(hashedPassword.c_str(), int(hashedUserName.size()) + 1);
    }
    SyscallSendMessage(request);
}

void cQuendleConfigClient::AuthenticateByToken(const QByteArray& token)
{
    cZUNetMessage request;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        SetRequestMethod(M_AUTHENTICATE_BY_TOKEN);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_AUTHENTICATE_BY_TOKEN);
    }
    // The token is sent as raw bytes with no terminator. An empty token sends a zero-length
    // message.
    request.SetLength(static_cast<UWORD>(token.size()));
    if (!token.isEmpty())
        std::memcpy(request.mDataBuffer, token.constData(), static_cast<std::size_t>(token.size()));
    SyscallSendMessage(request);
}

void cQuendleConfigClient::RequestLoginToken(const std::string& unitNameOrIpAddress, const std::string& ipAddress)
{
    cZUNetMessage request;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        SetRequestMethod(M_GET_RUNNER_LOGIN_TOKEN);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_GET_RUNNER_LOGIN_TOKEN);
        // Kept so that a reply without a unit name can still report which unit was asked for.
        mLoginTokenUnit = unitNameOrIpAddress;
    }
    // Same layout as the one-step sign-in: the name, then the address, each NUL-terminated.
    request.SetLength(static_cast<UWORD>(unitNameOrIpAddress.size() + ipAddress.size() + 2));
    request.SetDataBufferString(unitNameOrIpAddress.c_str(), 0);
    request.SetDataBufferString(ipAddress.c_str(), int(unitNameOrIpAddress.size()) + 1);
    SyscallSendMessage(request);
}

void cQuendleConfigClient::SendAddMeToRunnerInform(UBYTE deviceType) const
{
    // This message sets no request method, so no reply is awaited and it can go out while another
    // request is outstanding.
    if (ManagerVersion() < 1)
        return;
    cZUNetMessage request(1);
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_ADD_RUNNER_TO_INFORM_LIST);
    }
    request.SetDataBufferUBYTE(deviceType, 0);
    SyscallSendMessage(request);
}

void cQuendleConfigClient::AddToDownloadQueue(UBYTE deviceType, const std::set<int>& resourceIdsHeld)
{
    // Reply handlers on the syscall thread also take from mDownloadQueue, so callers hold mMutex.
    mDownloadQueue.append(sDownloadRequest { deviceType, resourceIdsHeld });
}

void cQuendleConfigClient::DownloadRunnerConfig(UBYTE deviceType, const std::set<int>& resourceIdsHeld)
{
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        // The storage holds only one file, so a second runner download waits in the queue.
        // SetDownloadHasBeenProcessed or FailDownload starts it later.
        if (mDownloadInProgress) {
            AddToDownloadQueue(deviceType, resourceIdsHeld);
            return;
        }
        mDownloadInProgress = true;
        ClearDownloadedConfigDataStorage();
    }
    // Sent outside the lock; SendGetRunnerConfigRequest takes mMutex itself to set the method.
    SendGetRunnerConfigRequest(deviceType, resourceIdsHeld);
}

void cQuendleConfigClient::SendGetRunnerConfigRequest(UBYTE deviceType, const std::set<int>& resourceIdsHeld)
{
    // The count is a UWORD and the ids are UWORDs: anything else cannot be held.
    std::set<UWORD> ids;
    for (int id : resourceIdsHeld) {
        // Ids outside 0..65535 are dropped, and duplicates collapse in the set. The cap keeps the
        // length within a UWORD: 3 + 2 * 0x7FFB = 65529.
        if (id >= 0 && id <= std::numeric_limits<UWORD>::max() && ids.size() < 0x7FFB)
            ids.insert(static_cast<UWORD>(id));
    }
    // Layout: the device type byte at 0, the id count at 1, then the ids in ascending order from
    // offset 3. For example, ids {7, 2} give length 7, with 2 at offset 3 and 7 at offset 5.
    cZUNetMessage request(static_cast<UWORD>(3 + 2 * ids.size()));
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        SetRequestMethod(M_GET_RUNNER_CONFIG);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_GET_RUNNER_CONFIG);
        // Numbering restarts, so HandleChunk accepts only chunk 0 next.
        mNextChunkIndex = 0;
    }
    request.SetDataBufferUBYTE(deviceType, 0);
    request.SetDataBufferUWORD(static_cast<UWORD>(ids.size()), 1);
    int offset = 3;
    for (UWORD id : ids) {
        request.SetDataBufferUWORD(id, offset);
        offset += 2;
    }
    SyscallSendMessage(request);
}

// Called once the downloaded file has been consumed. Only then is the storage freed for the next
// queued runner download.
void cQuendleConfigClient::SetDownloadHasBeenProcessed()
{
    sDownloadRequest next { 0, {} };
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        mDownloadInProgress = false;
        ClearDownloadedConfigDataStorage();
        if (mDownloadQueue.isEmpty())
            return;
        next = mDownloadQueue.takeFirst();
    }
    // Started outside the lock, because DownloadRunnerConfig takes mMutex itself.
    DownloadRunnerConfig(next.mDeviceType, next.mResourceIdsHeld);
}

void cQuendleConfigClient::DownloadConfig()
{
    // Full downloads neither queue nor set mDownloadInProgress; only mRequestMethod marks them as
    // running.
    ClearDownloadedConfigDataStorage();
    cZUNetMessage request;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        SetRequestMethod(M_GET_FULL_CONFIG);
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_GET_FULL_CONFIG);
        mNextChunkIndex = 0;
    }
    SyscallSendMessage(request);
}

void cQuendleConfigClient::UploadConfig(const QByteArray& config)
{
    cZUNetMessage request;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        // No request method is set. The outcome arrives as an M_MANAGER_STATUS notice, which
        // HandleNotice accepts only while mUploadInProgress is set.
        mUploadInProgress = true;
        request.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_STORE_CONFIG);
    }
    // Example with kChunkSize 1000: 2500 bytes give lastIndex 2 and chunks of 1000, 1000 and 500.
    // An empty config gives lastIndex 0 and one chunk that holds only a header, because -1 / 1000
    // truncates to 0.
    const int lastIndex = std::max(0, (config.size() - 1) / kChunkSize);
    for (int i = 0; i <= lastIndex; ++i) {
        const int length = std::min(kChunkSize, std::max(0, config.size() - i * kChunkSize));
        // One message object is reused, and each pass rewrites its length, header and payload
        // before sending.
        request.SetLength(static_cast<UWORD>(length + kChunkHeaderSize));
        WriteChunkHeader(request, static_cast<UWORD>(i), static_cast<UWORD>(lastIndex));
        if (length > 0)
            std::memcpy(request.mDataBuffer + kChunkHeaderSize, config.constData() + i * kChunkSize,
                static_cast<std::size_t>(length));
        SyscallSendMessage(request);
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatch (syscall thread)

void cQuendleConfigClient::EntrypointMessage(cZUNetMessage& message)
{
    // Replies to this client's requests are tried first. Anything HandleRequestReply declines
    // falls through to the notice check and then to the base class.
    if (HandleRequestReply(message))
        return;
    bool fromManager;
    {
        std::lock_guard<cRequestMutex> locker(mMutex);
        fromManager = message.mConnectionId == mManagerConnectionId && message.mSource == mManagerHandle
            && mManagerHandle != ZUNET_NO_HANDLE;
    }
    // Notices count only from the current manager connection and handle, and only within this
    // method range. Methods in the range that HandleNotice does not handle are dropped there.
    if (fromManager && message.mMethod >= M_MANAGER_STATUS && message.mMethod <= M_UPLOAD_PROGRESS) {
        HandleNotice(message);
        return;
    }
    cSeekObject::EntrypointMessage(message);
}

bool cQuendleConfigClient::HandleRequestReply(cZUNetMessage& message)
{
    if (message.mMethod != M_REPLY_OK && message.mMethod != M_REPLY_FAIL)
        return false;
    sAfterReply after;
    {
        std::unique_lock<cRequestMutex> locker(mMutex);
        // Only the manager answers our requests: the registries' answers to seeks come from handle 0,
        // and a stale request can never be answered by anyone else.
        if (message.mConnectionId != mManagerConnectionId || message.mSource != mManagerHandle
            || mManagerHandle == ZUNET_NO_HANDLE)
            return false;
        // The request kind comes from mRequestMethod, because M_REPLY_OK and M_REPLY_FAIL do not
        // say which request they answer.
        const UWORD method = mRequestMethod;
        switch (method) {
        case M_GET_RUNNER_CONFIG:
        case M_GET_FULL_CONFIG:
            if (message.mMethod == M_REPLY_OK) {
                HandleChunk(message, after);
            } else {
                mFailureReason = kReasonReplyFailed;
                FailDownload(after);
            }
            break;
        case M_AUTHENTICATE:
        case M_AUTHENTICATE_PART2:
        case M_AUTHENTICATE_BY_TOKEN:
            HandleSignInReply(message, method, after);
            break;
        case M_GET_RUNNER_LOGIN_TOKEN:
            HandleLoginTokenReply(message, after);
            break;
        // With no request outstanding (method 0), the reply is handed on to the base class.
        default:
            return false;
        }
    }

    // These run after the lock is released, in a fixed order: the follow-up sign-in request goes
    // out first, progress comes before success, and the next queued download starts last, after
    // DownloadConfigFailed.
    if (after.mSendRequest)
        SyscallSendMessage(after.mRequest);
    if (after.mProgress)
        Q_EMIT DownloadProgress(after.mProgressFraction);
    if (after.mDownloadSucceeded)
        Q_EMIT DownloadConfigSuccessful();
    if (after.mDownloadFailed)
        Q_EMIT DownloadConfigFailed();
    if (after.mAuthenticated)
        Q_EMIT Authenticated();
    if (after.mAuthenticationFailed)
        Q_EMIT AuthenticationFailed();
    if (after.mTokenReceived)
        Q_EMIT LoginTokenReceived(after.mToken, after.mUnit);
    if (after.mTokenFailed)
        Q_EMIT LoginTokenFailure(after.mTokenFailureCode, after.mUnit, after.mFallback);
    if (after.mStartNextDownload)
        DownloadRunnerConfig(after.mNextDownload.mDeviceType, after.mNextDownload.mResourceIdsHeld);
    return true;
}

// Runs with mMutex held. The method is read before it is cleared. Only runner downloads use the
// queue, so a failed full download just reports the failure.
void cQuendleConfigClient::FailDownload(sAfterReply& after)
{
    const bool runnerDownload = mRequestMethod == M_GET_RUNNER_CONFIG;
    SetRequestMethod(0);
    after.mDownloadFailed = true;
    // A failed download is over: the next one must not wait for a file nobody will process.
    if (runnerDownload && mDownloadInProgress) {
        mDownloadInProgress = false;
        ClearDownloadedConfigDataStorage();
        if (!mDownloadQueue.isEmpty()) {
            after.mNextDownload = mDownloadQueue.takeFirst();
            after.mStartNextDownload = true;
        }
    }
}

void cQuendleConfigClient::HandleChunk(cZUNetMessage& reply, sAfterReply& after)
{
    UWORD index = 0;
    UWORD lastIndex = 0;
    const char* bytes = nullptr;
    int length = 0;
    // A reply too short to hold a chunk header fails the download.
    if (!ReadChunk(reply, index, lastIndex, bytes, length)) {
        ZU_ERR("Download chunk of %d bytes", reply.mLength);
        mFailureReason = kReasonReplyFailed;
        FailDownload(after);
        return;
    }
    // Chunks must arrive in order from 0 with a stable last index. After chunk 1 of last index 4,
    // only chunk 2 of 4 is accepted; a repeated 1 or a chunk 2 of 5 fails the download.
    if (index > lastIndex || index != mNextChunkIndex || (index > 0 && lastIndex != mLastChunkIndex)) {
        ZU_ERR("Unexpected chunk %d of %d, expected %d of %d", index, lastIndex, mNextChunkIndex, mLastChunkIndex);
        mFailureReason = kReasonReplyFailed;
        FailDownload(after);
        return;
    }
    // Chunk 0 always starts the file from empty storage.
    if (index == 0)
        ClearDownloadedConfigDataStorage();
    const bool last = index == lastIndex;
    // The storage may take the reply's buffer: nothing reads the reply after this.
    const int offset = int(bytes - reinterpret_cast<const char*>(reply.mDataBuffer));
    // offset tells the storage where the payload starts within mDataBuffer. A storage failure
    // fails the download but leaves mFailureReason unchanged.
    if (!AddChunkToDownloadedConfigDataStorage(reply, offset, length)
        || (last && !FinishDownloadedConfigDataStorage())) {
        FailDownload(after);
        return;
    }
    mNextChunkIndex = index + 1;
    mLastChunkIndex = lastIndex;
    after.mProgress = true;
    // Example: chunk 1 with lastIndex 3 gives 2/4 = 0.5.
    after.mProgressFraction = float(index + 1) / float(lastIndex + 1);
    if (last) {
        // For runner downloads, mDownloadInProgress stays set until SetDownloadHasBeenProcessed,
        // so queued downloads wait until the file has been consumed.
        SetRequestMethod(0);
        after.mDownloadSucceeded = true;
    }
}

// method is the request being answered, captured by the caller before this function clears it.
void cQuendleConfigClient::HandleSignInReply(const cZUNetMessage& reply, UWORD method, sAfterReply& after)
{
    SetRequestMethod(0);
    const bool ok = reply.mMethod == M_REPLY_OK;
    // An OK to the first step of the two-step sign-in carries the salt. AuthenticatePart2 sets the
    // method again, so no sign-in signal is emitted yet.
    if (ok && method == M_AUTHENTICATE && !mOneStepSignIn) {
        AuthenticatePart2(reply, after);
        return;
    }
    // The hashes are wiped on every outcome that ends sign-in.
    mHashedUserName.clear();
    mHashedPassword.clear();
    if (ok) {
        after.mAuthenticated = true;
    } else {
        mFailureReason = kReasonSignInRefused;
        after.mAuthenticationFailed = true;
    }
}

void cQuendleConfigClient::AuthenticatePart2(const cZUNetMessage& reply, sAfterReply& after)
{
    const char* saltText = nullptr;
    // A missing or empty salt ends sign-in as a refusal.
    if (!reply.ReadString(0, saltText) || saltText[0] == '\0') {
        ZU_ERR("Salt reply of %d bytes without a salt", reply.mLength);
        mHashedUserName.clear();
        mHashedPassword.clear();
        mFailureReason = kReasonSignInRefused;
        after.mAuthenticationFailed = true;
        return;
    }
    // The stored hashes are raw bytes (decoded in Authenticate); they are salted as raw bytes and
    // sent base64-encoded.
    const QByteArray salt = QByteArray::fromBase64(QByteArray(saltText));
    const QByteArray user = SaltHash(mHashedUserName, salt).toBase64();
    const QByteArray password = SaltHash(mHashedPassword, salt).toBase64();
    mHashedUserName.clear();
    mHashedPassword.clear();
    after.mRequest.SetLength(static_cast<UWORD>(user.size() + password.size() + 2));
    after.mRequest.SetDataBufferString(user.constData(), 0);
    after.mRequest.SetDataBufferString(password.constData(), user.size() + 1);
    after.mRequest.SetAddress(mManagerConnectionId, mManagerHandle, mHandle, M_AUTHENTICATE_PART2);
    // The method is set under the lock, while the message is sent only after unlocking, so the
    // reply cannot arrive before the method that matches it.
    SetRequestMethod(M_AUTHENTICATE_PART2);
    after.mSendRequest = true;
}

void cQuendleConfigClient::HandleLoginTokenReply(const cZUNetMessage& reply, sAfterReply& after)
{
    SetRequestMethod(0);
    // The unit is copied and the field cleared, so the unit reaches the signal while the field is
    // free for the next request.
    const std::string asked = mLoginTokenUnit;
    mLoginTokenUnit.clear();
    const char* name = nullptr;
    if (reply.mMethod == M_REPLY_OK) {
        const char* token = nullptr;
        // A success holds the fixed-length raw token, optionally followed by the unit's name.
        // Without a readable name, the asked-for unit is reported.
        if (!reply.ReadBytes(0, kTokenLength, token)) {
            ZU_ERR("Login token reply of %d bytes", reply.mLength);
            after.mTokenFailed = true;
            after.mUnit = asked;
            return;
        }
        after.mTokenReceived = true;
        after.mToken = QByteArray(token, kTokenLength);
        after.mUnit = reply.ReadString(kTokenLength, name) ? std::string(name) : asked;
        return;
    }
    // A failure starts with a UWORD code. If the code cannot be read, the default
    // AuthenticationFailed is reported.
    after.mTokenFailed = true;
    UWORD code = 0;
    if (!reply.ReadUWORD(0, code)) {
        ZU_ERR("Login token failure of %d bytes", reply.mLength);
        after.mUnit = asked;
        return;
    }
    after.mTokenFailureCode = static_cast<eReplyFailureCodes>(code);
    // The manager's own refusals may carry no name: they are about the unit we asked for.
    after.mUnit = reply.ReadString(2, name) && name[0] != '\0' ? std::string(name) : asked;
    const char* fallback = nullptr;
    // Only ManagerVersionTooOld carries a third string, placed after the name's terminator. For a
    // name "u1" it starts at 2 + 3 = 5.
    if (after.mTokenFailureCode == eReplyFailureCodes::ManagerVersionTooOld && name
        && reply.ReadString(2 + int(std::strlen(name)) + 1, fallback))
        after.mFallback = fallback;
}

void cQuendleConfigClient::HandleNotice(const cZUNetMessage& message)
{
    switch (message.mMethod) {
    case M_MANAGER_STATUS: {
        UWORD status = 0;
        // Malformed notices are logged and dropped without any change of state.
        if (!message.ReadUWORD(0, status)) {
            ZU_ERR("M_MANAGER_STATUS of %d bytes dropped", message.mLength);
            return;
        }
        std::unique_lock<cRequestMutex> locker(mMutex);
        // A status with no upload pending is dropped. Any accepted status ends the upload,
        // whatever its code.
        if (!mUploadInProgress) {
            locker.unlock();
            ZU_ERR("M_MANAGER_STATUS received when no upload in progress");
            return;
        }
        mUploadInProgress = false;
        if (status == UWORD(eStatusCodes::Success)) {
            locker.unlock();
            Q_EMIT UploadConfigSuccessful();
            return;
        }
        mFailureReason = status == UWORD(eStatusCodes::UploadInProgress) ? kReasonUploadRefused : kReasonReplyFailed;
        locker.unlock();
        Q_EMIT UploadConfigFailed();
        return;
    }
    case M_NAME_PARAM_REPLY: {
        // The item is queued before the signal, so each queued slot call finds at least one item.
        sNameParamReply item;
        // Layout: a ULONG request id at 0, then the status, names and parameters from offset 4.
        if (!message.ReadULONG(0, item.mRequestId)
            || !ReadNamesAndParameters(message, 4, item.mStatus, item.mNamesAndParameters)) {
            ZU_ERR("Malformed M_NAME_PARAM_REPLY of %d bytes dropped", message.mLength);
            return;
        }
        {
            std::lock_guard<cRequestMutex> locker(mMutex);
            mNameParamReplyQueue.append(item);
        }
        Q_EMIT NameAndParamReplyReceived();
        return;
    }
    case M_NAME_PARAM_UPDATE: {
        sNameParamUpdate item;
        const char* path = nullptr;
        // Layout: a NUL-terminated object path, then the status, names and parameters right after
        // its terminator.
        if (!message.ReadString(0, path)
            || !ReadNamesAndParameters(message, int(std::strlen(path)) + 1, item.mStatus, item.mNamesAndParameters)) {
            ZU_ERR("Malformed M_NAME_PARAM_UPDATE of %d bytes dropped", message.mLength);
            return;
        }
        item.mObjectPath = path;
        {
            std::lock_guard<cRequestMutex> locker(mMutex);
            mNameParamUpdateQueue.append(item);
        }
        Q_EMIT NameAndParamUpdateReceived();
        return;
    }
    // These notices carry no data; they only raise signals.
    case M_CONFIG_UPDATED:
        Q_EMIT ConfigUpdated();
        return;
    case M_SCENE_CHANGED:
        Q_EMIT SceneChanged();
        return;
    case M_UPLOAD_PROGRESS: {
        UWORD index = 0;
        UWORD lastIndex = 0;
        if (!message.ReadUWORD(0, index) || !message.ReadUWORD(2, lastIndex)) {
            ZU_ERR("M_UPLOAD_PROGRESS of %d bytes dropped", message.mLength);
            return;
        }
        // Same fraction as download progress: index 0 of lastIndex 1 gives 0.5.
        Q_EMIT UploadProgress(float(index + 1) / float(lastIndex + 1));
        return;
    }
    default:
        return;
    }
}

void cQuendleConfigClient::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    bool downloadFailed = false;
    bool uploadFailed = false;
    // A search for the manager that went over this connection will never be answered.
    const bool seekLost = SearchWaitsOnConnection(connectionId);
    {
        std::unique_lock<cRequestMutex> locker(mMutex);
        // On any other connection, only the seek can be affected. A search lost with that
        // connection is reported as a failed find through FoundObject, which yields
        // kReasonManagerNotFound and SeekFailed.
        if (connectionId != mManagerConnectionId) {
            locker.unlock();
            cSeekObject::ConnectionTerminated(connectionId, lostComms);
            if (seekLost) {
                ClearSeekBusy();
                FoundObject(GetSeekPath(), ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE);
            }
            return;
        }
        cSeekObject::ConnectionTerminated(connectionId, lostComms);
        mFailureReason = kReasonConnectionTerminated;
        // At most one transfer failure is signalled, and a download takes precedence over an
        // upload.
        downloadFailed = IsDownload(mRequestMethod);
        uploadFailed = !downloadFailed && mUploadInProgress;
        // Nothing outstanding survives the connection: the next connection starts clean, and no
        // answer meant for this one can complete a request made on the next.
        SetRequestMethod(0);
        mUploadInProgress = false;
        if (mDownloadInProgress) {
            mDownloadInProgress = false;
            ClearDownloadedConfigDataStorage();
        }
        mDownloadQueue.clear();
        mHashedUserName.clear();
        mHashedPassword.clear();
        mLoginTokenUnit.clear();
        // With no connection or handle, a late version check is ignored by
        // VersionManagerCheckComplete, and HandleRequestReply matches no reply at all.
        mManagerConnectionId = ZUNET_NO_CONNECTION;
        mManagerHandle = ZUNET_NO_HANDLE;
        mVersionClient->Reset();
    }
    // Emitted after unlocking: first ConnectionTerminated, then the failure of any transfer that
    // was running.
    Q_EMIT ConnectionTerminated();
    if (downloadFailed)
        Q_EMIT DownloadConfigFailed();
    else if (uploadFailed)
        Q_EMIT UploadConfigFailed();
}
