// The strict SMF reader behind every test that looks at output: it turns
// bytes into tracks of events (absolute tick, message bytes with the status
// resolved) and refuses anything a careful player would refuse. Tests compare
// events, never raw chunk bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/alloc.h"

enum class SmfEventKind { channel, meta, sysex };

struct SmfEvent {
    int64_t tick = 0;  // absolute
    // Channel: status and data bytes (status resolved from running status).
    // Meta: FF, type, the length as written, data. Exclusive: F0/F7, length, data.
    std::vector<uint8_t> bytes;
    bool statusWasExplicit = true;  // false: the status came from running status
    SmfEventKind kind = SmfEventKind::channel;

    uint8_t status() const { return bytes.front(); }
    // Channel messages: the status with channel bits 0 (0x80..0xE0), and the channel.
    uint8_t statusKind() const { return static_cast<uint8_t>(bytes.front() & 0xF0); }
    uint8_t channel() const { return static_cast<uint8_t>(bytes.front() & 0x0F); }
    bool isMeta(uint8_t type) const { return kind == SmfEventKind::meta && bytes[1] == type; }
    // Meta and exclusive events: the data after the length.
    std::vector<uint8_t> payload() const;
};

struct SmfTrack {
    std::vector<SmfEvent> events;
};

struct SmfFile {
    uint16_t format = 0;
    uint16_t trackCount = 0;  // as the MThd chunk states it
    uint16_t division = 0;
    std::vector<SmfTrack> tracks;
};

// Thrown by the parse functions; a test that lets it escape fails with its text.
struct SmfFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Error-returning forms: "" when the bytes are sound, else the first fault.
// A whole file: MThd and exactly the stated number of MTrk chunks, nothing more.
std::string readSmf(const std::vector<uint8_t>& bytes, SmfFile& file);
// One MTrk chunk at the start of bytes; bytes past the chunk are ignored.
std::string readTrackChunk(const uint8_t* data, size_t size, SmfTrack& track);
// Bare events (no chunk frame) in [begin, end); end-of-track may be missing
// but nothing may follow it.
std::string readEvents(const uint8_t* data, size_t begin, size_t end, SmfTrack& track);

// Throwing forms for tests.
SmfFile parseSmf(const std::vector<uint8_t>& bytes);
// The closed chunk at the start of a track buffer (its length from bytes 4..7).
SmfTrack parseChunk(const TrackedBlock& buffer);
// Bare events written into a buffer between two positions.
SmfTrack parseEvents(const TrackedBlock& buffer, int32_t begin, int32_t end);
SmfTrack parseEvents(const std::vector<uint8_t>& bytes);

// "tick: 90 3C 64". With markRunning an event whose status came from running
// status shows it in parentheses: "tick: (90) 3C 64".
std::string formatEvent(const SmfEvent& event, bool markRunning = false);
std::vector<std::string> formatEvents(const std::vector<SmfEvent>& events,
                                      bool markRunning = false);

std::vector<SmfEvent> eventsWhere(const SmfTrack& track,
                                  const std::function<bool(const SmfEvent&)>& keep);
// Note-on and note-off messages (0x80, 0x90) in order.
std::vector<SmfEvent> noteEvents(const SmfTrack& track);
// Channel messages of one kind (0x80..0xE0, channel bits ignored).
std::vector<SmfEvent> channelEvents(const SmfTrack& track, uint8_t statusKind);
std::vector<SmfEvent> metaEvents(const SmfTrack& track, uint8_t type);
