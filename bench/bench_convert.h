// One whole conversion of a ZMD image in the benchmark process, as the
// command would run it, with the console texts captured and dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/driver.h"
#include "support/zmd_builder.h"

// Returns the size of the SMF written.
inline size_t convertOnce(const std::vector<uint8_t>& image,
                          const std::vector<std::string>& switches = {}) {
    std::string out;
    std::string err;
    return convertInMemory(image, switches, Conversion::Limits{}, out, err).size();
}

// Waits of any length as 0x81 commands of at most 0x7FFE ticks each.
inline void waitFor(ZmdStream& track, int32_t ticks) {
    while (ticks > 0) {
        int32_t part = ticks < 0x7FFE ? ticks : 0x7FFE;
        if (part < 0x80) {
            track.bytes({0x81, static_cast<uint8_t>(part)});
        } else {
            track.bytes({0x81, static_cast<uint8_t>(0x80 + (part >> 8)),
                         static_cast<uint8_t>(part & 0xFF)});
        }
        ticks -= part;
    }
}

// A bar of 96 ticks: a chord, single notes, a tie, a rest and a note.
inline void noteBar(ZmdStream& track) {
    track.bytes({0x3C, 0, 20, 0x60, 0x40, 0, 20, 0x60, 0x43, 24, 20, 0x60})
        .bytes({0x45, 12, 10, 0x50, 0x47, 12, 0x80, 0x00, 0x58, 0x47, 12, 10, 0x58})
        .bytes({0x80, 12, 0})
        .bytes({0x48, 24, 20, 0xC4});
}
