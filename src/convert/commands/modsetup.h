// Modulation set-up commands of the first bank: output target, mode, flags
// and waveform of the pitch LFO and the four controller LFO blocks.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void cmdPitchLfoTarget(Conversion& c, int32_t track);  // 0x95
void cmdPitchLfoMode(Conversion& c, int32_t track);    // 0x96
void cmdPitchLfoFlags(Conversion& c, int32_t track);   // 0x97
void cmdPitchLfoWave(Conversion& c, int32_t track);    // 0xB0
void cmdCtrlLfoMode(Conversion& c, int32_t track);     // 0xB3
void cmdCtrlLfoStyle(Conversion& c, int32_t track);    // 0xB4
void cmdCtrlLfoFlags(Conversion& c, int32_t track);    // 0xB5
void cmdCtrlLfoWave(Conversion& c, int32_t track);     // 0xC9
