// Level and controller commands: volume, velocity, panpot, damper, bend
// range, control change and non-registered parameters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// Stores a volume (0..127, or a level parameter 0x80..0x90) and sends the
// volume controller, scaled by the track's and the song's fade levels.
void setVolume(Conversion& c, int32_t track, uint8_t volume);
// The volume controller's value for a level (0..127) under the track's and
// the song's fade levels.
inline uint8_t fadedVolume(const Conversion& c, const TrackWork& track, uint8_t level) {
    uint32_t scaled = (static_cast<uint32_t>(level) * track.fader.level) >> 15;
    scaled = (scaled * c.song.fade.level) >> 15;
    return static_cast<uint8_t>(scaled & 0x7F);
}
// Whether the track's channel already holds this volume controller value,
// so that the controller cache would drop it.
inline bool channelHoldsVolume(const Conversion& c, const TrackWork& track, uint8_t faded) {
    return controlChangeDropped(c.encoder, channelByte(track), 7, faded);
}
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
