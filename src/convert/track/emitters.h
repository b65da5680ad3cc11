// The messages whose sending depends on the track's state: the pitch bend
// (the sum of its parts, dropped when the channel is already there), bank
// select and program change (dropped when the track already has them). They
// write through the track's event writer.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/alloc.h"
#include "convert/track/event_writer.h"
#include "convert/track/work.h"
#include "smf/encode.h"
#include "smf/status.h"

struct BendCache {
    std::array<int16_t, 64> value{};  // last pitch bend written per ChannelId
};

// The cache index of a ChannelId; ids beyond 63 cannot come from a well-formed
// song and share the table modulo 64 instead of reaching outside it.
inline int channelIndex(int32_t channelId) {
    return channelId & 63;
}

// The channel byte handed to the encoders.
inline uint8_t channelByte(const TrackWork& track) {
    return static_cast<uint8_t>(track.channelId);
}

// A control change on the track's channel.
inline void putControl(const TrackEvents& out, int32_t tick, uint8_t controller, uint8_t value) {
    writeChannelMessage(out, tick, kControlChange, controller, value);
}
// A bend in the range of the message, unless the song's cache shows the
// channel already there.
inline void putClampedBend(const TrackEvents& out, BendCache& cache, const TrackWork& track,
                           int32_t tick, int16_t bend) {
    int16_t& cached = cache.value[static_cast<size_t>(channelIndex(track.channelId))];
    if (bend == cached) return;
    cached = bend;
    int32_t v = bend + 8192;
    writeChannelMessage(out, tick, kPitchBend, static_cast<uint8_t>(v & 0x7F),
                        static_cast<uint8_t>(v >> 7));
}
// Bend units of a semitone at the range of 12 semitones the driver sets:
// 8192 / 12, rounded. The driver's values in 1/64 semitone become bend
// units as value * kBendPerSemitone / 64.
inline constexpr int32_t kBendPerSemitone = 683;

// The bend the track's parts give with the pitch modulation at lfoValue:
// its base, the glide, the legato bend and the modulation's whole units (in
// 1/64 semitone when its target is 0), in 32 bits; what is sent is held in
// the message's range, what the track keeps as its last bend is the sum's
// low 16 bits.
inline int32_t bendSum(const TrackWork& track, int32_t lfoValue) {
    int32_t lfoPart = lfoValue >> 16;
    if (track.pitchLfo.target == 0) lfoPart = lfoPart * kBendPerSemitone / 64;
    return track.bendBase + (track.glide.slideOffset >> 16) + track.legatoBend + lfoPart;
}
inline int16_t bendInRange(int32_t sum) {
    return static_cast<int16_t>(std::clamp(sum, -8192, 8191));
}
// The bend of the track's parts now, unless the song's cache shows the
// channel already there. Inline: a running pitch modulation sends one in
// every tick.
inline void putPitchBend(const TrackEvents& out, BendCache& cache, TrackWork& track, int32_t tick) {
    int32_t sum = bendSum(track, track.pitchLfo.value);
    track.lastBend = static_cast<int16_t>(sum);
    putClampedBend(out, cache, track, tick, bendInRange(sum));
}
void putBank(const TrackEvents& out, TrackWork& track, int32_t tick, uint8_t msb, uint8_t lsb,
             bool withProgram);
void putProgram(const TrackEvents& out, TrackWork& track, int32_t tick, uint16_t programWord);
// The text up to its first zero byte, without the line ends (CR, LF) it closes
// with: titles and comments that end with a line end would show it as stray
// characters.
inline std::string_view withoutTrailingLineEnds(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}
