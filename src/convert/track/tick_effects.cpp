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
void slideOneTick(Conversion& c, int32_t i, TrackWork& track) {
    track.glide.slideOffset = wrapAdd32(track.glide.slideOffset, track.glide.slideStep);
    putPitchBend(eventsOf(c, i), c.bendCache, track, c.currentTick);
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
    countTick(track, c.limits.shortcuts);
    // Running controller modulations step in every tick: no counting run.
    if (c.limits.shortcuts && !ctrlLfosRun) openCountingRun(c, track);
    return steps;
}
