#include "smf/encode.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/texts.h"
#include "smf/outbuf.h"

namespace {

// The largest number four groups of seven bits hold.
constexpr int32_t kVarLenLimit = 0x10000000;

}  // namespace

// A key or controller number beyond 127 can come from the song (a transpose
// too far, a direct note-on) and is refused as the driver refused it.
void encode_detail::refuseKeyOrController(uint8_t data1) {
    fatalExit(tovo::Status::invalidData, texts::code3Error, data1);
}

// Every other data byte is clamped by the command that computes it, so one
// beyond 127 here is a fault of the converter: the debug and fuzz builds stop
// at once, the others refuse the song rather than write an invalid file.
void encode_detail::dataByteFault(uint8_t data) {
#if !defined(NDEBUG) || defined(TOVO_HARD_CHECKS)
    std::fputs(formatIn(texts::dataByteFault, tovo::Language::japanese, data).c_str(), stderr);
    std::abort();
#else
    fatalExit(tovo::Status::invalidData, texts::dataByteFault, data);
#endif
}

int32_t putVarLen(TrackedBlock& buf, int32_t pos, int32_t value) {
    if (value < 0) {
        putByte(buf, pos, static_cast<uint8_t>(value & 0x7F));
        return 1;
    }
    if (value >= kVarLenLimit) fatalExit(tovo::Status::doesNotEnd, texts::deltaTooLarge, value);
    int32_t count = varLenSize(value);
    for (int32_t i = 0; i < count; ++i) {
        int32_t shift = 7 * (count - 1 - i);
        uint8_t group = static_cast<uint8_t>((value >> shift) & 0x7F);
        putByte(buf, pos + i, i + 1 < count ? static_cast<uint8_t>(group | 0x80) : group);
    }
    return count;
}

int32_t getVarLen(const TrackedBlock& buf, int32_t pos, int32_t& value) {
    value = 0;
    int32_t count = 0;
    while (count < 4 && pos >= 0 && pos + count < capacityOf(buf)) {
        uint8_t byte = buf.bytes[static_cast<size_t>(pos + count)];
        value = value * 128 + (byte & 0x7F);
        ++count;
        if ((byte & 0x80) == 0) break;
    }
    return count;
}

int32_t varLenSize(int32_t value) {
    if (value < 0x80) return 1;
    if (value < 0x4000) return 2;
    if (value < 0x200000) return 3;
    return 4;
}

int32_t CodeStatus(TrackedBlock& buf, int32_t pos, int32_t delta, uint8_t& runningStatus,
                   uint8_t /*channel*/, uint8_t byte) {
    int32_t count = putVarLen(buf, pos, delta);
    putByte(buf, pos + count, byte);
    runningStatus = 0;
    return count + 1;
}

void setRunningStatusMode(EncoderState& encoder, uint8_t mode) {
    encoder.runningStatusAlways = mode;
    encoder.controllerCache = filledControllerCache(mode);
    for (uint32_t& changes : encoder.rowChanges) ++changes;
}
