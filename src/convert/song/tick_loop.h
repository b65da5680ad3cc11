// The tick loop: all performance tracks advance together, one driver tick
// per pass, and every chunk is closed when the last track has ended.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// The limits that stop a song that would never end (a jump into itself, a
// loop without time passing) are Conversion::limits: about 12 hours of music
// at 96 ticks/s, 2^31 units of work (what the services, commands, bytes read
// and written and modulation steps cost), 2^20 commands of one track in one
// tick. No real song comes near them.
void makeMTrk(Conversion& c);

// Time the init codes take before the performance starts.
int32_t initCodeTime(const Options& options);
// Writes the init codes for the track's channel (all of them, or the bend
// range only), the first one delay + spacing ticks after the track's last
// event.
void writeInitCodes(const TrackEvents& out, bool full, int32_t spacing, int32_t delay);
// Moves the song fade one tick.
void songFadeTick(Conversion& c);
