#include "convert/commands/levels.h"

#include <algorithm>
#include <array>

#include "convert/commands/dispatch.h"
#include "convert/track/emitters.h"
#include "convert/track/volume.h"

// Parameters that the song data is not expected to hold are mapped onto the
// nearest value the instrument understands, so that no event ever carries a
// data byte of 0x80 or more:
// - a volume or velocity of 0x91..0xFF lies past the level table and takes its
//   last level, 127;
// - a panpot, control-change value or bend range of 0x80..0xFF is sent (and
//   stored) as 127.
// A controller number of 0x80 or more in 0xBC stays a fatal error of the
// channel-message writer.

namespace {

// Non-registered parameter number MSB and LSB, data entry MSB and LSB.
constexpr std::array<uint8_t, 4> nrpnControllers = {99, 98, 6, 38};

constexpr uint8_t kMaxDataByte = 0x7F;

uint8_t dataByte(uint8_t value) {
    return std::min(value, kMaxDataByte);
}

// A relative change formed in 8 bits, as the driver adds it: a result with
// bit 7 set has run past either end and is held at 127 or 0.
uint8_t addClamped8(uint8_t value, int8_t delta) {
    uint8_t sum = static_cast<uint8_t>(value + delta);
    if ((sum & 0x80) != 0) sum = delta > 0 ? 127 : 0;
    return sum;
}

void control(Conversion& c, int32_t i, uint8_t controller, uint8_t value) {
    putControl(eventsOf(c, i), c.currentTick, controller, value);
}

TrackWork& trackOf(Conversion& c, int32_t i) {
    return c.tracks[static_cast<size_t>(i)];
}

}  // namespace

void setVelocity(Conversion& c, int32_t i, uint8_t value) {
    trackOf(c, i).velocity = levelOf(value);
}

void setPan(Conversion& c, int32_t i, uint8_t value) {
    uint8_t pan = dataByte(value);
    trackOf(c, i).pan = pan;
    control(c, i, 10, pan);
}

void cmdVolume(Conversion& c, int32_t i) {
    setVolume(c, i, nextByte(c, trackOf(c, i)));
}

// Before any volume was given there is nothing to change.
void cmdRelativeVolume(Conversion& c, int32_t i) {
    TrackWork& track = trackOf(c, i);
    int8_t delta = static_cast<int8_t>(nextByte(c, track));
    if (track.volume >= 0x80) return;
    setVolume(c, i, addClamped8(track.volume, delta));
}

void cmdVelocity(Conversion& c, int32_t i) {
    setVelocity(c, i, nextByte(c, trackOf(c, i)));
}

void cmdRelativeVelocity(Conversion& c, int32_t i) {
    TrackWork& track = trackOf(c, i);
    int8_t delta = static_cast<int8_t>(nextByte(c, track));
    setVelocity(c, i, static_cast<uint8_t>(std::clamp(track.velocity + delta, 0, 127)));
}

void cmdPan(Conversion& c, int32_t i) {
    setPan(c, i, nextByte(c, trackOf(c, i)));
}

void cmdRelativePan(Conversion& c, int32_t i) {
    TrackWork& track = trackOf(c, i);
    int8_t delta = static_cast<int8_t>(nextByte(c, track));
    setPan(c, i, addClamped8(track.pan, delta));
}

// The pedal is down from 0x40 up; the byte is taken as signed, so 0x80..0xFF
// count as released.
void cmdDamper(Conversion& c, int32_t i) {
    int8_t value = static_cast<int8_t>(nextByte(c, trackOf(c, i)));
    control(c, i, 64, value >= 0x40 ? 127 : 0);
}

// Registered parameter 0 with its data entry; the parameter number makes the
// data entry go out even when it repeats the last one.
void cmdBendRange(Conversion& c, int32_t i) {
    TrackWork& track = trackOf(c, i);
    track.bendRange = dataByte(nextByte(c, track));
    control(c, i, 101, 0);
    control(c, i, 100, 0);
    control(c, i, 6, track.bendRange);
}

void cmdControlChange(Conversion& c, int32_t i) {
    TrackWork& track = trackOf(c, i);
    uint8_t controller = nextByte(c, track);
    uint8_t value = nextByte(c, track);
    control(c, i, controller, dataByte(value));
}

// A byte of 0x80 or more leaves its controller out.
void cmdNrpn(Conversion& c, int32_t i) {
    std::array<uint8_t, 4> bytes{};
    for (uint8_t& byte : bytes) byte = nextByte(c, trackOf(c, i));
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] < 0x80) control(c, i, nrpnControllers[k], bytes[k]);
    }
}
