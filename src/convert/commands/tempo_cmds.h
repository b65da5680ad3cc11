// Tempo commands of the tracks: they write into the conductor track at the
// current tick.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void cmdTimerValue(Conversion& c, int32_t track);          // 0xC1
void cmdRelativeTimerValue(Conversion& c, int32_t track);  // 0xC2
void cmdTempo(Conversion& c, int32_t track);               // 0xC3
void cmdRelativeTempo(Conversion& c, int32_t track);       // 0xC4
