// The song's pseudo-random generator, drawn from by the modulation engine: a
// 32-bit linear congruential generator whose draws are bits 16..30 of the new
// state. Each conversion has its own.
#pragma once
#include <cstdint>

struct RandomState {
    uint32_t state = 0;
};

// 0..32767. Inline: a random waveform draws once a phase, every few ticks.
inline int32_t drawRandom(RandomState& random) {
    random.state = random.state * 22695477u + 1u;
    return static_cast<int32_t>((random.state >> 16) & 0x7FFF);
}
