// The software pitch modulation of a track, sent as pitch bends or as
// stepped modulation-wheel values.
#pragma once
#include <cstdint>

#include "engine/conversion.h"

// Fills eight delays spread over total ticks from start.
void spreadDelays(int16_t total, int16_t start, int16_t* list);
// The stage set-up at every note and tie, for the pitch and controller modulations.
void spreadLfoStages(Conversion& c, int32_t track, int16_t total, int16_t start);
void restartPitchLfo(Conversion& c, int32_t track);
void startPitchLfoWave(Conversion& c, int32_t track);
void stepPitchLfo(Conversion& c, int32_t track);
