/*
 * Hands out messages from three pools chosen by data length. Two fixed-size pools keep returned
 * messages on a last-in first-out free list and grow in steps. A heap pool allocates each large
 * message and counts its bytes against an optional cap. A message goes back by the length it was
 * asked for, since its length may change while it is out.
 */
#include "ZUNet/Core/ZUNetMessagePool.h"

#include "ZUNet/Core/Trace.h"

#include <utility>

cStaticZUNetMessPool::cStaticZUNetMessPool(UWORD messageSize, ULONG initial, ULONG max, ULONG growthIncrement)
    : mMessageSize(messageSize)
    , mInitial(initial)
    , mMax(max)
    , mGrowthIncrement(growthIncrement)
{
    // These settings are only traced, never refused: initial 1000, max 1300 and growth 200 leaves
    // 100 over and is traced.
    if (mMax != 0 && mMax != mInitial) {
        if (mGrowthIncrement == 0) {
            ZU_ERR("No GrowthIncrement set, but Initial != Max, so growth expected!");
        } else if ((mMax - mInitial) % mGrowthIncrement != 0) {
            ZU_ERR("GrowthIncrement set, but not a modulo of the Max! %lu",
                static_cast<unsigned long>((mMax - mInitial) % mGrowthIncrement));
        }
    }
    CreateNewMessages(mInitial);
}

cStaticZUNetMessPool::~cStaticZUNetMessPool()
{
    for (cZUNetMessage* message : mFreeList)
        delete message;
}

void cStaticZUNetMessPool::CreateNewMessages(ULONG count)
{
    // The free list is reserved for every message created, so returning them pushes without
    // reallocating.
    mFreeList.reserve(static_cast<std::size_t>(mCreated) + count);
    for (ULONG i = 0; i < count; ++i)
        mFreeList.push_back(new cZUNetMessage(mMessageSize));
    mCreated += count;
}

cZUNetMessage* cStaticZUNetMessPool::GetZUNetMessage()
{
    if (mFreeList.empty()) {
        // A max of zero means no limit; a growth increment of zero creates nothing and yields
        // nullptr below.
        if (mMax != 0 && mCreated >= mMax) {
            ZU_ERR("Mess Pools Full");
            return nullptr;
        }
        CreateNewMessages(mGrowthIncrement);
        if (mFreeList.empty())
            return nullptr;
    }
    cZUNetMessage* message = mFreeList.back();
    mFreeList.pop_back();
    return message;
}

void cStaticZUNetMessPool::ReturnZUNetMessage(cZUNetMessage* message)
{
    mFreeList.push_back(message);
}

cDynamicZUNetMessPool::cDynamicZUNetMessPool(ULONG heapCap)
    : mHeapCap(heapCap)
{
}

cZUNetMessage* cDynamicZUNetMessPool::GetZUNetMessage(UWORD length)
{
    // The cap is checked before counting the request, so usage can pass it once: with cap 1000 and
    // 900 used, a 500-byte request is granted (1400) and the next is refused.
    if (mHeapCap != 0 && mHeapUsed >= mHeapCap) {
        ZU_ERR("Heap Memory Cap Reached");
        return nullptr;
    }
    mHeapUsed += length;
    return new cZUNetMessage(length);
}

cZUNetMessage* cDynamicZUNetMessPool::TakeOverZUNetMessage(cZUNetMessage& message)
{
    if (mHeapCap != 0 && mHeapUsed >= mHeapCap) {
        ZU_ERR("Heap Memory Cap Reached");
        return nullptr;
    }
    mHeapUsed += message.mLength;
    return new cZUNetMessage(std::move(message));
}

void cDynamicZUNetMessPool::ReturnZUNetMessage(cZUNetMessage* message)
{
    ReturnZUNetMessage(message, message->mLength);
}

void cDynamicZUNetMessPool::ReturnZUNetMessage(cZUNetMessage* message, UWORD grantedLength)
{
    // Clamped so that an over-large return leaves zero instead of wrapping the unsigned count.
    mHeapUsed -= grantedLength <= mHeapUsed ? grantedLength : mHeapUsed;
    delete message;
}

cZUNetMessagePool::cZUNetMessagePool(const sZUNetMessagePoolConfig& config)
    : mSmall(new cStaticZUNetMessPool(kSmallSize, config.mSmallInitial, config.mSmallMax, config.mSmallGrowth))
    , mMedium(new cStaticZUNetMessPool(kMediumSize, config.mMediumInitial, config.mMediumMax, config.mMediumGrowth))
    , mLarge(new cDynamicZUNetMessPool(config.mHeapCap))
{
}

cZUNetMessagePool::~cZUNetMessagePool() = default;

cZUNetMessage* cZUNetMessagePool::GetZUNetMessage(UWORD length)
{
    if (length <= kSmallSize)
        return mSmall->GetZUNetMessage();
    if (length <= kMediumSize)
        return mMedium->GetZUNetMessage();
    return mLarge->GetZUNetMessage(length);
}

cZUNetMessage* cZUNetMessagePool::TakeOverZUNetMessage(cZUNetMessage& message)
{
    // A buffer much larger than its data would hold more than the cap counts.
    const ULONG length = message.mLength;
    // Example: length 2000 with a 2300-byte buffer exceeds 2250, so the data is assigned into a
    // new 2000-byte message; a 2200-byte buffer is taken over instead.
    if (length <= kMediumSize || message.mBufferSize > length + length / 8) {
        cZUNetMessage* pooled = GetZUNetMessage(message.mLength);
        if (pooled)
            *pooled = message;
        return pooled;
    }
    return mLarge->TakeOverZUNetMessage(message);
}

void cZUNetMessagePool::ReturnZUNetMessage(cZUNetMessage* message)
{
    ReturnZUNetMessage(message, message->mLength);
}

void cZUNetMessagePool::ReturnZUNetMessage(cZUNetMessage* message, UWORD askedLength)
{
    // A message asked for as 10 bytes and rewritten to 20 still returns to the small pool.
    if (askedLength <= kSmallSize)
        mSmall->ReturnZUNetMessage(message);
    else if (askedLength <= kMediumSize)
        mMedium->ReturnZUNetMessage(message);
    else
        mLarge->ReturnZUNetMessage(message, askedLength);
}
