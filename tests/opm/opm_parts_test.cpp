// Each part of the FM chip alone, with small cases worked out by hand from the
// chip's documented formulas and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "opm/parts.h"
#include "opm/tables.h"

namespace {

// ---- Phase generator -------------------------------------------------------

struct IncrementCase {
    uint8_t keyCode;
    uint8_t keyFraction;
    int32_t delta;
    uint8_t detune1;
    uint8_t multiple;
    uint32_t increment;
};

TEST(OpmPhase, IncrementFollowsKeyCodeDetuneAndMultiple) {
    const IncrementCase cases[] = {
        // Octave 4, MUL 1: the twelve notes from C# up to C.
        {0x40, 0, 0, 0, 1, 5196},
        {0x41, 0, 0, 0, 1, 5504},
        {0x42, 0, 0, 0, 1, 5832},
        {0x44, 0, 0, 0, 1, 6180},
        {0x45, 0, 0, 0, 1, 6548},
        {0x46, 0, 0, 0, 1, 6936},
        {0x48, 0, 0, 0, 1, 7348},
        {0x49, 0, 0, 0, 1, 7784},
        {0x4A, 0, 0, 0, 1, 8248},
        {0x4C, 0, 0, 0, 1, 8740},
        {0x4D, 0, 0, 0, 1, 9260},
        {0x4E, 0, 0, 0, 1, 9808},
        // Lower octaves halve the octave-7 value, truncating.
        {0x0A, 0, 0, 0, 1, (32 * 2062) >> 7},
        {0x7A, 0, 0, 0, 1, 32 * 2062},
        // KF moves in 1/64 semitone steps through the table.
        {0x4A, 1, 0, 0, 1, (32 * 2063) >> 3},
        {0x4A, 63, 0, 0, 1, (32 * 2181) >> 3},
        // The unused note code 15 is the C# of the next octave.
        {0x4F, 0, 0, 0, 1, (32 * 1299) >> 2},
        {0x50, 0, 0, 0, 1, (32 * 1299) >> 2},
        // MUL 0 is one half (truncating), MUL 15 fifteen times.
        {0x4A, 0, 0, 0, 0, 4124},
        {0x4D, 0, 0, 0, 0, 4630},
        {0x4A, 0, 0, 0, 15, 8248 * 15},
        // DT1 adds an offset per key code before MUL; 5-7 subtract it, 4 is 0.
        {0x4A, 0, 0, 1, 1, 8251},
        {0x4A, 0, 0, 3, 1, 8257},
        {0x4A, 0, 0, 4, 1, 8248},
        {0x4A, 0, 0, 7, 1, 8239},
        {0x4A, 0, 0, 3, 2, 2 * 8257},
        {0x02, 0, 0, 3, 1, ((32 * 1458) >> 7) + 2},
        // DT2 deltas carry the index into the next octave.
        {0x4A, 0, kDetune2Delta[1], 0, 1, (32 * 1458) >> 2},
        {0x4A, 0, kDetune2Delta[3], 0, 1, (32 * 1785) >> 2},
        // Below the octave: one octave down; at octave 0 the lowest value.
        {0x10, 0, -64, 0, 1, (32 * 2452) >> 7},
        {0x00, 0, -1, 0, 1, 324},
        // Twice over the top of octave 7 and beyond: the highest value.
        {0x7E, 0, kDetune2Delta[3], 0, 1, 82976},
        {0x6E, 0, 1112, 0, 1, 82976},
    };
    for (const IncrementCase& c : cases) {
        EXPECT_EQ(phaseIncrement(c.keyCode, c.keyFraction, c.delta, c.detune1, c.multiple),
                  c.increment)
            << "KC " << int(c.keyCode) << " KF " << int(c.keyFraction) << " delta " << c.delta
            << " DT1 " << int(c.detune1) << " MUL " << int(c.multiple);
    }
}

TEST(OpmPhase, OffsetsBeyondTheChipsRangeStayInsideTheTable) {
    for (uint8_t keyCode : {uint8_t{0x00}, uint8_t{0x0E}, uint8_t{0x7F}}) {
        EXPECT_EQ(phaseIncrement(keyCode, 63, -100000, 0, 1),
                  phaseIncrement(keyCode, 63, -508, 0, 1));
        EXPECT_EQ(phaseIncrement(keyCode, 63, 100000, 0, 1),
                  phaseIncrement(keyCode, 63, 1112, 0, 1));
    }
}

TEST(OpmPhase, VibratoDeltaScalesByPms) {
    struct Case {
        uint8_t pms;
        int32_t pm;
        int32_t delta;
    };
    const Case cases[] = {{0, 126, 0},   {1, 126, 3},     {1, -127, -4},   {1, -1, -1},
                          {2, -127, -8}, {3, 126, 15},    {4, -127, -32},  {5, 126, 63},
                          {6, 126, 252}, {6, -127, -254}, {7, -127, -508}, {7, 126, 504}};
    for (const Case& c : cases)
        EXPECT_EQ(vibratoDelta(c.pms, c.pm), c.delta) << int(c.pms) << " " << c.pm;
}

// ---- Envelope generator ----------------------------------------------------

TEST(OpmEnvelope, EffectiveRateAddsKeyScaling) {
    struct Case {
        uint8_t doubled, keyScaling, keyCode, rate;
    };
    const Case cases[] = {
        {0, 3, 0x7F, 0},    // a rate of 0 stays 0 whatever the key scaling
        {2, 0, 0x00, 2},    // RR 0 still releases
        {2, 0, 0x7F, 5},    // KS 0 adds K/8 (31/8 = 3)
        {20, 1, 0x4A, 24},  // KS 1 adds K/4 (18/4 = 4)
        {20, 2, 0x4A, 29},  // KS 2 adds K/2
        {20, 3, 0x4A, 38},  // KS 3 adds K
        {62, 3, 0x7F, 63},  // at most 63
        {60, 2, 0x10, 62},  // AR 30 reaches the instant attack with KS 2 at K 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveRate(c.doubled, c.keyScaling, c.keyCode), c.rate)
            << int(c.doubled) << " KS " << int(c.keyScaling) << " KC " << int(c.keyCode);
}

TEST(OpmEnvelope, IncrementTableRowsAndTiming) {
    // The step index j of rates below 44 is taken from the counter shifted by
    // 11 - rate/4; other counter values do nothing.
    auto row = [](uint8_t rate) {
        std::vector<int> r;
        const uint32_t shift = rate >> 2;
        const uint32_t unit = shift < 11 ? 1u << (11 - shift) : 1u;
        for (uint32_t j = 0; j < 8; ++j) r.push_back(envelopeIncrement(rate, (8 + j) * unit));
        return r;
    };
    EXPECT_EQ(row(0), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(row(3), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(row(5), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(row(6), (std::vector<int>{0, 1, 1, 1, 0, 1, 1, 1}));
    EXPECT_EQ(row(9), (std::vector<int>{0, 1, 0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(row(47), (std::vector<int>{0, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(row(48), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(row(53), (std::vector<int>{2, 2, 2, 4, 2, 2, 2, 4}));
    EXPECT_EQ(row(58), (std::vector<int>{4, 8, 4, 8, 4, 8, 4, 8}));
    EXPECT_EQ(row(59), (std::vector<int>{4, 8, 8, 8, 4, 8, 8, 8}));
    EXPECT_EQ(row(60), (std::vector<int>{8, 8, 8, 8, 8, 8, 8, 8}));
    // Rate 8 (shift 2) acts on every 512th step only.
    EXPECT_EQ(envelopeIncrement(8, 512 * 3), 1);
    EXPECT_EQ(envelopeIncrement(8, 512 * 3 + 256), 0);
    EXPECT_EQ(envelopeIncrement(8, 512 * 3 - 1), 0);
    // From rate 44 on every step counts.
    EXPECT_EQ(envelopeIncrement(45, 5), 1);
    EXPECT_EQ(envelopeIncrement(45, 6), 0);
}

TEST(OpmEnvelope, AttackFallsByAShareOfTheLevel) {
    EnvelopeRates rates;
    rates.rate = {60, 0, 0, 0};  // attack 60: d = 8 at every step
    Envelope env{EnvelopeState::attack, 1023};
    std::vector<int> levels;
    for (uint32_t e = 1; env.state == EnvelopeState::attack; ++e) {
        stepEnvelope(env, rates, e);
        levels.push_back(env.attenuation);
    }
    EXPECT_EQ(levels, (std::vector<int>{511, 255, 127, 63, 31, 15, 7, 3, 1, 0, 0}));
    // With D1L 0 the step that leaves the attack also leaves the first decay.
    EXPECT_EQ(env.state, EnvelopeState::sustain);

    // The share is rounded up: at d = 1 the level falls by ceil((A + 1) / 16).
    rates.rate[0] = 48;
    Envelope gentle{EnvelopeState::attack, 1023};
    std::vector<int> gentleLevels;
    for (uint32_t e = 1; e <= 3; ++e) {
        stepEnvelope(gentle, rates, e);
        gentleLevels.push_back(gentle.attenuation);
    }
    EXPECT_EQ(gentleLevels, (std::vector<int>{959, 899, 842}));

    // Rates 62 and 63 do not move an attack; at key-on they jump to 0.
    rates.rate[0] = 62;
    Envelope held{EnvelopeState::attack, 600};
    stepEnvelope(held, rates, 1);
    EXPECT_EQ(held.attenuation, 600);
    keyOnEnvelope(held, rates);
    EXPECT_EQ(held.attenuation, 0);
    rates.rate[0] = 61;
    Envelope slow{EnvelopeState::release, 700};
    keyOnEnvelope(slow, rates);
    EXPECT_EQ(slow.state, EnvelopeState::attack);
    EXPECT_EQ(slow.attenuation, 700);  // a re-key starts from the present level
}

TEST(OpmEnvelope, DecayStopsAtTheFirstDecayLevelAndReleaseAtSilence) {
    EXPECT_EQ(decay1Level(0), 0);
    EXPECT_EQ(decay1Level(1), 32);
    EXPECT_EQ(decay1Level(14), 448);
    EXPECT_EQ(decay1Level(15), 992);

    EnvelopeRates rates;
    rates.rate = {0, 60, 0, 60};  // decay 8 a step, no second decay
    rates.decay1Level = decay1Level(1);
    Envelope env{EnvelopeState::decay, 0};
    for (uint32_t e = 1; e <= 10; ++e) stepEnvelope(env, rates, e);
    // 0, 8, 16, 24, 32 and then the second decay (rate 0) holds it.
    EXPECT_EQ(env.state, EnvelopeState::sustain);
    EXPECT_EQ(env.attenuation, 32);

    // The second decay rises from there at its own rate, up to silence.
    rates.rate[static_cast<size_t>(EnvelopeState::sustain)] = 48;  // 1 a step
    for (uint32_t e = 1; e <= 10; ++e) stepEnvelope(env, rates, e);
    EXPECT_EQ(env.state, EnvelopeState::sustain);
    EXPECT_EQ(env.attenuation, 42);
    rates.rate[static_cast<size_t>(EnvelopeState::sustain)] = 63;
    for (uint32_t e = 1; e <= 200; ++e) stepEnvelope(env, rates, e);
    EXPECT_EQ(env.state, EnvelopeState::sustain);
    EXPECT_EQ(env.attenuation, 1023);

    env.attenuation = 500;
    keyOffEnvelope(env);
    for (uint32_t e = 1; e <= 200; ++e) stepEnvelope(env, rates, e);
    EXPECT_EQ(env.state, EnvelopeState::release);
    EXPECT_EQ(env.attenuation, 1023);
}

TEST(OpmEnvelope, TotalAttenuationAddsLevelAndTremolo) {
    EXPECT_EQ(totalAttenuation(0, 0, 0), 0);
    EXPECT_EQ(totalAttenuation(0, 127, 0), 1016);
    EXPECT_EQ(totalAttenuation(10, 1, 5), 23);
    EXPECT_EQ(totalAttenuation(100, 127, 254), 1023);
}

// ---- Operator output -------------------------------------------------------

TEST(OpmOperator, LogSineAndExponentialTablesFollowTheirFormulas) {
    for (int q = 0; q < 256; ++q) {
        const double logSine = -std::log2(std::sin((2.0 * q + 1) * M_PI / 1024)) * 256;
        EXPECT_EQ(kLogSineTable[static_cast<size_t>(q)], std::lround(logSine)) << q;
        EXPECT_EQ(kExpTable[static_cast<size_t>(q)], std::lround((std::exp2(q / 256.0) - 1) * 1024))
            << q;
    }
}

TEST(OpmOperator, OutputIsASineInTheLogDomain) {
    struct Case {
        uint32_t index;
        uint16_t attenuation;
        int32_t output;
    };
    const Case cases[] = {
        {0, 0, 25},
        {8, 0, 426},
        {128, 0, 5792},
        {255, 0, 8168},
        {256, 0, 8168},
        {383, 0, 5792},
        {767, 0, -8168},
        {512, 0, -25},
        {1024 + 255, 0, 8168},  // the index wraps
                                // at 1024
        {255, 64, 4084},
        {255, 10, 7332},
        {0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(operatorOutput(c.index, c.attenuation, 0), c.output)
            << c.index << " " << c.attenuation;
    // The envelope's own level above 896 silences the operator, whatever TL.
    EXPECT_EQ(operatorOutput(255, 0, 896), 8168);
    EXPECT_EQ(operatorOutput(255, 0, 897), 0);
    for (uint32_t p = 0; p < 512; ++p)
        EXPECT_EQ(operatorOutput(p + 512, 30, 0), -operatorOutput(p, 30, 0));
}

TEST(OpmOperator, FeedbackScalesTheLastTwoOutputs) {
    EXPECT_EQ(feedbackInput(8168, 8168, 0), 0);
    EXPECT_EQ(feedbackInput(8168, 8168, 7), 2042);
    EXPECT_EQ(feedbackInput(8168, 8168, 1), 31);
    EXPECT_EQ(feedbackInput(-1, 0, 1), -1);  // arithmetic shift
    EXPECT_EQ(feedbackInput(-8168, 100, 6), -505);
}

// ---- Noise -----------------------------------------------------------------

TEST(OpmNoise, ShiftRegisterHasTheFullPeriodOf17Bits) {
    Noise noise;
    const uint32_t start = noise.shift & 0x1FFFF;
    uint32_t steps = 0;
    do {
        stepNoise(noise, 31);
        steps += 2;
    } while ((noise.shift & 0x1FFFF) != start && steps < 300000);
    // Two steps a sample: the period of 131071 steps returns after twice that.
    EXPECT_EQ(steps, 2u * 131071u);
}

TEST(OpmNoise, NoiseFrequencySetsHowOftenTheBitIsLatched) {
    for (uint8_t nfrq : {uint8_t{0}, uint8_t{16}, uint8_t{31}}) {
        Noise noise;
        int changes = 0;
        uint8_t last = noise.bit;
        const int samples = 4096;
        for (int s = 0; s < samples; ++s) {
            stepNoise(noise, nfrq);
            if (noise.bit != last) ++changes;
            last = noise.bit;
        }
        // One latch every (NFRQ ^ 31) + 1 steps, two steps a sample, seen
        // once a sample; a latch repeats the bit about as often as it changes it.
        const int latches = std::min(samples, 2 * samples / ((nfrq ^ 31) + 1));
        EXPECT_LE(changes, latches) << int(nfrq);
        EXPECT_GE(changes, latches / 4) << int(nfrq);
    }
    EXPECT_EQ(noiseOutput(0, 0), 2046);
    EXPECT_EQ(noiseOutput(1, 0), -2046);
    EXPECT_EQ(noiseOutput(0, 512), 1022);
    EXPECT_EQ(noiseOutput(1, 1023), 0);
}

// ---- LFO -------------------------------------------------------------------

TEST(OpmLfo, FourWaveforms) {
    const std::array<uint8_t, 256> noiseTable = [] {
        std::array<uint8_t, 256> t{};
        t[5] = 200;
        return t;
    }();
    struct Case {
        uint8_t waveform, x;
        uint32_t am;
        int32_t pm;
    };
    const Case cases[] = {
        {0, 0, 255, 0},   {0, 127, 128, 127},  {0, 128, 127, -128}, {0, 255, 0, -1},
        {1, 0, 255, 127}, {1, 127, 255, 127},  {1, 128, 0, -128},   {1, 255, 0, -128},
        {2, 0, 254, 1},   {2, 63, 128, 127},   {2, 64, 126, 126},   {2, 127, 0, 0},
        {2, 128, 0, -1},  {2, 191, 126, -127}, {2, 192, 128, -128}, {2, 255, 254, -2},
        {3, 5, 200, -56}, {3, 6, 0, 0},
    };
    for (const Case& c : cases) {
        const LfoWave w = lfoWave(c.waveform, c.x, noiseTable);
        EXPECT_EQ(w.am, c.am) << int(c.waveform) << " x " << int(c.x);
        EXPECT_EQ(w.pm, c.pm) << int(c.waveform) << " x " << int(c.x);
    }
}

TEST(OpmLfo, FrequencyDepthAndReset) {
    // LFRQ 255 moves (16 + 15) << 15 a sample: a period of 2^30 units is
    // 1057 samples (59.13 Hz at 62.5 kHz), one position at most per sample.
    Lfo lfo;
    uint32_t samples = 0;
    uint8_t last = 0;
    bool wrapped = false;
    while (!wrapped) {
        const LfoValues v = stepLfo(lfo, 255, false, 0, 127, 127, 0);
        ++samples;
        const auto x = static_cast<uint8_t>(lfo.counter >> 22);
        EXPECT_LE(static_cast<uint8_t>(x - last), 1);
        wrapped = x < last;
        last = x;
        EXPECT_EQ(v.am, ((255u - x) * 127) >> 7);
    }
    EXPECT_EQ(samples, (1u << 30) / (31u << 15) + 1);

    // Depths scale by /128; the test bit holds the counter at 0.
    Lfo square;
    const LfoValues low = stepLfo(square, 0, false, 1, 127, 127, 0);
    EXPECT_EQ(low.am, 253u);
    EXPECT_EQ(low.pm, 126);
    square.counter = 0x20000000u;  // position 128
    const LfoValues high = stepLfo(square, 0, false, 1, 64, 127, 0);
    EXPECT_EQ(high.am, 0u);
    EXPECT_EQ(high.pm, -127);
    stepLfo(square, 255, true, 1, 64, 127, 0);
    EXPECT_EQ(square.counter, 0u);

    EXPECT_EQ(amOffset(0, 254), 0u);
    EXPECT_EQ(amOffset(1, 254), 254u);
    EXPECT_EQ(amOffset(3, 254), 1016u);
}

TEST(OpmLfo, NoiseWaveformHoldsTheNoiseOfTheStepBeforeEachPosition) {
    Lfo lfo;
    // Noise bits 24-17 are 0xAB: the entry ahead of position 0 takes them.
    const LfoValues first = stepLfo(lfo, 0, false, 3, 127, 127, 0xABu << 17);
    EXPECT_EQ(first.am, 0u);
    EXPECT_EQ(lfo.noiseTable[1], 0xAB);
    lfo.counter = (1u << 22) - 1;  // the next step reaches position 1
    const LfoValues second = stepLfo(lfo, 0, false, 3, 127, 0, 0x12u << 17);
    EXPECT_EQ(second.am, (0xABu * 127) >> 7);
    EXPECT_EQ(lfo.noiseTable[2], 0x12);
}

// ---- Output ----------------------------------------------------------------

TEST(OpmOutput, DacDropsLowBitsOfLargeValuesAndSaturates) {
    struct Case {
        int32_t sum;
        int16_t out;
    };
    const Case cases[] = {{0, 0},         {511, 511},       {-512, -512},   {512, 512},
                          {513, 512},     {-513, -514},     {8168, 8160},   {-8168, -8176},
                          {32767, 32704}, {-32768, -32768}, {40000, 32767}, {-40000, -32768},
                          {1023, 1022},   {1024, 1024}};
    for (const Case& c : cases) EXPECT_EQ(dacOutput(c.sum), c.out) << c.sum;
}

}  // namespace
