// The four controller modulations of a track: waveforms or stepped values
// around an origin, summed per controller and tick and sent as one control
// change.
#pragma once
#include <array>
#include <cstdint>

#include "base/arith.h"
#include "convert/conversion.h"
#include "convert/track/controller_sums.h"
#include "convert/track/shapes.h"
#include "convert/track_ref.h"

void clearControllerSums(ControllerSums& sums);
// Adds a value to the entry of the controller (the first free or matching entry).
void addControllerValue(ControllerSums& sums, int8_t controller, int32_t value);
void sendControllerSums(TrackRef t, ControllerSums& sums);

// Whether any of the track's four blocks is switched on.
inline bool anyCtrlLfoOn(const TrackWork& track) {
    const auto& lfo = track.ctrlLfo;
    return (lfo[0].mode | lfo[1].mode | lfo[2].mode | lfo[3].mode) != 0;
}

// The block numbers are 0..3; functions given another number do nothing.
// Restart at a note or tie: the stepped kind sends its first depth, the
// waveform kind starts its shape.
void restartCtrlLfo(TrackRef t, int block);
// Start of the waveform: first increment, start value, tick of the first step.
void startCtrlLfoWave(TrackRef t, int block);
// One waveform step's value, added into the sums under the block's controller.
void ctrlLfoOutput(TrackRef t, int block, ControllerSums& sums);
// The phase after each step: step count, depth change, end of the shape's phase.
void advanceCtrlLfoWave(TrackRef t, int block);
// The per-tick step of the blocks that are switched on, their sums sent as
// control changes; for a track whose controller modulations follow its
// notes. Returns the number of blocks switched on.
int stepCtrlLfos(TrackRef t);

// Sends the block's controller with its reset value (the block switched off).
void sendCtrlLfoResetValue(TrackRef t, int block);
// The waveform of a block from a waveform word: a word with bit 15 set names
// wave-memory entry (word & 0x7FFF) + 8, which must be registered (status 9
// otherwise, also for a block number that names no block); the entry's sample
// pointers and loop type are copied into the block.
void selectCtrlLfoWave(TrackRef t, int block, uint16_t word);
