// A performance track as its commands and its parts see it: the conversion
// it belongs to, its record and its number (1..n, as its SMF chunk is
// numbered). Fetched once where the tick loop services the track and handed
// on by value; it reads the command's parameters at the track's cmdPtr and
// writes through the track's event writer. Every read is checked against
// the loaded image. Two references wide, so that it travels in registers;
// the number is the record's.
#pragma once
#include <cstdint>

#include "convert/conversion.h"
#include "zmd/container.h"

struct TrackRef {
    Conversion& c;
    Track& track;

    int32_t number() const { return track.number; }
    TrackWork& work() const { return track.work; }
    TrackEvents events() const { return eventsOf(c, track); }

    uint8_t next() const { return readU8(c.zbuf, track.work.cmdPtr++); }
    uint16_t nextWord() const {
        uint16_t value = readU16(c.zbuf, track.work.cmdPtr);
        track.work.cmdPtr += 2;
        return value;
    }
    uint32_t nextLong() const {
        uint32_t value = readU32(c.zbuf, track.work.cmdPtr);
        track.work.cmdPtr += 4;
        return value;
    }
    uint16_t nextLength() const {
        uint16_t value = 0;
        track.work.cmdPtr += readStepLength(c.zbuf, track.work.cmdPtr, value);
        return value;
    }
    // Skipped bytes must still lie inside the image: the track reads on
    // behind them.
    void skip(int32_t count) const {
        if (count > 0 && !insideImage(c.zbuf, track.work.cmdPtr, count))
            failOutsideImage(track.work.cmdPtr + count);
        track.work.cmdPtr += count;
    }
};

// The handle of performance track i (1..n).
inline TrackRef trackRef(Conversion& c, int32_t i) {
    return TrackRef{c, trackAt(c, i)};
}
