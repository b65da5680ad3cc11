// Second-bank commands that set a track's own state: the key-split program
// table, the effect-depth controllers, the portamento settings and the wait
// for a synchronisation signal.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void cmdKeySplit(Conversion& c, int32_t track);            // 0xDE
void cmdEffectDepths(Conversion& c, int32_t track);        // 0xF0
void cmdPortamentoSettings(Conversion& c, int32_t track);  // 0xF6
void cmdWaitSignal(Conversion& c, int32_t track);          // 0xFB
