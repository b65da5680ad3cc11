// The second command bank, 0xD0..0xFE.
#include "commands/dispatch.h"
#include "commands/flow.h"

void sglMTrk2(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t opcode = nextByte(c, track);
    cmdUnknown(c, i, opcode);
}
