// The per-tick work of a track in its fixed order: pitch modulation, glides,
// controller modulations, fades, counters.
#pragma once
#include <cstdint>

#include "engine/conversion.h"

int tickEffects(Conversion& c, int32_t track);
