// The track fader: each track's own fade-in or fade-out, scaling its volume.
#pragma once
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
