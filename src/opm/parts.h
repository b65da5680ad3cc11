// The parts of the FM chip, each a few free functions on plain values so that
// a test can drive one part alone: the phase generator, the envelope
// generator, the operator's log-sine output, feedback and modulation scaling,
// the noise generator, the LFO and the output converter. The chip (opm.h)
// strings them together in the order of one sample.
#pragma once
#include <array>
#include <cstdint>

// ---- Phase generator -------------------------------------------------------

// The DT2 offsets of the linear note index, in 1/64 semitone.
inline constexpr std::array<int32_t, 4> kDetune2Delta = {0, 384, 500, 608};

// The phase increment per sample of one operator: the key code KC (7 bits),
// the key fraction KF (6 bits), the offset of the note index (DT2 plus
// vibrato, may be negative), DT1 (3 bits) and MUL (4 bits). The phase
// accumulator's waveform index is its bits 19-10.
uint32_t phaseIncrement(uint8_t keyCode, uint8_t keyFraction, int32_t delta, uint8_t detune1,
                        uint8_t multiple);

// The offset of the note index that the vibrato adds for PMS (0..7) and this
// sample's PM value (-127..126).
int32_t vibratoDelta(uint8_t pms, int32_t pmValue);

// ---- Envelope generator ----------------------------------------------------

enum class EnvelopeState : uint8_t { attack, decay, sustain, release };

inline constexpr uint16_t kSilentAttenuation = 1023;

// The effective rate 0..63 of a register rate doubled (2*AR, 2*D1R, 2*D2R or
// 4*RR+2) with key scaling KS (0..3) at key code KC. A rate of 0 stays 0.
uint8_t effectiveRate(uint8_t doubledRate, uint8_t keyScaling, uint8_t keyCode);

// What one envelope step at counter value E adds for an effective rate: 0 when
// this step is not one of the rate's steps.
uint8_t envelopeIncrement(uint8_t rate, uint32_t counter);

// The first-decay level in attenuation units for D1L (0..15).
uint16_t decay1Level(uint8_t d1l);

struct Envelope {
    EnvelopeState state = EnvelopeState::release;
    uint16_t attenuation = kSilentAttenuation;  // 10 bits, 0 = full level
};

// The rates of one operator's four states, already scaled by the key.
struct EnvelopeRates {
    std::array<uint8_t, 4> rate{};  // indexed by EnvelopeState
    uint16_t decay1Level = 0;
};

// One envelope step at counter value E: the state changes of this step, then
// the step of the state's rate.
void stepEnvelope(Envelope& env, const EnvelopeRates& rates, uint32_t counter);

// Key-on: the attack starts from the present level, or at full level at once
// when the attack rate is 62 or more.
void keyOnEnvelope(Envelope& env, const EnvelopeRates& rates);
void keyOffEnvelope(Envelope& env);

// The attenuation the output uses: the envelope's, plus the total level TL
// (7 bits) and the amplitude modulation offset, at most silent.
uint16_t totalAttenuation(uint16_t envelope, uint8_t totalLevel, uint32_t amOffset);

// ---- Operator output -------------------------------------------------------

// The operator's signed output (-8168..8168) for a 10-bit waveform index and
// an attenuation; an envelope attenuation above 896 gives silence whatever
// the rest.
int32_t operatorOutput(uint32_t waveIndex, uint16_t attenuation, uint16_t envelopeAttenuation);

// M1's own modulation input from its last two outputs, for FB (0..7).
int32_t feedbackInput(int32_t older, int32_t newer, uint8_t feedback);

// ---- Noise -----------------------------------------------------------------

struct Noise {
    uint32_t shift = 1;  // the 17-bit LFSR; bit 17 is its output after a step
    uint8_t counter = 0;
    uint8_t bit = 0;  // the latched noise bit
};

// One sample of the noise generator: two steps of the shift register, each
// followed by the latch counter for NFRQ (5 bits).
void stepNoise(Noise& noise, uint8_t nfrq);

// Channel 7's C2 output when the noise is on: linear in the attenuation.
int32_t noiseOutput(uint8_t bit, uint16_t attenuation);

// ---- LFO -------------------------------------------------------------------

struct Lfo {
    uint32_t counter = 0;
    std::array<uint8_t, 256> noiseTable{};  // the noise waveform, sampled per position
};

struct LfoValues {
    uint32_t am = 0;  // amv: 0..254
    int32_t pm = 0;   // pmv: -127..126
};

// One sample of the LFO: advance by LFRQ (held at 0 while the test bit is
// set), sample the noise waveform, and give this sample's AM and PM values
// for waveform W (0..3) and the depths AMD and PMD (7 bits each).
LfoValues stepLfo(Lfo& lfo, uint8_t lfrq, bool reset, uint8_t waveform, uint8_t amd, uint8_t pmd,
                  uint32_t noiseShift);

// The raw waveform at position x (0..255): unsigned AM and signed PM.
struct LfoWave {
    uint32_t am = 0;
    int32_t pm = 0;
};
LfoWave lfoWave(uint8_t waveform, uint8_t position, const std::array<uint8_t, 256>& noiseTable);

// The channel's AM offset for AMS (0..3).
uint32_t amOffset(uint8_t ams, uint32_t amValue);

// ---- Output ----------------------------------------------------------------

// What the DAC keeps of one output sum: saturated to 16 bits, then the low
// bits its floating-point format drops.
int16_t dacOutput(int32_t sum);
