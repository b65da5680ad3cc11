// Tempo and the driver's timers: the ZMD sets a tempo in beats per minute or
// a raw timer value; the SMF needs microseconds per quarter note. All tempo
// events go to the conductor track.
#pragma once
#include <cstdint>

#include "convert/conversion_texts.h"
#include "convert/track/event_writer.h"
#include "convert/track/work.h"

// The timer value of the song's tempo for the timer the song counts in (-t);
// with roundTempo (-u) the tempo events that follow are rounded instead of
// truncated.
void computeTimerValue(SongWork& song, tovo::Timer timer, bool roundTempo);
// The tempo event of a tempo in beats per minute (remarked on outside 30 to
// 300) or of the song's timer value; both take the tempo into the song.
MetaEvent tempoEvent(int32_t bpm, SongWork& song, ConversionTexts& remarks);
MetaEvent timerTempoEvent(SongWork& song, tovo::Timer timer);
