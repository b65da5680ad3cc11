// The loaded ZMD image: the file's bytes followed by four bytes 0xFF, which
// end any command stream that runs past the file. Every read goes through the
// checked accessors below: a position outside the image ends the conversion
// with a clear message (status 13) instead of reading foreign memory. The
// image is also working memory: repeat counters and jump flags live in it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A position in the image; kNoPosition stands for "no reference".
using ZPos = int64_t;
inline constexpr ZPos kNoPosition = -1;

// The largest source accepted, in bytes. Real songs take a few KB to tens of
// KB and the X68000 had at most 12 MB of memory, so 16 MiB holds any real
// song with room to spare, while an endless or mistaken input is refused
// before it fills the machine's memory. Every offset within the image then
// fits 32 bits with room for the guard.
inline constexpr int32_t kLargestSource = 16 * 1024 * 1024;

struct Zbuf {
    std::vector<uint8_t> bytes;  // file bytes + 4 x 0xFF
    int64_t fileSize = 0;
};

// Ends the conversion (status 13) naming the offending position.
[[noreturn]] void failOutsideImage(ZPos position);

inline bool insideImage(const Zbuf& z, ZPos position, int64_t length = 1) {
    return position >= 0 && length >= 0 &&
           position + length <= static_cast<int64_t>(z.bytes.size());
}

inline uint8_t readU8(const Zbuf& z, ZPos position) {
    if (!insideImage(z, position)) failOutsideImage(position);
    return z.bytes[static_cast<size_t>(position)];
}

uint16_t readU16(const Zbuf& z, ZPos position);
uint32_t readU32(const Zbuf& z, ZPos position);
void writeU8(Zbuf& z, ZPos position, uint8_t value);
void writeU16(Zbuf& z, ZPos position, uint32_t value);

// References count from the end of their 4-byte field; 0 means none.
// A reference that leads outside the image is refused (status 13).
ZPos resolveForward(const Zbuf& z, ZPos field);
ZPos resolveBackward(const Zbuf& z, ZPos field);
