// Level and controller commands: volume, velocity, panpot, damper, bend
// range, control change and non-registered parameters.
#pragma once
#include <cstdint>

#include "engine/conversion.h"

// Sends the volume controller for a volume 0..127, scaled by the track's and
// the song's fade levels.
void setVolume(Conversion& c, int32_t track, uint8_t volume);

void cmdVolume(Conversion& c, int32_t track);            // 0x90
void cmdRelativeVolume(Conversion& c, int32_t track);    // 0x91
void cmdVelocity(Conversion& c, int32_t track);          // 0x93
void cmdRelativeVelocity(Conversion& c, int32_t track);  // 0x94
void cmdPan(Conversion& c, int32_t track);               // 0xA0
void cmdRelativePan(Conversion& c, int32_t track);       // 0xA1
void cmdDamper(Conversion& c, int32_t track);            // 0xA3
void cmdBendRange(Conversion& c, int32_t track);         // 0xA5
void cmdControlChange(Conversion& c, int32_t track);     // 0xBC
void cmdNrpn(Conversion& c, int32_t track);              // 0xCF
