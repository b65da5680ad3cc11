// The last word of every track: notes that are still sounding when the song
// ends get their note-off at the track's final tick. The driver left them to
// the instrument (the fade-out ends the tracks with their notes on, direct
// note-ons and @R notes never end); a MIDI file that ends so makes players
// sound those notes for ever.
#pragma once
#include "base/alloc.h"
#include "convert/track/event_writer.h"

struct Conversion;

struct ChunkEnd {
    bool pitchBend = false;  // the chunk holds a pitch-bend message
};

// Walks the closed chunk, and in front of its end-of-track writes a note-off
// (status 0x90, velocity 0) for every key whose last message was a note-on,
// with the port select in front of the notes of a port other than the last
// one. All sound off (120) and all notes off (123) end the notes of their
// channel. A chunk the walk cannot read is left as it is.
ChunkEnd endSoundingNotes(TrackedBlock& chunk, bool statusEveryTime);

// Moves the end-of-track of every performance chunk that is written to the
// song's last tick, the latest end among them, where a chunk lost time after
// the tick loop closed it (-l0 drops a [do]..[loop] section with its time,
// the cutting of marked passages takes time out of chunks). The notes still
// sounding then end there too. A chunk the walk cannot read is left as it is.
void alignTrackEnds(Conversion& c);

// The same for the chunk of every track that is written, from what its
// writer kept while the track played (read back only where bytes were taken
// out or rewritten since); true when any of them holds a pitch bend.
bool endSoundingNotes(Conversion& c);
// The note-offs and the end-of-track written over the chunk's end-of-track
// from what is known of it.
void endNotes(TrackedBlock& chunk, const ChunkNotes& notes, bool statusEveryTime);
