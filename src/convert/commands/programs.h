// Program, port and note-setting commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

void cmdKeyOffFlag(Conversion& c, int32_t track);         // 0xA4 @R
void cmdTranspose(Conversion& c, int32_t track);          // 0xAB
void cmdDirectNoteOn(Conversion& c, int32_t track);       // 0xB2
void cmdBankSelect(Conversion& c, int32_t track);         // 0xC6
void cmdProgram(Conversion& c, int32_t track);            // 0xC7, 0xC8
void cmdExclusiveIdentity(Conversion& c, int32_t track);  // 0xCA
void cmdPortChannel(Conversion& c, int32_t track);        // 0xCC
