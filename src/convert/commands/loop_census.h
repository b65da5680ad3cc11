// The song-wide counts that [loop] asks for (the conversion's LoopCensus):
// how many tracks have finished their passes or take no part in the
// expansion. They are kept as the tracks change, so that a [loop] costs the
// same however many tracks the song has.
#pragma once
#include <cstdint>

#include "convert/options.h"

struct Conversion;
struct TrackRef;

// The pass counter of a [do]..[loop] section stops here.
inline constexpr uint8_t kMaxLoopMark = 250;

// -l as the expansion uses it: a pass count, 0 for a dropped section and
// 256 for a marked one. Counts that would make the expansion endless are
// bounded here.
int32_t loopPasses(const Options& options);

// Counts every track anew: after the set-up, and after a change to all of them.
void takeLoopCensus(Conversion& c);
// Counts the track anew after its state may have changed: after its
// service, or when another track's command changed it.
void recountForLoop(TrackRef t);
// 1 (the track itself) + the other tracks that have finished their passes or
// take no part in the expansion: ended or waiting tracks, and FM or ADPCM
// tracks of a song that also has MIDI tracks. In a song without any MIDI
// track the FM and ADPCM tracks take part as MIDI tracks do: otherwise the
// shortest loop of the song would lead and cut every longer one short.
// The track is taken as it stands now, the others as last counted.
int32_t tracksDoneWithLoop(TrackRef t);
