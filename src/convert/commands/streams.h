// Second-bank commands whose data goes into the SMF nearly as it stands: the
// raw MIDI byte stream (0xF4), the exclusive message with checksum (0xF3),
// the text (0xD2) and the lyric (0xF8). All are written into the track's own
// chunk at the current tick.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdMidiStream(TrackRef t);  // 0xF4
void cmdText(TrackRef t);        // 0xD2
void cmdLyric(TrackRef t);       // 0xF8
// 0xF3: a data-set exclusive with the track's identity bytes and checksum.
void sendChecksumExclusive(TrackRef t);
