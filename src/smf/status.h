// The kinds of channel message: the high four bits of a status byte, the
// low four the channel.
#pragma once
#include <cstdint>

enum ChannelStatus : uint8_t {
    kNoteOff = 0x80,
    kNoteOn = 0x90,  // velocity 0: a note-off
    kKeyPressure = 0xA0,
    kControlChange = 0xB0,
    kProgramChange = 0xC0,
    kChannelPressure = 0xD0,
    kPitchBend = 0xE0,
};

// The kind of a status byte.
inline constexpr uint8_t statusKind(uint8_t status) {
    return static_cast<uint8_t>(status & 0xF0);
}
