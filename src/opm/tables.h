// The FM chip's fixed tables: the frequency table of one octave, the fine
// detune offsets, and the quarter-wave log-sine and exponential tables that
// turn a phase and an attenuation into a level.
#pragma once
#include <array>
#include <cstdint>

// The phase increment at octave 7 divided by 32, per 1/64 semitone of the
// octave (768 steps). Measured data, not the ideal exponential: it must be
// used as it is.
extern const std::array<uint16_t, 768> kFrequencyTable;

// Per 5-bit key code (KC >> 2): the increment offsets of DT1 = 1, 2 and 3.
extern const std::array<std::array<uint8_t, 3>, 32> kDetune1Table;

// -log2(sin) of the middle of each of the 256 steps of a quarter sine, in
// 1/256 octave.
extern const std::array<uint16_t, 256> kLogSineTable;

// The fraction of 2^(k/256) as a 10-bit mantissa.
extern const std::array<uint16_t, 256> kExpTable;
