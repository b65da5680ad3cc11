// Second-bank commands that set up the modulation engine: the track fader
// (0xD6), the auto-bend (0xE0, 0xE1), the pitch modulation (0xDA, 0xE2..0xE4)
// and the controller modulations (0xDB, 0xE5..0xE7, 0xF7). Each reads all of
// its parameter bytes, whatever its effect.
#pragma once
#include <cstdint>
#include <span>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdTrackFader(TrackRef t);          // 0xD6
void cmdPitchLfoCycleDepth(TrackRef t);  // 0xDA
void cmdCtrlLfoDepthChange(TrackRef t);  // 0xDB
void cmdAutoBend(TrackRef t);            // 0xE0
void cmdAutoBendSemitones(TrackRef t);   // 0xE1
void cmdPitchLfoSwitch(TrackRef t);      // 0xE2
void cmdPitchLfoSpeed(TrackRef t);       // 0xE3
void cmdPitchLfoDelays(TrackRef t);      // 0xE4
void cmdCtrlLfoSwitch(TrackRef t);       // 0xE5
void cmdCtrlLfoSpeed(TrackRef t);        // 0xE6
void cmdCtrlLfoDelays(TrackRef t);       // 0xE7
void cmdCtrlLfoTarget(TrackRef t);       // 0xF7

// The controller-modulation block a slot byte names (the byte holds the block
// doubled), or -1 for a byte above 7, which names no block: the command then
// reads its parameters and changes nothing.
inline int32_t slotBlock(uint8_t slotByte) {
    return slotByte <= 7 ? slotByte >> 1 : -1;
}

// A masked value list: for i = 0..N-1 (N = entries.size()), when bit i of the
// mask is set the next value is read into entry i; otherwise entry i takes a
// copy of entry i-1, and entry 0 a copy of entry N-1 as it was before the
// list. Returns the number of values read.
int32_t readMaskedWords(TrackRef t, uint32_t mask, std::span<int16_t> entries);
int32_t readMaskedBytes(TrackRef t, uint32_t mask, std::span<int8_t> entries);
