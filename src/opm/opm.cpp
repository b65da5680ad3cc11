/*
 * Runs the FM model one sample at a time. A register write leaves only stored values and key bits
 * behind; the next clock() turns them into envelope rates, key-on and key-off changes and channel
 * marks. It then steps the noise, the LFO, the envelopes and the phases, and sums the outputs of
 * the marked channels. The order inside a sample matters, since the LFO samples the noise and the
 * operators read phases already advanced.
 */
#include "opm/opm.h"

#include <algorithm>

#include "opm/registers.h"

namespace {

// Base of each operator's slots: base + channel indexes ops_ and also offsets the operator
// registers.
constexpr uint32_t kSlotM1 = 0;
constexpr uint32_t kSlotM2 = 8;
constexpr uint32_t kSlotC1 = 16;
constexpr uint32_t kSlotC2 = 24;

constexpr uint32_t kNoiseChannel = 7;
constexpr uint16_t kActiveBelow = 896;
constexpr uint32_t kEnvelopeDivider = 3;
// Without writes the chip still refreshes its derived state this often.
constexpr uint32_t kIdleRefreshSamples = 4097;

// The key-on bits of register 0x08 name the operators in the order M1, C1, M2, C2.
constexpr std::array<uint32_t, 4> kKeyBitSlots = {kSlotM1, kSlotC1, kSlotM2, kSlotC2};

int32_t clamp16(int32_t v) {
    return std::clamp(v, -32768, 32767);
}

}  // namespace

// The register array starts zeroed, so without these bits every channel would stay mute until its
// control register is written.
Opm::Opm() {
    for (uint32_t ch = 0; ch < 8; ++ch) regs_[kRegControl + ch] = kOutputL | kOutputR;
    for (uint32_t slot = 0; slot < 32; ++slot) refreshRates(slot);
}

void Opm::write(uint8_t address, uint8_t value) {
    written_ = true;
    // The depths live outside regs_, because a stored byte would keep just the last of the two
    // written.
    if (address == kRegLfoDepth) {
        // One address, two depths: bit 7 says which.
        if (value & kDepthIsPm) {
            pmd_ = static_cast<uint8_t>(value & 0x7F);
        } else {
            amd_ = static_cast<uint8_t>(value & 0x7F);
        }
        return;
    }
    regs_[address] = value;
    // Only the live bits change here; refresh() compares them with the latched ones. A key-off and
    // key-on written with no sample between them therefore cancel out, and the note does not
    // restart.
    if (address == kRegKeyOn) {
        const uint32_t ch = value & 7;
        for (uint32_t bit = 0; bit < 4; ++bit)
            ops_[kKeyBitSlots[bit] + ch].keyLive = ((value >> (3 + bit)) & 1) != 0;
    }
}

// Register rates are doubled so that key scaling can add in half steps. With KC 0x4A and KS 2 the
// scaling is (0x4A >> 2) >> 1 = 9, so D1R 10 becomes 2 * 10 + 9 = 29. The release form 4 * RR + 2
// is never 0, so a released note always decays.
void Opm::refreshRates(uint32_t slot) {
    Operator& op = ops_[slot];
    const auto keyCode = static_cast<uint8_t>(reg(kRegKeyCode + (slot & 7)) & 0x7F);
    const uint8_t ksAr = reg(kRegKeyScaleAttack + slot);
    const auto keyScaling = static_cast<uint8_t>(ksAr >> 6);
    auto rate = [&](uint32_t doubled) {
        return effectiveRate(static_cast<uint8_t>(doubled), keyScaling, keyCode);
    };
    op.rates.rate[static_cast<size_t>(EnvelopeState::attack)] = rate(2 * (ksAr & 31));
    op.rates.rate[static_cast<size_t>(EnvelopeState::decay)] =
        rate(2 * (reg(kRegAmDecay1 + slot) & 31));
    op.rates.rate[static_cast<size_t>(EnvelopeState::sustain)] =
        rate(2 * (reg(kRegDetune2Decay2 + slot) & 31));
    const uint8_t d1lRr = reg(kRegDecay1LevelRelease + slot);
    op.rates.rate[static_cast<size_t>(EnvelopeState::release)] = rate(4 * (d1lRr & 15) + 2);
    op.rates.decay1Level = decay1Level(static_cast<uint8_t>(d1lRr >> 4));
}

// The derived values are taken from the registers, the key bits compared with
// the operators' states, and the channels that can sound marked, only here:
// after a write, or after a long time without one. Between refreshes a
// channel keeps its mark, which is what cuts a noise tail at the next one.
void Opm::refresh() {
    for (uint32_t slot = 0; slot < 32; ++slot) {
        // Must precede the key-on below, which reads the new attack rate to decide whether to jump
        // to full level.
        refreshRates(slot);
        Operator& op = ops_[slot];
        if (op.keyLive == op.keyLatched) continue;
        op.keyLatched = op.keyLive;
        if (op.keyLive) {
            // The phase restarts but the attenuation does not, so a retriggered note attacks from
            // its present level.
            op.phase = 0;
            keyOnEnvelope(op.env, op.rates);
        } else if (op.env.state != EnvelopeState::release) {
            keyOffEnvelope(op.env);
        }
    }
    for (uint32_t ch = 0; ch < 8; ++ch) {
        bool sounding = false;
        for (uint32_t base : kKeyBitSlots) {
            const Envelope& env = ops_[base + ch].env;
            if (env.state != EnvelopeState::release || env.attenuation < kActiveBelow)
                sounding = true;
        }
        channels_[ch].active = sounding;
    }
}

OpmFrame Opm::clock() {
    // Counting restarts at each refresh, so an idle chip refreshes every 4097 samples, about 66
    // ms.
    if (written_ || samplesSinceRefresh_ >= kIdleRefreshSamples) {
        refresh();
        written_ = false;
        samplesSinceRefresh_ = 0;
    }
    ++samplesSinceRefresh_;

    bool envelopeTick = false;
    // Envelopes move on every third sample, and all operators see the same counter value.
    if (++envelopeDivider_ == kEnvelopeDivider) {
        envelopeDivider_ = 0;
        ++envelopeCounter_;
        envelopeTick = true;
    }

    stepNoise(noise_, static_cast<uint8_t>(reg(kRegNoise) & 31));
    const LfoValues lfo =
        stepLfo(lfo_, reg(kRegLfoFrequency), (reg(kRegTest) & kTestLfoReset) != 0,
                static_cast<uint8_t>(reg(kRegLfoWaveform) & 3), amd_, pmd_, noise_.shift);

    for (uint32_t ch = 0; ch < 8; ++ch) {
        Channel& c = channels_[ch];
        // Runs for unmarked channels too. Their lastM1 stands still, so after two samples both
        // history values equal it.
        c.feedbackOlder = c.feedbackNewer;
        c.feedbackNewer = c.lastM1;
        const auto keyCode = static_cast<uint8_t>(reg(kRegKeyCode + ch) & 0x7F);
        const auto keyFraction = static_cast<uint8_t>(reg(kRegKeyFraction + ch) >> 2);
        const int32_t vibrato =
            vibratoDelta(static_cast<uint8_t>((reg(kRegSensitivity + ch) >> 4) & 7), lfo.pm);
        for (uint32_t base : kKeyBitSlots) {
            const uint32_t slot = base + ch;
            Operator& op = ops_[slot];
            if (envelopeTick) stepEnvelope(op.env, op.rates, envelopeCounter_);
            const uint8_t dtMul = reg(kRegDetuneMultiple + slot);
            // DT2 and vibrato shift the note index, so they act before DT1 and MUL are applied.
            const int32_t delta = kDetune2Delta[reg(kRegDetune2Decay2 + slot) >> 6] + vibrato;
            // Overflow is harmless: the waveform index uses bits 10 to 19, which a wrap at 32 bits
            // leaves continuous.
            op.phase +=
                phaseIncrement(keyCode, keyFraction, delta, static_cast<uint8_t>((dtMul >> 4) & 7),
                               static_cast<uint8_t>(dtMul & 15));
        }
    }

    int32_t sum0 = 0;
    int32_t sum1 = 0;
    for (uint32_t ch = 0; ch < 8; ++ch) {
        if (!channels_[ch].active) continue;
        const int32_t value = channelOutput(ch, lfo.am);
        const uint8_t control = reg(kRegControl + ch);
        if (control & kOutputL) sum0 += value;
        if (control & kOutputR) sum1 += value;
    }
    return {dacOutput(sum0), dacOutput(sum1)};
}

// Computes M1 first, then C1, M2 and C2, so that each modulator is ready before the operator it
// feeds.
int32_t Opm::channelOutput(uint32_t ch, uint32_t amValue) {
    Channel& c = channels_[ch];
    const uint8_t control = reg(kRegControl + ch);
    const auto connection = static_cast<uint8_t>(control & 7);
    const uint32_t channelAm =
        amOffset(static_cast<uint8_t>(reg(kRegSensitivity + ch) & 3), amValue);

    auto attenuationOf = [&](uint32_t slot) {
        const Operator& op = ops_[slot];
        const uint32_t am = (reg(kRegAmDecay1 + slot) & 0x80) ? channelAm : 0;
        return totalAttenuation(op.env.attenuation, reg(kRegTotalLevel + slot), am);
    };
    auto output = [&](uint32_t slot, int32_t mod) {
        const Operator& op = ops_[slot];
        // A negative modulation wraps as unsigned, and operatorOutput() keeps the low 10 bits:
        // index 0 with -1 gives 1023, one step back.
        const uint32_t index = (op.phase >> 10) + static_cast<uint32_t>(mod);
        return operatorOutput(index, attenuationOf(slot), op.env.attenuation);
    };

    const int32_t m1 = output(
        kSlotM1 + ch,
        feedbackInput(c.feedbackOlder, c.feedbackNewer, static_cast<uint8_t>((control >> 3) & 7)));
    // Stored before the early return, so M1's feedback keeps running while both outputs are
    // switched off.
    c.lastM1 = m1;
    if ((control & (kOutputL | kOutputR)) == 0) return 0;

    int32_t c1 = 0;
    int32_t m2 = 0;
    int32_t c2In = 0;
    // Modulators enter at half their output. c2In holds the unhalved sum, halved once where C2 is
    // computed; connections 6 and 7 leave it 0.
    switch (connection) {
        case 0:
            c1 = output(kSlotC1 + ch, m1 >> 1);
            m2 = output(kSlotM2 + ch, c1 >> 1);
            c2In = m2;
            break;
        case 1:
            c1 = output(kSlotC1 + ch, 0);
            m2 = output(kSlotM2 + ch, (m1 + c1) >> 1);
            c2In = m2;
            break;
        case 2:
            c1 = output(kSlotC1 + ch, 0);
            m2 = output(kSlotM2 + ch, c1 >> 1);
            c2In = m1 + m2;
            break;
        case 3:
            c1 = output(kSlotC1 + ch, m1 >> 1);
            m2 = output(kSlotM2 + ch, 0);
            c2In = c1 + m2;
            break;
        case 4:
            c1 = output(kSlotC1 + ch, m1 >> 1);
            m2 = output(kSlotM2 + ch, 0);
            c2In = m2;
            break;
        case 5:
            c1 = output(kSlotC1 + ch, m1 >> 1);
            m2 = output(kSlotM2 + ch, m1 >> 1);
            c2In = m1;
            break;
        case 6:
            c1 = output(kSlotC1 + ch, m1 >> 1);
            m2 = output(kSlotM2 + ch, 0);
            break;
        default:
            c1 = output(kSlotC1 + ch, 0);
            m2 = output(kSlotM2 + ch, 0);
            break;
    }
    int32_t c2 = 0;
    // Noise replaces C2's sine, so c2In has no effect here, while C2's envelope, total level and
    // AM still set the loudness.
    if (ch == kNoiseChannel && (reg(kRegNoise) & kNoiseEnable)) {
        c2 = noiseOutput(noise_.bit, attenuationOf(kSlotC2 + ch));
    } else {
        c2 = output(kSlotC2 + ch, c2In >> 1);
    }

    // C2 is always heard; C1 joins from connection 4, M2 from 5 and M1 at 7. Four sines at peak
    // give 4 * 8168 = 32672, still within 16 bits.
    int32_t value = c2;
    if (connection == 7) value = clamp16(value + m1);
    if (connection >= 4) value = clamp16(value + c1);
    if (connection >= 5) value = clamp16(value + m2);
    return value;
}

// No write can land inside the span, so a caller that times register writes must split its spans
// at them.
void Opm::generate(std::span<OpmFrame> out) {
    for (OpmFrame& frame : out) frame = clock();
}
