// First-bank commands that steer a track's flow or only consume bytes: wait,
// synchronisation signal, repeats, ignored and message-only commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void endOfData(Conversion& c, int32_t track);
void cmdWait(Conversion& c, int32_t track);         // 0x81
void cmdSendSignal(Conversion& c, int32_t track);   // 0xBE
void cmdRepeatStart(Conversion& c, int32_t track);  // 0xCD
void cmdRepeatEnd(Conversion& c, int32_t track);    // 0xCE
void cmdMeasureJump(Conversion& c, int32_t track);  // 0xCB
void cmdUnknown(Conversion& c, int32_t track, uint8_t opcode);
// Commands that only print a remark after skipping their bytes.
void cmdMessageOnly(Conversion& c, int32_t track, uint8_t opcode);
