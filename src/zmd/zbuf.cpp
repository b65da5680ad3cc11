/*
 * Reads and writes big-endian numbers in the image and turns relative references into positions.
 * Each access checks its full width before touching a byte, and a failed check does not return.
 * Writes change the image itself, so later reads see the new values.
 */
#include "zmd/zbuf.h"

#include "base/fatal.h"
#include "base/texts.h"

void failOutsideImage(ZPos position) {
    fatalExit(tovo::Status::brokenZmd, texts::brokenZmd, static_cast<long long>(position));
}

uint16_t readU16(const Zbuf& z, ZPos position) {
    if (!insideImage(z, position, 2)) failOutsideImage(position);
    const uint8_t* p = &z.bytes[static_cast<size_t>(position)];
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t readU32(const Zbuf& z, ZPos position) {
    if (!insideImage(z, position, 4)) failOutsideImage(position);
    const uint8_t* p = &z.bytes[static_cast<size_t>(position)];
    // The casts come before the shifts: a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void writeU8(Zbuf& z, ZPos position, uint8_t value) {
    if (!insideImage(z, position)) failOutsideImage(position);
    z.bytes[static_cast<size_t>(position)] = value;
}

// Stores the low 16 bits only: 0x12345 is written as 0x23 0x45.
void writeU16(Zbuf& z, ZPos position, uint32_t value) {
    if (!insideImage(z, position, 2)) failOutsideImage(position);
    uint8_t* p = &z.bytes[static_cast<size_t>(position)];
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

ZPos resolveForward(const Zbuf& z, ZPos field) {
    uint32_t value = readU32(z, field);
    if (value == 0) return kNoPosition;
    // A field at 100 holding 6 leads to 110. The sum is 64 bits wide, so a huge value cannot wrap
    // round to a valid position.
    ZPos target = field + 4 + static_cast<ZPos>(value);
    if (!insideImage(z, target)) failOutsideImage(target);
    return target;
}

ZPos resolveBackward(const Zbuf& z, ZPos field) {
    uint32_t value = readU32(z, field);
    if (value == 0) return kNoPosition;
    ZPos target = field + 4 - static_cast<ZPos>(value);
    // A distance beyond the image's start makes the target negative, which this check refuses; a
    // field at 100 holding 10 leads to 94.
    if (!insideImage(z, target)) failOutsideImage(target);
    return target;
}
