#include "commands/modsetup.h"

#include "commands/dispatch.h"
#include "engine/emitters.h"
#include "zmd/wave.h"

namespace {

// The pitch LFO's waveform number: a word with bit 15 set names a
// wave-memory entry, counted from 8 above the built-in shapes, which must be
// registered; any other word is the number itself.
int16_t pitchLfoWaveNumber(uint16_t word) {
    if ((word & 0x8000) == 0) return static_cast<int16_t>(word);
    int32_t number = (word & 0x7FFF) + 8;
    checkWave(number);
    return static_cast<int16_t>(number);
}

}  // namespace

// Negative: the LFO drives controller 1; 0: its output is in 1/64 semitone;
// positive: in bend units.
void cmdPitchLfoTarget(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    track.pitchLfoTarget = static_cast<int8_t>(nextByte(c, track));
}

// The mode of the pitch LFO; 2 returns to the last mode given otherwise.
void cmdPitchLfoMode(Conversion& c, int32_t i) {
    size_t k = static_cast<size_t>(i);
    TrackWork& track = c.tracks[k];
    uint8_t mode = nextByte(c, track);
    if (track.pitchLfoTarget >= 0) {
        track.pitchLfoOffset = 0;
        putPitchBend(c.MTrk[k], c.writePos[k], c.currentTick, track, track.bendBase);
    }
    if (mode == 2) {
        track.pitchLfoMode = static_cast<int8_t>(track.pitchLfoSavedMode);
    } else {
        track.pitchLfoMode = static_cast<int8_t>(mode);
        track.pitchLfoSavedMode = mode;
        if (mode == 0) putControl(c.MTrk[k], c.writePos[k], c.currentTick, track, 1, 0);
    }
    track.pitchLfoFlags &= static_cast<uint8_t>(~0x01);
    if (track.soundingCount == 0) track.effectFlags &= static_cast<uint8_t>(~0x80);
}

// The flags byte replaces every flag; the word after it has no effect.
void cmdPitchLfoFlags(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    track.pitchLfoFlags = nextByte(c, track);
    nextWord(c, track);
}

// The waveform: the entry's sample pointers and loop type are copied into
// the track. A waveform makes a stepped LFO drive the pitch bend.
void cmdPitchLfoWave(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    int16_t number = pitchLfoWaveNumber(nextWord(c, track));
    track.pitchLfoWave = number;
    track.pitchLfoFlags &= static_cast<uint8_t>(~0x01);
    if (track.pitchLfoTarget == -1) track.pitchLfoTarget = 1;
    track.pitchLfoStepCount = 0;
    track.pitchLfoWaveStart = waveData(number);
    track.pitchLfoWavePos = track.pitchLfoWaveStart;
    track.pitchLfoWaveEnd = track.pitchLfoWaveStart + 2 * int64_t{waveSampleCount(number)};
    track.pitchLfoWaveLoop = waveLoopType(number);
}

// The controller LFO set-up commands consume exactly their parameter bytes;
// their effects come with the controller modulation.
void cmdCtrlLfoMode(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdCtrlLfoStyle(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 2); }
void cmdCtrlLfoFlags(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 4); }
void cmdCtrlLfoWave(Conversion& c, int32_t i) { skipBytes(c, c.tracks[static_cast<size_t>(i)], 3); }
