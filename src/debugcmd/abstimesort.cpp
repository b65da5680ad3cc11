#include "debugcmd/abstimesort.h"

// The cutting of marked passages is being built; until then the marks stay
// in the chunks as cue points and nothing is cut.
void abstimesort(Conversion&) {}
