// The per-tick work of a track in its fixed order: pitch modulation, glides,
// controller modulations, fades, counters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

// Returns the number of modulation steps taken (pitch modulation, glides,
// controller blocks, fades), which the tick loop counts as work. With the
// shortcuts on, a service after which the track can only count for a while
// opens a counting run (convert/shortcuts/counting_run.h).
int tickEffects(TrackRef t);
