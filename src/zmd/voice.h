// The song's FM voices: the register image of each voice the common section
// defines (command 0x18), as the driver writes it to the YM2151 when a track
// selects the voice. The records are read through the image's checked
// accessors; nothing here knows the chip's arithmetic.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "zmd/zbuf.h"

// The bytes behind the command byte 0x18.
inline constexpr int32_t kFmVoiceRecordSize = 49;
inline constexpr int32_t kFmVoiceNameSize = 16;
// Within each group of four operator bytes the chip's register order: M1, M2,
// C1, C2. The song's source lists the operators M1, C1, M2, C2.
inline constexpr int32_t kFmOperators = 4;

// One operator's fields, each in its register's bits.
struct FmOperator {
    uint8_t dt1 = 0;    // 0x40 bits 6-4: detune 1
    uint8_t mul = 0;    // 0x40 bits 3-0: frequency multiple
    uint8_t tl = 0;     // 0x60 bits 6-0: total level
    uint8_t ks = 0;     // 0x80 bits 7-6: key scaling
    uint8_t ar = 0;     // 0x80 bits 4-0: attack rate
    uint8_t amsEn = 0;  // 0xA0 bit 7: amplitude modulation on
    uint8_t d1r = 0;    // 0xA0 bits 4-0: first decay rate
    uint8_t dt2 = 0;    // 0xC0 bits 7-6: detune 2
    uint8_t d2r = 0;    // 0xC0 bits 4-0: second decay rate
    uint8_t d1l = 0;    // 0xE0 bits 7-4: first decay level
    uint8_t rr = 0;     // 0xE0 bits 3-0: release rate
    friend bool operator==(const FmOperator&, const FmOperator&) = default;
};

struct FmVoice {
    // The voice number as the record gives it: the source's number minus 1,
    // and the program word that selects the voice in the MIDI file.
    uint16_t number = 0;
    uint8_t unknown = 0;     // byte 2, 0 in every song seen
    uint8_t lfrq = 0;        // LFO frequency (register 0x18)
    uint8_t pmd = 0;         // pitch-modulation depth, 0..127 (0x19 with bit 7 set)
    uint8_t amd = 0;         // amplitude-modulation depth, 0..127 (0x19)
    uint8_t sy = 0;          // restart the LFO at key-on
    uint8_t om = 0;          // operator mask, bits 0..3 = M1, C1, M2, C2 (key-on bits 3-6)
    uint8_t wf = 0;          // LFO waveform (0x1B bits 1-0)
    uint8_t connection = 0;  // the value of register 0x20: output bits 7-6, FB 5-3, CON 2-0
    uint8_t pmsAms = 0;      // register 0x38: PMS bits 6-4, AMS bits 1-0
    std::array<FmOperator, kFmOperators> operators{};  // M1, M2, C1, C2
    std::array<uint8_t, kFmVoiceNameSize> name{};      // the song's bytes (cp932)

    uint8_t pan() const { return static_cast<uint8_t>(connection >> 6); }
    uint8_t fb() const { return static_cast<uint8_t>((connection >> 3) & 7); }
    uint8_t con() const { return static_cast<uint8_t>(connection & 7); }
    uint8_t pms() const { return static_cast<uint8_t>((pmsAms >> 4) & 7); }
    uint8_t ams() const { return static_cast<uint8_t>(pmsAms & 3); }
    friend bool operator==(const FmVoice&, const FmVoice&) = default;
};

// Reads the record that starts at the position (the byte after 0x18). The
// whole record must lie inside the file: one cut short by the file's end is
// a broken file (status 13), not a voice completed by the guard bytes.
FmVoice readFmVoice(const Zbuf& z, ZPos record);

// The voices of one song in the order of their first definition. A voice
// defined again takes the place of the earlier definition; records counts
// every definition read.
struct FmVoices {
    std::vector<FmVoice> voices;
    int32_t records = 0;
    std::map<uint16_t, size_t> byNumber;  // index into voices
};

// Keeps the voice; true when its number was not defined before (the set grew).
bool keepFmVoice(FmVoices& set, const FmVoice& voice);

// The voice of that number, null when the song defines none.
const FmVoice* findFmVoice(const FmVoices& set, uint16_t number);

// The name as shown: up to its first zero byte, the trailing spaces left out.
std::vector<uint8_t> shownVoiceName(const FmVoice& voice);
