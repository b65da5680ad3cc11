// Routing of a track's command bytes: notes and rests to the note engine,
// 0x81..0xCF to the first bank, 0xD0..0xFE to the second, 0xFF the end.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void dispatchTrackCommand(TrackRef t);
void sglMTrk1(TrackRef t);
void sglMTrk2(TrackRef t);
