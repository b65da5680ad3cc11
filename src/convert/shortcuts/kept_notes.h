// The notes that sound at the song's end, as the event writer kept them
// (ChunkNotes) while the track played, so that a chunk is not walked again
// at the end. The plain rule reads every chunk back; it runs where the
// conversion's shortcuts are switched off, and for every chunk whose bytes
// were taken out or rewritten after they were written.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

// Whether the end of the song may take what the writer kept of track i's
// chunk instead of reading the chunk back.
inline bool chunkNotesKept(const Conversion& c, int32_t i) {
    return c.options.limits.shortcuts && workOf(c, i).shortcuts.notesKept;
}

// Bytes of the track's chunk were taken out or rewritten (-l0, the cutting
// of marked passages): what the writer kept no longer holds.
inline void chunkRewritten(TrackWork& track) {
    track.shortcuts.notesKept = false;
}
