#include "convert/shortcuts/steady_steps.h"

#include <algorithm>

#include "base/arith.h"
#include "convert/modulation_engine.h"
#include "smf/encode.h"

namespace {

using shapes::kOneUnit;

// How many steps after the next one may be planned: none past the step count
// at which the phase ends (end), nor into the service in which the track's
// commands run again, whose wait (counted down once per service) reaches 0
// there. 0: no plan.
int64_t stepsBeforeCommands(const ModulationCore& m, int64_t end, int16_t wait) {
    if (m.stepCount + 1 >= end || wait <= 1) return 0;
    // The count is 16 bits: an end beyond its range is never reached.
    return end > INT16_MAX ? wait - 1 : std::min<int64_t>(end - 1 - m.stepCount, wait - 1);
}

// The plan both kinds make after a full step: how many steps end no phase
// before the track's next commands, the increment they move the value by
// and the value of the first of them (next). 0 when nothing is steady: a
// phase that just ended gave a shape that holds its value another one, which
// the next step takes.
int64_t plannedSteps(const ModulationKind& kind, const ModulationCore& m, SteadyPlan& plan,
                     int16_t wait, int32_t& next) {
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

}  // namespace

void keepSteadyBend(TrackWork& track, int32_t value) {
    SteadyBend& plan = track.steady.pitch;
    plan.units = value >> 16;
    int32_t sum = bendSum(track, value);
    plan.sum = static_cast<int16_t>(sum);
    plan.bend = bendInRange(sum);
}

// A glide moves the bend in ticks that no command chooses: no plan then. The
// bend takes the value's whole units (rounded down), which a sawtooth,
// triangle or one-shot value keeps for a while and the other shapes keep
// until the phase ends: a planned step works the bend out only where the
// units change.
void planSteadyBend(TrackWork& track) {
    if (track.glide.portaActive != 0 || (track.glide.autoBendFlags & kAutoBendOn) != 0) return;
    int32_t next = 0;
    int64_t steps =
        plannedSteps(kPitchKind, track.pitchLfo, track.steady.pitch, track.waitTicks, next);
    if (steps == 0) return;
    keepSteadyBend(track, next);
    track.steady.pitch.steps = static_cast<int32_t>(steps);
}

// A sawtooth, triangle or one-shot value moves by the increment in each
// step, and the controller value stays while its whole units do (the
// division rounds towards 0, so the span around 0 is twice as wide).
void planSteadyValue(const ControllerModulation& m, SteadyValue& plan, int16_t wait) {
    int32_t next = 0;
    int64_t steps = plannedSteps(kControllerKind, m, plan, wait, next);
    if (steps == 0) return;
    if (movesInSteps(m.wave)) {
        int64_t increment = m.increment;
        int64_t units = next / kOneUnit;
        int64_t low = units > 0 ? units * kOneUnit : units * kOneUnit - (kOneUnit - 1);
        int64_t high = units < 0 ? units * kOneUnit : units * kOneUnit + (kOneUnit - 1);
        if (increment > 0) steps = std::min(steps, (high - next) / increment + 1);
        if (increment < 0) steps = std::min(steps, (next - low) / -increment + 1);
    }
    plan.value = controllerOutput(m, next);
    plan.steps = static_cast<int32_t>(steps);
}

bool keepSteadyControls(SteadyControls& kept, const ControllerSums& sums) {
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

void sendSteadyControls(Conversion& c, int32_t track, SteadyControls& kept) {
    uint8_t channelId = static_cast<uint8_t>(workOf(c, track).channelId);
    const uint32_t& changes = c.encoder.rowChanges[channelId & 63];
    if (changes == kept.rowSeen) return;
    const auto& held = c.encoder.controllerCache[channelId & 63];
    for (size_t k = 0; k < kept.used; ++k) {
        if (held[kept.controller[k]] == kept.value[k]) continue;
        putControl(eventsOf(c, track), c.currentTick, kept.controller[k], kept.value[k]);
    }
    kept.rowSeen = changes;
}
