#include "convert/shortcuts/counting_run.h"

#include <algorithm>
#include <cstdint>

#include "convert/shortcuts/slot_lanes.h"
#include "convert/track/pitch_lfo.h"

void applyCounts(TrackWork& track, int32_t n) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - n);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + n);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + n);
    track.shortcuts.gateRanOut = slot_lanes::lanes::countGates(track.slots, n);
}

// The services until the wait ends, the first gate of a sounding note runs
// out or the pitch modulation's next change only count, if nothing else
// steps. Nothing but the track's own commands starts its modulations or
// glides; fades can be started by others, and onlyCounts looks at them in
// every service (the song fade's volume too).
void openCountingRun(const Conversion& c, TrackWork& track) {
    if (track.waitTicks <= 0 || track.shortcuts.gateRanOut) return;
    if (track.glide.portaActive != 0) return;
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0 &&
        (track.glide.autoBendFlags & kNoNoteSounding) == 0)
        return;
    if (track.fader.speed != 0) return;
    int32_t services = track.waitTicks;
    int32_t untilTick = INT32_MAX;
    int32_t steps = 0;  // the pitch modulation's step is taken, and counted, in every service
    if (track.pitchLfo.mode != 0 && (track.effectFlags & kPitchLfoFollowsNotes) != 0) {
        if (!pitchLfoWaits(c, track, services, untilTick)) return;
        steps = 1;
    }
    // The wait is below 32768 too: 32767 for no note leaves it as it is.
    services = std::min<int32_t>(services, slot_lanes::lanes::shortestSoundingGate(track.slots));
    CountingRun& run = track.shortcuts.counting;
    run.servicesLeft = services;
    run.untilTick = untilTick;
    run.stepsPerService = steps;
}

TicksThatOnlyCount ticksThatOnlyCount(const Conversion& c) {
    // The song fade changes its levels, and may send volumes, in every tick.
    if (c.song.fade.speed != 0) return {};
    int64_t ticks = c.options.limits.songTicks - (c.currentTick - c.startTick);
    TicksThatOnlyCount skipped;
    for (const Track& record : c.tracks) {
        const TrackWork& track = record.work;
        if (track.stepDivider != 0 || track.dividerCount != 0) return {};
        if (!isServiced(track.playState)) continue;
        if (!runGoesOn(c, track)) return {};
        const CountingRun& run = track.shortcuts.counting;
        ticks =
            std::min({ticks, int64_t{run.servicesLeft}, int64_t{run.untilTick} - c.currentTick});
        if (ticks <= 0) return {};
        ++skipped.services;
        skipped.stepsPerTick += run.stepsPerService;
    }
    // A track that ended in this tick leaves none: the song ends.
    if (skipped.services == 0) return {};
    skipped.ticks = static_cast<int32_t>(ticks);
    return skipped;
}

void skipCountingTicks(Conversion& c, int32_t ticks) {
    for (Track& record : c.tracks) {
        TrackWork& track = record.work;
        if (!isServiced(track.playState)) continue;
        track.shortcuts.counting.servicesLeft -= ticks;
        track.shortcuts.counting.pending += ticks;
    }
}
