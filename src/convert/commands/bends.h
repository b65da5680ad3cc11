// Pitch-bend and portamento commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

// 0x84 (mode 1, sounds key1) and 0x85 (mode 0, sounds key2).
void readPortamentoNote(TrackRef t, int32_t mode);
void cmdAutoBendSwitch(TrackRef t);  // 0x98
void cmdTieLegato(TrackRef t);       // 0x9E
void cmdSetBend(TrackRef t);         // 0xB8
void cmdDetune(TrackRef t);          // 0xB9
