// Pitch-bend and portamento commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// 0x84 (mode 1, sounds key1) and 0x85 (mode 0, sounds key2).
void readPortamentoNote(Conversion& c, int32_t track, int32_t mode);
void cmdAutoBendSwitch(Conversion& c, int32_t track);  // 0x98
void cmdTieLegato(Conversion& c, int32_t track);       // 0x9E
void cmdSetBend(Conversion& c, int32_t track);         // 0xB8
void cmdDetune(Conversion& c, int32_t track);          // 0xB9
