/*
 * Moves a track past the operands of its key, note, bank, program, identity and port commands,
 * without changing other state here.
 */
#include "commands/programs.h"

#include "commands/dispatch.h"

// Each command consumes exactly its parameter bytes; the effects are being
// built next.
void cmdKeyOffFlag(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdTranspose(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
// From here on the operands are longer than one byte; a wrong count would have an operand taken
// for the next command.
void cmdDirectNoteOn(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdBankSelect(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdProgram(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdExclusiveIdentity(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 3); }
void cmdPortChannel(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 4); }
