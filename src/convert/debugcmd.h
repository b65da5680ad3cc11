// The debug command 0xC5: the [do] mark, the [!] and [@] cue marks, key and
// time signatures.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "convert/event_writer.h"
#include "convert/conversion.h"

void debugCommand(Conversion& c, int32_t track);
// The song's time signature (its denominator as a power of two, 0xFF for
// none) and a key signature, as meta events.
MetaEvent timeSignatureEvent(const SongWork& song);
MetaEvent keySignatureEvent(uint8_t sf, uint8_t mi);
