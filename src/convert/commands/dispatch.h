// Routing of a track's command bytes: notes and rests to the note engine,
// 0x81..0xCF to the first bank, 0xD0..0xFE to the second, 0xFF the end.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void dispatchTrackCommand(Conversion& c, int32_t track);
void sglMTrk1(Conversion& c, int32_t track);
void sglMTrk2(Conversion& c, int32_t track);
