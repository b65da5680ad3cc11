// Small helpers shared by the engine tests: the channel events of a chunk as
// text, and pitch-bend events written as bend values.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/track_commands.h"
#include "support/zmd_builder.h"

namespace engine_test {

using track_commands::Bytes;
using track_commands::cat;
using track_commands::hi;
using track_commands::lo;

// Every channel message of the chunk, "tick: status data...".
inline std::vector<std::string> channelLines(const SmfTrack& track) {
    return formatEvents(
        eventsWhere(track, [](const SmfEvent& e) { return e.kind == SmfEventKind::channel; }));
}

inline std::vector<std::string> noteLines(const SmfTrack& track) {
    return formatEvents(noteEvents(track));
}

inline std::vector<std::string> bendLines(const SmfTrack& track) {
    return formatEvents(channelEvents(track, 0xE0));
}

// The text of a pitch-bend event on channel 0 with a bend value -8192..8191.
inline std::string bendLine(int64_t tick, int32_t bend, int channel = 0) {
    static const char* digits = "0123456789ABCDEF";
    auto hex = [](int32_t byte) {
        return std::string{digits[(byte >> 4) & 15], digits[byte & 15]};
    };
    int32_t v = bend + 8192;
    return std::to_string(tick) + ": " + hex(0xE0 + channel) + " " + hex(v & 0x7F) + " " +
           hex(v >> 7);
}

// The absolute tick of the chunk's end-of-track event.
inline int64_t endOfTrackTick(const SmfTrack& track) {
    std::vector<SmfEvent> ends = metaEvents(track, 0x2F);
    return ends.empty() ? -1 : ends.back().tick;
}

}  // namespace engine_test
