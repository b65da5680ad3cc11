#include "convert/ctrl_lfo.h"

#include <algorithm>
#include <limits>

#include "base/arith.h"
#include "base/random.h"
#include "convert/emitters.h"
#include "convert/shapes.h"
#include "zmd/wave.h"

// Choices where the driver's own behaviour gives no usable answer:
// - Every negative output style (-128..-1) is the stepped kind, in the
//   restart, the per-tick step and the waveform command alike.
// - The sawtooth's value goes back to its start at the end of each period
//   (where the first step after a start puts it), so every period repeats
//   the same ramp instead of running off to the controller's limit.
// - Waveform numbers 5..7 have no shape: their increment is 0, and the block
//   holds its origin. A wave-memory entry without samples gives 0 samples.
// - The stepped kind has nine stage points and eight depths: the ninth point
//   repeats the eighth depth, and no stage follows it.
// - A value sent on its own that does not fit a controller's data byte (a
//   stepped depth at the restart, an origin with a negative depth, a reset
//   value) is held at 0 or 127, as is every sum.
// - Products of samples and depths are formed in 64 bits and held within the
//   32-bit 16.16 range; a depth period of 0 counts as 1.

namespace {

using namespace shapes;

constexpr int8_t kNoDepth = -128;

// The accumulated depth change stays within -128.0 .. 127.0, a random value
// within 0 .. 127.0.
constexpr int64_t kAccumLow = -0x800000;
constexpr int64_t kAccumHigh = 0x7F0000;
constexpr int64_t kRandomHigh = 0x7F0000;

bool isBlock(int block) {
    return block >= 0 && block < 4;
}

bool versionThreeScaling(const Conversion& c) {
    return c.zmsVersion >= 3;
}

bool steppedStyle(const ControllerModulation& m) {
    return m.target < 0;
}

int8_t depthZero(const ControllerModulation& m) {
    return m.depth[0];
}

// The speed divides the increments; 0xE6 never leaves it at 0.
int64_t speedOf(const ControllerModulation& m) {
    int16_t speed = m.speedNow;
    return speed != 0 ? speed : 1;
}

void sendBlockController(Conversion& c, int32_t i, size_t b, int64_t value) {
    TrackWork& track = workOf(c, i);
    putControl(eventsOf(c, i), c.currentTick, track.ctrlLfo[b].controller, clampDataByte(value));
}

// The value the first step of the built-in shapes starts from: 0 for a
// positive depth, the depth's size for a negative one.
int32_t shapeStartValue(int8_t depth) {
    return depth > 0 ? 0 : -depth * kOneUnit;
}

// The first increment of a shape at its start, 16.16.
int64_t startIncrement(Conversion& c, const ControllerModulation& m) {
    int8_t depth = depthZero(m);
    int16_t wave = m.wave;
    if (wave > kRandom && wave < kFirstWaveMemory) return 0;
    int64_t x = depth;
    if (wave >= kFirstWaveMemory) {
        x = shapeSample(c.zbuf, m.shape, m.shape.start);
        if (versionThreeScaling(c)) x *= depth;
    }
    if (wave == kRandom) x *= drawRandom(c.random) % 128;
    if (wave == kSquare) x = depth > 0 ? 0 : depth;
    int64_t increment = x * kOneUnit;
    int64_t speed = speedOf(m);
    if (wave == kSawtooth || wave == kOneShot) increment = increment / 2 / speed / 2;
    if (wave == kTriangle) increment = increment / speed / 2;
    if (wave >= kRandom && versionThreeScaling(c)) increment /= 32;
    return increment;
}

// Once per step while the depth change is on, at most depthDeltaCount
// times (0: without limit).
void changeDepth(ControllerModulation& m) {
    if ((m.flags & kLfoDepthChange) == 0) return;
    uint16_t count = static_cast<uint16_t>(m.depthDeltaCount);
    if (count != 0 && static_cast<uint16_t>(m.depthDeltaDone) >= count) return;
    int64_t period = m.depthPeriod != 0 ? m.depthPeriod : 1;
    int64_t change = int64_t{m.depthDelta} * kOneUnit / period;
    m.depthAccum = static_cast<int32_t>(std::clamp(m.depthAccum + change, kAccumLow, kAccumHigh));
    m.depthDeltaDone = wrapAdd16(m.depthDeltaDone, 1);
}

// A sample newly reached while walking the shape: reduced by 32 and
// multiplied by the depth in force in version-3 mode, only negated by a
// negative depth in version-2 mode.
int64_t walkedSampleIncrement(const Conversion& c, const ControllerModulation& m, int16_t sample) {
    int64_t increment = int64_t{sample} * kOneUnit;
    int8_t depth = depthZero(m);
    if (versionThreeScaling(c)) return increment / 32 * (depth + m.depthAccum / kOneUnit);
    return depth < 0 ? -increment : increment;
}

// The end of a phase: what each shape does once it has counted its steps
// (phaseEndCount gives the same counts for the plans of steady steps).
// depth is the effective depth, 16.16.
void endOfPhase(Conversion& c, ControllerModulation& m, int64_t depth) {
    int32_t n = m.stepCount;
    int64_t speed = speedOf(m);
    int32_t& increment = m.increment;
    int8_t& direction = m.shape.dir;
    int16_t wave = m.wave;
    switch (wave) {
        case kSawtooth:
            if (n >= 4 * speed) {
                m.stepCount = 0;
                m.value = shapeStartValue(depthZero(m));
            }
            return;
        case kSquare:
            if (n >= 2 * speed) {
                m.stepCount = 0;
                increment = clampToInt32(direction > 0 ? int64_t{increment} - depth
                                                       : int64_t{increment} + depth);
                direction = static_cast<int8_t>(-direction);
            }
            return;
        case kTriangle:
            if (n >= 2 * speed) {
                m.stepCount = 0;
                increment =
                    direction >= 0 ? wrapNegate32(increment) : clampToInt32(depth / (2 * speed));
                direction = static_cast<int8_t>(-direction);
            }
            return;
        case kOneShot:
            if (n >= 4 * speed) increment = 0;
            return;
        case kRandom:
            if (n >= speed) {
                int64_t value = int64_t{drawRandom(c.random) % 128} * depth;
                if (versionThreeScaling(c)) value /= 32;
                increment = static_cast<int32_t>(std::clamp<int64_t>(value, 0, kRandomHigh));
            }
            return;
        default: break;
    }
    if (wave < kFirstWaveMemory || n < speed) return;
    m.stepCount = 0;
    if (moveShape(m.shape)) {
        int16_t sample = shapeSample(c.zbuf, m.shape, m.shape.pos);
        increment = clampToInt32(walkedSampleIncrement(c, m, sample));
    }
}

// The stepped kind: at each stage point (ticks after the note-on) the
// stage's depth is added to the sums as it stands (a negative depth lowers
// what other blocks give the controller; the sum is held at 0..127 when it
// is sent); with mode 1 the stages pass silently.
void stepStages(ControllerModulation& m, int16_t ticksSinceNoteOn, ControllerSums& sums) {
    int8_t k = m.depthIndex;
    const std::array<int16_t, 9>& delays = m.delay;
    if (k < 0 || k >= static_cast<int8_t>(delays.size())) return;
    size_t stage = static_cast<size_t>(k);
    if (static_cast<uint16_t>(ticksSinceNoteOn) != static_cast<uint16_t>(delays[stage])) return;
    int8_t value = depthZero(m);
    if (m.depthMode != 1) {
        value = m.depth[std::min<size_t>(stage, 7)];
        m.depthIndex = static_cast<int8_t>(k + 1);
    }
    if (m.mode == 1) return;
    addControllerValue(sums, static_cast<int8_t>(m.controller), value);
    m.flags = static_cast<uint8_t>((m.flags | kLfoProduced) & ~kLfoRestartPending);
}

// The controller value of a waveform value (16.16): the origin less the
// value's whole units (the value negated by option bit 0).
uint8_t outputOf(const ControllerModulation& m, int64_t value) {
    if ((m.options & 0x01) != 0) value = -value;
    return clampDataByte(static_cast<int8_t>(m.origin) - value / kOneUnit);
}

// One waveform step's value into the sums (the block has a depth).
[[gnu::always_inline]] inline void blockOutput(const Conversion& c, ControllerModulation& m,
                                               ControllerSums& sums) {
    int16_t wave = m.wave;
    int32_t& value = m.value;
    // The first step after a start begins the shape afresh: at every note,
    // at a pending restart, or once the counted notes reach the period.
    if (m.nextTick == c.currentTick &&
        ((m.flags & (kLfoRestartAtNotes | kLfoRestartPending)) != 0 ||
         m.noteCount == m.notePeriod)) {
        m.noteCount = wrapAdd16(m.noteCount, 1);
        if (wave < kRandom) value = shapeStartValue(depthZero(m));
    }
    switch (wave) {
        case kSawtooth:
        case kTriangle:
        case kOneShot: value = wrapAdd32(value, m.increment); break;
        case kSquare:
        case kRandom: value = m.increment; break;
        default: value = clampToInt32(-int64_t{m.increment}); break;
    }
    addControllerValue(sums, static_cast<int8_t>(m.controller), outputOf(m, value));
}

// The phase after a waveform step (the block has a depth).
void blockAdvance(Conversion& c, ControllerModulation& m) {
    m.stepCount = wrapAdd16(m.stepCount, 1);
    m.flags = static_cast<uint8_t>((m.flags | kLfoProduced) & ~kLfoRestartPending);
    changeDepth(m);
    int64_t depth = int64_t{depthZero(m)} * kOneUnit + m.depthAccum;
    endOfPhase(c, m, depth);
}

// The step count from which the end of a phase acts: the counts of
// endOfPhase, which must stay the same.
int64_t phaseEndCount(const ControllerModulation& m) {
    int64_t speed = speedOf(m);
    switch (m.wave) {
        case kSawtooth:
        case kOneShot: return 4 * speed;
        case kSquare:
        case kTriangle: return 2 * speed;
        case kRandom: return speed;
        default: return m.wave >= kFirstWaveMemory ? speed : kNoEnd;
    }
}

// Whether a plan of steady steps is worth making after a full step. The
// depth change moves the depth in every step: nothing is steady then. Nor
// is a value planned that moves by more than an eighth of a unit per step:
// its steps are seldom steady, and a test that mostly fails costs more than
// it saves.
[[gnu::always_inline]] inline bool mayBeSteady(const ControllerModulation& m) {
    bool slow =
        static_cast<uint32_t>(m.increment) + uint32_t{kOneUnit / 8} <= uint32_t{kOneUnit / 4};
    return (slow || !movesInSteps(m.wave)) && (m.flags & kLfoDepthChange) == 0;
}

// After a full step: how many of the next steps give the controller value
// of the first of them and end no phase. A sawtooth, triangle or one-shot
// value moves by the increment in each step, and the controller value stays
// while its whole units do (the division rounds towards 0, so the span
// around 0 is twice as wide); the other shapes hold their value until the
// phase ends. The track's commands run again in the service in which its
// wait (counted down once per service) reaches 0, before that service's
// step: the steps before it are the most that are planned.
void planSteadySteps(ControllerModulation& m, int16_t wait) {
    int64_t steps = stepsBeforeCommands(m, phaseEndCount(m), wait);
    if (steps == 0) return;
    int16_t wave = m.wave;
    int32_t next = 0;
    m.steadyIncrement = 0;
    if (movesInSteps(wave)) {
        int64_t increment = m.increment;
        m.steadyIncrement = m.increment;
        next = wrapAdd32(m.value, m.increment);
        int64_t units = next / kOneUnit;
        int64_t low = units > 0 ? units * kOneUnit : units * kOneUnit - (kOneUnit - 1);
        int64_t high = units < 0 ? units * kOneUnit : units * kOneUnit + (kOneUnit - 1);
        if (increment > 0) steps = std::min(steps, (high - next) / increment + 1);
        if (increment < 0) steps = std::min(steps, (next - low) / -increment + 1);
    } else {
        next =
            wave == kSquare || wave == kRandom ? m.increment : clampToInt32(-int64_t{m.increment});
        // A phase that just ended gave the shape another value: the next step
        // takes it.
        if (next != m.value) return;
    }
    m.steadyValue = outputOf(m, next);
    m.steadySteps = static_cast<int32_t>(steps);
}

// Steps that the plan shows steady: the value and the count move as in full
// steps, and the value they give is steadyValue.
void takeSteadySteps(ControllerModulation& m, int32_t steps) {
    m.steadySteps -= steps;
    m.value = static_cast<int32_t>(static_cast<uint32_t>(m.value) +
                                   static_cast<uint32_t>(m.steadyIncrement) *
                                       static_cast<uint32_t>(steps));
    m.stepCount = static_cast<int16_t>(m.stepCount + steps);
}

void addSteadyValue(ControllerSums& sums, const ControllerModulation& m) {
    addControllerValue(sums, static_cast<int8_t>(m.controller), m.steadyValue);
}

// The sums of a step made only of planned values, for the steps after it.
// False when a controller's sending acts even while the channel holds its
// value: such sums are added up and sent in every step.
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

// The same control changes again: only those that the channel no longer
// holds are written. Nothing to look at while the row has not changed.
[[gnu::noinline]] void sendSteadyControls(Conversion& c, int32_t track, SteadyControls& kept) {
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

// Inlined into the per-tick step, which sends the sums of every tick.
[[gnu::always_inline]] inline void sendSums(Conversion& c, int32_t track,
                                            const ControllerSums& sums) {
    if (sums.used == 0) return;
    TrackEvents out = eventsOf(c, track);
    for (size_t k = 0; k < sums.used; ++k) {
        const ControllerSums::Entry& entry = sums.entry[k];
        if (entry.controller == -1) continue;
        uint8_t value = static_cast<uint8_t>(std::clamp<int32_t>(entry.total, 0, 127));
        putControl(out, c.currentTick, static_cast<uint8_t>(entry.controller), value);
    }
}

}  // namespace

void clearControllerSums(ControllerSums& sums) {
    sums.used = 0;
}

void addControllerValue(ControllerSums& sums, int8_t controller, int32_t value) {
    for (size_t k = 0; k < sums.used; ++k) {
        ControllerSums::Entry& entry = sums.entry[k];
        if (entry.controller == -1 || entry.controller == controller) {
            entry.controller = controller;
            entry.total = static_cast<int16_t>(entry.total + value);
            return;
        }
    }
    if (sums.used < sums.entry.size())
        sums.entry[sums.used++] = {controller, static_cast<int16_t>(value)};
}

void sendControllerSums(Conversion& c, int32_t track, ControllerSums& sums) {
    sendSums(c, track, sums);
}

void restartCtrlLfo(Conversion& c, int32_t i, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    ControllerModulation& m = workOf(c, i).ctrlLfo[b];
    if (depthZero(m) == kNoDepth || m.mode == 0) return;
    if (steppedStyle(m)) {
        sendBlockController(c, i, b, depthZero(m));
        m.flags &= static_cast<uint8_t>(~(kLfoProduced | kLfoRestartPending));
    } else {
        startCtrlLfoWave(c, i, block);
        m.flags &= static_cast<uint8_t>(~kLfoProduced);
    }
    m.depthIndex = m.mode == 1 && m.depthMode == 1 ? 1 : 0;
}

void startCtrlLfoWave(Conversion& c, int32_t i, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    TrackWork& track = workOf(c, i);
    ControllerModulation& m = track.ctrlLfo[b];
    int8_t depth = depthZero(m);
    m.increment = clampToInt32(startIncrement(c, m));
    // The origin counts as signed here as in every step.
    int32_t start = static_cast<int8_t>(m.origin) + (depth < 0 ? depth : 0);
    sendBlockController(c, i, b, start);
    scheduleFirstStep(m, c.currentTick, track.ticksSinceNoteOn);
    m.value = m.resetValue * kOneUnit;
    m.depthDeltaDone = 0;
    m.noteCount = 0;
    m.depthAccum = 0;
}

// A block without a depth never acts, also when the note engine steps
// every running block.
void ctrlLfoOutput(Conversion& c, int32_t i, int block, ControllerSums& sums) {
    if (!isBlock(block)) return;
    ControllerModulation& m = workOf(c, i).ctrlLfo[static_cast<size_t>(block)];
    if (depthZero(m) == kNoDepth) return;
    blockOutput(c, m, sums);
}

void advanceCtrlLfoWave(Conversion& c, int32_t i, int block) {
    if (!isBlock(block)) return;
    ControllerModulation& m = workOf(c, i).ctrlLfo[static_cast<size_t>(block)];
    if (depthZero(m) == kNoDepth) return;
    blockAdvance(c, m);
}

namespace {

// The step of a tick outside a run of planned steps, or the run's last one.
// While the sums of the last step were made only of planned values and so
// are this step's, they are the same, and they are not added up again. The
// plans end before the track's next commands, so a step after commands
// always adds up (as does the step after a service whose commands
// switched blocks off or kept them from adding). Once every block that adds
// to the sums is planned, the steps until the first plan ends are taken
// together: each of them only sends the sums again (see stepCtrlLfos), and
// the blocks move on by all of them in the last.
[[gnu::noinline]] int stepCtrlLfosFully(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    SteadyControls& kept = track.ctrlLfoSent;
    if (kept.runLeft > 0) {  // the run's last tick: the blocks move on by all of it
        kept.runLeft = 0;
        ++kept.runDone;
        for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
            if ((kept.runBlocks >> b & 1) != 0) takeSteadySteps(track.ctrlLfo[b], kept.runDone);
        }
        kept.repeats = track.waitTicks > 1;
        sendSteadyControls(c, i, kept);
        return kept.blocksOn;
    }
    ControllerSums sums;
    int steps = 0;
    bool adding = !kept.repeats;
    uint32_t planned = 0;
    for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
        ControllerModulation& m = track.ctrlLfo[b];
        if (m.mode == 0) continue;
        ++steps;
        // Neither adds to the sums of the tick, until a command changes it.
        if (depthZero(m) == kNoDepth || (m.flags & kLfoSendAtNotes) != 0) continue;
        if (m.steadySteps > 0) {
            takeSteadySteps(m, 1);
            planned |= 1u << b;
            if (adding) addSteadyValue(sums, m);
            continue;
        }
        if (!adding) {
            for (size_t e = 0; e < b; ++e) {
                if ((planned >> e & 1) != 0) addSteadyValue(sums, track.ctrlLfo[e]);
            }
            adding = true;
        }
        planned |= 1u << 31;  // a step that is not planned
        if (steppedStyle(m)) {
            stepStages(m, track.ticksSinceNoteOn, sums);
        } else if (c.currentTick >= m.nextTick) {
            blockOutput(c, m, sums);
            blockAdvance(c, m);
            if (mayBeSteady(m)) planSteadySteps(m, track.waitTicks);
        }
    }
    if (adding) sendSums(c, i, sums);
    if (!adding) sendSteadyControls(c, i, kept);
    // Commands in the next service may change any block.
    kept.repeats = planned < (1u << 31) && track.waitTicks > 1;
    if (kept.repeats && adding) {
        kept.repeats = keepSteadyControls(kept, sums);
        // The sums were just sent: the channel holds them.
        kept.rowSeen = c.encoder.rowChanges[track.channelId & 63];
    }
    if (!kept.repeats) return steps;
    // The steps that every planned block has left.
    int32_t run = INT32_MAX;
    for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
        if ((planned >> b & 1) != 0) run = std::min(run, track.ctrlLfo[b].steadySteps);
    }
    if (planned == 0 || run == 0) return steps;
    kept.runLeft = run;
    kept.runDone = 0;
    kept.runBlocks = static_cast<uint8_t>(planned);
    kept.blocksOn = static_cast<uint8_t>(steps);
    return steps;
}

}  // namespace

// A tick inside a run of planned steps, not the run's last, only counts the
// step and sends the values again where the channel no longer holds them.
int stepCtrlLfos(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    SteadyControls& kept = track.ctrlLfoSent;
    if (kept.runLeft <= 1) return stepCtrlLfosFully(c, i);
    ++kept.runDone;
    --kept.runLeft;
    if (c.encoder.rowChanges[track.channelId & 63] != kept.rowSeen) sendSteadyControls(c, i, kept);
    return kept.blocksOn;
}

void sendCtrlLfoResetValue(Conversion& c, int32_t i, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    sendBlockController(c, i, b, workOf(c, i).ctrlLfo[b].resetValue);
}

void selectCtrlLfoWave(Conversion& c, int32_t i, int block, uint16_t word) {
    int32_t number = word;
    if ((word & 0x8000) != 0) {
        number = (word & 0x7FFF) + 8;
        checkWave(c.waves, number);
    }
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    TrackWork& track = workOf(c, i);
    track.ctrlLfo[b].wave = static_cast<int16_t>(number);
    track.ctrlLfo[b].flags &= static_cast<uint8_t>(~kLfoProduced);
    // A waveform makes a stepped block run its waveform.
    if (steppedStyle(track.ctrlLfo[b])) track.ctrlLfo[b].target = 0;
    track.ctrlLfo[b].stepCount = 0;
    selectShape(track.ctrlLfo[b].shape, c.waves, number);
    track.ctrlLfo[b].depthDeltaCount = 0;
}
