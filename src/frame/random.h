// The process's one pseudo-random generator, drawn from by the modulation
// engine: a 32-bit linear congruential generator whose draws are bits 16..30
// of the new state.
#pragma once
#include <cstdint>

struct RandomState {
    uint32_t state = 0;
};

RandomState& randomState();
void seedRandom(uint32_t seed);
int32_t drawRandom();  // 0..32767
