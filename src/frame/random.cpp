/*
 * Keeps one generator state for all callers, so the order of draws matters. Seed 0 draws 0, then
 * 346.
 */
#include "frame/random.h"

namespace {
RandomState theRandom;
}

RandomState& randomState() { return theRandom; }

void seedRandom(uint32_t seed) { theRandom.state = seed; }

int32_t drawRandom() {
    theRandom.state = theRandom.state * 22695477u + 1u;
    return static_cast<int32_t>((theRandom.state >> 16) & 0x7FFF);
}
