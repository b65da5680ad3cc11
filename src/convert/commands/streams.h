// Second-bank commands whose data goes into the SMF nearly as it stands: the
// raw MIDI byte stream (0xF4), the exclusive message with checksum (0xF3),
// the text (0xD2) and the lyric (0xF8). All are written into the track's own
// chunk at the current tick.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void cmdMidiStream(Conversion& c, int32_t track);  // 0xF4
void cmdText(Conversion& c, int32_t track);        // 0xD2
void cmdLyric(Conversion& c, int32_t track);       // 0xF8
// 0xF3: a data-set exclusive with the track's identity bytes and checksum.
void sendChecksumExclusive(Conversion& c, int32_t track);
