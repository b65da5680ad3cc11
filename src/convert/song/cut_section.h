// Cutting one passage out of one finished MTrk chunk: the time between two
// ticks is removed, the notes inside it disappear, and of its controllers,
// program changes and pitch bends only the last of each survives, standing
// at the start of the passage; everything behind the passage moves earlier
// by the passage's length.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "convert/conversion_texts.h"

// The end of a passage that no mark closes: the largest tick.
inline constexpr int32_t kOpenEnd = 0x7FFFFFFF;

// Whether the walk can read the closed chunk event by event up to its
// end-of-track, which must be its last event. When it cannot, prints what it
// met among the warnings and returns false: "F?(%.2x): error!" for a system
// status other than F0 and FF; for a channel event with no status to inherit
// "[@%.2X]err" when it lies at or before tick a and "err_[%.2X]" behind it;
// the unreadable-chunk warning for a chunk whose frame, lengths or
// end-of-track do not hold together.
bool chunkWalkable(const TrackedBlock& chunk, int32_t a, ConversionTexts& warnings);

// Removes the time from tick a to tick b (0 <= a <= b; b may be kOpenEnd)
// from the chunk and updates its length. anchored: the chunk belongs to the
// track that gave the opening mark; the passage then starts right behind
// that track's cue point at tick a and ends right behind its cue point at
// tick b, if it holds one there. A chunk that has no cue point at tick a is
// cut by ticks like the other tracks, which receive an [@] cue point of their
// own at a when one of their events lies exactly there. The chunk is left as
// it is when it ends (end-of-track) before any event behind a, when the
// ticks are out of order, or when chunkWalkable refuses it.
void cutSection(TrackedBlock& chunk, int32_t a, int32_t b, bool anchored,
                ConversionTexts& warnings);
