#include "commands/modsetup.h"

#include "commands/dispatch.h"

// Each command consumes exactly its parameter bytes; the set-up effects come
// with the modulation engine.
void cmdPitchLfoTarget(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdPitchLfoMode(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 1); }
void cmdPitchLfoFlags(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 3); }
void cmdPitchLfoWave(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdCtrlLfoMode(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdCtrlLfoStyle(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdCtrlLfoFlags(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 4); }
void cmdCtrlLfoWave(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 3); }
