// The debug command 0xC5: the [do] mark, the [!] and [@] cue marks, key and
// time signatures.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "convert/conversion.h"

void debugCommand(Conversion& c, int32_t track);
int32_t writeTimeSignature(TrackedBlock& buffer, int32_t position, const SongWork& song,
                           int32_t delta);
int32_t writeKeySignature(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t sf,
                          uint8_t mi);
