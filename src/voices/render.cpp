#include "voices/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "opm/opm.h"
#include "opm/parts.h"
#include "opm/registers.h"

namespace voices {

namespace {

constexpr uint8_t kBothOutputs = kOutputL | kOutputR;
// The voice plays on channel 0; an operator's registers are 8 apart in the
// order the record keeps them (M1, M2, C1, C2).
constexpr uint8_t kSlotStep = 8;

// The operator mask's bit for each operator in the record's order: the mask
// names them M1, C1, M2, C2.
constexpr std::array<uint8_t, kFmOperators> kMaskBit = {0x1, 0x4, 0x2, 0x8};
// The operators that reach the output for each connection, in the record's
// order M1, M2, C1, C2.
constexpr std::array<uint8_t, 8> kCarriers = {0x8, 0x8, 0x8, 0x8, 0xC, 0xE, 0xE, 0xF};

constexpr uint32_t kEnvelopeDivider = 3;
// An operator whose attenuation (envelope and total level) is this high or
// higher is below the last bits of the output: about 72 dB down.
constexpr uint32_t kInaudible = 768;
// The points the loop search compares after the loop's start and end.
constexpr int32_t kJoinWindow = 64;
// The chip needs a few samples after the envelope is held before the level
// stands still (the envelope steps every third sample).
constexpr int32_t kSettle = 6;
constexpr int32_t kMinLead = 256;
constexpr int32_t kLoopFade = 256;
// Points after the loop's end, copies of its first ones, for the player's
// interpolation across the join.
constexpr int32_t kGuardPoints = 8;
constexpr int64_t kWorkPerMirrorSample = 4;
static_assert(kMaxLeadPoints + kSettle + kLoopFade + kMaxLoopLength + kGuardPoints <=
              kMaxNotePoints);
constexpr int64_t kWorkPerJoinCompare = 1;

double keyHertz(int32_t key) {
    return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

int16_t timecents(double seconds) {
    if (seconds <= 0) return -12000;
    return static_cast<int16_t>(
        std::clamp(std::lround(1200.0 * std::log2(seconds)), -12000L, 8000L));
}

struct KeyChoice {
    uint8_t keyCode = 0;
    uint8_t keyFraction = 0;
    double hertz = 0;
};

// The key code and fraction whose base frequency is nearest to the pitch.
KeyChoice nearestKey(double hertz) {
    KeyChoice best;
    double bestDistance = 1e9;
    for (uint8_t octave = 0; octave < 8; ++octave)
        for (uint8_t note = 0; note < 15; ++note) {
            if ((note & 3) == 3) continue;  // the codes the chip leaves unused
            const auto code = static_cast<uint8_t>(octave << 4 | note);
            for (uint8_t fraction = 0; fraction < 64; ++fraction) {
                const double f = chipFrequency(code, fraction);
                const double distance = std::abs(std::log2(f / hertz));
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = {code, fraction, f};
                }
            }
        }
    return best;
}

struct Mirror {
    std::array<Envelope, kFmOperators> env{};
    std::array<EnvelopeRates, kFmOperators> rates{};
    uint32_t counter = 0;
};

// One envelope step of the keyed operators: the chip's counter counts the
// step once for all of them.
void stepMirror(Mirror& m, uint8_t keyed) {
    ++m.counter;
    for (size_t j = 0; j < kFmOperators; ++j)
        if (keyed & (1u << j)) stepEnvelope(m.env[j], m.rates[j], m.counter);
}

EnvelopeRates ratesOf(const FmOperator& op, uint8_t keyCode) {
    EnvelopeRates r;
    auto at = [](EnvelopeState s) { return static_cast<size_t>(s); };
    r.rate[at(EnvelopeState::attack)] =
        effectiveRate(static_cast<uint8_t>(2 * op.ar), op.ks, keyCode);
    r.rate[at(EnvelopeState::decay)] =
        effectiveRate(static_cast<uint8_t>(2 * op.d1r), op.ks, keyCode);
    r.rate[at(EnvelopeState::sustain)] =
        effectiveRate(static_cast<uint8_t>(2 * op.d2r), op.ks, keyCode);
    r.rate[at(EnvelopeState::release)] =
        effectiveRate(static_cast<uint8_t>(4 * op.rr + 2), op.ks, keyCode);
    r.decay1Level = decay1Level(op.d1l);
    return r;
}

void writeVoice(Opm& chip, const FmVoice& v, const KeyChoice& key) {
    chip.write(kRegTest, 0);
    chip.write(kRegNoise, 0);
    chip.write(kRegLfoDepth, 0);
    chip.write(kRegLfoDepth, kDepthIsPm);
    chip.write(kRegSensitivity, 0);
    chip.write(kRegControl, static_cast<uint8_t>(kBothOutputs | (v.connection & 0x3F)));
    chip.write(kRegKeyCode, key.keyCode);
    chip.write(kRegKeyFraction, static_cast<uint8_t>(key.keyFraction << 2));
    for (size_t j = 0; j < kFmOperators; ++j) {
        const FmOperator& op = v.operators[j];
        const auto slot = static_cast<uint8_t>(j * kSlotStep);
        chip.write(static_cast<uint8_t>(kRegDetuneMultiple + slot),
                   static_cast<uint8_t>((op.dt1 & 7) << 4 | (op.mul & 15)));
        chip.write(static_cast<uint8_t>(kRegTotalLevel + slot), static_cast<uint8_t>(op.tl & 0x7F));
        chip.write(static_cast<uint8_t>(kRegKeyScaleAttack + slot),
                   static_cast<uint8_t>((op.ks & 3) << 6 | (op.ar & 31)));
        chip.write(static_cast<uint8_t>(kRegAmDecay1 + slot),
                   static_cast<uint8_t>((op.amsEn & 1) << 7 | (op.d1r & 31)));
        chip.write(static_cast<uint8_t>(kRegDetune2Decay2 + slot),
                   static_cast<uint8_t>((op.dt2 & 3) << 6 | (op.d2r & 31)));
        chip.write(static_cast<uint8_t>(kRegDecay1LevelRelease + slot),
                   static_cast<uint8_t>((op.d1l & 15) << 4 | (op.rr & 15)));
    }
    chip.write(kRegKeyOn, static_cast<uint8_t>((v.om & 15) << 3));
}

// Holds every envelope where it stands: with the attack and both decay
// rates at 0 no envelope step moves the level.
void holdEnvelopes(Opm& chip, const FmVoice& v) {
    for (size_t j = 0; j < kFmOperators; ++j) {
        const FmOperator& op = v.operators[j];
        const auto slot = static_cast<uint8_t>(j * kSlotStep);
        chip.write(static_cast<uint8_t>(kRegKeyScaleAttack + slot),
                   static_cast<uint8_t>((op.ks & 3) << 6));
        chip.write(static_cast<uint8_t>(kRegAmDecay1 + slot),
                   static_cast<uint8_t>((op.amsEn & 1) << 7));
        chip.write(static_cast<uint8_t>(kRegDetune2Decay2 + slot),
                   static_cast<uint8_t>((op.dt2 & 3) << 6));
    }
}

void render(Opm& chip, std::vector<int16_t>& out, int32_t count) {
    std::vector<OpmFrame> frames(static_cast<size_t>(count));
    chip.generate(frames);
    for (const OpmFrame& f : frames) out.push_back(f.out0);
}

// The choice for every key, made once: the search takes a few thousand
// frequencies.
const std::array<KeyChoice, 128>& keyChoices() {
    static const std::array<KeyChoice, 128> table = [] {
        std::array<KeyChoice, 128> t{};
        for (int32_t k = 0; k < 128; ++k) t[static_cast<size_t>(k)] = nearestKey(keyHertz(k));
        return t;
    }();
    return table;
}

}  // namespace

double chipFrequency(uint8_t keyCode, uint8_t keyFraction) {
    return phaseIncrement(keyCode, keyFraction, 0, 0, 1) * static_cast<double>(kOpmSampleRateHz) /
           1048576.0;
}

double envelopeSweepSeconds(uint8_t rate) {
    if (rate == 0) return 0;
    const uint32_t shift = rate >> 2;
    const uint32_t every = shift < 11 ? uint32_t{1} << (11 - shift) : 1;
    uint32_t units = 0;
    uint64_t counter = 0;
    int32_t idle = 0;
    while (units < kSilentAttenuation) {
        counter += every;
        const uint8_t d = envelopeIncrement(rate, static_cast<uint32_t>(counter));
        units += d;
        idle = d == 0 ? idle + 1 : 0;
        if (idle > 8) return 0;
    }
    return static_cast<double>(counter) * kEnvelopeDivider / kOpmSampleRateHz;
}

int64_t maxNoteWork() {
    const int64_t mirror = int64_t{kMaxUnloopedPoints} * kWorkPerMirrorSample;
    const int64_t unlooped = int64_t{kMaxUnloopedPoints} * kWorkPerChipSample;
    const int64_t looped =
        int64_t{kMaxLeadPoints + kSettle + kLoopFade + kMaxLoopLength + kJoinWindow} *
            kWorkPerChipSample +
        int64_t{kMaxLoopLength - kMinLoopLength + 1} * kJoinWindow * kWorkPerJoinCompare;
    return mirror + std::max(unlooped, looped);
}

void startNote(Opm& chip, const FmVoice& voice, uint8_t key) {
    writeVoice(chip, voice, keyChoices()[key & 127]);
}

uint8_t chipKeyCode(uint8_t key) {
    return keyChoices()[key & 127].keyCode;
}

RenderedNote renderNote(const FmVoice& voice, uint8_t key) {
    RenderedNote note;
    const KeyChoice choice = keyChoices()[key & 127];
    // The root key is the key nearest to what the chip plays: outside the
    // chip's range the player moves the sample the rest of the way.
    const double played = 69 + 12 * std::log2(choice.hertz / 440.0);
    note.rootKey = static_cast<uint8_t>(std::clamp(std::lround(played), 0L, 127L));
    note.pitchCorrection =
        static_cast<int8_t>(std::clamp(std::lround(100 * (note.rootKey - played)), -99L, 99L));

    // The envelopes as the chip will run them, to see whether and when the
    // note falls silent or its envelopes stand still.
    Mirror m;
    uint8_t keyed = 0;
    for (size_t j = 0; j < kFmOperators; ++j) {
        m.rates[j] = ratesOf(voice.operators[j], choice.keyCode);
        if (voice.om & kMaskBit[j]) {
            keyed |= static_cast<uint8_t>(1u << j);
            keyOnEnvelope(m.env[j], m.rates[j]);
        }
    }
    const uint8_t carriers = kCarriers[voice.con()] & keyed;
    auto level = [&](size_t j) {
        return static_cast<uint32_t>(m.env[j].attenuation) + 8u * (voice.operators[j].tl & 0x7F);
    };
    int32_t silentAt = -1, steadyAt = -1;
    for (int32_t s = 0; s < kMaxUnloopedPoints && silentAt < 0; ++s) {
        if (s % kEnvelopeDivider == 0) stepMirror(m, keyed);
        bool silent = true, steady = true;
        for (size_t j = 0; j < kFmOperators; ++j) {
            if (!(keyed & (1u << j))) continue;
            const EnvelopeState st = m.env[j].state;
            if (st == EnvelopeState::attack || st == EnvelopeState::decay) steady = false;
            const bool rising =
                st == EnvelopeState::attack && m.rates[j].rate[0] != 0 && m.env[j].attenuation != 0;
            if ((carriers & (1u << j)) && (rising || level(j) < kInaudible)) silent = false;
        }
        if (silent) silentAt = s;
        if (steady && steadyAt < 0) steadyAt = s;
        if (s == kMaxLeadPoints && steadyAt < 0) steadyAt = kMaxLeadPoints;
    }
    note.work += int64_t{kMaxUnloopedPoints} * kWorkPerMirrorSample;

    Opm chip;
    writeVoice(chip, voice, choice);
    if (silentAt >= 0) {
        // Falls silent by itself: the whole note, no loop.
        render(chip, note.points, std::max(silentAt + 1, kMinLead));
        note.work += static_cast<int64_t>(note.points.size()) * kWorkPerChipSample;
    } else {
        // An operator still in its second decay changes the sound's colour
        // as well as its level, which a loop would freeze where the first
        // decay ends: such a voice plays the longest lead from its sample.
        bool coloursOn = false;
        for (size_t j = 0; j < kFmOperators; ++j)
            if ((keyed & (1u << j)) && voice.operators[j].d2r != 0) coloursOn = true;
        const int32_t lead =
            coloursOn ? kMaxLeadPoints : std::clamp(steadyAt, kMinLead, kMaxLeadPoints);
        render(chip, note.points, lead);
        // The envelope the loop holds: where the loudest carrier stands at
        // the end of the lead, found by running the mirror anew to there.
        Mirror at;
        for (size_t j = 0; j < kFmOperators; ++j) {
            at.rates[j] = m.rates[j];
            if (keyed & (1u << j)) keyOnEnvelope(at.env[j], at.rates[j]);
        }
        for (int32_t s = 0; s < lead; ++s)
            if (s % kEnvelopeDivider == 0) stepMirror(at, keyed);
        holdEnvelopes(chip, voice);
        // The loop starts after the fade's points, which the envelope holds
        // as well.
        const int32_t loopStart = lead + kSettle + kLoopFade;
        render(chip, note.points, kSettle + kLoopFade + kMaxLoopLength + kJoinWindow);
        note.work += static_cast<int64_t>(note.points.size()) * kWorkPerChipSample;

        // The loop length whose end continues most like its start.
        const std::span<const int16_t> p(note.points);
        int64_t bestError = INT64_MAX;
        int32_t bestLength = kMinLoopLength;
        for (int32_t n = kMinLoopLength; n <= kMaxLoopLength; ++n) {
            int64_t error = 0;
            for (int32_t i = -kJoinWindow / 2; i < kJoinWindow / 2 && error < bestError; ++i) {
                const int64_t d = int64_t{p[static_cast<size_t>(loopStart + i)]} -
                                  p[static_cast<size_t>(loopStart + n + i)];
                error += d * d;
            }
            if (error < bestError) {
                bestError = error;
                bestLength = n;
            }
        }
        note.work +=
            int64_t{kMaxLoopLength - kMinLoopLength + 1} * kJoinWindow * kWorkPerJoinCompare;
        note.loopStart = loopStart;
        note.loopEnd = loopStart + bestLength;
        // The loop's last points fade into the points before its start, so
        // that the point after its end is the one that follows them: what
        // the search could not join, the fade does.
        const int32_t fade = kLoopFade;
        for (int32_t i = 0; i < fade; ++i) {
            const double t = static_cast<double>(i + 1) / (fade + 1);
            auto& end = note.points[static_cast<size_t>(note.loopEnd - fade + i)];
            const int16_t before = note.points[static_cast<size_t>(loopStart - fade + i)];
            end = static_cast<int16_t>(std::lround((1 - t) * end + t * before));
        }
        note.points.resize(static_cast<size_t>(note.loopEnd + kGuardPoints));
        for (int32_t i = 0; i < kGuardPoints; ++i)
            note.points[static_cast<size_t>(note.loopEnd + i)] =
                note.points[static_cast<size_t>(loopStart + i)];

        // The decay the held envelope leaves out, of the loudest carrier.
        size_t loudest = kFmOperators;
        for (size_t j = 0; j < kFmOperators; ++j)
            if ((carriers & (1u << j)) &&
                (loudest == kFmOperators ||
                 at.env[j].attenuation + 8u * voice.operators[j].tl <
                     at.env[loudest].attenuation + 8u * voice.operators[loudest].tl))
                loudest = j;
        if (loudest < kFmOperators) {
            const Envelope& e = at.env[loudest];
            const EnvelopeRates& r = at.rates[loudest];
            const uint8_t rate = r.rate[static_cast<size_t>(e.state)];
            const double sweep = envelopeSweepSeconds(rate);
            if (sweep > 0) {
                // The player's whole range is the chip's: 1023 units, 96 dB.
                const uint32_t end =
                    e.state == EnvelopeState::decay ? r.decay1Level : kSilentAttenuation;
                note.holdTimecents = timecents(static_cast<double>(loopStart) / kOpmSampleRateHz);
                note.decayTimecents = timecents(sweep);
                note.sustainCentibels = static_cast<int16_t>(std::clamp<int64_t>(
                    (int64_t{end} - e.attenuation) * 1000 / kSilentAttenuation, 0, 1000));
            }
        }
    }

    // The release of the loudest carrier at the key.
    size_t loudest = kFmOperators;
    for (size_t j = 0; j < kFmOperators; ++j)
        if ((carriers & (1u << j)) &&
            (loudest == kFmOperators || voice.operators[j].tl < voice.operators[loudest].tl))
            loudest = j;
    if (loudest < kFmOperators)
        note.releaseTimecents = timecents(envelopeSweepSeconds(
            m.rates[loudest].rate[static_cast<size_t>(EnvelopeState::release)]));
    return note;
}

}  // namespace voices
