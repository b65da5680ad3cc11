// A model of the YM2151 FM chip as the X68000 clocks it (4 MHz, one stereo
// sample every 64 clocks: 62 500 samples a second). Registers in, samples
// out; it knows nothing of the songs that drive it. Every step is integer
// arithmetic at the chip's own widths, so that two runs of the same register
// writes give the same samples bit for bit.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "opm/parts.h"

inline constexpr uint32_t kOpmClockHz = 4000000;
inline constexpr uint32_t kOpmClocksPerSample = 64;
inline constexpr uint32_t kOpmSampleRateHz = kOpmClockHz / kOpmClocksPerSample;

// One output sample: output 0 sums the channels with bit 6 (L) of register
// 0x20+ch set, output 1 those with bit 7 (R).
struct OpmFrame {
    int16_t out0 = 0;
    int16_t out1 = 0;
};

class Opm {
  public:
    Opm();

    // A register write; it takes effect with the next sample.
    void write(uint8_t address, uint8_t value);

    // The next sample.
    OpmFrame clock();
    void generate(std::span<OpmFrame> out);

  private:
    struct Operator {
        uint32_t phase = 0;
        Envelope env;
        EnvelopeRates rates;
        bool keyLive = false;
        bool keyLatched = false;
    };
    struct Channel {
        int32_t feedbackOlder = 0;
        int32_t feedbackNewer = 0;
        int32_t lastM1 = 0;  // M1's output of the last sample the channel was active
        bool active = false;
    };

    uint8_t reg(uint32_t address) const { return regs_[address & 0xFF]; }
    void refresh();
    void refreshRates(uint32_t slot);
    int32_t channelOutput(uint32_t ch, uint32_t amValue);

    std::array<uint8_t, 256> regs_{};
    uint8_t amd_ = 0;
    uint8_t pmd_ = 0;
    std::array<Operator, 32> ops_{};  // by slot address: M1 0-7, M2 8-15, C1 16-23, C2 24-31
    std::array<Channel, 8> channels_{};
    Noise noise_;
    Lfo lfo_;
    uint32_t envelopeCounter_ = 0;
    uint32_t envelopeDivider_ = 0;
    uint32_t samplesSinceRefresh_ = 0;
    bool written_ = true;  // a new chip refreshes before its first sample
};
