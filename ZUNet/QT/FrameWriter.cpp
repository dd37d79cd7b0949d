/*
 * Turns messages into the two wire framings. An object frame is a start byte, five big-endian
 * header words (connection id, destination, source, method, data length), the data and an end
 * byte: 12 bytes more than the data. A utility frame is a start byte, a big-endian length word,
 * the payload and an end byte: 4 bytes more than the payload. The Write methods fill a caller's
 * buffer sized by the matching Length method. The New and QByteArray methods allocate exactly that
 * length and then call them.
 */
#include "ZUNet/QT/FrameWriter.h"

#include "ZUNet/QT/ZUNetWire.h"

#include <cstring>

using namespace ZUNetWire;

namespace
{

UBYTE* PutWord(UBYTE* out, UWORD value)
{
    // Most significant byte first: 0x1234 is written as 0x12 then 0x34, and the returned pointer
    // is just past the word.
    out[0] = UBYTE(value >> 8);
    out[1] = UBYTE(value);
    return out + 2;
}

} // namespace

ULONG cFrameWriter::ObjectFrameLength(const cZUNetMessage& message)
{
    return kObjectFrameOverhead + ULONG(message.mLength);
}

ULONG cFrameWriter::UtilityFrameLength(UWORD payloadLength)
{
    return kUtilityFrameOverhead + ULONG(payloadLength);
}

ULONG cFrameWriter::WriteObjectFrame(const cZUNetMessage& message, UBYTE* out)
{
    // Skipped for empty data, so a null data buffer is never handed to memcpy.
    if (message.mLength > 0)
        std::memcpy(out + kObjectFrameDataOffset, message.mDataBuffer, message.mLength);
    return WriteObjectFrameAround(message, out);
}

ULONG cFrameWriter::WriteObjectFrameAround(const cZUNetMessage& message, UBYTE* out)
{
    static_assert(kObjectFrameDataOffset == 1 + kObjectHeaderLength, "start byte, then the header words");
    UBYTE* p = out;
    *p++ = kObjectFrameStart;
    p = PutWord(p, message.mConnectionId);
    p = PutWord(p, message.mDestination);
    p = PutWord(p, message.mSource);
    p = PutWord(p, message.mMethod);
    p = PutWord(p, message.mLength);
    // Steps over the data without writing it, so the caller must already have placed mLength bytes
    // at kObjectFrameDataOffset, as WriteObjectFrame does.
    p += message.mLength;
    *p++ = kObjectFrameEnd;
    // For 3 data bytes this is 1 + 10 + 3 + 1 = 15, which matches ObjectFrameLength.
    return ULONG(p - out);
}

ULONG cFrameWriter::WriteUtilityFrame(const UBYTE* payload, UWORD length, UBYTE* out)
{
    UBYTE* p = out;
    *p++ = kUtilityFrameStart;
    p = PutWord(p, length);
    if (length > 0)
        std::memcpy(p, payload, length);
    p += length;
    *p++ = kUtilityFrameEnd;
    return ULONG(p - out);
}

std::unique_ptr<UBYTE[]> cFrameWriter::NewObjectFrame(const cZUNetMessage& message, ULONG& length)
{
    length = ObjectFrameLength(message);
    std::unique_ptr<UBYTE[]> block(new UBYTE[length]);
    WriteObjectFrame(message, block.get());
    return block;
}

std::unique_ptr<UBYTE[]> cFrameWriter::NewUtilityFrame(const UBYTE* payload, UWORD length, ULONG& frameLength)
{
    frameLength = UtilityFrameLength(length);
    std::unique_ptr<UBYTE[]> block(new UBYTE[frameLength]);
    WriteUtilityFrame(payload, length, block.get());
    return block;
}

QByteArray cFrameWriter::ObjectFrame(const cZUNetMessage& message)
{
    QByteArray frame(int(ObjectFrameLength(message)), Qt::Uninitialized);
    WriteObjectFrame(message, reinterpret_cast<UBYTE*>(frame.data()));
    return frame;
}

QByteArray cFrameWriter::UtilityFrame(const UBYTE* payload, UWORD length)
{
    QByteArray frame(int(UtilityFrameLength(length)), Qt::Uninitialized);
    WriteUtilityFrame(payload, length, reinterpret_cast<UBYTE*>(frame.data()));
    return frame;
}

void cFrameWriter::WriteHelloPayload(UBYTE kind, UWORD datagramPort, UBYTE (&payload)[4])
{
    payload[0] = kind;
    payload[kHelloVersionOffset] = kProtocolVersion;
    PutWord(payload + kHelloPortOffset, datagramPort);
}
