// The song's pseudo-random generator, drawn from by the modulation engine: a
// 32-bit linear congruential generator whose draws are bits 16..30 of the new
// state. Each conversion has its own.
#pragma once
#include <cstdint>

struct RandomState {
    uint32_t state = 0;
};

int32_t drawRandom(RandomState& random);  // 0..32767
