#include "convert/track/tick_effects.h"

#include <algorithm>
#include <cstdint>

#include "base/arith.h"
#include "convert/shortcuts/counting_run.h"
#include "convert/shortcuts/slot_lanes.h"
#include "convert/track/ctrl_lfo.h"
#include "convert/track/emitters.h"
#include "convert/track/fader.h"
#include "convert/track/pitch_lfo.h"
#include "convert/track/volume.h"

namespace {

bool insideWindow(int16_t clock, int16_t start, int16_t length) {
    return start <= clock && clock < start + length;
}

// A glide adds its step once per serviced tick inside its window.
void slideOneTick(TrackRef t, TrackWork& track) {
    track.glide.slideOffset = wrapAdd32(track.glide.slideOffset, track.glide.slideStep);
    putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
}

void countTick(TrackWork& track, bool fast) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - 1);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + 1);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + 1);
    // Read by the gate check of the next service; without the shortcuts it
    // stays set, and every service looks at the slots.
    track.shortcuts.gateRanOut = slot_lanes::countGatesOnce(track.slots, fast) || !fast;
}

}  // namespace

// Most serviced ticks of most tracks run no modulation at all; the tests
// below are the conditions under which the steps act, made here so that an
// idle track costs no calls.
int tickEffects(TrackRef t) {
    TrackWork& track = t.work();
    int steps = 0;
    if (track.pitchLfo.mode != 0 && (track.effectFlags & kPitchLfoFollowsNotes) != 0) {
        stepPitchLfo(t);
        ++steps;
    }
    if (track.glide.portaActive != 0 &&
        insideWindow(track.ticksSinceEvent, track.glide.portaDelay, track.glide.portaTicks)) {
        slideOneTick(t, track);
        ++steps;
    }
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0 &&
        (track.glide.autoBendFlags & kNoNoteSounding) == 0 &&
        insideWindow(track.ticksSinceEvent, track.glide.autoBendDelay, track.glide.autoBendTicks)) {
        slideOneTick(t, track);
        ++steps;
    }
    // The controller modulations run only while bit 5 of effectFlags is set
    // and a block is switched on; otherwise the tick's sums stay empty and
    // nothing is sent.
    bool ctrlLfosRun = (track.effectFlags & kCtrlLfosFollowNotes) != 0 && anyCtrlLfoOn(track);
    if (ctrlLfosRun) steps += stepCtrlLfos(t);
    if (track.fader.speed != 0 && static_cast<int8_t>(track.volume) > 0) {
        faderStep(t);
        ++steps;
    }
    if (songFadeSendsVolume(t.c, track)) {
        setVolume(t, track.volume);
        ++steps;
    }
    countTick(track, t.c.options.limits.shortcuts);
    // Running controller modulations step in every tick: no counting run.
    if (t.c.options.limits.shortcuts && !ctrlLfosRun) openCountingRun(t.c, track);
    return steps;
}
