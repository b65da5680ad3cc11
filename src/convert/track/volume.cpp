#include "convert/track/volume.h"

#include <algorithm>
#include <array>

#include "convert/track/emitters.h"

namespace {

// The levels of the parameters 0x80..0x90 of a volume or velocity.
constexpr std::array<uint8_t, 17> levelTable = {0,  8,  16, 24, 32,  40,  48,  56, 64,
                                                72, 80, 88, 96, 104, 112, 120, 127};

// The volume controller, out of line: most calls of setVolume find the
// channel holding the value already and return before it.
[[gnu::noinline]] void sendVolume(TrackRef t, uint8_t faded) {
    putControl(t.events(), t.c.currentTick, 7, faded);
}

}  // namespace

uint8_t levelOf(uint8_t value) {
    if (value < 0x80) return value;
    size_t index = std::min<size_t>(value - 0x80u, levelTable.size() - 1);
    return levelTable[index];
}

void setVolume(TrackRef t, uint8_t value) {
    TrackWork& track = t.work();
    uint8_t level = levelOf(value);
    track.volume = level;
    uint8_t faded = fadedVolume(t.c, track, level);
    // A running fader sends the volume in every tick; one the channel
    // already holds writes nothing and needs no writer.
    if (channelHoldsVolume(t.c, track, faded)) return;
    sendVolume(t, faded);
}
