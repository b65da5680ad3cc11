#include "smf/chunk_events.h"

#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

int32_t dataBytesOf(uint8_t status) {
    uint8_t group = static_cast<uint8_t>(status & 0xF0);
    return group == 0xC0 || group == 0xD0 ? 1 : 2;
}

// A variable-length number that ends before end, in at most four bytes.
bool readVarLen(const TrackedBlock& chunk, int32_t& pos, int32_t end, int32_t& value) {
    int32_t count = getVarLen(chunk, pos, value);
    if (count == 0 || count > end - pos || (getByte(chunk, pos + count - 1) & 0x80) != 0)
        return false;
    pos += count;
    return true;
}

}  // namespace

ChunkFault readChunkEvent(const TrackedBlock& chunk, int32_t pos, int32_t end,
                          uint8_t runningStatus, ChunkEvent& ev) {
    ev = ChunkEvent{};
    ev.start = pos;
    if (!readVarLen(chunk, pos, end, ev.delta)) return ChunkFault::truncated;
    ev.body = pos;
    if (pos >= end) return ChunkFault::truncated;
    uint8_t first = getByte(chunk, pos);
    if (first == kMetaStatus || first == kExclusiveStatus) {
        ev.status = first;
        ev.ownStatus = true;
        ++pos;
        if (first == kMetaStatus) {
            if (pos >= end) return ChunkFault::truncated;
            ev.metaType = getByte(chunk, pos++);
        }
        int32_t length = 0;
        if (!readVarLen(chunk, pos, end, length) || length > end - pos) return ChunkFault::truncated;
        ev.next = pos + length;
        return ChunkFault::none;
    }
    if (first > kExclusiveStatus) {
        ev.faultByte = first;
        return ChunkFault::systemStatus;
    }
    if (first >= 0x80) {
        ev.status = first;
        ev.ownStatus = true;
        ++pos;
    } else if (runningStatus == 0) {
        ev.faultByte = first;
        return ChunkFault::noStatus;
    } else {
        ev.status = runningStatus;
    }
    int32_t count = dataBytesOf(ev.status);
    if (count > end - pos) return ChunkFault::truncated;
    ev.next = pos + count;
    return ChunkFault::none;
}

int32_t eventsEnd(const TrackedBlock& chunk) {
    return kChunkHeaderSize + static_cast<int32_t>(getU32(chunk, 4));
}
