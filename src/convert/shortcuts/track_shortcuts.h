// What a track keeps only for the conversion's shortcuts: none of it is a
// field of the driver, and nothing of the driver's rules reads it. With the
// shortcuts switched off (tovo::Limits::shortcuts) it stays as it starts (no
// counting run, the gate flag set), so that the per-tick paths need not ask
// the switch: the plain rule runs in every service.
#pragma once
#include <cstdint>

// Services in which a track does nothing but count: it waits, no gate of a
// sounding note runs out, and no modulation, glide or fade changes anything
// (a pitch modulation may still wait for its next stage point or its first
// step). Such a run is known in advance; its counts are applied together
// when the track next does more than count.
struct CountingRun {
    int32_t servicesLeft = 0;     // of the next services, how many only count
    int32_t pending = 0;          // services counted but not yet applied
    int32_t untilTick = 0;        // and only before this tick
    int32_t stepsPerService = 0;  // modulation steps each would have taken, for the work count
};

struct TrackShortcuts {
    CountingRun counting;
    // Set when the gates were last counted and a sounding note's gate was
    // at 0, or when they were not counted at the end of the track's last
    // service: only then has the next service notes to end by their gates.
    // Without the shortcuts it is never cleared.
    bool gateRanOut = true;
    // Whether what the event writer kept of the chunk's notes (ChunkNotes)
    // is what the chunk's bytes hold; cleared when bytes are taken out of
    // the chunk or rewritten after they were written (-l0, the cutting of
    // marked passages), and the chunk is then read back instead.
    bool notesKept = true;
};
