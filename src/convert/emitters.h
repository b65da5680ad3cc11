// The track-level emitters: a track's request to send an event at a tick
// becomes bytes in its chunk, with the delta from its last event, its
// channel and running status. They also keep the state that suppresses
// redundant events: the last bank and program of the track, and the last
// pitch bend per channel.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "base/alloc.h"
#include "convert/work.h"
#include "smf/encode.h"

struct BendCache {
    std::array<int16_t, 64> value{};  // last pitch bend written per ChannelId
};


// The cache index of a ChannelId; ids beyond 63 cannot come from a well-formed
// song and share the table modulo 64 instead of reaching outside it.
inline int channelIndex(int32_t channelId) { return channelId & 63; }

// The channel byte handed to the encoders.
inline uint8_t channelByte(const TrackWork& track) { return static_cast<uint8_t>(track.channelId); }

void putControl(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, int32_t tick,
               TrackWork& track, uint8_t controller, uint8_t value);
// The bend (base plus glide, legato and modulation), unless the song's cache
// shows the channel already there.
void putPitchBend(EncoderState& encoder, BendCache& cache, TrackedBlock& buffer, int32_t& position,
                 int32_t tick, TrackWork& track, int16_t base);
void putBank(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, TrackWork& track,
            int32_t tick, uint8_t msb, uint8_t lsb, bool withProgram);
void putProgram(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, TrackWork& track,
               int32_t tick, uint16_t programWord);
// The text up to its first zero byte, without the line ends (CR, LF) it closes
// with: titles and comments that end with a line end would show it as stray
// characters.
inline std::string_view withoutTrailingLineEnds(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// Writes a meta event of the type carrying the text; returns the bytes written.
// The caller advances its position, sets lastEventTick and clears runningStatus.
int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t channel,
                uint8_t type, std::string_view text);

// A channel message at the tick through Code3, with the track's delta,
// channel and running status; lastEventTick follows when bytes were written.
void putChannelMessage(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, int32_t tick,
                       TrackWork& track, uint8_t status, uint8_t data1, uint8_t data2);
