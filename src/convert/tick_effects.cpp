#include "convert/tick_effects.h"

#include <algorithm>
#include <cstdint>

#include "base/arith.h"
#include "convert/ctrl_lfo.h"
#include "convert/emitters.h"
#include "convert/fader.h"
#include "convert/levels.h"
#include "convert/pitch_lfo.h"

namespace {

bool insideWindow(int16_t clock, int16_t start, int16_t length) {
    return start <= clock && clock < start + length;
}

// A glide adds its step once per serviced tick inside its window.
void slideOneTick(Conversion& c, int32_t i, TrackWork& track) {
    track.glide.slideOffset = wrapAdd32(track.glide.slideOffset, track.glide.slideStep);
    putPitchBend(eventsOf(c, i), c.bendCache, track, c.currentTick, track.bendBase);
}

void countTick(TrackWork& track) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - 1);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + 1);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + 1);
    // Without branches, so that the sixteen gates are counted together, and
    // in the same pass whether a sounding note's gate has run out.
    NoteSlots& slots = track.slots;
    uint8_t ranOut = 0;
    for (size_t s = 0; s < slots.gate.size(); ++s) {
        int16_t gate = slots.gate[s];
        gate = static_cast<int16_t>(gate - (gate > 0 ? 1 : 0));
        slots.gate[s] = gate;
        ranOut |= static_cast<uint8_t>((gate == 0 ? 1 : 0) & (slots.key[s] < 0x80 ? 1 : 0));
    }
    slots.gateRanOut = ranOut != 0;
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
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0 && (track.glide.autoBendFlags & kNoNoteSounding) == 0)
        return;
    if (track.fader.speed != 0) return;
    int32_t services = track.waitTicks;
    int32_t untilTick = INT32_MAX;
    int32_t steps = 0;  // the pitch modulation's step is taken, and counted, in every service
    if (track.pitchLfo.mode != 0 && (track.effectFlags & kPitchLfoFollowsNotes) != 0) {
        if (!pitchLfoWaits(c, track, services, untilTick)) return;
        steps = 1;
    }
    for (size_t s = 0; s < track.slots.gate.size(); ++s) {
        int16_t gate = track.slots.gate[s];
        if (track.slots.key[s] < 0x80 && gate > 0) services = std::min<int32_t>(services, gate);
    }
    track.counting.servicesLeft = services;
    track.counting.untilTick = untilTick;
    track.counting.stepsPerService = steps;
}

}  // namespace

// What countTick does, n times over. countTick stays the one-service form:
// written for n, the gates of every serviced tick are no longer counted
// together (3 % more instructions in a real song).
void applyCounts(TrackWork& track, int32_t n) {
    track.waitTicks = static_cast<int16_t>(track.waitTicks - n);
    track.ticksSinceNoteOn = static_cast<int16_t>(track.ticksSinceNoteOn + n);
    track.ticksSinceEvent = static_cast<int16_t>(track.ticksSinceEvent + n);
    NoteSlots& slots = track.slots;
    bool ranOut = false;
    for (size_t s = 0; s < slots.gate.size(); ++s) {
        int16_t& gate = slots.gate[s];
        if (gate > 0) gate = static_cast<int16_t>(std::max(gate - n, 0));
        ranOut = ranOut || (gate == 0 && slots.key[s] < 0x80);
    }
    slots.gateRanOut = ranOut;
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
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0 && (track.glide.autoBendFlags & kNoNoteSounding) == 0 &&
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
