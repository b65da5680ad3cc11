// Second-bank commands that set a track's own state: the key-split program
// table, the effect-depth controllers, the portamento settings and the wait
// for a synchronisation signal.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdKeySplit(TrackRef t);            // 0xDE
void cmdEffectDepths(TrackRef t);        // 0xF0
void cmdPortamentoSettings(TrackRef t);  // 0xF6
void cmdWaitSignal(TrackRef t);          // 0xFB
