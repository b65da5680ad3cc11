#include "convert/track/ctrl_lfo.h"

#include <algorithm>

#include "base/arith.h"
#include "convert/shortcuts/steady_steps.h"
#include "convert/track/emitters.h"
#include "convert/track/modulation_engine.h"
#include "convert/track/shapes.h"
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

// The accumulated depth change stays within -128.0 .. 127.0.
constexpr int64_t kAccumLow = -0x800000;
constexpr int64_t kAccumHigh = 0x7F0000;

bool isBlock(int block) {
    return block >= 0 && block < 4;
}

ShapeContext shapeContext(Conversion& c) {
    return {c.zbuf, c.random, zmsVersionOf(c)};
}

bool steppedStyle(const ControllerModulation& m) {
    return m.target < 0;
}

int8_t depthZero(const ControllerModulation& m) {
    return m.depth[0];
}

// Inlined: a block's start sends its first value at every note.
[[gnu::always_inline]] inline void sendBlockController(TrackRef t, size_t b, int64_t value) {
    TrackWork& track = t.work();
    putControl(t.events(), t.c.currentTick, track.ctrlLfo[b].controller, clampDataByte(value));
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

// The stepped kind: at each stage point (ticks after the note-on) the
// stage's depth is added to the sums as it stands (a negative depth lowers
// what other blocks give the controller; the sum is held at 0..127 when it
// is sent); with mode 1 the stages pass silently.
void stepStages(ControllerModulation& m, int16_t ticksSinceNoteOn, ControllerSums& sums) {
    size_t entry = 0;
    if (!reachStage(kControllerKind, m, ticksSinceNoteOn, entry)) return;
    if (m.mode == kModulationOn) return;
    addControllerValue(sums, static_cast<int8_t>(m.controller), m.depth[entry]);
    m.flags = static_cast<uint8_t>((m.flags | kLfoProduced) & ~kLfoRestartPending);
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
        if (wave < kRandom) value = oneSidedStartValue(depthZero(m));
    }
    value = steppedValue(kControllerKind, m);
    addControllerValue(sums, static_cast<int8_t>(m.controller), controllerOutput(m, value));
}

// The phase after a waveform step (the block has a depth).
[[gnu::always_inline]] inline void blockAdvance(Conversion& c, ControllerModulation& m) {
    m.stepCount = wrapAdd16(m.stepCount, 1);
    m.flags = static_cast<uint8_t>((m.flags | kLfoProduced) & ~kLfoRestartPending);
    changeDepth(m);
    endOfPhase(kControllerKind, shapeContext(c), m, {depthZero(m), m.depthAccum});
}

void addSteadyValue(ControllerSums& sums, const ControllerModulation& m, const SteadyValue& plan) {
    addControllerValue(sums, static_cast<int8_t>(m.controller), plan.value);
}

// Inlined into the per-tick step, which sends the sums of every tick.
[[gnu::always_inline]] inline void sendSums(TrackRef t, const ControllerSums& sums) {
    if (sums.used == 0) return;
    TrackEvents out = t.events();
    for (size_t k = 0; k < sums.used; ++k) {
        const ControllerSums::Entry& entry = sums.entry[k];
        if (entry.controller == -1) continue;
        uint8_t value = static_cast<uint8_t>(std::clamp<int32_t>(entry.total, 0, 127));
        putControl(out, t.c.currentTick, static_cast<uint8_t>(entry.controller), value);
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

void sendControllerSums(TrackRef t, ControllerSums& sums) {
    sendSums(t, sums);
}

void restartCtrlLfo(TrackRef t, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    ControllerModulation& m = t.work().ctrlLfo[b];
    if (depthZero(m) == kNoDepth || m.mode == kModulationOff) return;
    if (steppedStyle(m)) {
        sendBlockController(t, b, depthZero(m));
        m.flags &= static_cast<uint8_t>(~(kLfoProduced | kLfoRestartPending));
    } else {
        startCtrlLfoWave(t, block);
        m.flags &= static_cast<uint8_t>(~kLfoProduced);
    }
    m.depthIndex = m.mode == 1 && m.depthMode == 1 ? 1 : 0;
}

void startCtrlLfoWave(TrackRef t, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    TrackWork& track = t.work();
    ControllerModulation& m = track.ctrlLfo[b];
    int8_t depth = depthZero(m);
    m.increment = clampToInt32(startIncrement(kControllerKind, shapeContext(t.c), m, depth));
    // The origin counts as signed here as in every step.
    int32_t start = static_cast<int8_t>(m.origin) + (depth < 0 ? depth : 0);
    sendBlockController(t, b, start);
    scheduleFirstStep(m, t.c.currentTick, track.ticksSinceNoteOn);
    m.value = m.resetValue * kOneUnit;
    m.depthDeltaDone = 0;
    m.noteCount = 0;
    m.depthAccum = 0;
}

// A block without a depth never acts, also when the note engine steps
// every running block.
void ctrlLfoOutput(TrackRef t, int block, ControllerSums& sums) {
    if (!isBlock(block)) return;
    ControllerModulation& m = t.work().ctrlLfo[static_cast<size_t>(block)];
    if (depthZero(m) == kNoDepth) return;
    blockOutput(t.c, m, sums);
}

void advanceCtrlLfoWave(TrackRef t, int block) {
    if (!isBlock(block)) return;
    ControllerModulation& m = t.work().ctrlLfo[static_cast<size_t>(block)];
    if (depthZero(m) == kNoDepth) return;
    blockAdvance(t.c, m);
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
// the blocks move on by all of them in the last. One copy with the shortcuts
// and one without, chosen once per step, so that the loop holds no switch.
template <bool kShortcuts>
[[gnu::noinline]] int stepCtrlLfosFully(TrackRef t) {
    TrackWork& track = t.work();
    SteadySteps& steady = track.steady;
    SteadyControls& kept = steady.sent;
    if (kept.runLeft > 0) {  // the run's last tick: the blocks move on by all of it
        kept.runLeft = 0;
        ++kept.runDone;
        for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
            if ((kept.runBlocks >> b & 1) != 0)
                takeSteadySteps(track.ctrlLfo[b], steady.controller[b], kept.runDone);
        }
        kept.repeats = track.waitTicks > 1;
        sendSteadyControls(t, kept);
        return kept.blocksOn;
    }
    ControllerSums sums;
    int steps = 0;
    bool adding = !kept.repeats;
    uint32_t planned = 0;
    for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
        ControllerModulation& m = track.ctrlLfo[b];
        if (m.mode == kModulationOff) continue;
        ++steps;
        // Neither adds to the sums of the tick, until a command changes it.
        if (depthZero(m) == kNoDepth || (m.flags & kLfoSendAtNotes) != 0) continue;
        SteadyValue& plan = steady.controller[b];
        if (plan.steps > 0) {
            takeSteadySteps(m, plan, 1);
            planned |= 1u << b;
            if (adding) addSteadyValue(sums, m, plan);
            continue;
        }
        if (!adding) {
            for (size_t e = 0; e < b; ++e) {
                if ((planned >> e & 1) != 0)
                    addSteadyValue(sums, track.ctrlLfo[e], steady.controller[e]);
            }
            adding = true;
        }
        planned |= 1u << 31;  // a step that is not planned
        if (steppedStyle(m)) {
            stepStages(m, track.ticksSinceNoteOn, sums);
        } else if (t.c.currentTick >= m.nextTick) {
            blockOutput(t.c, m, sums);
            blockAdvance(t.c, m);
            if (kShortcuts && mayBeSteady(m)) planSteadyValue(m, plan, track.waitTicks);
        }
    }
    if (adding) sendSums(t, sums);
    if (!adding) sendSteadyControls(t, kept);
    // Commands in the next service may change any block.
    kept.repeats = kShortcuts && planned < (1u << 31) && track.waitTicks > 1;
    if (kept.repeats && adding) {
        kept.repeats = keepSteadyControls(kept, sums);
        // The sums were just sent: the channel holds them.
        kept.rowSeen = t.c.encoder.rowChanges[track.channelId & 63];
    }
    if (!kept.repeats) return steps;
    // The steps that every planned block has left.
    int32_t run = INT32_MAX;
    for (size_t b = 0; b < track.ctrlLfo.size(); ++b) {
        if ((planned >> b & 1) != 0) run = std::min(run, steady.controller[b].steps);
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
int stepCtrlLfos(TrackRef t) {
    TrackWork& track = t.work();
    SteadyControls& kept = track.steady.sent;
    if (kept.runLeft <= 1)
        return t.c.options.limits.shortcuts ? stepCtrlLfosFully<true>(t)
                                            : stepCtrlLfosFully<false>(t);
    ++kept.runDone;
    --kept.runLeft;
    if (t.c.encoder.rowChanges[track.channelId & 63] != kept.rowSeen) sendSteadyControls(t, kept);
    return kept.blocksOn;
}

void sendCtrlLfoResetValue(TrackRef t, int block) {
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    sendBlockController(t, b, t.work().ctrlLfo[b].resetValue);
}

void selectCtrlLfoWave(TrackRef t, int block, uint16_t word) {
    int32_t number = word;
    if ((word & 0x8000) != 0) {
        number = (word & 0x7FFF) + 8;
        checkWave(t.c.waves, number);
    }
    if (!isBlock(block)) return;
    size_t b = static_cast<size_t>(block);
    TrackWork& track = t.work();
    track.ctrlLfo[b].wave = static_cast<int16_t>(number);
    track.ctrlLfo[b].flags &= static_cast<uint8_t>(~kLfoProduced);
    // A waveform makes a stepped block run its waveform.
    if (steppedStyle(track.ctrlLfo[b])) track.ctrlLfo[b].target = 0;
    track.ctrlLfo[b].stepCount = 0;
    selectShape(track.ctrlLfo[b].shape, t.c.waves, number);
    track.ctrlLfo[b].depthDeltaCount = 0;
}
