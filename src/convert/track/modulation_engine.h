// The shape rules that drive every modulation of a track, the pitch
// modulation and the four controller modulations alike: the first increment
// at a start, the end of a phase, the walk along a wave-memory shape, the
// stage points of the stepped kind and the step counts at which a phase
// ends. What differs between the two kinds is not code but a description
// (ModulationKind), one for each kind; the rules take it as a parameter.
// Always inlined: the per-tick step of a running modulation goes through
// them, and each kind's copy is folded down to its own constants.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/arith.h"
#include "base/random.h"
#include "convert/track/modulation.h"
#include "convert/track/shapes.h"
#include "zmd/zbuf.h"

// What sets one kind of modulation apart from the other.
struct ModulationKind {
    // The step count at which the phase of a built-in shape ends, in
    // multiples of the speed (sawtooth, square, triangle, one-shot, random);
    // a wave-memory shape moves to its next sample every speed steps.
    std::array<int8_t, 5> phaseSpeeds;
    // The first increment of a sawtooth or one-shot is the depth divided by
    // rampDivisor times the speed, of a triangle by triangleDivisor times it.
    int8_t rampDivisor;
    int8_t triangleDivisor;
    // In version-3 mode a wave-memory sample is multiplied by the depth and
    // a random value reduced: both are divided by this.
    int16_t versionThreeReduction;
    // A random factor is the draw modulo randomModulus, plus randomOffset.
    int16_t randomModulus;
    int16_t randomOffset;
    // A random increment is held within randomLow..randomHigh (16.16) at the
    // end of each phase, and at the start too when holdRandomStart is set.
    int64_t randomLow;
    int64_t randomHigh;
    bool holdRandomStart;
    // False: the wave swings around 0 (the sawtooth turns over, the square
    // and the triangle negate their increment, and a phase of the sawtooth
    // and triangle counts on from minus the speed). True: the wave lies on
    // one side of the output's origin, between 0 and the depth (the sawtooth
    // starts again, the square starts at 0 and steps by the depth, the
    // triangle turns with the walk's direction).
    bool oneSided;
    // The output is the origin less the value: a held wave-memory value is
    // the increment negated, so that positive samples count upwards.
    bool negatedSamples;
    // How the stepped kind holds its first depth at the first stage: true, a
    // stage index of -1 holds it (and the index stays); false, a depth mode
    // of 1 holds it while the index moves over the stages.
    bool holdByIndex;
};

// The pitch modulation: the bend swings around the track's bend, the random
// factor is -8192..8190 and a random bend stays within -8192.0 .. 8191.0.
inline constexpr ModulationKind kPitchKind{
    .phaseSpeeds = {1, 2, 1, 1, 1},
    .rampDivisor = 2,
    .triangleDivisor = 1,
    .versionThreeReduction = 256,
    .randomModulus = 16383,
    .randomOffset = -8192,
    .randomLow = -0x20000000,
    .randomHigh = 0x1FFF0000,
    .holdRandomStart = true,
    .oneSided = false,
    .negatedSamples = false,
    .holdByIndex = true,
};

// A controller modulation: the value lies between the origin and the depth,
// the random factor is 0..127 and a random value stays within 0 .. 127.0.
inline constexpr ModulationKind kControllerKind{
    .phaseSpeeds = {4, 2, 2, 4, 1},
    .rampDivisor = 4,
    .triangleDivisor = 2,
    .versionThreeReduction = 32,
    .randomModulus = 128,
    .randomOffset = 0,
    .randomLow = 0,
    .randomHigh = 0x7F0000,
    .holdRandomStart = false,
    .oneSided = true,
    .negatedSamples = true,
    .holdByIndex = false,
};

// What the rules need of the song: its wave memory (through the image), its
// random generator and the Z-MUSIC version it was written for, which says
// whether it scales as version 3 does (read only where a rule asks).
struct ShapeContext {
    const Zbuf& zbuf;
    RandomState& random;
    int32_t zmsVersion;
    bool versionThree() const { return zmsVersion >= 3; }
};

// The depth in force: the first stage's depth and the change accumulated on
// it (16.16; the pitch modulation has none).
struct DepthInForce {
    int32_t first = 0;
    int32_t accum = 0;
    int64_t fixed() const { return int64_t{first} * shapes::kOneUnit + accum; }
};

// The speed divides the increments; none is 0.
[[gnu::always_inline]] inline int64_t speedOf(const ModulationCore& m) {
    return m.speedNow != 0 ? m.speedNow : 1;
}

[[gnu::always_inline]] inline int32_t randomFactor(const ModulationKind& kind,
                                                   RandomState& random) {
    return drawRandom(random) % kind.randomModulus + kind.randomOffset;
}

// The value at which a one-sided wave starts: 0 for a positive depth, the
// depth's size for a negative one.
inline int32_t oneSidedStartValue(int32_t depth) {
    return depth > 0 ? 0 : -depth * shapes::kOneUnit;
}

// The first increment of a shape at its start, 16.16.
[[gnu::always_inline]] inline int64_t startIncrement(const ModulationKind& kind,
                                                     const ShapeContext& s, const ModulationCore& m,
                                                     int32_t depth) {
    using namespace shapes;
    int16_t wave = m.wave;
    if (wave > kRandom && wave < kFirstWaveMemory) return 0;
    int64_t x = depth;
    if (wave >= kFirstWaveMemory) {
        x = shapeSample(s.zbuf, m.shape, m.shape.start);
        if (s.versionThree()) x *= depth;
    }
    if (wave == kRandom) x *= randomFactor(kind, s.random);
    if (wave == kSquare) x = kind.oneSided && depth > 0 ? 0 : depth;
    int64_t increment = x * kOneUnit;
    int64_t speed = speedOf(m);
    if (wave == kSawtooth || wave == kOneShot) increment /= kind.rampDivisor * speed;
    if (wave == kTriangle) increment /= kind.triangleDivisor * speed;
    if (wave >= kRandom && s.versionThree()) increment /= kind.versionThreeReduction;
    if (wave == kRandom && kind.holdRandomStart)
        return std::clamp(increment, kind.randomLow, kind.randomHigh);
    return increment;
}

// A sample newly reached while walking the shape: reduced and multiplied by
// the depth in force in version-3 mode, only negated by a negative depth in
// version-2 mode.
[[gnu::always_inline]] inline int32_t walkedSampleIncrement(const ModulationKind& kind,
                                                            const ShapeContext& s, int16_t sample,
                                                            DepthInForce depth) {
    int64_t increment = int64_t{sample} * shapes::kOneUnit;
    if (s.versionThree()) {
        increment =
            increment / kind.versionThreeReduction * (depth.first + depth.accum / shapes::kOneUnit);
    } else if (depth.first < 0) {
        increment = -increment;
    }
    return clampToInt32(increment);
}

// A fresh random increment at the end of a random phase.
[[gnu::always_inline]] inline int32_t randomPhaseIncrement(const ModulationKind& kind,
                                                           const ShapeContext& s,
                                                           DepthInForce depth) {
    int64_t value = int64_t{randomFactor(kind, s.random)} * depth.fixed();
    if (s.versionThree()) value /= kind.versionThreeReduction;
    return static_cast<int32_t>(std::clamp(value, kind.randomLow, kind.randomHigh));
}

// The step count from which the end of a phase acts (endOfPhase and the
// plans of steady steps both count with it).
[[gnu::always_inline]] inline int64_t phaseEndCount(const ModulationKind& kind,
                                                    const ModulationCore& m) {
    int16_t wave = m.wave;
    if (wave >= 0 && wave <= shapes::kRandom)
        return kind.phaseSpeeds[static_cast<size_t>(wave)] * speedOf(m);
    return wave >= shapes::kFirstWaveMemory ? speedOf(m) : kNoEnd;
}

// The end of a phase: what each shape does once it has counted its steps.
// Each shape looks at its own phase length, which the kind's copy folds to
// a constant.
[[gnu::always_inline]] inline void endOfPhase(const ModulationKind& kind, const ShapeContext& s,
                                              ModulationCore& m, DepthInForce depth) {
    using namespace shapes;
    int32_t n = m.stepCount;
    int64_t speed = speedOf(m);
    int32_t& increment = m.increment;
    int8_t& direction = m.shape.dir;
    auto ended = [&](int16_t wave) {
        return n >= kind.phaseSpeeds[static_cast<size_t>(wave)] * speed;
    };
    switch (m.wave) {
        case kSawtooth:
            if (!ended(kSawtooth)) return;
            if (kind.oneSided) {
                m.stepCount = 0;
                m.value = oneSidedStartValue(depth.first);
            } else {
                m.stepCount = static_cast<int16_t>(-speed);
                m.value = wrapNegate32(m.value);
            }
            return;
        case kSquare:
            if (!ended(kSquare)) return;
            m.stepCount = 0;
            if (kind.oneSided) {
                increment = clampToInt32(direction > 0 ? int64_t{increment} - depth.fixed()
                                                       : int64_t{increment} + depth.fixed());
                direction = static_cast<int8_t>(-direction);
            } else {
                increment = wrapNegate32(increment);
            }
            return;
        case kTriangle:
            if (!ended(kTriangle)) return;
            if (kind.oneSided) {
                m.stepCount = 0;
                increment = direction >= 0
                                ? wrapNegate32(increment)
                                : clampToInt32(depth.fixed() / (kind.triangleDivisor * speed));
                direction = static_cast<int8_t>(-direction);
            } else {
                m.stepCount = static_cast<int16_t>(-speed);
                increment = wrapNegate32(increment);
            }
            return;
        case kOneShot:
            if (ended(kOneShot)) increment = 0;
            return;
        case kRandom:
            if (ended(kRandom)) increment = randomPhaseIncrement(kind, s, depth);
            return;
        default: break;
    }
    if (m.wave < kFirstWaveMemory || n < speed) return;
    m.stepCount = 0;
    if (moveShape(m.shape)) {
        int16_t sample = shapeSample(s.zbuf, m.shape, m.shape.pos);
        increment = walkedSampleIncrement(kind, s, sample, depth);
    }
}

// The value of a waveform step: a sawtooth, triangle or one-shot moves by
// the increment, the other shapes hold the increment as their value.
[[gnu::always_inline]] inline int32_t steppedValue(const ModulationKind& kind,
                                                   const ModulationCore& m) {
    using namespace shapes;
    switch (m.wave) {
        case kSawtooth:
        case kTriangle:
        case kOneShot: return wrapAdd32(m.value, m.increment);
        case kSquare:
        case kRandom: return m.increment;
        default: return kind.negatedSamples ? clampToInt32(-int64_t{m.increment}) : m.increment;
    }
}

// The stage whose point the stepped kind waits for; false once no stage is
// left.
[[gnu::always_inline]] inline bool pendingStage(const ModulationKind& kind, const ModulationCore& m,
                                                size_t& stage) {
    int8_t k = m.depthIndex;
    int8_t lowest = kind.holdByIndex ? -1 : 0;
    if (k < lowest || k >= static_cast<int8_t>(m.delay.size())) return false;
    stage = k == -1 ? 0 : static_cast<size_t>(k);
    return true;
}

// The stepped kind at a tick: true when the tick is the point of the
// pending stage, which then gives the depth of entry `depthEntry` of the
// eight depths. There are nine stage points: the ninth repeats the eighth
// depth, and no stage follows it. A held first depth gives entry 0.
[[gnu::always_inline]] inline bool reachStage(const ModulationKind& kind, ModulationCore& m,
                                              int16_t ticksSinceNoteOn, size_t& depthEntry) {
    size_t stage = 0;
    if (!pendingStage(kind, m, stage)) return false;
    if (static_cast<uint16_t>(ticksSinceNoteOn) != static_cast<uint16_t>(m.delay[stage]))
        return false;
    bool held = kind.holdByIndex ? m.depthIndex == -1 : m.depthMode == 1;
    depthEntry = 0;
    if (!held) {
        depthEntry = std::min<size_t>(stage, 7);
        m.depthIndex = static_cast<int8_t>(m.depthIndex + 1);
    }
    return true;
}
