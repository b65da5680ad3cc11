// Planned steady steps of the modulations, a shortcut for speed: after a
// full waveform step, the steps that follow it before the track's next
// commands and before its phase ends only move the value on; where they
// send what the step before them sent, they are taken without the shape
// rules. The per-tick steps make plans only while tovo::Limits::shortcuts is
// set; without plans every step runs the plain rule, to the same bytes.
#pragma once
#include <algorithm>
#include <cstdint>

#include "convert/conversion.h"
#include "convert/shortcuts/steady_plans.h"
#include "convert/track/controller_sums.h"
#include "convert/track/emitters.h"
#include "convert/track/modulation_engine.h"
#include "convert/track_ref.h"
#include "smf/encode.h"

// Whether the shape's value moves by the increment in every step (sawtooth,
// triangle, one-shot); the others hold their value until the phase ends.
inline bool movesInSteps(int16_t wave) {
    return wave == shapes::kSawtooth || wave == shapes::kTriangle || wave == shapes::kOneShot;
}

// How many steps after the next one may be planned: none past the step count
// at which the phase ends (end), nor into the service in which the track's
// commands run again, whose wait (counted down once per service) reaches 0
// there. 0: no plan.
[[gnu::always_inline]] inline int64_t stepsBeforeCommands(const ModulationCore& m, int64_t end,
                                                          int16_t wait) {
    if (m.stepCount + 1 >= end || wait <= 1) return 0;
    // The count is 16 bits: an end beyond its range is never reached.
    return end > INT16_MAX ? wait - 1 : std::min<int64_t>(end - 1 - m.stepCount, wait - 1);
}

// The plan both kinds make after a full step: how many steps end no phase
// before the track's next commands, the increment they move the value by
// and the value of the first of them (next). 0 when nothing is steady: a
// phase that just ended gave a shape that holds its value another one, which
// the next step takes.
[[gnu::always_inline]] inline int64_t plannedSteps(const ModulationKind& kind,
                                                   const ModulationCore& m, SteadyPlan& plan,
                                                   int16_t wait, int32_t& next) {
    // Commands in the next service: no step to plan (looked at before the
    // phase's end is worked out, as a track with a note in every tick has).
    if (wait <= 1) return 0;
    int64_t steps = stepsBeforeCommands(m, phaseEndCount(kind, m), wait);
    if (steps == 0) return 0;
    next = steppedValue(kind, m);
    plan.increment = 0;
    if (movesInSteps(m.wave)) {
        plan.increment = m.increment;
    } else if (next != m.value) {
        return 0;
    }
    return steps;
}

// Works out the bend of a planned step where the value's whole units change.
// Inline: a planned step of a fast modulation changes the units in most ticks.
inline void keepSteadyBend(TrackWork& track, int32_t value) {
    SteadyBend& plan = track.steady.pitch;
    plan.units = value >> 16;
    int32_t sum = bendSum(track, value);
    plan.sum = static_cast<int16_t>(sum);
    plan.bend = bendInRange(sum);
}

// The pitch modulation, after a full step of its waveform: plans the steps
// that only move the bend on. A glide moves the bend in ticks that no
// command chooses: no plan then. The bend takes the value's whole units
// (rounded down), which a sawtooth, triangle or one-shot value keeps for a
// while and the other shapes keep until the phase ends: a planned step works
// the bend out only where the units change.
[[gnu::always_inline]] inline void planSteadyBend(TrackWork& track) {
    if (track.glide.portaActive != 0 || (track.glide.autoBendFlags & kAutoBendOn) != 0) return;
    int32_t next = 0;
    int64_t steps =
        plannedSteps(kPitchKind, track.pitchLfo, track.steady.pitch, track.waitTicks, next);
    if (steps == 0) return;
    keepSteadyBend(track, next);
    track.steady.pitch.steps = static_cast<int32_t>(steps);
}

// A planned step of the pitch modulation: the bend is written only where the
// channel does not hold it (another track may have bent the channel).
// Inline: it runs in every tick of a plan.
inline void steadyBendStep(TrackRef t) {
    TrackWork& track = t.work();
    PitchModulation& m = track.pitchLfo;
    SteadyBend& plan = track.steady.pitch;
    --plan.steps;
    m.value = wrapAdd32(m.value, plan.increment);
    m.stepCount = static_cast<int16_t>(m.stepCount + 1);
    if ((m.value >> 16) != plan.units) keepSteadyBend(track, m.value);
    track.lastBend = plan.sum;
    putClampedBend(t.events(), t.c.bendCache, track, t.c.currentTick, plan.bend);
}

// A controller modulation after a full step of its waveform: whether a plan
// is worth making. The depth change moves the depth in every step: nothing
// is steady then. Nor is a value planned that moves by more than an eighth
// of a unit per step: its steps are seldom steady, and a test that mostly
// fails costs more than it saves.
inline bool mayBeSteady(const ControllerModulation& m) {
    bool slow = static_cast<uint32_t>(m.increment) + uint32_t{shapes::kOneUnit / 8} <=
                uint32_t{shapes::kOneUnit / 4};
    return (slow || !movesInSteps(m.wave)) && (m.flags & kLfoDepthChange) == 0;
}

// The plan of the steps that give the controller value of the first of
// them: a sawtooth, triangle or one-shot value moves by the increment in
// each step, and the controller value stays while its whole units do (the
// division rounds towards 0, so the span around 0 is twice as wide).
[[gnu::always_inline]] inline void planSteadyValue(const ControllerModulation& m, SteadyValue& plan,
                                                   int16_t wait) {
    int32_t next = 0;
    int64_t steps = plannedSteps(kControllerKind, m, plan, wait, next);
    if (steps == 0) return;
    if (movesInSteps(m.wave)) {
        int64_t increment = m.increment;
        int64_t units = next / shapes::kOneUnit;
        int64_t low = units > 0 ? units * shapes::kOneUnit
                                : units * shapes::kOneUnit - (shapes::kOneUnit - 1);
        int64_t high = units < 0 ? units * shapes::kOneUnit
                                 : units * shapes::kOneUnit + (shapes::kOneUnit - 1);
        if (increment > 0) steps = std::min(steps, (high - next) / increment + 1);
        if (increment < 0) steps = std::min(steps, (next - low) / -increment + 1);
    }
    plan.value = controllerOutput(m, next);
    plan.steps = static_cast<int32_t>(steps);
}

// Planned steps taken: the value and the count move as in full steps.
inline void takeSteadySteps(ControllerModulation& m, SteadyValue& plan, int32_t steps) {
    plan.steps -= steps;
    m.value =
        static_cast<int32_t>(static_cast<uint32_t>(m.value) +
                             static_cast<uint32_t>(plan.increment) * static_cast<uint32_t>(steps));
    m.stepCount = static_cast<int16_t>(m.stepCount + steps);
}

// The sums of a step made only of planned values, kept for the steps after
// it. False when a controller's sending acts even while the channel holds
// its value: such sums are added up and sent in every step. Inline: the
// per-tick step makes them after every step of planned values.
inline bool keepSteadyControls(SteadyControls& kept, const ControllerSums& sums) {
    kept.used = 0;
    for (size_t k = 0; k < sums.used; ++k) {
        const ControllerSums::Entry& entry = sums.entry[k];
        if (entry.controller == -1) continue;
        if (!plainController(static_cast<uint8_t>(entry.controller))) return false;
        kept.controller[kept.used] = static_cast<uint8_t>(entry.controller);
        kept.value[kept.used] = static_cast<uint8_t>(std::clamp<int32_t>(entry.total, 0, 127));
        ++kept.used;
    }
    return true;
}
// The kept control changes again: only those that the channel no longer
// holds are written. Nothing to look at while the row has not changed.
void sendSteadyControls(TrackRef t, SteadyControls& kept);
