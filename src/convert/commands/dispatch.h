// Routing of a track's command bytes: notes and rests to the note engine,
// 0x81..0xCF to the first bank, 0xD0..0xFE to the second, 0xFF the end.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void dispatchTrackCommand(Conversion& c, int32_t track);
void sglMTrk1(Conversion& c, int32_t track);
void sglMTrk2(Conversion& c, int32_t track);

// Shared by the command files: reading parameters at the track's cmdPtr.
uint8_t nextByte(Conversion& c, TrackWork& track);
uint16_t nextWord(Conversion& c, TrackWork& track);
uint32_t nextLong(Conversion& c, TrackWork& track);
uint16_t nextLength(Conversion& c, TrackWork& track);
void skipBytes(Conversion& c, TrackWork& track, int32_t count);
