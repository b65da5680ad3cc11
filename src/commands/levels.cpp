/*
 * Steps the level and controller commands over their operands in the track's data, so that reading
 * goes on at the byte after them; no event is written here.
 */
#include "commands/levels.h"

#include "commands/dispatch.h"

// Each command consumes exactly its parameter bytes; the level effects are
// being built next.
void setVolume(Conversion&, int32_t, uint8_t) {}
void cmdVolume(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdRelativeVolume(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdVelocity(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdRelativeVelocity(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdPan(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdRelativePan(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdDamper(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdBendRange(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
// Two operand bytes where the commands above have one: the count must match the song format, since
// one byte too few or too many leaves the rest of the track read out of step.
void cmdControlChange(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdNrpn(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 4); }
