#include "convert/pitch_lfo.h"

#include <algorithm>
#include <limits>

#include "base/arith.h"
#include "base/random.h"
#include "convert/emitters.h"
#include "convert/shapes.h"

namespace {

using namespace shapes;

constexpr uint8_t kModulationWheel = 1;
constexpr int8_t kSpreadMode = -1;  // mode byte 0xFF: stages spread over the note
// The random shape stays within -8192.0 .. 8191.0.
constexpr int64_t kRandomLow = -0x20000000;
constexpr int64_t kRandomHigh = 0x1FFF0000;

bool versionThreeScaling(const Conversion& c) {
    return c.zmsVersion >= 3;
}

// Every negative target drives controller 1; 0 and positive drive the bend.
bool steppedMode(const TrackWork& track) {
    return track.pitchLfo.target < 0;
}

// A depth sent as a controller value must be a data byte.
uint8_t controllerValue(int16_t depth) {
    return static_cast<uint8_t>(std::clamp<int16_t>(depth, 0, 127));
}

void sendModulationWheel(Conversion& c, int32_t i, uint8_t value) {
    putControl(eventsOf(c, i), c.currentTick, kModulationWheel, value);
}

void sendBend(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    putPitchBend(eventsOf(c, i), c.bendCache, track, c.currentTick, track.bendBase);
}

// A fresh random factor r - 8192 with r taken modulo 16383.
int32_t randomFactor(const Conversion& c) {
    return drawRandom(c.random) % 16383 - 8192;
}

// (r - 8192) x depth as 16.16, reduced by 256 in version-3 mode.
int32_t randomIncrement(const Conversion& c, int16_t depth) {
    int64_t increment = int64_t{randomFactor(c)} * depth * kOneUnit;
    if (versionThreeScaling(c)) increment /= 256;
    return static_cast<int32_t>(std::clamp(increment, kRandomLow, kRandomHigh));
}

// A sample newly reached while walking the shape: multiplied by the depth
// and reduced by 256 in version-3 mode, only negated by a negative depth in
// version-2 mode.
int32_t walkedSampleIncrement(const Conversion& c, int16_t sample, int16_t depth) {
    int64_t increment = int64_t{sample} * kOneUnit;
    if (versionThreeScaling(c)) {
        increment = increment * depth / 256;
    } else if (depth < 0) {
        increment = -increment;
    }
    return clampToInt32(increment);
}

// The first increment of a shape at its start.
int64_t startIncrement(const Conversion& c, const TrackWork& track) {
    int16_t depth = track.pitchLfo.depth[0];
    int16_t speed = track.pitchLfo.speedNow;
    int16_t wave = track.pitchLfo.wave;
    if (wave > kRandom && wave < kFirstWaveMemory) return 0;
    int64_t x = depth;
    if (wave >= kFirstWaveMemory) {
        x = shapeSample(c.zbuf, track.pitchLfo.shape, track.pitchLfo.shape.start);
        if (versionThreeScaling(c)) x *= depth;
    }
    if (wave == kRandom) x *= randomFactor(c);
    if (wave == kSquare) x = depth;
    int64_t increment = x * kOneUnit;
    if (wave == kSawtooth || wave == kOneShot) increment /= 2 * int64_t{speed};
    if (wave == kTriangle) increment /= speed;
    if (wave >= kRandom && versionThreeScaling(c)) increment /= 256;
    if (wave == kRandom) return std::clamp(increment, kRandomLow, kRandomHigh);
    return increment;
}

// The end of a phase: what each shape does once it has counted its steps
// (phaseEndCount gives the same counts for the plans of steady steps).
void endOfPhase(Conversion& c, TrackWork& track) {
    int32_t n = track.pitchLfo.stepCount;
    int32_t speed = track.pitchLfo.speedNow;
    int16_t wave = track.pitchLfo.wave;
    switch (wave) {
        case kSawtooth:
            if (n >= speed) {
                track.pitchLfo.stepCount = static_cast<int16_t>(-speed);
                track.pitchLfo.value = wrapNegate32(track.pitchLfo.value);
            }
            return;
        case kSquare:
            if (n >= 2 * speed) {
                track.pitchLfo.stepCount = 0;
                track.pitchLfo.increment = wrapNegate32(track.pitchLfo.increment);
            }
            return;
        case kTriangle:
            if (n >= speed) {
                track.pitchLfo.stepCount = static_cast<int16_t>(-speed);
                track.pitchLfo.increment = wrapNegate32(track.pitchLfo.increment);
            }
            return;
        case kOneShot:
            if (n >= speed) track.pitchLfo.increment = 0;
            return;
        case kRandom:
            if (n >= speed) track.pitchLfo.increment = randomIncrement(c, track.pitchLfo.depth[0]);
            return;
        default: break;
    }
    if (wave < kFirstWaveMemory || n < speed) return;
    track.pitchLfo.stepCount = 0;
    if (moveShape(track.pitchLfo.shape)) {
        int16_t sample = shapeSample(c.zbuf, track.pitchLfo.shape, track.pitchLfo.shape.pos);
        track.pitchLfo.increment = walkedSampleIncrement(c, sample, track.pitchLfo.depth[0]);
    }
}

// The stepped mode: at each stage point (ticks after the note-on) the
// stage's depth goes out as controller 1. There are nine stage points and
// eight depths: the ninth point repeats the eighth depth, and no stage
// follows it.
void stepStages(Conversion& c, int32_t i, TrackWork& track) {
    int8_t k = track.pitchLfo.depthIndex;
    size_t stage = 0;
    if (!pendingStage(track.pitchLfo, stage)) return;
    if (static_cast<uint16_t>(track.ticksSinceNoteOn) !=
        static_cast<uint16_t>(track.pitchLfo.delay[stage]))
        return;
    int16_t depth = track.pitchLfo.depth[0];
    if (k != -1) {
        depth = track.pitchLfo.depth[std::min(stage, track.pitchLfo.depth.size() - 1)];
        track.pitchLfo.depthIndex = static_cast<int8_t>(k + 1);
    }
    sendModulationWheel(c, i, controllerValue(depth));
    track.pitchLfo.flags |= kLfoProduced;
}

// The step count from which the end of a phase acts: the counts of
// endOfPhase, which must stay the same.
int64_t phaseEndCount(const PitchModulation& m) {
    int64_t speed = m.speedNow;
    switch (m.wave) {
        case kSquare: return 2 * speed;
        case kSawtooth:
        case kTriangle:
        case kOneShot:
        case kRandom: return speed;
        default: return m.wave >= kFirstWaveMemory ? speed : kNoEnd;
    }
}

// The bend as putPitchBend forms it from a value of the modulation, kept
// for the planned steps whose value has the same whole units.
void keepSteadyBend(TrackWork& track, int32_t value) {
    PitchModulation& m = track.pitchLfo;
    int32_t lfoPart = value >> 16;
    m.steadyUnits = lfoPart;
    if (m.target == 0) lfoPart = lfoPart * 683 / 64;
    int32_t sum = track.bendBase + (track.glide.slideOffset >> 16) + track.legatoBend + lfoPart;
    m.steadySum = static_cast<int16_t>(sum);
    m.steadyBend = static_cast<int16_t>(std::clamp(sum, -8192, 8191));
}

// After a full step: how many of the next steps end no phase, so that they
// only move the value on and send its bend. The steps end before the
// track's next commands, which run in the service in which its wait
// (counted down once per service) reaches 0. A glide moves the bend in ticks
// that no command chooses: no plan then. The bend takes the value's whole
// units (rounded down), which a sawtooth, triangle or one-shot value keeps
// for a while and the other shapes keep until the phase ends: a planned step
// works the bend out only where the units change. Every planned step writes
// the bend where the channel does not hold it (another track may have bent
// the channel).
void planSteadySteps(TrackWork& track) {
    PitchModulation& m = track.pitchLfo;
    if (track.glide.portaActive != 0 || (track.glide.autoBendFlags & kAutoBendOn) != 0) return;
    int64_t steps = stepsBeforeCommands(m, phaseEndCount(m), track.waitTicks);
    if (steps == 0) return;
    int32_t next = m.increment;
    m.steadyIncrement = 0;
    if (movesInSteps(m.wave)) {
        m.steadyIncrement = m.increment;
        next = wrapAdd32(m.value, m.increment);
    } else if (next != m.value) {
        return;  // a phase that just ended gave the shape another value
    }
    keepSteadyBend(track, next);
    m.steadySteps = static_cast<int32_t>(steps);
}

// A planned step: the bend is written only where the channel does not hold
// it.
void steadyStep(Conversion& c, int32_t i, TrackWork& track) {
    PitchModulation& m = track.pitchLfo;
    --m.steadySteps;
    m.value = wrapAdd32(m.value, m.steadyIncrement);
    m.stepCount = static_cast<int16_t>(m.stepCount + 1);
    if ((m.value >> 16) != m.steadyUnits) keepSteadyBend(track, m.value);
    track.lastBend = m.steadySum;
    putClampedBend(eventsOf(c, i), c.bendCache, track, c.currentTick, m.steadyBend);
}

void stepWave(Conversion& c, int32_t i, TrackWork& track) {
    if (track.pitchLfo.steadySteps > 0) {
        steadyStep(c, i, track);
        return;
    }
    if (c.currentTick < track.pitchLfo.nextTick) return;
    int16_t wave = track.pitchLfo.wave;
    if (wave == kSawtooth || wave == kTriangle || wave == kOneShot) {
        track.pitchLfo.value = wrapAdd32(track.pitchLfo.value, track.pitchLfo.increment);
    } else {
        track.pitchLfo.value = track.pitchLfo.increment;
    }
    sendBend(c, i);
    track.pitchLfo.stepCount = wrapAdd16(track.pitchLfo.stepCount, 1);
    track.pitchLfo.flags |= kLfoProduced;
    endOfPhase(c, track);
    planSteadySteps(track);
}

}  // namespace

void spreadDelays(int16_t total, int16_t start, std::array<int16_t, 9>& list) {
    uint16_t length = static_cast<uint16_t>(total);
    int32_t quotient = length >> 3;
    int32_t fraction = (length & 7) * 64;
    int32_t accumulator = fraction;
    list[0] = start;
    for (size_t i = 1; i < 8; ++i) {
        list[i] = wrapAdd16(list[i - 1], quotient);
        accumulator += fraction;
        if (accumulator > 255) {
            list[i] = wrapAdd16(list[i], 1);
            accumulator -= 256;
        }
    }
}

void spreadLfoStages(Conversion& c, int32_t i, int16_t total, int16_t start) {
    TrackWork& track = workOf(c, i);
    if (track.pitchLfo.mode == kSpreadMode) {
        spreadDelays(total, start, track.pitchLfo.delay);
        track.pitchLfo.depthIndex = 1;
    } else if (track.pitchLfo.mode == 1) {
        track.pitchLfo.depthIndex = track.pitchLfo.depthMode == 1 ? -1 : 0;
    }
    for (size_t b = 0; b < 4; ++b) {
        if (track.ctrlLfo[b].mode == 0xFF) {
            spreadDelays(total, start, track.ctrlLfo[b].delay);
            track.ctrlLfo[b].depthIndex = 1;
        } else if (track.ctrlLfo[b].mode == 1) {
            track.ctrlLfo[b].depthIndex = track.ctrlLfo[b].depthMode == 1 ? 0 : 1;
        }
    }
}

void restartPitchLfo(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if ((track.trackFlags & kPitchLfoRestartPending) == 0) return;
    if (track.pitchLfo.mode == 0) {
        track.pitchLfo.depthIndex = -1;
        return;
    }
    if (!steppedMode(track)) {
        startPitchLfoWave(c, i);
    } else if (track.pitchLfo.delay[0] != 0 || track.pitchLfo.mode == kSpreadMode) {
        uint8_t value =
            track.pitchLfo.mode == kSpreadMode ? controllerValue(track.pitchLfo.depth[0]) : 0;
        sendModulationWheel(c, i, value);
    }
    track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    track.trackFlags &= static_cast<uint8_t>(~kPitchLfoRestartPending);
    if (track.pitchLfo.depthMode == 1) {
        track.pitchLfo.depthIndex = -1;
    } else {
        track.pitchLfo.depthIndex = track.pitchLfo.mode == kSpreadMode ? 1 : 0;
    }
}

void startPitchLfoWave(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if (track.pitchLfo.delay[0] != 0) {
        track.pitchLfo.value = 0;
        sendBend(c, i);
    }
    track.pitchLfo.increment = clampToInt32(startIncrement(c, track));
    scheduleFirstStep(track.pitchLfo, c.currentTick, track.ticksSinceNoteOn);
    track.pitchLfo.value = 0;
}

void stepPitchLfo(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if (track.pitchLfo.mode == 0 || (track.effectFlags & kPitchLfoFollowsNotes) == 0) return;
    if (steppedMode(track)) {
        stepStages(c, i, track);
    } else {
        stepWave(c, i, track);
    }
}

void switchOffPitchLfo(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if (steppedMode(track)) {
        sendModulationWheel(c, i, 0);
        return;
    }
    track.pitchLfo.value = 0;
    sendBend(c, i);
}
