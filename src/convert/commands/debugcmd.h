// The debug command 0xC5: the [do] mark, the [!] and [@] cue marks, key and
// time signatures.
#pragma once
#include <cstdint>
#include <optional>

#include "base/alloc.h"
#include "convert/conversion.h"
#include "convert/track/event_writer.h"
#include "convert/track_ref.h"

void debugCommand(TrackRef t);
// The song's time signature (its denominator as a power of two, 0xFF for
// none) as a meta event.
MetaEvent timeSignatureEvent(const SongWork& song);
// The key signature of sf and mi as a meta event; none, with a remark, where
// the pair names no key (a player refuses the file that holds one).
std::optional<MetaEvent> keySignatureEvent(uint8_t sf, uint8_t mi, ConversionTexts& remarks);
