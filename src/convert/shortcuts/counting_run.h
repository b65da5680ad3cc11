// Counting runs: most services of a real song do nothing but count (the
// track waits, no sounding note's gate runs out, nothing steps). Such a run
// is worked out when it opens; its services only add to a count that is
// given to the wait, the two clocks and the gates before the track next does
// more, and when every running track is inside a run the ticks up to the
// first end of a run are taken at once. The plain rule, a full service in
// every tick, runs where the conversion's shortcuts are switched off.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/shortcuts/track_shortcuts.h"

// Opens a counting run after a service whose counters were just counted,
// where the track's next services can only count; a track whose controller
// modulations run opens none, as those step in every tick.
void openCountingRun(const Conversion& c, TrackWork& track);

// True, and the service counted, when the track's service is one of its
// counting run. While the song fade runs, a service only counts when the
// volume it sends is dropped by the controller cache; the fade's levels
// change in every tick, so it is asked in every service.
bool onlyCounts(const Conversion& c, TrackWork& track);

// The modulation steps a counted service would have taken: the run's own,
// and the song fade's.
int32_t stepsOfCountedService(const Conversion& c, const TrackWork& track);

// Applies the counts of a counting run to the track and ends the run; to be
// called before a service that does more than count. Whatever reads a
// track's wait, clocks or gates must do so in its own service, after this.
void applyPendingCounts(TrackWork& track);

// Ticks in which every track that runs only counts, taken together.
struct SkippedTicks {
    int32_t ticks = 0;         // 0: the next tick is looked at as usual
    int32_t services = 0;      // tracks serviced in each of them
    int64_t stepsPerTick = 0;  // modulation steps their services would have taken
};
// When every track that runs is inside a counting run (and none steps only
// every few ticks) and the song does not fade, the ticks until the first run
// ends, counted into every run; the tick loop counts their work and moves
// the song's clock on by them. Nothing that changes a run can happen in
// them, as no command runs.
SkippedTicks skipCountingTicks(Conversion& c);
