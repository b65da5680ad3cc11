// Tempo commands of the tracks: they write into the conductor track at the
// current tick.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdTimerValue(TrackRef t);          // 0xC1
void cmdRelativeTimerValue(TrackRef t);  // 0xC2
void cmdTempo(TrackRef t);               // 0xC3
void cmdRelativeTempo(TrackRef t);       // 0xC4
