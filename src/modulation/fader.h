// The track fader: each track's own fade-in or fade-out, scaling its volume.
#pragma once
#include <cstdint>

#include "engine/conversion.h"

// One fader step of a track, when its fade speed is not 0.
void faderStep(Conversion& c, int32_t track);
