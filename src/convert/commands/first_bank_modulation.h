// The first bank's modulation set-up commands: output target, mode, flags
// and waveform of the pitch LFO and the four controller LFO blocks.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdPitchLfoTarget(TrackRef t);  // 0x95
void cmdPitchLfoMode(TrackRef t);    // 0x96
void cmdPitchLfoFlags(TrackRef t);   // 0x97
void cmdPitchLfoWave(TrackRef t);    // 0xB0
void cmdCtrlLfoMode(TrackRef t);     // 0xB3
void cmdCtrlLfoStyle(TrackRef t);    // 0xB4
void cmdCtrlLfoFlags(TrackRef t);    // 0xB5
void cmdCtrlLfoWave(TrackRef t);     // 0xC9
