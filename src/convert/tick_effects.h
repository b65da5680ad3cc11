// The per-tick work of a track in its fixed order: pitch modulation, glides,
// controller modulations, fades, counters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// Returns the number of modulation steps taken (pitch modulation, glides,
// controller blocks, fades), which the tick loop counts as work.
int tickEffects(Conversion& c, int32_t track);
