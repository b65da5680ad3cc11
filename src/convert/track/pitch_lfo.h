// The software pitch modulation of a track, sent as pitch bends or as
// stepped modulation-wheel values.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track/modulation_engine.h"
#include "convert/track_ref.h"

// Fills delays 0..7 spread evenly over total ticks (the note's step length,
// taken unsigned) from start; delay 8 is left as it is.
void spreadDelays(int16_t total, int16_t start, std::array<int16_t, 9>& list);
// The stage set-up at every note and tie, for the pitch and controller modulations.
void spreadLfoStages(TrackRef t, int16_t total, int16_t start);
// Restart at a note or tie, when a restart is pending.
void restartPitchLfo(TrackRef t);
// Start of the waveform: its first increment and the tick of its first step.
void startPitchLfoWave(TrackRef t);
// One step per serviced tick, first of the per-tick effects.
void stepPitchLfo(TrackRef t);

// For a running modulation: whether its steps in the track's next services
// change nothing for a while, counted on ticksSinceNoteOn (which each
// service moves by one) until the stepped mode's next stage point, or until
// the tick of the waveform's first step. Lowers services or untilTick to
// that; false when the next service changes something or every one does.
// Inline: it is asked after every service of a modulated track.
inline bool pitchLfoWaits(const Conversion& c, const TrackWork& track, int32_t& services,
                          int32_t& untilTick) {
    const PitchModulation& m = track.pitchLfo;
    if (m.target < 0) {  // the stepped mode
        size_t stage = 0;
        if (!pendingStage(kPitchKind, m, stage)) return true;
        int32_t toStage = static_cast<uint16_t>(static_cast<uint16_t>(m.delay[stage]) -
                                                static_cast<uint16_t>(track.ticksSinceNoteOn));
        services = std::min(services, toStage);
        return toStage > 0;
    }
    if (c.currentTick + 1 >= m.nextTick) return false;
    untilTick = std::min(untilTick, m.nextTick);
    return true;
}

// Switching off: the bend returns to its value without modulation, or
// controller 1 to 0 in the stepped mode.
void switchOffPitchLfo(TrackRef t);
