// Level and controller commands: volume, velocity, panpot, damper, bend
// range, control change and non-registered parameters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track/fader.h"
#include "convert/track_ref.h"

// Stores the default velocity of the following notes (0..127, or a level
// parameter 0x80..0x90); writes no event.
void setVelocity(TrackRef t, uint8_t velocity);
// Stores the panpot and sends it as controller 10.
void setPan(TrackRef t, uint8_t pan);

void cmdVolume(TrackRef t);            // 0x90
void cmdRelativeVolume(TrackRef t);    // 0x91
void cmdVelocity(TrackRef t);          // 0x93
void cmdRelativeVelocity(TrackRef t);  // 0x94
void cmdPan(TrackRef t);               // 0xA0
void cmdRelativePan(TrackRef t);       // 0xA1
void cmdDamper(TrackRef t);            // 0xA3
void cmdBendRange(TrackRef t);         // 0xA5
void cmdControlChange(TrackRef t);     // 0xBC
void cmdNrpn(TrackRef t);              // 0xCF
