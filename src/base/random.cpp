/*
 * Advances the caller's state modulo 2^32; state 0 first draws 0.
 */
#include "base/random.h"

int32_t drawRandom(RandomState& random) {
    random.state = random.state * 22695477u + 1u;
    return static_cast<int32_t>((random.state >> 16) & 0x7FFF);
}
