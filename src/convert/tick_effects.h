// The per-tick work of a track in its fixed order: pitch modulation, glides,
// controller modulations, fades, counters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// Returns the number of modulation steps taken (pitch modulation, glides,
// controller blocks, fades), which the tick loop counts as work. A service
// after which the track can only count for a while opens a counting run.
int tickEffects(Conversion& c, int32_t track);

// Whether the track's counting run goes on in the current tick: not once
// its services are spent, from the tick its pitch modulation steps on, nor
// while a fade that another track or the song started runs.
inline bool runGoesOn(const Conversion& c, const TrackWork& track) {
    const CountingRun& run = track.counting;
    return run.servicesLeft != 0 && c.currentTick < run.untilTick && track.fader.speed == 0 &&
           c.song.fade.speed == 0;
}

// True, and the service counted, when the track's service is one of its
// counting run.
inline bool onlyCounts(const Conversion& c, TrackWork& track) {
    if (!runGoesOn(c, track)) return false;
    CountingRun& run = track.counting;
    --run.servicesLeft;
    ++run.pending;
    return true;
}

// Applies the counts of a counting run to the track and ends the run; to be
// called before a service that does more than count.
void applyCounts(TrackWork& track, int32_t services);
inline void applyPendingCounts(TrackWork& track) {
    CountingRun& run = track.counting;
    run.servicesLeft = 0;
    if (run.pending == 0) return;
    applyCounts(track, run.pending);
    run.pending = 0;
}
