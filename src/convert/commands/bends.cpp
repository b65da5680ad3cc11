#include "convert/commands/bends.h"

#include "convert/commands/dispatch.h"
#include "convert/track/emitters.h"
#include "convert/track/notes.h"

namespace {

// 0xB8 and 0xB9 both replace the bend base and cancel glides and the LFO part.
void setBendBase(Conversion& c, int32_t i, int16_t base) {
    size_t index = static_cast<size_t>(i);
    TrackWork& track = c.tracks[index];
    track.bendBase = base;
    track.pitchLfo.value = 0;
    track.glide.slideOffset = 0;
    putPitchBend(eventsOf(c, i), c.bendCache, track, c.currentTick);
    track.glide.autoBendFlags = 0;
}

}  // namespace

void readPortamentoNote(Conversion& c, int32_t i, int32_t mode) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t k1 = nextByte(c, track);
    uint8_t k2 = nextByte(c, track);
    track.glide.portaDelay = (k1 & 0x80) != 0 ? static_cast<int16_t>(nextLength(c, track)) : 0;
    if ((k2 & 0x80) != 0) {
        track.glide.portaTicks = static_cast<int16_t>(nextLength(c, track));
        track.glide.portaTimeMemory = track.glide.portaTicks;
    } else {
        track.glide.portaTicks = track.glide.portaTimeMemory;
    }
    uint16_t step = nextLength(c, track);
    uint16_t gate = nextLength(c, track);
    uint8_t velocityByte = nextByte(c, track);
    portamentoNote(c, i, mode, step, gate, velocityByte, static_cast<uint8_t>(k1 & 0x7F),
                   static_cast<uint8_t>(k2 & 0x7F));
}

void cmdAutoBendSwitch(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t on = nextByte(c, track);
    track.glide.autoBendFlags = on != 0 ? kAutoBendOn : 0;
    if (on == 0) {
        track.glide.slideOffset = 0;
        track.bendBase = 0;
    }
}

void cmdTieLegato(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    if (nextByte(c, track) != 0) {
        track.trackFlags |= kTieKeyChangeBends;
    } else {
        track.trackFlags &= static_cast<uint8_t>(~kTieKeyChangeBends);
        track.legatoBend = 0;
    }
}

void cmdSetBend(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    setBendBase(c, i, static_cast<int16_t>(nextWord(c, track)));
}

void cmdDetune(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    int32_t detune = static_cast<int16_t>(nextWord(c, track));
    setBendBase(c, i, static_cast<int16_t>(detune * kBendPerSemitone / 64));
}
