// First-bank commands that steer a track's flow or only consume bytes: wait,
// synchronisation signal, repeats, ignored and message-only commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void endOfData(TrackRef t);
void cmdWait(TrackRef t);         // 0x81
void cmdSendSignal(TrackRef t);   // 0xBE
void cmdRepeatStart(TrackRef t);  // 0xCD
void cmdRepeatEnd(TrackRef t);    // 0xCE
void cmdMeasureJump(TrackRef t);  // 0xCB
void cmdUnknown(TrackRef t, uint8_t opcode);
// Commands that only print a remark after skipping their bytes.
void cmdMessageOnly(TrackRef t, uint8_t opcode);
