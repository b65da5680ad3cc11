// The chip's register addresses and the bits the model and its users name.
// A register of a channel is the address + the channel (0..7); one of an
// operator the address + its slot (M1 0-7, M2 8-15, C1 16-23, C2 24-31).
#pragma once
#include <cstdint>

inline constexpr uint8_t kRegTest = 0x01;
inline constexpr uint8_t kTestLfoReset = 0x02;
inline constexpr uint8_t kRegKeyOn = 0x08;
inline constexpr uint8_t kRegNoise = 0x0F;
inline constexpr uint8_t kNoiseEnable = 0x80;
inline constexpr uint8_t kRegLfoFrequency = 0x18;
inline constexpr uint8_t kRegLfoDepth = 0x19;
inline constexpr uint8_t kDepthIsPm = 0x80;  // the depth written is PMD, else AMD
inline constexpr uint8_t kRegLfoWaveform = 0x1B;
inline constexpr uint8_t kRegControl = 0x20;  // R, L, FB, CON
inline constexpr uint8_t kOutputL = 0x40;
inline constexpr uint8_t kOutputR = 0x80;
inline constexpr uint8_t kRegKeyCode = 0x28;
inline constexpr uint8_t kRegKeyFraction = 0x30;
inline constexpr uint8_t kRegSensitivity = 0x38;  // PMS, AMS
inline constexpr uint8_t kRegDetuneMultiple = 0x40;
inline constexpr uint8_t kRegTotalLevel = 0x60;
inline constexpr uint8_t kRegKeyScaleAttack = 0x80;
inline constexpr uint8_t kRegAmDecay1 = 0xA0;
inline constexpr uint8_t kRegDetune2Decay2 = 0xC0;
inline constexpr uint8_t kRegDecay1LevelRelease = 0xE0;
