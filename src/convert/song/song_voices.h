// The SoundFont of the song's FM voices: which voices the FM tracks select,
// by which bank and program, and which keys they play with each, read from
// the closed chunks; the voices the song defines, with a voice library's
// standing in for those it does not; and the rendering, whose faults become
// remarks or the conversion's failure.
#pragma once
#include <vector>

#include "convert/conversion.h"
#include "voices/song_soundfont.h"

// The voices the FM tracks' chunks select and the keys played with each, in
// the order of their first selection; a voice selected and never played is
// left out. The bank is the one FluidSynth looks
// up by its default bank-select style (the controller 0 value alone; bank
// 128 on MIDI channel 10, its drum channel).
std::vector<voices::VoiceUse> fmVoiceUses(const std::vector<const TrackedBlock*>& fmChunks);
// The same of the chunks 1..n of a file's tracks (0 the conductor), with
// their track table.
std::vector<voices::VoiceUse> fmVoiceUses(const std::vector<TrackedBlock>& mtrk,
                                          const std::vector<TrackInfo>& ti);

// The song's voices; the library's fill in the numbers the song leaves out.
FmVoices withLibraryVoices(const FmVoices& song, const FmVoices& library);

// Renders the SoundFont of the song's FM voices into c.soundFont, once the
// chunks are closed; the remarks go to c.texts. A rendering that would take
// more work than is left ends the conversion (status 14).
void makeSoundFontOfSong(Conversion& c);
