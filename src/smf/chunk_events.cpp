/*
 * Finds where a closed chunk's events end and reads its longer variable-length numbers.
 */
#include "smf/chunk_events.h"

#include "smf/encode.h"

bool chunk_detail::readLongVarLen(const TrackedBlock& chunk, int32_t& pos, int32_t end,
                                  int32_t& value) {
    int32_t count = getVarLen(chunk, pos, value);
    // Bit 7 still set in the last byte means the number is unfinished; pos then stays put.
    if (count == 0 || count > end - pos || (getByte(chunk, pos + count - 1) & 0x80) != 0)
        return false;
    pos += count;
    return true;
}

int32_t eventsEnd(const TrackedBlock& chunk) {
    return kChunkHeaderSize + static_cast<int32_t>(getU32(chunk, 4));
}
