// Level and controller commands: volume, velocity, panpot, damper, bend
// range, control change and non-registered parameters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// Stores the default velocity of the following notes (0..127, or a level
// parameter 0x80..0x90); writes no event.
void setVelocity(Conversion& c, int32_t track, uint8_t velocity);
// Stores the panpot and sends it as controller 10.
void setPan(Conversion& c, int32_t track, uint8_t pan);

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
