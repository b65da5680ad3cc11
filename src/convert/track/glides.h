// The glides of a track's pitch: portamento towards the next note, the
// auto-bend at each note, and the slide they drive (16.16 bend units).
#pragma once
#include <cstdint>

// Glides::autoBendFlags
inline constexpr uint8_t kAutoBendOn = 0x01;
inline constexpr uint8_t kNoNoteSounding = 0x80;  // set by rests and when every gate has run out

struct Glides {
    int16_t portaDelay = 0;
    int16_t portaTicks = 0;
    int16_t autoBendDelay = 0;
    int16_t autoBendTicks = 0;
    int16_t portaDelaySetting = 0;
    int16_t portaTimeSetting = 0;
    int16_t portaTimeMemory = 0;
    int16_t autoBendTime = 0;
    int32_t slideOffset = 0;
    int8_t portaActive = 0;
    int8_t portaMode = 0;
    uint8_t autoBendFlags = 0;
    int8_t portaTieMode = 0;
    uint16_t autoBendTarget = 0;
    int32_t slideStep = 0;
};
