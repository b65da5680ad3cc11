#include "convert/commands/first_bank_modulation.h"

#include "convert/commands/modulation_commands.h"
#include "convert/track/ctrl_lfo.h"
#include "convert/track/emitters.h"
#include "convert/track_ref.h"
#include "zmd/wave.h"

namespace {

// The pitch LFO's waveform number: a word with bit 15 set names a
// wave-memory entry, counted from 8 above the built-in shapes, which must be
// registered; any other word is the number itself.
int16_t pitchLfoWaveNumber(const Conversion& c, uint16_t word) {
    if ((word & 0x8000) == 0) return static_cast<int16_t>(word);
    int32_t number = (word & 0x7FFF) + 8;
    checkWave(c.waves, number);
    return static_cast<int16_t>(number);
}

}  // namespace

// Negative: the LFO drives controller 1; 0: its output is in 1/64 semitone;
// positive: in bend units.
void cmdPitchLfoTarget(TrackRef t) {
    TrackWork& track = t.work();
    track.pitchLfo.target = static_cast<int8_t>(t.next());
}

// The mode of the pitch LFO; 2 returns to the last mode given otherwise.
void cmdPitchLfoMode(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t mode = t.next();
    if (track.pitchLfo.target >= 0) {
        track.pitchLfo.value = 0;
        putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
    }
    if (mode == 2) {
        track.pitchLfo.mode = track.pitchLfo.savedMode;
    } else {
        track.pitchLfo.mode = mode;
        track.pitchLfo.savedMode = mode;
        if (mode == 0) putControl(t.events(), t.c.currentTick, 1, 0);
    }
    track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    if (track.soundingCount == 0) track.effectFlags &= static_cast<uint8_t>(~kPitchLfoFollowsNotes);
}

// The flags byte replaces every flag; the word after it has no effect.
void cmdPitchLfoFlags(TrackRef t) {
    TrackWork& track = t.work();
    track.pitchLfo.flags = t.next();
    t.nextWord();
}

// The waveform: the entry's sample pointers and loop type are copied into
// the track. A waveform makes a stepped LFO drive the pitch bend.
void cmdPitchLfoWave(TrackRef t) {
    TrackWork& track = t.work();
    int16_t number = pitchLfoWaveNumber(t.c, t.nextWord());
    track.pitchLfo.wave = number;
    track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    if (track.pitchLfo.target == -1) track.pitchLfo.target = 1;
    track.pitchLfo.stepCount = 0;
    selectShape(track.pitchLfo.shape, t.c.waves, number);
}

// The controller LFO commands name their block by its number doubled; a
// byte of 8 and more names no block, and the command then only reads its
// parameters.

// The mode of a controller LFO block; 2 returns to the last mode given
// otherwise, 0 switches the block off and sends its reset value.
void cmdCtrlLfoMode(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t mode = t.next();
    if (block < 0) return;
    size_t b = static_cast<size_t>(block);
    if (mode == 2) {
        track.ctrlLfo[b].mode = track.ctrlLfo[b].savedMode;
    } else {
        track.ctrlLfo[b].mode = mode;
        track.ctrlLfo[b].savedMode = mode;
        if (mode == 0) sendCtrlLfoResetValue(t, block);
    }
    track.ctrlLfo[b].flags =
        static_cast<uint8_t>((track.ctrlLfo[b].flags & ~kLfoProduced) | kLfoRestartPending);
    track.ctrlLfo[b].noteCount = 0;
    if (track.soundingCount == 0) track.effectFlags &= static_cast<uint8_t>(~kCtrlLfosFollowNotes);
}

// The output style: 0x00..0x7F run the waveform, 0x80..0xFF send the depths
// as plain controller values at the stage points.
void cmdCtrlLfoStyle(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    int8_t style = static_cast<int8_t>(t.next());
    if (block < 0) return;
    track.ctrlLfo[static_cast<size_t>(block)].target = style > 0 ? int8_t{0} : style;
}

// The option bits 3..7 come from the flags byte, the state bits 0..2 stay
// (with the byte's own low bits added), and a restart becomes pending. A
// note period of 0 keeps the one in force.
void cmdCtrlLfoFlags(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t flags = t.next();
    uint16_t period = t.nextWord();
    if (block < 0) return;
    size_t b = static_cast<size_t>(block);
    track.ctrlLfo[b].flags = static_cast<uint8_t>(
        flags | (track.ctrlLfo[b].flags & (kLfoProduced | kLfoDepthChange | kLfoRestartPending)) |
        kLfoRestartPending);
    if (period != 0) track.ctrlLfo[b].notePeriod = static_cast<int16_t>(period);
    track.ctrlLfo[b].noteCount = 0;
}

void cmdCtrlLfoWave(TrackRef t) {
    int32_t block = slotBlock(t.next());
    selectCtrlLfoWave(t, block, t.nextWord());
}
