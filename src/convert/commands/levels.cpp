#include "convert/commands/levels.h"

#include <algorithm>
#include <array>

#include "convert/track/emitters.h"
#include "convert/track/volume.h"
#include "convert/track_ref.h"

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

void control(TrackRef t, uint8_t controller, uint8_t value) {
    putControl(t.events(), t.c.currentTick, controller, value);
}

}  // namespace

void setVelocity(TrackRef t, uint8_t value) {
    t.work().velocity = levelOf(value);
}

void setPan(TrackRef t, uint8_t value) {
    uint8_t pan = dataByte(value);
    t.work().pan = pan;
    control(t, 10, pan);
}

void cmdVolume(TrackRef t) {
    setVolume(t, t.next());
}

// Before any volume was given there is nothing to change.
void cmdRelativeVolume(TrackRef t) {
    TrackWork& track = t.work();
    int8_t delta = static_cast<int8_t>(t.next());
    if (track.volume >= 0x80) return;
    setVolume(t, addClamped8(track.volume, delta));
}

void cmdVelocity(TrackRef t) {
    setVelocity(t, t.next());
}

void cmdRelativeVelocity(TrackRef t) {
    TrackWork& track = t.work();
    int8_t delta = static_cast<int8_t>(t.next());
    setVelocity(t, static_cast<uint8_t>(std::clamp(track.velocity + delta, 0, 127)));
}

void cmdPan(TrackRef t) {
    setPan(t, t.next());
}

void cmdRelativePan(TrackRef t) {
    TrackWork& track = t.work();
    int8_t delta = static_cast<int8_t>(t.next());
    setPan(t, addClamped8(track.pan, delta));
}

// The pedal is down from 0x40 up; the byte is taken as signed, so 0x80..0xFF
// count as released.
void cmdDamper(TrackRef t) {
    int8_t value = static_cast<int8_t>(t.next());
    control(t, 64, value >= 0x40 ? 127 : 0);
}

// Registered parameter 0 with its data entry; the parameter number makes the
// data entry go out even when it repeats the last one.
void cmdBendRange(TrackRef t) {
    TrackWork& track = t.work();
    track.bendRange = dataByte(t.next());
    control(t, 101, 0);
    control(t, 100, 0);
    control(t, 6, track.bendRange);
}

void cmdControlChange(TrackRef t) {
    uint8_t controller = t.next();
    uint8_t value = t.next();
    control(t, controller, dataByte(value));
}

// A byte of 0x80 or more leaves its controller out.
void cmdNrpn(TrackRef t) {
    std::array<uint8_t, 4> bytes{};
    for (uint8_t& byte : bytes) byte = t.next();
    for (size_t k = 0; k < bytes.size(); ++k) {
        if (bytes[k] < 0x80) control(t, nrpnControllers[k], bytes[k]);
    }
}
