// A track's volume as its channel receives it: the level the song data gives,
// scaled by the track's and the song's fade levels. The volume command sets
// it, and the faders send it again in every step.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

// The level of a volume or velocity byte: 0..127 as it is, the level
// parameters 0x80..0x90 from the driver's level table, and 0x91..0xFF,
// past the table, its last level (127).
uint8_t levelOf(uint8_t value);
// Stores a volume (0..127, or a level parameter 0x80..0x90) and sends the
// volume controller, scaled by the track's and the song's fade levels.
void setVolume(TrackRef t, uint8_t volume);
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

// Whether the song fade sends the track's volume in this service: then in
// every service while it runs, the volume set scaled by the fade levels.
inline bool songFadeSendsVolume(const Conversion& c, const TrackWork& track) {
    return c.song.fade.speed != 0 && static_cast<int8_t>(track.volume) > 0;
}
