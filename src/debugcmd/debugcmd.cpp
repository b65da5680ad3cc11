/*
 * Reads past the debug command in a track's data and encodes time and key signature meta events.
 * The two writers put a delta time and the event at the given position and return the bytes
 * written, delta included, so a caller can advance by the result.
 */
#include "debugcmd/debugcmd.h"

#include "commands/dispatch.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

// The command consumes exactly its bytes; the marks and signatures are being
// built next.
void debugCommand(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t sub = nextByte(c, track);
    uint8_t length = nextByte(c, track);
    // Subcommands 0, 2 and 3 end after the length byte; 4 and 5 carry two more bytes, whatever the
    // length says.
    if (sub == 1 || sub > 5) skipBytes(c, track, length);
    if (sub == 4 || sub == 5) skipBytes(c, track, 2);
}

int32_t writeTimeSignature(TrackedBlock& buffer, int32_t position, const SongWork& song,
                           int32_t delta) {
    uint8_t denominator = static_cast<uint8_t>(song.timeSignature);
    uint8_t power = 0xFF;
    if (denominator != 0) {
        power = 0;
        // The event wants the denominator as a power of two: 8 takes three halvings and gives 3. A
        // value between powers rounds down (6 gives 2), and 0 leaves 0xFF.
        while (denominator > 1) {
            denominator = static_cast<uint8_t>(denominator >> 1);
            ++power;
        }
    }
    int32_t written = putVarLen(buffer, position, delta);
    const uint8_t bytes[] = {0xFF, 0x58, 0x04, static_cast<uint8_t>(song.timeSignature >> 8),
                             power, 0x18, 0x08};
    for (uint8_t byte : bytes) putByte(buffer, position + written++, byte);
    return written;
}

int32_t writeKeySignature(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t sf,
                          uint8_t mi) {
    int32_t written = putVarLen(buffer, position, delta);
    const uint8_t bytes[] = {0xFF, 0x59, 0x02, sf, mi};
    for (uint8_t byte : bytes) putByte(buffer, position + written++, byte);
    return written;
}
