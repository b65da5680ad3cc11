// What a track's controller modulations add up to in a tick, and the
// controller value of one waveform value: the records and rules that the
// per-tick steps and their planned steady steps share.
#pragma once
#include <array>
#include <cstdint>

#include "base/arith.h"
#include "convert/track/shapes.h"
#include "convert/track/work.h"

// At most four controllers in the order they were first given; the entries
// past `used` are not looked at. Controller -1 names no controller: its entry
// counts as free, and the next controller given takes it over, total and all.
struct ControllerSums {
    struct Entry {
        int8_t controller;
        int16_t total;
    };
    std::array<Entry, 4> entry;
    uint8_t used = 0;
};

// The controller value of a waveform value (16.16): the origin less the
// value's whole units (the value negated by option bit 0).
inline uint8_t controllerOutput(const ControllerModulation& m, int64_t value) {
    if ((m.options & 0x01) != 0) value = -value;
    return clampDataByte(static_cast<int8_t>(m.origin) - value / shapes::kOneUnit);
}
