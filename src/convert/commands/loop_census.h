// The song-wide counts that [loop] asks for (the conversion's LoopCensus):
// how many tracks have finished their passes or take no part in the
// expansion. They are kept as the tracks change, so that a [loop] costs the
// same however many tracks the song has.
#pragma once
#include <cstdint>

struct Conversion;

// Counts every track anew: after the set-up, and after a change to all of them.
void takeLoopCensus(Conversion& c);
// Counts track t (1..n) anew after its state may have changed: after its
// service, or when another track's command changed it.
void recountForLoop(Conversion& c, int32_t t);
// 1 (track i itself) + the other tracks that have finished their passes or
// take no part in the expansion: ended or waiting tracks, and FM or ADPCM
// tracks of a song that also has MIDI tracks. In a song without any MIDI
// track the FM and ADPCM tracks take part as MIDI tracks do: otherwise the
// shortest loop of the song would lead and cut every longer one short.
// Track i is taken as it stands now, the others as last counted.
int32_t tracksDoneWithLoop(const Conversion& c, int32_t i);
