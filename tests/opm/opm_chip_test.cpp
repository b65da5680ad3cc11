// The chip as a whole: which operator the key bits and slot addresses name,
// what each connection feeds where, panning, the timing of a key-on and the
// noise of channel 7.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "opm/opm.h"

namespace {

enum Op : uint32_t { M1, C1, M2, C2 };
constexpr std::array<uint8_t, 4> kSlotOf = {0x00, 0x10, 0x08, 0x18};  // channel 0
constexpr std::array<uint8_t, 4> kKeyBitOf = {0x08, 0x10, 0x20, 0x40};

// Channel 0 with every operator at MUL op+1, AR 31, RR 15, silent unless its
// TL is given; the LFO, noise and detunes off.
void setUpChannel(Opm& chip, uint8_t control, const std::array<uint8_t, 4>& totalLevels,
                  uint8_t channel = 0) {
    chip.write(0x20 + channel, control);
    chip.write(0x28 + channel, 0x4A);
    for (uint32_t op = 0; op < 4; ++op) {
        const auto slot = static_cast<uint8_t>(kSlotOf[op] + channel);
        chip.write(0x40 + slot, static_cast<uint8_t>(op + 1));
        chip.write(0x60 + slot, totalLevels[op]);
        chip.write(0x80 + slot, 0x1F);
        chip.write(0xE0 + slot, 0x0F);
    }
}

std::vector<OpmFrame> render(Opm& chip, size_t frames) {
    std::vector<OpmFrame> out(frames);
    chip.generate(out);
    return out;
}

bool silent(const std::vector<OpmFrame>& frames) {
    for (const OpmFrame& f : frames)
        if (f.out0 != 0 || f.out1 != 0) return false;
    return true;
}

bool same(const std::vector<OpmFrame>& a, const std::vector<OpmFrame>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].out0 != b[i].out0 || a[i].out1 != b[i].out1) return false;
    return true;
}

// The channel's output with only the given operators keyed, all at TL 0.
std::vector<OpmFrame> play(uint8_t connection, uint32_t opMask) {
    Opm chip;
    std::array<uint8_t, 4> levels{};
    setUpChannel(chip, static_cast<uint8_t>(0xC0 | connection), levels);
    uint8_t keys = 0;
    for (uint32_t op = 0; op < 4; ++op)
        if (opMask & (1u << op)) keys |= kKeyBitOf[op];
    chip.write(0x08, keys);
    return render(chip, 600);
}

constexpr uint32_t bit(Op op) {
    return 1u << op;
}

struct Connection {
    uint32_t carriers;
    std::array<uint32_t, 4> inputs;  // per operator: the operators that modulate it
};
// The eight connections as the chip's manual draws them.
constexpr std::array<Connection, 8> kConnections = {{
    {bit(C2), {0, bit(M1), bit(C1), bit(M2)}},
    {bit(C2), {0, 0, bit(M1) | bit(C1), bit(M2)}},
    {bit(C2), {0, 0, bit(C1), bit(M1) | bit(M2)}},
    {bit(C2), {0, bit(M1), 0, bit(C1) | bit(M2)}},
    {bit(C1) | bit(C2), {0, bit(M1), 0, bit(M2)}},
    {bit(C1) | bit(M2) | bit(C2), {0, bit(M1), bit(M1), bit(M1)}},
    {bit(C1) | bit(M2) | bit(C2), {0, bit(M1), 0, 0}},
    {bit(M1) | bit(C1) | bit(M2) | bit(C2), {0, 0, 0, 0}},
}};

TEST(OpmChip, EachConnectionSoundsItsCarriersOnly) {
    for (uint8_t con = 0; con < 8; ++con)
        for (uint32_t op = 0; op < 4; ++op)
            EXPECT_EQ(!silent(play(con, 1u << op)), (kConnections[con].carriers >> op) & 1)
                << "CON " << int(con) << " operator " << op;
}

TEST(OpmChip, EachConnectionFeedsItsModulatorsIntoTheirTargets) {
    // A modulator keyed with a carrier changes the carrier's sound exactly
    // when it feeds it directly (the operators between them stay silent).
    for (uint8_t con = 0; con < 8; ++con) {
        const Connection& c = kConnections[con];
        for (uint32_t target = 0; target < 4; ++target) {
            if (!((c.carriers >> target) & 1)) continue;
            const auto alone = play(con, 1u << target);
            for (uint32_t source = 0; source < 4; ++source) {
                if (source == target || ((c.carriers >> source) & 1)) continue;
                const bool feeds = (c.inputs[target] >> source) & 1;
                EXPECT_EQ(!same(play(con, (1u << target) | (1u << source)), alone), feeds)
                    << "CON " << int(con) << " operator " << source << " into " << target;
            }
        }
    }
}

TEST(OpmChip, KeyBitsAndSlotAddressesNameTheSameOperators) {
    // Key bits 3-6 are M1, C1, M2, C2; the slot addresses +0, +8, +16, +24
    // are M1, M2, C1, C2.
    for (uint32_t audible = 0; audible < 4; ++audible) {
        for (uint32_t keyed = 0; keyed < 4; ++keyed) {
            Opm chip;
            std::array<uint8_t, 4> levels = {127, 127, 127, 127};
            levels[audible] = 0;
            setUpChannel(chip, 0xC7, levels);
            chip.write(0x08, kKeyBitOf[keyed]);
            EXPECT_EQ(!silent(render(chip, 300)), audible == keyed) << audible << " " << keyed;
        }
    }
}

TEST(OpmChip, PanBitsChooseTheOutputs) {
    struct Case {
        uint8_t bits;
        bool out0, out1;
    };
    for (const Case c : {Case{0x40, true, false}, Case{0x80, false, true}, Case{0xC0, true, true},
                         Case{0x00, false, false}}) {
        Opm chip;
        setUpChannel(chip, static_cast<uint8_t>(c.bits | 7), {127, 127, 127, 0});
        chip.write(0x08, kKeyBitOf[C2]);
        bool any0 = false, any1 = false;
        for (const OpmFrame& f : render(chip, 300)) {
            any0 = any0 || f.out0 != 0;
            any1 = any1 || f.out1 != 0;
        }
        EXPECT_EQ(any0, c.out0) << int(c.bits);
        EXPECT_EQ(any1, c.out1) << int(c.bits);
    }
}

TEST(OpmChip, KeyOnResetsThePhaseBeforeTheFirstSample) {
    Opm chip;
    setUpChannel(chip, 0xC7, {127, 127, 127, 0});
    chip.write(0x40 + kSlotOf[C2], 0x01);
    chip.write(0x08, kKeyBitOf[C2]);
    const auto first = render(chip, 2);
    // One increment of KC 0x4A (8248) already: waveform index 8, then 16.
    EXPECT_EQ(first[0].out0, dacOutput(operatorOutput(8248 >> 10, 0, 0)));
    EXPECT_EQ(first[1].out0, dacOutput(operatorOutput(2 * 8248 >> 10, 0, 0)));

    // A key-off and key-on written before the same sample change nothing; in
    // adjacent samples they start the note again.
    auto keyed = [] {
        auto c = std::make_unique<Opm>();
        setUpChannel(*c, 0xC7, {127, 127, 127, 0});
        c->write(0x40 + kSlotOf[C2], 0x01);
        c->write(0x08, kKeyBitOf[C2]);
        render(*c, 123);
        return c;
    };
    auto steady = keyed();
    const auto reference = render(*steady, 200);
    auto sameSample = keyed();
    sameSample->write(0x08, 0x00);
    sameSample->write(0x08, kKeyBitOf[C2]);
    EXPECT_TRUE(same(render(*sameSample, 200), reference));
    auto adjacent = keyed();
    adjacent->write(0x08, 0x00);
    render(*adjacent, 1);
    adjacent->write(0x08, kKeyBitOf[C2]);
    const auto again = render(*adjacent, 199);
    EXPECT_EQ(again[0].out0, dacOutput(operatorOutput(8248 >> 10, 0, 0)));
    EXPECT_FALSE(same(again, std::vector<OpmFrame>(reference.begin() + 1, reference.end())));
}

TEST(OpmChip, OneSampleStepsTheEnvelopeEveryThirdSampleThenThePhaseThenTheOutput) {
    // C2 alone, instant attack, first decay of 8 units a step down to 992:
    // the envelope steps at samples 2, 5, 8, ... and each sample's output
    // already uses its own envelope step and phase advance.
    Opm chip;
    setUpChannel(chip, 0xC7, {127, 127, 127, 0});
    chip.write(0x40 + kSlotOf[C2], 0x01);
    chip.write(0xA0 + kSlotOf[C2], 0x1F);
    chip.write(0xE0 + kSlotOf[C2], 0xFF);
    chip.write(0x08, kKeyBitOf[C2]);
    const auto frames = render(chip, 90);
    for (uint32_t n = 0; n < frames.size(); ++n) {
        const auto attenuation = static_cast<uint16_t>(8 * ((n + 1) / 3));
        const uint32_t index = ((n + 1) * 8248) >> 10;
        EXPECT_EQ(frames[n].out0, dacOutput(operatorOutput(index, attenuation, attenuation)))
            << "sample " << n;
    }
}

TEST(OpmChip, FeedbackFeedsM1ItsOutputsOfTheTwoSamplesBefore) {
    for (uint8_t feedback : {uint8_t{0}, uint8_t{1}, uint8_t{4}, uint8_t{7}}) {
        Opm chip;
        setUpChannel(chip, static_cast<uint8_t>(0xC0 | (feedback << 3) | 7), {0, 127, 127, 127});
        chip.write(0x40, 0x01);
        chip.write(0x08, kKeyBitOf[M1]);
        const auto frames = render(chip, 300);
        int32_t older = 0;
        int32_t newer = 0;
        for (uint32_t n = 0; n < frames.size(); ++n) {
            const uint32_t index = ((n + 1) * 8248) >> 10;
            const int32_t m1 = operatorOutput(
                index + static_cast<uint32_t>(feedbackInput(older, newer, feedback)), 0, 0);
            EXPECT_EQ(frames[n].out0, dacOutput(m1)) << "FB " << int(feedback) << " sample " << n;
            older = newer;
            newer = m1;
        }
    }
}

TEST(OpmChip, TremoloReachesOnlyOperatorsWithAmsEnable) {
    // A square LFO at full AM depth and AMS 3 silences an operator for the
    // half period in which the AM value is 255; AMS-EN says which operator.
    auto carrier = [](uint8_t amsEnable, uint8_t ams) {
        Opm chip;
        setUpChannel(chip, 0xC7, {127, 127, 127, 0});
        chip.write(0x18, 0xFF);
        chip.write(0x19, 0x7F);
        chip.write(0x1B, 0x01);
        chip.write(0x38, ams);
        chip.write(0xA0 + kSlotOf[C2], amsEnable);
        chip.write(0x08, kKeyBitOf[C2]);
        return render(chip, 400);
    };
    EXPECT_TRUE(silent(carrier(0x80, 3)));
    EXPECT_FALSE(silent(carrier(0x00, 3)));
    EXPECT_FALSE(silent(carrier(0x80, 0)));
    // AMS 1 takes at most 254 units (24 dB) off: still audible.
    EXPECT_FALSE(silent(carrier(0x80, 1)));
}

TEST(OpmChip, NoiseReplacesChannel7sLastOperator) {
    for (uint8_t channel : {uint8_t{7}, uint8_t{6}}) {
        Opm chip;
        chip.write(0x0F, 0x80 | 0x1F);
        setUpChannel(chip, 0xC7, {127, 127, 127, 0}, channel);
        chip.write(0x08, static_cast<uint8_t>(kKeyBitOf[C2] | channel));
        int high = 0, low = 0, other = 0;
        for (const OpmFrame& f : render(chip, 1000)) {
            // Full level noise is +-2046 before the DAC drops two bits.
            if (f.out0 == 2044)
                ++high;
            else if (f.out0 == -2048)
                ++low;
            else
                ++other;
        }
        if (channel == 7) {
            EXPECT_EQ(other, 0);
            EXPECT_GT(high, 300);
            EXPECT_GT(low, 300);
        } else {
            EXPECT_GT(other, 900) << "only channel 7 has the noise";
        }
    }
}

// Noise in release below 896 units is quiet but not silent, and channel 7
// stays marked as sounding until the next refresh: a write of any register,
// or 4097 samples after the last refresh. The tail stops there.
TEST(OpmChip, NoiseTailEndsAtTheNextRefresh) {
    constexpr uint32_t kKeyOff = 100;
    constexpr uint32_t kTotal = 7000;
    // Render with an optional write of an unchanged register before sample `at`.
    auto run = [](uint32_t at) {
        Opm chip;
        chip.write(0x0F, 0x80 | 0x1F);
        setUpChannel(chip, 0xC7, {127, 127, 127, 0}, 7);
        chip.write(0xE0 + kSlotOf[C2] + 7, 0x0A);  // RR 10: a slow release
        chip.write(0x08, static_cast<uint8_t>(kKeyBitOf[C2] | 7));
        std::vector<int16_t> out;
        for (uint32_t s = 0; s < kTotal; ++s) {
            if (s == kKeyOff) chip.write(0x08, 7);
            if (s == at) chip.write(0x0F, 0x80 | 0x1F);
            out.push_back(chip.clock().out0);
        }
        return out;
    };
    const std::vector<int16_t> untouched = run(kTotal);
    uint32_t tail = kKeyOff;
    while (tail < kTotal && (untouched[tail] == 0 || std::abs(untouched[tail]) > 254)) ++tail;
    ASSERT_LT(tail + 400, kTotal);
    ASSERT_GT(tail, kKeyOff + 4097 + 50) << "the tail should begin after the first idle refresh";
    const uint32_t cut = tail + 50;
    auto soundsIn = [](const std::vector<int16_t>& out, uint32_t from, uint32_t to) {
        for (uint32_t s = from; s < to; ++s)
            if (out[s] != 0) return true;
        return false;
    };
    EXPECT_TRUE(soundsIn(untouched, cut, cut + 300));
    for (uint32_t write : {cut, cut - 4097}) {
        const std::vector<int16_t> cutOff = run(write);
        // Noise below silence is never 0, so every sample up to the cut sounds.
        for (uint32_t s = tail; s < cut; ++s) ASSERT_NE(cutOff[s], 0) << write << " sample " << s;
        EXPECT_FALSE(soundsIn(cutOff, cut, kTotal)) << write;
    }
}

}  // namespace
