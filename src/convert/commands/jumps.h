// Second-bank commands that move a track's command pointer: the jump flags
// kept in the image (0xD0, 0xD1, 0xD3, 0xD4), the call and return (0xD5,
// 0xF9), the pass branches of a repeat (0xD8, 0xD9) and the [loop] end of a
// [do]..[loop] section (0xF5), where the section is expanded, marked or
// dropped and the song's closing fade-out begins.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdArmFlag(TrackRef t);        // 0xD0, 0xD1
void cmdJumpOnce(TrackRef t);       // 0xD3
void cmdJumpWhenArmed(TrackRef t);  // 0xD4
void cmdCall(TrackRef t);           // 0xD5
void cmdPassBranch(TrackRef t);     // 0xD8
void cmdLastPassExit(TrackRef t);   // 0xD9
void cmdLoop(TrackRef t);           // 0xF5
void cmdReturn(TrackRef t);         // 0xF9

// The [loop] handling behind 0xF5's parameter words.
void loopEnd(TrackRef t);

// -f as the expansion uses it: the speed of the closing fade-out (0 = none).
int32_t loopFadeSpeed(const Options& options);
