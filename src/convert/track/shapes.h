// What the pitch and the controller modulations share: the waveform numbers
// (5..7 name no shape, 8 and above a wave-memory entry), the 16.16 unit and
// the size of a wave-memory sample.
#pragma once
#include <cstdint>

namespace shapes {

inline constexpr int16_t kSawtooth = 0;
inline constexpr int16_t kSquare = 1;
inline constexpr int16_t kTriangle = 2;
inline constexpr int16_t kOneShot = 3;
inline constexpr int16_t kRandom = 4;
inline constexpr int16_t kFirstWaveMemory = 8;

inline constexpr int32_t kOneUnit = 65536;  // 1.0 in 16.16
inline constexpr int32_t kSampleBytes = 2;

}  // namespace shapes
