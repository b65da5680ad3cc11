#include "opm/parts.h"

#include <algorithm>

#include "opm/tables.h"

namespace {

constexpr int32_t kStepsPerOctave = 768;
// The chip's offsets of the note index reach from the deepest vibrato down
// (PMS 7) to DT2 3 with the highest vibrato up; within them one wrap down or
// two up keep the index inside the table.
constexpr int32_t kLowestDelta = -508;
constexpr int32_t kHighestDelta = 1112;
constexpr uint32_t kLowestFixedBase = 324;     // the lowest table value at octave 0
constexpr uint32_t kHighestFixedBase = 82976;  // the highest table value at octave 7
constexpr uint16_t kQuietEnvelope = 896;       // above it an operator is silent

// The increment patterns per rate & 3 for the rates below 48; from 48 on
// each pattern is one of 1s and 2s, doubled every four rates.
constexpr std::array<std::array<uint8_t, 8>, 4> kLowPatterns = {{
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
}};
constexpr std::array<std::array<uint8_t, 8>, 4> kHighPatterns = {{
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2},
    {1, 2, 2, 2, 1, 2, 2, 2},
}};

int32_t signed8(uint32_t v) {
    return v < 128 ? static_cast<int32_t>(v) : static_cast<int32_t>(v) - 256;
}

}  // namespace

uint32_t phaseIncrement(uint8_t keyCode, uint8_t keyFraction, int32_t delta, uint8_t detune1,
                        uint8_t multiple) {
    const uint32_t note = keyCode & 0x0F;
    int32_t octave = (keyCode >> 4) & 7;
    // The four unused note codes make gaps; the index counts only the twelve notes.
    int32_t index = 64 * static_cast<int32_t>(note - (note >> 2)) + (keyFraction & 0x3F) +
                    std::clamp(delta, kLowestDelta, kHighestDelta);
    uint32_t base = 0;
    bool fixed = false;
    if (index < 0) {
        index += kStepsPerOctave;
        if (octave == 0) {
            base = kLowestFixedBase;
            fixed = true;
        } else {
            --octave;
        }
    } else if (index >= kStepsPerOctave) {
        index -= kStepsPerOctave;
        if (index >= kStepsPerOctave) {
            index -= kStepsPerOctave;
            ++octave;
        }
        if (octave >= 7) {
            base = kHighestFixedBase;
            fixed = true;
        } else {
            ++octave;
        }
    }
    if (!fixed) base = (32u * kFrequencyTable[static_cast<size_t>(index)]) >> (7 - octave);

    // DT1 is an offset of the increment, not of the note, so it weighs more at low notes.
    const uint32_t keyCode5 = (keyCode >> 2) & 31;
    const uint32_t size = detune1 & 3;
    const int32_t offset = size == 0 ? 0 : kDetune1Table[keyCode5][size - 1];
    const int32_t withDetune = static_cast<int32_t>(base) + ((detune1 & 4) ? -offset : offset);
    const uint32_t twiceMultiple = (multiple & 15) == 0 ? 1u : 2u * (multiple & 15);
    return (static_cast<uint32_t>(withDetune) * twiceMultiple) >> 1;
}

int32_t vibratoDelta(uint8_t pms, int32_t pmValue) {
    switch (pms & 7) {
        case 0: return 0;
        case 6: return pmValue * 2;
        case 7: return pmValue * 4;
        default: return pmValue >> (6 - (pms & 7));  // arithmetic: rounds toward minus infinity
    }
}

uint8_t effectiveRate(uint8_t doubledRate, uint8_t keyScaling, uint8_t keyCode) {
    if (doubledRate == 0) return 0;
    const uint32_t ksr = ((keyCode >> 2) & 31) >> (3 - (keyScaling & 3));
    return static_cast<uint8_t>(std::min<uint32_t>(doubledRate + ksr, 63));
}

uint8_t envelopeIncrement(uint8_t rate, uint32_t counter) {
    const uint32_t shift = rate >> 2;
    uint32_t step = 0;
    if (shift < 11) {
        const uint32_t period = 11 - shift;
        if ((counter & ((1u << period) - 1)) != 0) return 0;
        step = (counter >> period) & 7;
    } else {
        step = counter & 7;
    }
    if (rate < 2) return 0;
    if (rate < 4) return kLowPatterns[0][step];
    if (rate < 8) return kLowPatterns[(rate & 2)][step];  // 4, 5: pattern 0; 6, 7: pattern 2
    if (rate < 48) return kLowPatterns[rate & 3][step];
    if (rate < 60) return static_cast<uint8_t>(kHighPatterns[rate & 3][step] << ((rate - 48) >> 2));
    return 8;
}

uint16_t decay1Level(uint8_t d1l) {
    return (d1l & 15) == 15 ? 992 : static_cast<uint16_t>(32 * (d1l & 15));
}

void stepEnvelope(Envelope& env, const EnvelopeRates& rates, uint32_t counter) {
    if (env.state == EnvelopeState::attack && env.attenuation == 0)
        env.state = EnvelopeState::decay;
    if (env.state == EnvelopeState::decay && env.attenuation >= rates.decay1Level)
        env.state = EnvelopeState::sustain;
    const uint8_t rate = rates.rate[static_cast<size_t>(env.state)];
    const uint32_t d = envelopeIncrement(rate, counter);
    if (env.state == EnvelopeState::attack) {
        // Rates 62 and 63 jump to full level at key-on; here they do nothing.
        if (rate < 62 && d != 0) {
            const uint32_t a = env.attenuation;
            const uint32_t fall = ((a + 1) * d + 15) / 16;
            env.attenuation = static_cast<uint16_t>(a > fall ? a - fall : 0);
        }
    } else {
        env.attenuation =
            static_cast<uint16_t>(std::min<uint32_t>(env.attenuation + d, kSilentAttenuation));
    }
}

void keyOnEnvelope(Envelope& env, const EnvelopeRates& rates) {
    env.state = EnvelopeState::attack;
    if (rates.rate[static_cast<size_t>(EnvelopeState::attack)] >= 62) env.attenuation = 0;
}

void keyOffEnvelope(Envelope& env) {
    env.state = EnvelopeState::release;
}

uint16_t totalAttenuation(uint16_t envelope, uint8_t totalLevel, uint32_t amOffset) {
    return static_cast<uint16_t>(
        std::min<uint32_t>(envelope + amOffset + 8u * (totalLevel & 0x7F), kSilentAttenuation));
}

int32_t operatorOutput(uint32_t waveIndex, uint16_t attenuation, uint16_t envelopeAttenuation) {
    if (envelopeAttenuation > kQuietEnvelope) return 0;
    const uint32_t p = waveIndex & 1023;
    uint32_t q = p & 255;
    if (p & 256) q = 255 - q;  // the falling quarter mirrors the rising one
    const uint32_t level = kLogSineTable[q] + 4u * attenuation;
    const uint32_t shift = level >> 8;
    if (shift >= 13) return 0;
    const int32_t magnitude =
        static_cast<int32_t>(((kExpTable[255 - (level & 255)] + 1024u) * 4u) >> shift);
    return (p & 512) ? -magnitude : magnitude;
}

int32_t feedbackInput(int32_t older, int32_t newer, uint8_t feedback) {
    if ((feedback & 7) == 0) return 0;
    return (older + newer) >> (10 - (feedback & 7));
}

void stepNoise(Noise& noise, uint8_t nfrq) {
    const uint32_t period = (nfrq & 31) ^ 31;
    for (int i = 0; i < 2; ++i) {
        const uint32_t in = ((noise.shift >> 16) ^ (noise.shift >> 13) ^ 1u) & 1u;
        noise.shift = (noise.shift << 1) | in;
        if (noise.counter >= period) {
            noise.counter = 0;
            noise.bit = static_cast<uint8_t>((noise.shift >> 17) & 1);
        } else {
            ++noise.counter;
        }
    }
}

int32_t noiseOutput(uint8_t bit, uint16_t attenuation) {
    const int32_t v =
        static_cast<int32_t>((attenuation ^ kSilentAttenuation) & kSilentAttenuation) * 2;
    return bit ? -v : v;
}

LfoWave lfoWave(uint8_t waveform, uint8_t position, const std::array<uint8_t, 256>& noiseTable) {
    const uint32_t x = position;
    switch (waveform & 3) {
        case 0: return {255 - x, signed8(x)};
        case 1: return x < 128 ? LfoWave{255, 127} : LfoWave{0, -128};
        case 2: {
            const uint32_t am = x < 128 ? 254 - 2 * x : 2 * x - 256;
            const int32_t xi = static_cast<int32_t>(x);
            int32_t pm = 0;
            if (x < 64)
                pm = 2 * xi + 1;
            else if (x < 128)
                pm = 254 - 2 * xi;
            else if (x < 192)
                pm = 255 - 2 * xi;
            else
                pm = 2 * xi - 512;
            return {am, pm};
        }
        default: return {noiseTable[x], signed8(noiseTable[x])};
    }
}

LfoValues stepLfo(Lfo& lfo, uint8_t lfrq, bool reset, uint8_t waveform, uint8_t amd, uint8_t pmd,
                  uint32_t noiseShift) {
    lfo.counter += (16u + (lfrq & 15u)) << (lfrq >> 4);
    if (reset) lfo.counter = 0;
    const auto x = static_cast<uint8_t>((lfo.counter >> 22) & 255);
    // The noise waveform holds the noise of the last sample before the LFO
    // reached a position, so the entry ahead is written, not the current one.
    lfo.noiseTable[static_cast<uint8_t>(x + 1)] = static_cast<uint8_t>((noiseShift >> 17) & 255);
    const LfoWave wave = lfoWave(waveform, x, lfo.noiseTable);
    return {(wave.am * (amd & 0x7Fu)) >> 7, (wave.pm * static_cast<int32_t>(pmd & 0x7F)) >> 7};
}

uint32_t amOffset(uint8_t ams, uint32_t amValue) {
    return (ams & 3) == 0 ? 0 : amValue << ((ams & 3) - 1);
}

int16_t dacOutput(int32_t sum) {
    if (sum > 32767) return 32767;
    if (sum < -32768) return -32768;
    const uint32_t magnitude = static_cast<uint32_t>(sum >= 0 ? sum : -sum - 1);
    uint32_t bits = 0;
    while ((magnitude >> bits) != 0) ++bits;
    const uint32_t dropped = bits > 9 ? bits - 9 : 0;
    // Clearing low bits of a two's complement value rounds toward minus infinity.
    return static_cast<int16_t>(static_cast<uint32_t>(sum) & ~((1u << dropped) - 1u));
}
