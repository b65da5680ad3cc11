/*
 * Sends bank select and program change, leaving out a bank the track already has. putBank and
 * putProgram can call each other; putProgram passes false for withProgram, which ends the
 * recursion.
 */
#include "convert/track/emitters.h"
#include "smf/status.h"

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
    const bool bankSent = track.lastBankMsb != 0xFF;
    // 0x4085 splits into bank 1/1 and program 5. Bank 0/0 goes to putBank only when
    // bankWithEveryProgram is set and lastBankMsb is no longer 0xFF.
    if (msb != 0 || lsb != 0 || (track.bankWithEveryProgram && bankSent))
        putBank(out, track, tick, msb, lsb, false);
    track.lastProgram = static_cast<int16_t>(programWord);
    writeShortMessage(out, tick, kProgramChange, static_cast<uint8_t>(programWord & 0x7F));
}
