#include "convert/commands/dispatch.h"

#include "convert/commands/command_bytes.h"
#include "convert/commands/flow.h"
#include "convert/track/notes.h"
#include "zmd/container.h"

void dispatchTrackCommand(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint8_t byte = readU8(c.zbuf, track.cmdPtr);
    if (byte <= kRestByte) {
        notePath(c, i);
    } else if (byte <= kFirstBankLast) {
        sglMTrk1(c, i);
    } else if (byte <= kSecondBankLast) {
        sglMTrk2(c, i);
    } else {
        endOfData(c, i);
    }
}
