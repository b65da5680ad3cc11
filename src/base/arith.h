// The driver's fixed-width arithmetic written out: sums and negations that
// wrap around as the driver's registers did, and clamps where a value leaves
// the range a field or a MIDI data byte can hold.
#pragma once
#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t wrapAdd32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrapNegate32(int32_t a) {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}

inline int16_t wrapAdd16(int32_t a, int32_t b) {
    return static_cast<int16_t>(a + b);
}

inline int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A MIDI data byte: 0..127.
inline uint8_t clampDataByte(int64_t value) {
    return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 127));
}
