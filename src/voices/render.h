// One FM voice rendered by the chip model at one key: the points of a sample
// and what the SoundFont's envelope and LFO must add to them. The chip plays
// the voice's attack and first decay into the points; a voice that still
// sounds then has its envelope held, so that a loop of whole periods joins
// without a jump, and the decay that remains becomes the volume envelope's.
#pragma once
#include <cstdint>
#include <vector>

#include "opm/opm.h"
#include "zmd/voice.h"

namespace voices {

// The most points of one rendered note before its loop: the attack and first
// decay, at most about a sixth of a second.
inline constexpr int32_t kMaxLeadPoints = 10240;
// The loop's length is searched among these, in points at 62 500 a second.
inline constexpr int32_t kMinLoopLength = 1024;
inline constexpr int32_t kMaxLoopLength = 6144;
// A note that falls silent within this many points is kept whole, without a
// loop: the voice's own decay is the sound (drums, plucks).
inline constexpr int32_t kMaxUnloopedPoints = 25000;
// The most points one rendered note has, looped or not.
inline constexpr int32_t kMaxNotePoints = kMaxUnloopedPoints;
// Work units: 2^31 of the conversion's units take about 1.5 s of CPU, and one
// sample of the chip model about 150 ns, this many units.
inline constexpr int64_t kWorkPerChipSample = 224;
// The most work one rendered note can take (its chip samples, the envelope
// mirror and the loop search).
int64_t maxNoteWork();

struct RenderedNote {
    std::vector<int16_t> points;
    int32_t loopStart = 0;  // loopStart == loopEnd: no loop
    int32_t loopEnd = 0;
    uint8_t rootKey = 60;        // the key whose pitch the points have
    int8_t pitchCorrection = 0;  // cents, to the equal-tempered pitch of rootKey
    // The volume envelope in the SoundFont's units: the hold before the
    // decay that the held envelope leaves out (timecents), that decay's
    // time over the whole range (timecents) and the level it ends at
    // (centibels of attenuation), and the release from the release rate.
    int16_t holdTimecents = -12000;
    int16_t decayTimecents = -12000;
    int16_t sustainCentibels = 0;
    int16_t releaseTimecents = -12000;
    int64_t work = 0;
};

// The voice at the key (0..127): the chip's key code and fraction nearest to
// the key's equal-tempered pitch (A4 = 440 Hz), the LFO left out (the
// SoundFont's own LFOs carry it), both outputs on.
RenderedNote renderNote(const FmVoice& voice, uint8_t key);

// Writes the voice to channel 0 of the chip as renderNote plays it at the
// key, and keys it on: for a test that plays on past what a sample keeps.
void startNote(Opm& chip, const FmVoice& voice, uint8_t key);

// The chip's key code (octave and note) that plays nearest to the key's
// equal-tempered pitch.
uint8_t chipKeyCode(uint8_t key);

// The chip's base frequency (MUL 1, no detune) for a key code and key
// fraction, in Hz at 62 500 samples a second.
double chipFrequency(uint8_t keyCode, uint8_t keyFraction);

// The time for an envelope at an effective rate (0..63) to move over its
// whole range of 1023 units, in seconds; 0 for a rate that never moves.
double envelopeSweepSeconds(uint8_t rate);

}  // namespace voices
