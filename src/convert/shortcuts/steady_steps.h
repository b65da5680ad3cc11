// Planned steady steps of the modulations, a shortcut for speed: after a
// full waveform step, the steps that follow it before the track's next
// commands and before its phase ends only move the value on; where they
// send what the step before them sent, they are taken without the shape
// rules. The per-tick steps make plans only while tovo::Limits::shortcuts is
// set; without plans every step runs the plain rule, to the same bytes.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/ctrl_lfo.h"
#include "convert/emitters.h"
#include "convert/shortcuts/steady_plans.h"

// The pitch modulation, after a full step of its waveform: plans the steps
// that only move the bend on (none while a glide moves it).
void planSteadyBend(TrackWork& track);

// Works out the bend of a planned step where the value's whole units change.
void keepSteadyBend(TrackWork& track, int32_t value);

// A planned step of the pitch modulation: the bend is written only where the
// channel does not hold it (another track may have bent the channel).
// Inline: it runs in every tick of a plan.
inline void steadyBendStep(Conversion& c, int32_t i, TrackWork& track) {
    PitchModulation& m = track.pitchLfo;
    SteadyBend& plan = track.steady.pitch;
    --plan.steps;
    m.value = wrapAdd32(m.value, plan.increment);
    m.stepCount = static_cast<int16_t>(m.stepCount + 1);
    if ((m.value >> 16) != plan.units) keepSteadyBend(track, m.value);
    track.lastBend = plan.sum;
    putClampedBend(eventsOf(c, i), c.bendCache, track, c.currentTick, plan.bend);
}

// Whether the shape's value moves by the increment in every step (sawtooth,
// triangle, one-shot); the others hold their value until the phase ends.
inline bool movesInSteps(int16_t wave) {
    return wave == shapes::kSawtooth || wave == shapes::kTriangle || wave == shapes::kOneShot;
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
// The plan of the steps that give the controller value of the first of them.
void planSteadyValue(const ControllerModulation& m, SteadyValue& plan, int16_t wait);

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
// its value: such sums are added up and sent in every step.
bool keepSteadyControls(SteadyControls& kept, const ControllerSums& sums);
// The kept control changes again: only those that the channel no longer
// holds are written. Nothing to look at while the row has not changed.
void sendSteadyControls(Conversion& c, int32_t track, SteadyControls& kept);
