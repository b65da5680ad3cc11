// Program, port and note-setting commands.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "convert/track_ref.h"

void cmdKeyOffFlag(TrackRef t);         // 0xA4 @R
void cmdTranspose(TrackRef t);          // 0xAB
void cmdDirectNoteOn(TrackRef t);       // 0xB2
void cmdBankSelect(TrackRef t);         // 0xC6
void cmdProgram(TrackRef t);            // 0xC7, 0xC8
void cmdExclusiveIdentity(TrackRef t);  // 0xCA
void cmdPortChannel(TrackRef t);        // 0xCC
