#include "Quendle/Drivers/DriverBase.h"

#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/RegistryRouter.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"
#include "ZUNet/Core/ZUNetMethods.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
bool NameTaken(const std::string& name)
{
    return gRegistryRouter && gRegistryRouter->GetHandle(name.c_str()) != ZUNET_NO_HANDLE;
}

// The suffixes handed out for each wanted name, so a layout repeating one id thousands of times does
// not try every suffix again for each repeat. Every suffix below `mNext` was taken when last looked
// at; a suffixed name given back lowers it again, so the lowest free suffix is still the one chosen.
struct sSuffixes {
    int mNext = 2;
    int mAlive = 0;
};

struct sSuffixedName {
    std::string mWanted;
    int mSuffix;
};

struct sNameBook {
    std::mutex mMutex;
    std::unordered_map<std::string, sSuffixes> mSuffixes;
    std::unordered_map<std::string, sSuffixedName> mSuffixedNames;
};

// Never destroyed: a driver may outlive the statics at exit.
sNameBook& NameBook()
{
    static sNameBook* book = new sNameBook;
    return *book;
}

const QEvent::Type kDeliverEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

/// The drivers of one thread whose network values wait to be told: one posted event delivers all
/// of them, so the thread pays one event per turn however many drivers changed. Made for a thread
/// with its first driver and gone with its last.
class cDriverNotifier : public QObject
{
public:
    /// The current thread's, counting one driver more.
    static cDriverNotifier* Acquire();
    /// One driver less; the thread's last one takes the notifier with it. On the notifier's thread.
    void Release();
    /// Any thread: `driver` joins the next delivery.
    void Post(cZUNetDriverBase* driver);
    /// On the notifier's thread, when `driver` goes: it is told nothing more.
    void Remove(cZUNetDriverBase* driver);

protected:
    bool event(QEvent* event) override;

private:
    static std::mutex& RegistryMutex();
    static std::unordered_map<QThread*, cDriverNotifier*>& Registry();

    int mDrivers = 0; // guarded by RegistryMutex()
    std::mutex mPendingMutex;
    std::vector<cZUNetDriverBase*> mPending; // guarded by mPendingMutex
    // The deliveries under way on this thread (a slot may run an event loop): a driver that goes
    // meanwhile is struck out of them.
    std::vector<std::vector<cZUNetDriverBase*>*> mDelivering;
};

std::mutex& cDriverNotifier::RegistryMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<QThread*, cDriverNotifier*>& cDriverNotifier::Registry()
{
    static auto* registry = new std::unordered_map<QThread*, cDriverNotifier*>;
    return *registry;
}

cDriverNotifier* cDriverNotifier::Acquire()
{
    std::lock_guard<std::mutex> locker(RegistryMutex());
    cDriverNotifier*& notifier = Registry()[QThread::currentThread()];
    if (!notifier)
        notifier = new cDriverNotifier;
    ++notifier->mDrivers;
    return notifier;
}

void cDriverNotifier::Release()
{
    {
        std::lock_guard<std::mutex> locker(RegistryMutex());
        if (--mDrivers > 0)
            return;
        Registry().erase(thread());
    }
    // Inside a delivery the stack still uses it.
    if (mDelivering.empty())
        delete this;
    else
        deleteLater();
}

void cDriverNotifier::Post(cZUNetDriverBase* driver)
{
    bool first = false;
    {
        std::lock_guard<std::mutex> locker(mPendingMutex);
        first = mPending.empty();
        mPending.push_back(driver);
    }
    if (first)
        QCoreApplication::postEvent(this, new QEvent(kDeliverEvent));
}

void cDriverNotifier::Remove(cZUNetDriverBase* driver)
{
    {
        std::lock_guard<std::mutex> locker(mPendingMutex);
        mPending.erase(std::remove(mPending.begin(), mPending.end(), driver), mPending.end());
    }
    for (std::vector<cZUNetDriverBase*>* batch : mDelivering)
        std::replace(batch->begin(), batch->end(), driver, static_cast<cZUNetDriverBase*>(nullptr));
}

bool cDriverNotifier::event(QEvent* event)
{
    if (event->type() != kDeliverEvent)
        return QObject::event(event);
    std::vector<cZUNetDriverBase*> batch;
    {
        std::lock_guard<std::mutex> locker(mPendingMutex);
        batch.swap(mPending);
    }
    mDelivering.push_back(&batch);
    for (cZUNetDriverBase*& driver : batch) {
        if (!driver)
            continue;
        // Cleared first: a value stored from here on asks for a delivery of its own.
        driver->mNotificationPending.store(false);
        driver->TellListener();
        // The listener may take the driver away.
        if (driver)
            driver->EmitValueChanged();
    }
    mDelivering.pop_back();
    return true;
}

std::string UniqueNetObjectName(const char* wanted)
{
    cPollLocker locker;
    std::string name(wanted ? wanted : "");
    // A name the registry refuses anyway is left for the registration to report.
    if (name.size() > std::size_t(ZUNET_MAX_NAME_LENGTH) || !NameTaken(name))
        return name;
    sNameBook& book = NameBook();
    std::lock_guard<std::mutex> bookLocker(book.mMutex);
    sSuffixes& suffixes = book.mSuffixes[name];
    for (int n = suffixes.mNext; n <= ZUNET_MAX_HANDLE + 1; ++n) {
        const std::string suffix = "~" + std::to_string(n);
        std::string candidate = name.substr(0, std::size_t(ZUNET_MAX_NAME_LENGTH) - suffix.size()) + suffix;
        if (!NameTaken(candidate)) {
            ZU_NOTIF("Net object name \"%s\" is in use, registering \"%s\"", name.c_str(), candidate.c_str());
            suffixes.mNext = n + 1;
            ++suffixes.mAlive;
            book.mSuffixedNames[candidate] = sSuffixedName { name, n };
            return candidate;
        }
    }
    if (suffixes.mAlive == 0)
        book.mSuffixes.erase(name);
    return name;
}

void ReleaseNetObjectName(const char* registered)
{
    if (!registered)
        return;
    sNameBook& book = NameBook();
    std::lock_guard<std::mutex> bookLocker(book.mMutex);
    const auto given = book.mSuffixedNames.find(registered);
    if (given == book.mSuffixedNames.end())
        return;
    const auto suffixes = book.mSuffixes.find(given->second.mWanted);
    if (suffixes != book.mSuffixes.end()) {
        suffixes->second.mNext = std::min(suffixes->second.mNext, given->second.mSuffix);
        if (--suffixes->second.mAlive == 0)
            book.mSuffixes.erase(suffixes);
    }
    book.mSuffixedNames.erase(given);
}

cZUNetDriverBase::cZUNetDriverBase(
    QObject* parent, const char* name, UWORD numberOfParameters, const cBuiltUnderPollLock&)
    : QObject(parent)
    , cNetObject(UniqueNetObjectName(name).c_str(), numberOfParameters)
    , mRequestedName(name ? name : "")
    , mNotifier(cDriverNotifier::Acquire())
{
    if (RegistrationFailed())
        ZU_ERR("Driver \"%s\" could not be registered", mRequestedName.c_str());
}

void cZUNetDriverBase::TakeValueAgain()
{
    cPollLocker locker;
    const std::vector<sInformListItem>* linked = GetInformList(PARAMETER_BASE);
    if (!linked)
        return;
    std::vector<std::pair<UWORD, UWORD>> objects;
    for (const sInformListItem& item : *linked) {
        const std::pair<UWORD, UWORD> object { item.mConnectionId, item.mHandle };
        if (std::find(objects.begin(), objects.end(), object) == objects.end())
            objects.push_back(object);
    }
    for (const auto& [connectionId, handle] : objects) {
        AskAgain(connectionId, handle);
        // Changes sent before this request reach the object first: its answer holds them.
        sUnsettledLink& link = Unsettled(connectionId, handle);
        ++link.mAnswersDue;
        link.mChangeSent = false;
    }
}

void cZUNetDriverBase::AskAgain(UWORD connectionId, UWORD handle)
{
    const std::vector<sInformListItem>* linked = GetInformList(PARAMETER_BASE);
    if (!linked)
        return;
    // A unit puts its own connection id over the first word, as for every link request.
    const std::vector<sInformListItem> items(*linked);
    for (const sInformListItem& item : items) {
        if (item.mConnectionId != connectionId || item.mHandle != handle)
            continue;
        for (const UWORD method : { UWORD(M_OBJECT_REMOVE_FROM_INFORM_LIST), UWORD(M_OBJECT_ADD_TO_INFORM_LIST) }) {
            const bool add = method == M_OBJECT_ADD_TO_INFORM_LIST;
            mOutgoing.SetLength(LinkRequest::kAddLength);
            mOutgoing.SetAddress(item.mConnectionId, item.mHandle, GetHandle(), method);
            mOutgoing.SetDataBufferUWORD(ZUNET_LOCAL_CONNECTION, LinkRequest::kConnectionId);
            mOutgoing.SetDataBufferUWORD(GetHandle(), LinkRequest::kHandle);
            mOutgoing.SetDataBufferUWORD(PARAMETER_BASE, LinkRequest::kDestinationMethod);
            mOutgoing.SetDataBufferUWORD(item.mMethod, LinkRequest::kSourceMethod);
            mOutgoing.SetDataBufferUBYTE(add && item.mDataGram ? 1 : 0, LinkRequest::kDataGram);
            mOutgoing.SetDataBufferUBYTE(add ? 1 : 0, LinkRequest::kSync);
            SyscallSendMessage(mOutgoing);
        }
    }
}

cZUNetDriverBase::sUnsettledLink* cZUNetDriverBase::FindUnsettled(UWORD connectionId, UWORD handle)
{
    for (sUnsettledLink& link : mUnsettled) {
        if (link.mConnectionId == connectionId && link.mHandle == handle)
            return &link;
    }
    return nullptr;
}

cZUNetDriverBase::sUnsettledLink& cZUNetDriverBase::Unsettled(UWORD connectionId, UWORD handle)
{
    if (sUnsettledLink* link = FindUnsettled(connectionId, handle))
        return *link;
    mUnsettled.push_back(sUnsettledLink { connectionId, handle, 0, false, false });
    return mUnsettled.back();
}

void cZUNetDriverBase::ForgetUnsettled(UWORD connectionId, UWORD handle)
{
    mUnsettled.erase(
        std::remove_if(mUnsettled.begin(), mUnsettled.end(),
            [&](const sUnsettledLink& link) { return link.mConnectionId == connectionId && link.mHandle == handle; }),
        mUnsettled.end());
}

void cZUNetDriverBase::NoteChangeSent()
{
    if (mUnsettled.empty())
        return;
    const std::vector<sInformListItem>* linked = GetInformList(PARAMETER_BASE);
    if (!linked)
        return;
    for (const sInformListItem& item : *linked) {
        if (sUnsettledLink* link = FindUnsettled(item.mConnectionId, item.mHandle))
            link->mChangeSent = true;
    }
}

void cZUNetDriverBase::SyncLinkRequested(UWORD connectionId, UWORD handle)
{
    ++Unsettled(connectionId, handle).mAnswersDue;
}

void cZUNetDriverBase::EntrypointMessage(cZUNetMessage& message)
{
    switch (message.mMethod) {
    case M_OBJECT_ADD_TO_DELETE_LIST:
        // The object has taken the link: the value it was asked for comes next.
        if (sUnsettledLink* link = FindUnsettled(message.mConnectionId, message.mSource)) {
            if (link->mAnswersDue > 0)
                --link->mAnswersDue;
            link->mDropUntilAnswer = false;
        }
        break;
    case M_OBJECT_DELETED:
        ForgetUnsettled(message.mConnectionId, message.mSource);
        break;
    default:
        break;
    }
    cNetObject::EntrypointMessage(message);
}

void cZUNetDriverBase::ConnectionTerminated(UWORD connectionId, bool lostComms)
{
    mUnsettled.erase(std::remove_if(mUnsettled.begin(), mUnsettled.end(),
                         [connectionId](const sUnsettledLink& link) { return link.mConnectionId == connectionId; }),
        mUnsettled.end());
    cNetObject::ConnectionTerminated(connectionId, lostComms);
}

bool cZUNetDriverBase::TakesValue(cZUNetMessage& message, int length)
{
    if (message.mMethod != PARAMETER_BASE) {
        cZUNetDriverBase::EntrypointMessage(message);
        return false;
    }
    if (length > 0 && !ZU_CHECK_LENGTH(message, length))
        return false;
    return !ValueSuperseded(message);
}

bool cZUNetDriverBase::ValueSuperseded(const cZUNetMessage& message)
{
    if (mUnsettled.empty())
        return false;
    sUnsettledLink* link = FindUnsettled(message.mConnectionId, message.mSource);
    if (!link)
        return false;
    if (link->mAnswersDue > 0)
        return link->mChangeSent || link->mDropUntilAnswer;
    if (!link->mChangeSent) {
        // The first value after the answer, with no change of ours before it: settled.
        ForgetUnsettled(message.mConnectionId, message.mSource);
        return false;
    }
    *link = sUnsettledLink { message.mConnectionId, message.mSource, 1, false, true };
    ZU_TRACE("Driver \"%s\": a linked value older than its own change dropped, asked again", GetName());
    AskAgain(message.mConnectionId, message.mSource);
    return true;
}

cZUNetDriverBase::~cZUNetDriverBase()
{
    Unregister();
    ReleaseNetObjectName(GetName());
    mNotifier->Remove(this);
    mNotifier->Release();
}

void cZUNetDriverBase::NotifyValueFromNetwork()
{
    if (!mNotificationPending.exchange(true))
        mNotifier->Post(this);
}

void cZUNetDriverBase::SendParameterMessage(const UBYTE* data, int length)
{
    mOutgoing.SetLength(UWORD(length));
    if (length > 0)
        std::memcpy(mOutgoing.mDataBuffer, data, std::size_t(length));
    mOutgoing.SetAddress(ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE, GetHandle(), PARAMETER_BASE);
    NoteChangeSent();
    InformOtherObjects(mOutgoing);
}
