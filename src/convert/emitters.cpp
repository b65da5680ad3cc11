/*
 * Turns a track's bend, bank and program requests into channel messages, dropping a bend its
 * channel already has and a bank its track already chose. A program word passes its bank bits
 * through the bank check before the program goes out.
 */
#include "convert/emitters.h"

#include <algorithm>

void putPitchBend(const TrackEvents& out, BendCache& cache, TrackWork& track, int32_t tick,
                  int16_t base) {
    track.bendBase = base;
    int32_t lfoPart = track.pitchLfo.value >> 16;
    // Target 0 scales the whole units by about 10.67: 12 becomes 8196 / 64 = 128.
    if (track.pitchLfo.target == 0) lfoPart = lfoPart * 683 / 64;
    int32_t sum = base + (track.glide.slideOffset >> 16) + track.legatoBend + lfoPart;
    track.lastBend = static_cast<int16_t>(sum);
    sum = std::clamp(sum, -8192, 8191);
    int16_t& cached = cache.value[static_cast<size_t>(channelIndex(track.channelId))];
    if (sum == cached) return;
    cached = static_cast<int16_t>(sum);
    // The offset makes the bend unsigned: 100 becomes 8292, sent as 100, then 64.
    int32_t v = sum + 8192;
    writeChannelMessage(out, tick, 0xE0, static_cast<uint8_t>(v & 0x7F),
                        static_cast<uint8_t>(v >> 7));
}

void putBank(const TrackEvents& out, TrackWork& track, int32_t tick, uint8_t msb, uint8_t lsb,
             bool withProgram) {
    if (msb == track.lastBankMsb && lsb == track.lastBankLsb) return;
    track.lastBankMsb = msb;
    track.lastBankLsb = lsb;
    putControl(out, tick, 0, msb);
    putControl(out, tick, 32, lsb);
    if (withProgram) putProgram(out, track, tick, static_cast<uint16_t>(track.lastProgram));
}

void putProgram(const TrackEvents& out, TrackWork& track, int32_t tick, uint16_t programWord) {
    uint8_t msb = static_cast<uint8_t>((programWord >> 14) & 0x7F);
    uint8_t lsb = static_cast<uint8_t>((programWord >> 7) & 0x7F);
    // Word 16517 gives bank 1/1 and program 5; zero bank bits leave the track's bank alone.
    if (msb != 0 || lsb != 0) putBank(out, track, tick, msb, lsb, false);
    track.lastProgram = static_cast<int16_t>(programWord);
    writeShortMessage(out, tick, 0xC0, static_cast<uint8_t>(programWord & 0x7F));
}
