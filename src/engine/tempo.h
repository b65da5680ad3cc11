// Tempo and the driver's timers: the ZMD sets a tempo in beats per minute or
// a raw timer value; the SMF needs microseconds per quarter note. All tempo
// events go to the conductor track.
#pragma once
#include <cstdint>

#include "engine/work.h"
#include "frame/alloc.h"

struct TempoState {
    uint8_t tempoRounding = 0;  // set by -u, never cleared
};

TempoState& tempoState();
void resetTempoState();

// The timer selected by -t: 0 MIDI timer, 1 FM timer B, 2 FM timer A. -t
// without a number selects the MIDI timer, the driver's default.
int32_t selectedTimer();

void computeTimerValue(SongWork& song);
int32_t writeTempo(TrackedBlock& buffer, int32_t position, int32_t delta, int32_t bpm,
                   SongWork& song);
int32_t writeTimerTempo(TrackedBlock& buffer, int32_t position, int32_t delta, SongWork& song);
