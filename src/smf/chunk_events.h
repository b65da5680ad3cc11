// Reading a finished MTrk chunk back event by event: the passes that work on
// closed chunks (cutting marked passages, ending the notes still sounding)
// walk it with these. Nothing outside [pos, end) is ever read.
#pragma once
#include <cstdint>

#include "base/alloc.h"

inline constexpr uint32_t kMTrkTag = 0x4D54726B;  // "MTrk"
inline constexpr int32_t kChunkHeaderSize = 8;
inline constexpr uint8_t kMetaStatus = 0xFF;
inline constexpr uint8_t kExclusiveStatus = 0xF0;
inline constexpr uint8_t kEndOfTrack = 0x2F;

enum class ChunkFault { none, truncated, systemStatus, noStatus };

// One event of a chunk as the walk reads it.
struct ChunkEvent {
    int32_t start = 0;       // its delta time
    int32_t body = 0;        // behind the delta: the status byte or the first data byte
    int32_t next = 0;        // behind the event
    int32_t delta = 0;
    uint8_t status = 0;      // the status in force, running status applied
    bool ownStatus = false;  // the status byte is written in the event
    uint8_t metaType = 0;
    uint8_t faultByte = 0;   // the byte a fault was met at

    bool isChannel() const { return status < kExclusiveStatus; }
    bool isMeta(uint8_t type) const { return status == kMetaStatus && metaType == type; }
};

// Reads the event at pos under the running status in force; nothing at or
// behind end is read.
ChunkFault readChunkEvent(const TrackedBlock& chunk, int32_t pos, int32_t end,
                          uint8_t runningStatus, ChunkEvent& ev);

// The running status behind an event: meta and exclusive events end it.
inline uint8_t statusAfter(const ChunkEvent& ev) { return ev.isChannel() ? ev.status : 0; }

// Where the events of the closed chunk end, from its length field.
int32_t eventsEnd(const TrackedBlock& chunk);
