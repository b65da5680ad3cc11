// Reading a finished MTrk chunk back event by event: the passes that work on
// closed chunks (cutting marked passages, ending the notes still sounding)
// walk it with these. Nothing outside [pos, end) is ever read.
#pragma once
#include <cstdint>

#include "base/alloc.h"
#include "smf/outbuf.h"

inline constexpr uint32_t kMTrkTag = 0x4D54726B;  // "MTrk"
inline constexpr int32_t kChunkHeaderSize = 8;
inline constexpr uint8_t kMetaStatus = 0xFF;
inline constexpr uint8_t kExclusiveStatus = 0xF0;
inline constexpr uint8_t kEndOfTrack = 0x2F;

enum class ChunkFault { none, truncated, systemStatus, noStatus };

// One event of a chunk as the walk reads it.
struct ChunkEvent {
    int32_t start = 0;  // its delta time
    int32_t body = 0;   // behind the delta: the status byte or the first data byte
    int32_t next = 0;   // behind the event
    int32_t delta = 0;
    uint8_t status = 0;      // the status in force, running status applied
    bool ownStatus = false;  // the status byte is written in the event
    uint8_t metaType = 0;
    uint8_t faultByte = 0;  // the byte a fault was met at

    bool isChannel() const { return status < kExclusiveStatus; }
    bool isMeta(uint8_t type) const { return status == kMetaStatus && metaType == type; }
};

// Reads the event at pos under the running status in force; nothing at or
// behind end is read. The walks read every byte of the output once more, so
// the common case (a one-byte delta, a channel message) is inlined.
inline ChunkFault readChunkEvent(const TrackedBlock& chunk, int32_t pos, int32_t end,
                                 uint8_t runningStatus, ChunkEvent& ev);

// The running status behind an event: meta and exclusive events end it.
inline uint8_t statusAfter(const ChunkEvent& ev) {
    return ev.isChannel() ? ev.status : 0;
}

// Where the events of the closed chunk end, from its length field.
int32_t eventsEnd(const TrackedBlock& chunk);

namespace chunk_detail {

// The general case of a variable-length number that ends before end, in at
// most four bytes (out of line).
bool readLongVarLen(const TrackedBlock& chunk, int32_t& pos, int32_t end, int32_t& value);

inline bool readVarLen(const TrackedBlock& chunk, int32_t& pos, int32_t end, int32_t& value) {
    if (pos >= 0 && pos < end && pos < capacityOf(chunk)) {
        uint8_t first = getByte(chunk, pos);
        if (first < 0x80) {
            value = first;
            ++pos;
            return true;
        }
    }
    return readLongVarLen(chunk, pos, end, value);
}

inline int32_t dataBytesOf(uint8_t status) {
    uint8_t group = static_cast<uint8_t>(status & 0xF0);
    return group == 0xC0 || group == 0xD0 ? 1 : 2;
}

}  // namespace chunk_detail

inline ChunkFault readChunkEvent(const TrackedBlock& chunk, int32_t pos, int32_t end,
                                 uint8_t runningStatus, ChunkEvent& ev) {
    using namespace chunk_detail;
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
        if (!readVarLen(chunk, pos, end, length) || length > end - pos)
            return ChunkFault::truncated;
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
