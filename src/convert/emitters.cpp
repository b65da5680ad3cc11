#include "convert/emitters.h"

#include <algorithm>

#include "smf/encode.h"
#include "smf/outbuf.h"

void putChannelMessage(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, int32_t tick,
                       TrackWork& track, uint8_t status, uint8_t data1, uint8_t data2) {
    int32_t written = Code3(encoder, buffer, position, tick - track.lastEventTick,
                            track.runningStatus, channelByte(track), status, data1, data2);
    if (written != 0) {
        position += written;
        track.lastEventTick = tick;
    }
}

void putControl(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, int32_t tick,
               TrackWork& track, uint8_t controller, uint8_t value) {
    putChannelMessage(encoder, buffer, position, tick, track, 0xB0, controller, value);
}

void putPitchBend(EncoderState& encoder, BendCache& cache, TrackedBlock& buffer, int32_t& position,
                 int32_t tick, TrackWork& track, int16_t base) {
    track.bendBase = base;
    int32_t lfoPart = track.pitchLfoOffset >> 16;
    if (track.pitchLfoTarget == 0) lfoPart = lfoPart * 683 / 64;
    int32_t sum = base + (track.slideOffset >> 16) + track.legatoBend + lfoPart;
    track.lastBend = static_cast<int16_t>(sum);
    sum = std::clamp(sum, -8192, 8191);
    int16_t& cached = cache.value[static_cast<size_t>(channelIndex(track.channelId))];
    if (sum == cached) return;
    cached = static_cast<int16_t>(sum);
    int32_t v = sum + 8192;
    putChannelMessage(encoder, buffer, position, tick, track, 0xE0, static_cast<uint8_t>(v & 0x7F),
                      static_cast<uint8_t>(v >> 7));
}

void putBank(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, TrackWork& track,
            int32_t tick, uint8_t msb, uint8_t lsb, bool withProgram) {
    if (msb == track.lastBankMsb && lsb == track.lastBankLsb) return;
    track.lastBankMsb = msb;
    track.lastBankLsb = lsb;
    putControl(encoder, buffer, position, tick, track, 0, msb);
    putControl(encoder, buffer, position, tick, track, 32, lsb);
    if (withProgram)
        putProgram(encoder, buffer, position, track, tick,
                   static_cast<uint16_t>(track.lastProgram));
}

void putProgram(EncoderState& encoder, TrackedBlock& buffer, int32_t& position, TrackWork& track,
               int32_t tick, uint16_t programWord) {
    uint8_t msb = static_cast<uint8_t>((programWord >> 14) & 0x7F);
    uint8_t lsb = static_cast<uint8_t>((programWord >> 7) & 0x7F);
    if (msb != 0 || lsb != 0) putBank(encoder, buffer, position, track, tick, msb, lsb, false);
    track.lastProgram = static_cast<int16_t>(programWord);
    int32_t written =
        Code2(encoder, buffer, position, tick - track.lastEventTick, track.runningStatus,
              channelByte(track), 0xC0, static_cast<uint8_t>(programWord & 0x7F));
    if (written != 0) {
        position += written;
        track.lastEventTick = tick;
    }
}

int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t channel,
                uint8_t type, std::string_view text) {
    text = text.substr(0, text.find('\0'));  // the text ends at its first zero byte
    uint8_t ownStatus = 0;
    int32_t written = CodeStatus(buffer, position, delta, ownStatus, channel, 0xFF);
    putByte(buffer, position + written, type);
    ++written;
    written += putVarLen(buffer, position + written, static_cast<int32_t>(text.size()));
    for (char ch : text) {
        putByte(buffer, position + written, static_cast<uint8_t>(ch));
        ++written;
    }
    return written;
}
