// The track fader: each track's own fade-in or fade-out, scaling its volume,
// and the volume as the track's and the song's fade levels scale it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

// The settings one fader command carries; the command's flags say which of
// them are present (bit 0 speed, bit 1 level, bit 2 target).
struct FaderSettings {
    int16_t speed = 0;      // level change per tick x 256; positive fades out
    uint8_t levelByte = 0;  // the level's high byte (0x80 = full)
    uint8_t target = 0;     // 0: the track ends when the fade-out completes
};

// Applies the present settings to one track (1..n).
void applyFader(TrackRef t, const FaderSettings& settings, uint8_t flags);
// Whether a fader command of track self, with its device and channel words,
// addresses track candidate (1..n).
bool faderAddresses(TrackRef self, int16_t device, uint16_t channel, int32_t candidate);
// Applies a fader command of track self to every track it addresses; returns
// the number of tracks it looked at (one for the forms that name a track,
// every track for the others), which the command pays for.
int32_t faderCommand(TrackRef self, int16_t device, uint16_t channel, const FaderSettings& settings,
                     uint8_t flags);
// One fader step of a track, when its fade speed is not 0 and its volume is set.
void faderStep(TrackRef t);

// The level of a volume or velocity parameter: 0..127 as it is, 0x80..0x90
// from the level table, 0x91..0xFF past the table its last level, 127.
inline uint8_t levelOf(uint8_t value) {
    static constexpr std::array<uint8_t, 17> levelTable = {0,  8,  16, 24, 32,  40,  48,  56, 64,
                                                           72, 80, 88, 96, 104, 112, 120, 127};
    if (value < 0x80) return value;
    size_t index = std::min<size_t>(value - 0x80u, levelTable.size() - 1);
    return levelTable[index];
}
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
