#include "convert/track/fader.h"

#include <algorithm>
#include <limits>

#include "base/arith.h"
#include "convert/track/notes.h"
#include "convert/track/volume.h"

namespace {

constexpr int16_t kChordMemberGate = -2;

// The device words that do not name a device.
constexpr int16_t kThisOrAllTracks = 0x7FFE;
constexpr int16_t kTrackByNumber = 0x7FFF;
constexpr int16_t kAllTracks = -1;
constexpr uint16_t kAnyChannel = 0xFFFF;

// Version-2 songs give the speed in half the unit. A doubled speed that no
// longer fits 16 bits is held at the fastest speed of its direction.
int16_t versionSpeed(const Conversion& c, int16_t speed) {
    if (zmsVersionOf(c) >= 3) return speed;
    return static_cast<int16_t>(std::clamp<int32_t>(2 * speed, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

// A completed fade-out with target 0 ends the track: the notes that would
// end by their gates (and held chord members) go off now; tied and held
// notes stay.
void endTrackAtSilence(TrackRef t) {
    TrackWork& track = t.work();
    for (size_t slot = 0; slot < track.slots.gate.size(); ++slot) {
        int16_t& gate = track.slots.gate[slot];
        if ((track.slots.key[slot] & 0x80) == 0 && (gate > 0 || gate == kChordMemberGate)) gate = 0;
    }
    expireGates(t);
    track.playState = kTrackEnded;
}

}  // namespace

void applyFader(TrackRef t, const FaderSettings& settings, uint8_t flags) {
    TrackWork& track = t.work();
    if ((flags & 0x01) != 0) track.fader.speed = versionSpeed(t.c, settings.speed);
    if ((flags & 0x02) != 0) track.fader.level = static_cast<uint16_t>(settings.levelByte << 8);
    if ((flags & 0x04) != 0) track.fader.target = settings.target;
    // A target above the current level turns the fade into a fade-in.
    if (track.fader.target > (track.fader.level >> 8) && track.fader.speed > 0)
        track.fader.speed = static_cast<int16_t>(-track.fader.speed);
}

// The port setting is compared unsigned with the device word taken as
// signed, so only devices 0..0x7FFD select by device.
bool faderAddresses(TrackRef self, int16_t device, uint16_t channel, int32_t candidate) {
    const TrackWork& track = workOf(self.c, candidate);
    if (device == kThisOrAllTracks) return channel == kAnyChannel || candidate == self.number();
    if (device == kTrackByNumber) return candidate == channel;
    if (device == kAllTracks) return true;
    if (channel == kAnyChannel) return track.portSetting == self.work().portSetting;
    return track.portSetting == device && track.channelId == channel;
}

int32_t faderCommand(TrackRef self, int16_t device, uint16_t channel, const FaderSettings& settings,
                     uint8_t flags) {
    Conversion& c = self.c;
    // The forms that name one track go straight to it. Only tracks 1..n
    // exist: a track number outside them addresses none.
    if (device == kTrackByNumber) {
        if (channel >= 1 && channel <= c.trackCount)
            applyFader(trackRef(c, channel), settings, flags);
        return 1;
    }
    if (device == kThisOrAllTracks && channel != kAnyChannel) {
        applyFader(self, settings, flags);
        return 1;
    }
    for (int32_t t = 1; t <= c.trackCount; ++t) {
        if (faderAddresses(self, device, channel, t)) applyFader(trackRef(c, t), settings, flags);
    }
    return c.trackCount;
}

// The fade-out stops only when the level passes 0, the fade-in only at full
// level; the volume is sent again with the new level in every step.
void faderStep(TrackRef t) {
    TrackWork& track = t.work();
    if (stepFade(track.fader) == FadeStep::silent) endTrackAtSilence(t);
    setVolume(t, track.volume);
}
