// The song's FM voices as a SoundFont 2 bank: each voice the FM tracks
// select becomes a preset at the bank and program the MIDI file selects it
// by, with samples the chip model renders. It knows the voices and how the
// file selects them; it does not read the song's tracks.
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "soundfont/soundfont.h"
#include "zmd/voice.h"

namespace voices {

// A voice the song's FM tracks select, as a player of the MIDI file finds it.
struct VoiceUse {
    uint16_t voice = 0;     // the FM voice number (FmVoice::number)
    uint16_t bank = 0;      // the SoundFont bank of the preset: what the file's bank select reaches
    uint8_t program = 0;    // the MIDI program number, 0..127
    std::bitset<128> keys;  // every key the song plays with this voice
};

// The bank's size is bounded by the points of its samples: every rendered
// note has at most voices::kMaxNotePoints of them (render.h), and a bank has
// at most this many notes. A song whose voices and keys ask for more gets
// fewer notes, each covering more keys; one note a voice at the least.
inline constexpr int32_t kMaxNotes = 640;

enum class Fault {
    none,
    noVoices,    // no use names a voice the set defines
    overBudget,  // rendering would take more work than it was given
    badUse,      // a bank above 128, a program above 127, or two voices at one bank and program
    tooLarge,    // more voices than kMaxNotes, or beyond the SoundFont writer's bounds
    unwritable,  // the SoundFont writer refused the bank (writerFault says why)
};

// A short English name of a fault.
const char* faultName(Fault fault);

struct SongSoundFont {
    Fault fault = Fault::none;
    std::vector<uint8_t> bytes;     // the .sf2 file; empty unless fault is none
    std::vector<uint16_t> missing;  // voice numbers used but not defined, ascending
    int64_t work = 0;               // the work the rendering took, in the conversion's units
    soundfont::Fault writerFault = soundfont::Fault::none;
};

// Renders every used voice the set defines; the uses may name one voice at
// several banks and programs.
SongSoundFont makeSongSoundFont(const FmVoices& voices, const std::vector<VoiceUse>& uses,
                                int64_t workBudget);

}  // namespace voices
