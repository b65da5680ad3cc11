/*
 * Enlarges track buffers and moves big-endian words through them one byte at a time. putByte hands
 * growForWrite the position plus one when a write falls outside the block, so putU16 and putU32
 * can grow it on the way, while getU32 reads zeros there.
 */
#include "smf/outbuf.h"

#include "base/fatal.h"
#include "base/texts.h"

// Steps up in 64 bits, so the sum cannot wrap before the 2 GiB test. A 100-byte buffer asked for
// end 101 becomes 16484 bytes; position -1 arrives as end 0 and is refused.
void growForWrite(TrackedBlock& buffer, int64_t end) {
    if (end <= 0) fatalExit(tovo::Status::brokenZmd, texts::writeBeforeBuffer);
    int64_t size = static_cast<int64_t>(buffer.bytes.size());
    while (size < end) size += kOverflowGrowth;
    if (size > INT32_MAX) fatalExit(tovo::Status::doesNotEnd, texts::bufferBeyond2GiB);
    trackedRealloc(buffer, static_cast<int32_t>(size), "grow outbuf");
}

void putU16(TrackedBlock& buffer, int32_t position, uint32_t value) {
    putByte(buffer, position, static_cast<uint8_t>(value >> 8));
    putByte(buffer, position + 1, static_cast<uint8_t>(value));
}

void putU32(TrackedBlock& buffer, int32_t position, uint32_t value) {
    putByte(buffer, position, static_cast<uint8_t>(value >> 24));
    putByte(buffer, position + 1, static_cast<uint8_t>(value >> 16));
    putByte(buffer, position + 2, static_cast<uint8_t>(value >> 8));
    putByte(buffer, position + 3, static_cast<uint8_t>(value));
}

uint32_t getU32(const TrackedBlock& buffer, int32_t position) {
    return static_cast<uint32_t>(getByte(buffer, position)) << 24 |
           static_cast<uint32_t>(getByte(buffer, position + 1)) << 16 |
           static_cast<uint32_t>(getByte(buffer, position + 2)) << 8 |
           getByte(buffer, position + 3);
}

void growIfBeyondReserve(TrackedBlock& buffer, int32_t used, int32_t reserve, int32_t growth,
                         const std::string& tag) {
    if (used > capacityOf(buffer) - reserve) {
        trackedRealloc(buffer, capacityOf(buffer) + growth, tag);
    }
}
