// Cutting the passages marked with [!] and [@] out of the finished chunks:
// the time between the first two [@] marks leaves every track, the time from
// the first [!] mark to the next mark of its track (or the next unused [@]
// mark) leaves that track alone.
#pragma once
#include <cstdint>
#include <vector>

#include "debugcmd/marks.h"
#include "engine/conversion.h"
#include "frame/alloc.h"

// Sorts the marks stably by tick, with their keys (the ticks as the cutting
// moves them), and cuts the passages from c.MTrk. The marks that open and
// close a passage get kind 0. Prints the unpaired-[@] warning when the [@]
// marks do not come in pairs. When a chunk to be cut cannot be walked, the
// walk's message is printed and no passage at all is cut from then on.
void abstimesort(Conversion& c);

// Sort keys (one 32-bit tick per mark) in a tracked block.
int32_t sortKey(const TrackedBlock& keys, size_t index);
void setSortKey(TrackedBlock& keys, size_t index, int32_t key);

// Stable insertion sort of the marks, with their keys, by key.
void sortMarks(std::vector<DebugMark>& marks, TrackedBlock& keys);

// After the passage s..e has left every track: keys of e and more move
// earlier by e - s, keys between s and e become s (where the events of the
// passage now stand).
void shiftKeys(TrackedBlock& keys, size_t count, int32_t s, int32_t e);
