// The per-tick work of a track in its fixed order: pitch modulation, glides,
// controller modulations, fades, counters.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/levels.h"

// Returns the number of modulation steps taken (pitch modulation, glides,
// controller blocks, fades), which the tick loop counts as work. A service
// after which the track can only count for a while opens a counting run.
int tickEffects(Conversion& c, int32_t track);

// Whether the track's counting run goes on in the current tick: not once
// its services are spent, from the tick its pitch modulation steps on, nor
// while a fade of the track that another track started runs.
inline bool runGoesOn(const Conversion& c, const TrackWork& track) {
    const CountingRun& run = track.counting;
    return run.servicesLeft != 0 && c.currentTick < run.untilTick && track.fader.speed == 0;
}

// Whether the song fade sends the track's volume in this service: then in
// every service while it runs, the volume set scaled by the fade levels.
inline bool songFadeSendsVolume(const Conversion& c, const TrackWork& track) {
    return c.song.fade.speed != 0 && static_cast<int8_t>(track.volume) > 0;
}

// Whether the volume the song fade sends would be dropped by the controller
// cache: the track's channel already holds it, so the service writes nothing.
inline bool songFadeVolumeHeld(const Conversion& c, const TrackWork& track) {
    return channelHoldsVolume(c, track, fadedVolume(c, track, track.volume));
}

// True, and the service counted, when the track's service is one of its
// counting run. While the song fade runs, a service only counts when the
// volume it sends is dropped; the fade's levels change in every tick, so it
// is asked in every service.
inline bool onlyCounts(const Conversion& c, TrackWork& track) {
    if (!runGoesOn(c, track)) return false;
    if (songFadeSendsVolume(c, track) && !songFadeVolumeHeld(c, track)) return false;
    CountingRun& run = track.counting;
    --run.servicesLeft;
    ++run.pending;
    return true;
}

// The modulation steps a counted service would have taken: the run's own,
// and the song fade's.
inline int32_t stepsOfCountedService(const Conversion& c, const TrackWork& track) {
    return track.counting.stepsPerService + (songFadeSendsVolume(c, track) ? 1 : 0);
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
