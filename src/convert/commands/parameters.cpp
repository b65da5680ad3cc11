/*
 * Each reader takes its value at the track's cmdPtr and moves cmdPtr past it, so a command must
 * read its parameters in the order they are stored.
 */
#include "convert/commands/parameters.h"

#include "zmd/container.h"

uint8_t nextByte(Conversion& c, TrackWork& track) {
    return readU8(c.zbuf, track.cmdPtr++);
}

uint16_t nextWord(Conversion& c, TrackWork& track) {
    uint16_t value = readU16(c.zbuf, track.cmdPtr);
    track.cmdPtr += 2;
    return value;
}

uint32_t nextLong(Conversion& c, TrackWork& track) {
    uint32_t value = readU32(c.zbuf, track.cmdPtr);
    track.cmdPtr += 4;
    return value;
}

uint16_t nextLength(Conversion& c, TrackWork& track) {
    uint16_t value = 0;
    // readStepLength returns how far to advance, so the step follows the encoding rather than a
    // fixed size.
    track.cmdPtr += readStepLength(c.zbuf, track.cmdPtr, value);
    return value;
}

// Skipped bytes must still lie inside the image: the track reads on behind them.
void skipBytes(Conversion& c, TrackWork& track, int32_t count) {
    if (count > 0 && !insideImage(c.zbuf, track.cmdPtr, count))
        failOutsideImage(track.cmdPtr + count);
    track.cmdPtr += count;
}
