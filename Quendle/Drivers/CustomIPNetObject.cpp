/*
 * Registers a net object under a process-unique name and, for each send, packs a custom-IP record
 * behind a version byte into its parameter-0 message for the linked objects. The name is given
 * back once the object is unregistered.
 */
#include "Quendle/Drivers/CustomIPNetObject.h"

#include "Common/CustomIPMessageSender/CustomIPMessage.h"
#include "Quendle/Drivers/DriverBase.h"
#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/Trace.h"

#include <memory>

cCustomIPNetObject::cCustomIPNetObject(const char* name, const cBuiltUnderPollLock&)
    : cNetObject(UniqueNetObjectName(name).c_str(), 1)
{
    if (RegistrationFailed())
        ZU_ERR("Driver \"%s\" could not be registered", name);
}

cCustomIPNetObject::~cCustomIPNetObject()
{
    // Unregistered before the name is released, so dispatch no longer finds this object once the
    // name can be handed out again.
    Unregister();
    ReleaseNetObjectName(GetName());
}

bool cCustomIPNetObject::SendIPMessage(const QString& host, UWORD port, bool isTCP, const std::vector<UBYTE>& data)
{
    auto record = std::make_unique<sCustomIPMessageLong>();
    record->SetAddress(host.toUtf8().constData());
    record->mPort = port;
    record->mProtocol = isTCP ? 0 : 1;
    if (!record->SetData(data.data(), int(data.size())))
        return false; // traced by the record
    cPollLocker locker;
    // Sized for the version byte, the packed header and the data: for example, 10 data bytes give
    // 11 plus the header.
    mOutgoing.SetLength(UWORD(data.size() + 1 + sCustomIPMessageLong::PACKED_HEADER_SIZE));
    mOutgoing.SetDataBufferUBYTE(sCustomIPMessageLong::VERSION, 0);
    int offset = 1;
    // Packing starts at offset 1, just after the version byte at 0.
    if (!record->PackMessage(mOutgoing, offset))
        return false;
    mOutgoing.SetAddress(ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE, GetHandle(), PARAMETER_BASE);
    InformOtherObjects(mOutgoing);
    return true;
}
