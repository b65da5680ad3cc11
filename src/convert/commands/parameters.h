// Reading a command's parameters at the track's cmdPtr: the commands of
// both banks take their bytes through these, and the dispatcher above them
// only routes. Every read is checked against the loaded image.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

uint8_t nextByte(Conversion& c, TrackWork& track);
uint16_t nextWord(Conversion& c, TrackWork& track);
uint32_t nextLong(Conversion& c, TrackWork& track);
uint16_t nextLength(Conversion& c, TrackWork& track);
void skipBytes(Conversion& c, TrackWork& track, int32_t count);
