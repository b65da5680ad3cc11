// The software pitch modulation of a track, sent as pitch bends or as
// stepped modulation-wheel values.
#pragma once
#include <array>
#include <cstdint>

#include "convert/conversion.h"

// Fills delays 0..7 spread evenly over total ticks (the note's step length,
// taken unsigned) from start; delay 8 is left as it is.
void spreadDelays(int16_t total, int16_t start, std::array<int16_t, 9>& list);
// The stage set-up at every note and tie, for the pitch and controller modulations.
void spreadLfoStages(Conversion& c, int32_t track, int16_t total, int16_t start);
// Restart at a note or tie, when a restart is pending.
void restartPitchLfo(Conversion& c, int32_t track);
// Start of the waveform: its first increment and the tick of its first step.
void startPitchLfoWave(Conversion& c, int32_t track);
// One step per serviced tick, first of the per-tick effects.
void stepPitchLfo(Conversion& c, int32_t track);
// Switching off: the bend returns to its value without modulation, or
// controller 1 to 0 in the stepped mode.
void switchOffPitchLfo(Conversion& c, int32_t track);
