#include "modulation/pitch_lfo.h"

// The pitch modulation bodies come with the modulation engine.
void spreadDelays(int16_t, int16_t, int16_t*) {}
void spreadLfoStages(Conversion&, int32_t, int16_t, int16_t) {}
void restartPitchLfo(Conversion&, int32_t) {}
void startPitchLfoWave(Conversion&, int32_t) {}
void stepPitchLfo(Conversion&, int32_t) {}
