/*
 * Reads the parameters of the bend and portamento commands from the track's stream, in stream
 * order, and keeps the results in the track's work state. Setting a bend or a detune also puts a
 * pitch bend at the current tick, while the two switches change state alone. A portamento note is
 * passed on to portamentoNote once its optional lengths are read.
 */
#include "convert/commands/bends.h"

#include "convert/track/emitters.h"
#include "convert/track/notes.h"
#include "convert/track_ref.h"

namespace {

// 0xB8 and 0xB9 both replace the bend base and cancel glides and the LFO part.
void setBendBase(TrackRef t, int16_t base) {
    TrackWork& track = t.work();
    track.bendBase = base;
    track.pitchLfo.value = 0;
    track.glide.slideOffset = 0;
    putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
    track.glide.autoBendFlags = 0;
}

}  // namespace

void readPortamentoNote(TrackRef t, int32_t mode) {
    TrackWork& track = t.work();
    uint8_t k1 = t.next();
    uint8_t k2 = t.next();
    // Bit 7 of each key byte says that a length follows, the delay's before the glide time's. A
    // delay left out is 0; it is not remembered.
    track.glide.portaDelay = (k1 & 0x80) != 0 ? static_cast<int16_t>(t.nextLength()) : 0;
    if ((k2 & 0x80) != 0) {
        track.glide.portaTicks = static_cast<int16_t>(t.nextLength());
        track.glide.portaTimeMemory = track.glide.portaTicks;
    } else {
        // No time given: the last one given on this track holds.
        track.glide.portaTicks = track.glide.portaTimeMemory;
    }
    uint16_t step = t.nextLength();
    uint16_t gate = t.nextLength();
    uint8_t velocityByte = t.next();
    portamentoNote(t, mode, step, gate, velocityByte, static_cast<uint8_t>(k1 & 0x7F),
                   static_cast<uint8_t>(k2 & 0x7F));
}

void cmdAutoBendSwitch(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t on = t.next();
    track.glide.autoBendFlags = on != 0 ? kAutoBendOn : 0;
    // Switching off also drops the bend base, but puts no bend event here.
    if (on == 0) {
        track.glide.slideOffset = 0;
        track.bendBase = 0;
    }
}

void cmdTieLegato(TrackRef t) {
    TrackWork& track = t.work();
    if (t.next() != 0) {
        track.trackFlags |= kTieKeyChangeBends;
    } else {
        track.trackFlags &= static_cast<uint8_t>(~kTieKeyChangeBends);
        track.legatoBend = 0;
    }
}

void cmdSetBend(TrackRef t) {
    setBendBase(t, static_cast<int16_t>(t.nextWord()));
}

void cmdDetune(TrackRef t) {
    // Signed, in 1/64 semitone: 0xFFE0 is -32, half a semitone down. The product is taken before
    // the division, so fractions of a semitone survive.
    int32_t detune = static_cast<int16_t>(t.nextWord());
    setBendBase(t, static_cast<int16_t>(detune * kBendPerSemitone / 64));
}
