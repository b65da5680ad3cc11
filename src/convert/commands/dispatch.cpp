/*
 * Picks the handler for a track's next command by the range its byte falls in.
 */
#include "convert/commands/dispatch.h"

#include "convert/commands/command_bytes.h"
#include "convert/commands/flow.h"
#include "convert/track/notes.h"
#include "zmd/container.h"

void dispatchTrackCommand(TrackRef t) {
    TrackWork& track = t.work();
    // The byte is only peeked at, since sglMTrk1 reads it again as its opcode.
    uint8_t byte = readU8(t.c.zbuf, track.cmdPtr);
    if (byte <= kRestByte) {
        notePath(t);
    } else if (byte <= kFirstBankLast) {
        sglMTrk1(t);
    } else if (byte <= kSecondBankLast) {
        sglMTrk2(t);
    } else {
        endOfData(t);
    }
}
