// Writing into a track buffer. The converters grow their buffers by the
// reserve rules before each command; on top of that every single write is
// checked, and a write past the end grows the buffer first, so that no event,
// however long, is ever written outside it. The buffer's capacity is the size
// of its block.
#pragma once
#include <cstdint>

#include "base/alloc.h"

// Growth made by a write past the end (a long exclusive, a long text).
inline constexpr int32_t kOverflowGrowth = 16384;

void growForWrite(TrackedBlock& buffer, int64_t end);

inline int32_t capacityOf(const TrackedBlock& buffer) {
    return static_cast<int32_t>(buffer.bytes.size());
}

inline void putByte(TrackedBlock& buffer, int32_t position, uint8_t value) {
    if (position < 0 || static_cast<size_t>(position) >= buffer.bytes.size())
        growForWrite(buffer, static_cast<int64_t>(position) + 1);
    buffer.bytes[static_cast<size_t>(position)] = value;
}

inline uint8_t getByte(const TrackedBlock& buffer, int32_t position) {
    return position >= 0 && static_cast<size_t>(position) < buffer.bytes.size()
               ? buffer.bytes[static_cast<size_t>(position)]
               : 0;
}

// Big-endian words in an output buffer ("MTrk", "MThd", chunk lengths).
void putU16(TrackedBlock& buffer, int32_t position, uint32_t value);
void putU32(TrackedBlock& buffer, int32_t position, uint32_t value);
uint32_t getU32(const TrackedBlock& buffer, int32_t position);

// The reserve rule: grows the buffer by growth bytes (with the tag) when the
// bytes in use exceed its capacity less the reserve.
void growIfBeyondReserve(TrackedBlock& buffer, int32_t used, int32_t reserve, int32_t growth,
                         const std::string& tag);
