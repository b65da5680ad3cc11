// The tick loop: all performance tracks advance together, one driver tick
// per pass, and every chunk is closed when the last track has ended.
#pragma once
#include <cstdint>

#include "engine/conversion.h"

// Limits that stop a song that would never end (a jump into itself, a loop
// without time passing). No real song comes near them.
inline constexpr int32_t kMaxSongTicks = 1 << 22;          // about 12 hours at 96 ticks/s
inline constexpr int64_t kMaxWork = int64_t{1} << 27;      // track services + commands
inline constexpr int32_t kMaxCommandsInOneTick = 1 << 20;  // per track and tick

int makeMTrk(Conversion& c);

// Time the init codes take before the performance starts, for spacing s.
int32_t initCodeTime(int32_t spacing);
// Writes the init codes for a channel; returns the bytes written.
int32_t writeInitCodes(TrackedBlock& buffer, int32_t position, int32_t spacing, int32_t delay,
                       uint8_t channelId);
// Moves the song fade one tick.
void songFadeTick(Conversion& c);
