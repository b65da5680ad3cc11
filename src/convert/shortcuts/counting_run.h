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
#include "convert/track/volume.h"

// Opens a counting run after a service whose counters were just counted,
// where the track's next services can only count; a track whose controller
// modulations run opens none, as those step in every tick.
void openCountingRun(const Conversion& c, TrackWork& track);

// Whether the track's counting run goes on in the current tick: not once
// its services are spent, from the tick its pitch modulation steps on, nor
// while a fade of the track that another track started runs.
inline bool runGoesOn(const Conversion& c, const TrackWork& track) {
    const CountingRun& run = track.shortcuts.counting;
    return run.servicesLeft != 0 && c.currentTick < run.untilTick && track.fader.speed == 0;
}

// Whether the volume the song fade sends would be dropped by the controller
// cache: the track's channel already holds it, so the service writes nothing.
inline bool songFadeVolumeHeld(const Conversion& c, const TrackWork& track) {
    return channelHoldsVolume(c, track, fadedVolume(c, track, track.volume));
}

// True, and the service counted, when the track's service is one of its
// counting run. While the song fade runs, a service only counts when the
// volume it sends is dropped by the controller cache; the fade's levels
// change in every tick, so it is asked in every service. Asked in every
// service, so it stands here to be inlined.
inline bool onlyCounts(const Conversion& c, TrackWork& track) {
    if (!runGoesOn(c, track)) return false;
    if (songFadeSendsVolume(c, track) && !songFadeVolumeHeld(c, track)) return false;
    CountingRun& run = track.shortcuts.counting;
    --run.servicesLeft;
    ++run.pending;
    return true;
}

// The modulation steps a counted service would have taken: the run's own,
// and the song fade's.
inline int32_t stepsOfCountedService(const Conversion& c, const TrackWork& track) {
    return track.shortcuts.counting.stepsPerService + (songFadeSendsVolume(c, track) ? 1 : 0);
}

// What the counters of n serviced ticks do, at once.
void applyCounts(TrackWork& track, int32_t n);

// Applies the counts of a counting run to the track and ends the run; to be
// called before a service that does more than count. Whatever reads a
// track's wait, clocks or gates must do so in its own service, after this.
inline void applyPendingCounts(TrackWork& track) {
    CountingRun& run = track.shortcuts.counting;
    run.servicesLeft = 0;
    if (run.pending == 0) return;
    applyCounts(track, run.pending);
    run.pending = 0;
}

// Ticks in which every track that runs only counts, which can be taken
// together.
struct TicksThatOnlyCount {
    int32_t ticks = 0;         // 0: the next tick is looked at as usual
    int32_t services = 0;      // tracks serviced in each of them
    int64_t stepsPerTick = 0;  // modulation steps their services would have taken
};
// When every track that runs is inside a counting run (and none steps only
// every few ticks) and the song does not fade, the ticks from the current
// one until the first run ends. Nothing that changes a run can happen in
// them, as no command runs.
TicksThatOnlyCount ticksThatOnlyCount(const Conversion& c);
// Counts that many of them into the run of every track that runs; the tick
// loop counts their work and moves the song's clock on by them.
void skipCountingTicks(Conversion& c, int32_t ticks);
