#include "convert/tick_effects.h"

#include <algorithm>
#include <cstdint>

#include "base/arith.h"
#include "convert/ctrl_lfo.h"
#include "convert/emitters.h"
#include "convert/fader.h"
#include "convert/levels.h"
#include "convert/pitch_lfo.h"
#include "convert/slot_lanes.h"

namespace {

bool insideWindow(int16_t clock, int16_t start, int16_t length) {
    return start <= clock && clock < start + length;
}

// A glide adds its step once per serviced tick inside its window.
void slideOneTick(Conversion& c, int32_t i, TrackWork& track) {
    track.glide.slideOffset = wrapAdd32(track.glide.slideOffset, track.glide.slideStep);
    putPitchBend(eventsOf(c, i), c.bendCache, track, c.currentTick);
}

void countTick(TrackWork& track) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - 1);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + 1);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + 1);
    track.slots.gateRanOut = slot_lanes::countGatesOnce(track.slots);
}

// After a counted tick: the services until the wait ends, the first gate
// of a sounding note runs out or the pitch modulation's next change only
// count, if nothing else steps. Nothing but the track's own commands starts
// its modulations or glides; fades can be started by others, and onlyCounts
// looks at them in every service (the song fade's volume too). Only for a
// track whose controller modulations do not run: those step in every tick.
void openCountingRun(const Conversion& c, TrackWork& track) {
    if (track.waitTicks <= 0 || track.slots.gateRanOut) return;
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
    services = std::min<int32_t>(services, slot_lanes::shortestSoundingGate(track.slots));
    track.counting.servicesLeft = services;
    track.counting.untilTick = untilTick;
    track.counting.stepsPerService = steps;
}

}  // namespace

// What countTick does, n times over.
void applyCounts(TrackWork& track, int32_t n) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - n);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + n);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + n);
    track.slots.gateRanOut = slot_lanes::countGates(track.slots, n);
}

// Most serviced ticks of most tracks run no modulation at all; the tests
// below are the conditions under which the steps act, made here so that an
// idle track costs no calls.
int tickEffects(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    int steps = 0;
    if (track.pitchLfo.mode != 0 && (track.effectFlags & kPitchLfoFollowsNotes) != 0) {
        stepPitchLfo(c, i);
        ++steps;
    }
    if (track.glide.portaActive != 0 &&
        insideWindow(track.ticksSinceEvent, track.glide.portaDelay, track.glide.portaTicks)) {
        slideOneTick(c, i, track);
        ++steps;
    }
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0 &&
        (track.glide.autoBendFlags & kNoNoteSounding) == 0 &&
        insideWindow(track.ticksSinceEvent, track.glide.autoBendDelay, track.glide.autoBendTicks)) {
        slideOneTick(c, i, track);
        ++steps;
    }
    // The controller modulations run only while bit 5 of effectFlags is set
    // and a block is switched on; otherwise the tick's sums stay empty and
    // nothing is sent.
    bool ctrlLfosRun = (track.effectFlags & kCtrlLfosFollowNotes) != 0 && anyCtrlLfoOn(track);
    if (ctrlLfosRun) steps += stepCtrlLfos(c, i);
    if (track.fader.speed != 0 && static_cast<int8_t>(track.volume) > 0) {
        faderStep(c, i);
        ++steps;
    }
    if (songFadeSendsVolume(c, track)) {
        setVolume(c, i, track.volume);
        ++steps;
    }
    countTick(track);
    // Running controller modulations step in every tick: no counting run.
    if (!ctrlLfosRun) openCountingRun(c, track);
    return steps;
}
