// Tempo and the driver's timers: the ZMD sets a tempo in beats per minute or
// a raw timer value; the SMF needs microseconds per quarter note. All tempo
// events go to the conductor track.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "convert/conversion_texts.h"
#include "convert/work.h"

// The timer value of the song's tempo for the timer the song counts in
// (SongWork::timer); with roundTempo (-u) the tempo events that follow are
// rounded instead of truncated.
void computeTimerValue(SongWork& song, bool roundTempo);
int32_t writeTempo(TrackedBlock& buffer, int32_t position, int32_t delta, int32_t bpm,
                   SongWork& song, ConversionTexts& remarks);
int32_t writeTimerTempo(TrackedBlock& buffer, int32_t position, int32_t delta, SongWork& song);
