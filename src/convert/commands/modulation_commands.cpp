#include "convert/commands/modulation_commands.h"

#include <array>

#include "base/arith.h"
#include "convert/track/ctrl_lfo.h"
#include "convert/track/emitters.h"
#include "convert/track/fader.h"
#include "convert/track/pitch_lfo.h"
#include "convert/track_ref.h"

namespace {

// A fader command that addresses tracks by device or channel, or all of
// them, looks at every track of the song and may set the fader of each:
// about what it takes to step over four bytes.
constexpr int64_t kWorkPerFaderTrack = 4;

// The speed word of a modulation counts half steps, unsigned, and the speed is
// at least one step: 0xFFFE is the slowest speed, 32767 steps.
int16_t speedOfWord(uint16_t word) {
    int16_t speed = static_cast<int16_t>(word / 2);
    return speed != 0 ? speed : int16_t{1};
}

// The auto-bend commands share their layout: a flags byte and, when it is not
// 0, a word per set bit 7..4 (start, target, delay, time). The start and the
// target pass through convert before they are stored.
template <typename Convert>
void readAutoBend(TrackRef t, Convert convert) {
    TrackWork& track = t.work();
    uint8_t flags = t.next();
    if (flags == 0) {
        track.glide.autoBendFlags = 0;
        return;
    }
    if ((flags & 0x80) != 0) track.bendBase = static_cast<int16_t>(convert(t.nextWord()));
    if ((flags & 0x40) != 0)
        track.glide.autoBendTarget = static_cast<uint16_t>(convert(t.nextWord()));
    if ((flags & 0x20) != 0) track.glide.autoBendDelay = static_cast<int16_t>(t.nextWord());
    if ((flags & 0x10) != 0) track.glide.autoBendTime = static_cast<int16_t>(t.nextWord());
    track.glide.autoBendFlags = kAutoBendOn;
}

// Values in 1/64 semitone become bend units at a range of 12 semitones; only
// whole semitones survive. The 16-bit store keeps the low half of the product.
int32_t semitonesToBend(uint16_t word) {
    return static_cast<int16_t>(word) / 64 * kBendPerSemitone;
}

int32_t asBendUnits(uint16_t word) {
    return static_cast<int16_t>(word);
}

}  // namespace

int32_t readMaskedWords(TrackRef t, uint32_t mask, std::span<int16_t> entries) {
    int32_t read = 0;
    int16_t previous = entries.back();
    for (size_t e = 0; e < entries.size(); ++e) {
        if ((mask >> e & 1u) != 0) {
            entries[e] = static_cast<int16_t>(t.nextWord());
            ++read;
        } else {
            entries[e] = previous;
        }
        previous = entries[e];
    }
    return read;
}

int32_t readMaskedBytes(TrackRef t, uint32_t mask, std::span<int8_t> entries) {
    int32_t read = 0;
    int8_t previous = entries.back();
    for (size_t e = 0; e < entries.size(); ++e) {
        if ((mask >> e & 1u) != 0) {
            entries[e] = static_cast<int8_t>(t.next());
            ++read;
        } else {
            entries[e] = previous;
        }
        previous = entries[e];
    }
    return read;
}

// Fader settings for one track, all tracks, or the tracks of a device and
// channel.
void cmdTrackFader(TrackRef t) {
    int16_t device = static_cast<int16_t>(t.nextWord());
    uint16_t channel = t.nextWord();
    uint8_t flags = t.next();
    uint16_t speed = (flags & 0x01) != 0 ? t.nextWord() : 0;
    uint8_t level = (flags & 0x02) != 0 ? t.next() : 0;
    uint8_t target = (flags & 0x04) != 0 ? t.next() : 0;
    FaderSettings settings{static_cast<int16_t>(speed), level, target};
    // Each track looked at is work the command's own bytes do not show.
    t.c.workDone += kWorkPerFaderTrack * faderCommand(t, device, channel, settings, flags);
}

// The pitch modulation's depth change per cycle: accepted without effect.
void cmdPitchLfoCycleDepth(TrackRef t) {
    uint8_t flags = t.next();
    if ((flags & 0x40) != 0) t.nextLength();
    if ((flags & 0x20) != 0) t.nextLength();
    if ((flags & 0x10) != 0) t.nextLength();
}

// Depth change of a controller modulation: on or off, period, delta, count.
void cmdCtrlLfoDepthChange(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t flags = t.next();
    uint16_t period = (flags & 0x40) != 0 ? t.nextLength() : 0;
    uint8_t delta = (flags & 0x20) != 0 ? t.next() : 0;
    uint16_t count = (flags & 0x10) != 0 ? t.nextLength() : 0;
    if (block < 0) return;
    size_t b = static_cast<size_t>(block);
    if ((flags & 0x80) != 0) {
        track.ctrlLfo[b].flags |= kLfoDepthChange;
    } else {
        track.ctrlLfo[b].flags &= static_cast<uint8_t>(~kLfoDepthChange);
    }
    if ((flags & 0x40) != 0) track.ctrlLfo[b].depthPeriod = static_cast<int16_t>(period);
    if ((flags & 0x20) != 0) track.ctrlLfo[b].depthDelta = static_cast<int8_t>(delta);
    if ((flags & 0x10) != 0) track.ctrlLfo[b].depthDeltaCount = static_cast<int16_t>(count);
}

void cmdAutoBend(TrackRef t) {
    readAutoBend(t, asBendUnits);
}

void cmdAutoBendSemitones(TrackRef t) {
    readAutoBend(t, semitonesToBend);
}

// Pitch modulation mode and depths. Any mode but 2 is remembered, and 2
// returns to it; a new setting restarts the modulation at the next note.
void cmdPitchLfoSwitch(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t mode = t.next();
    uint8_t mask = t.next();
    if (mode == 2) {
        track.pitchLfo.mode = track.pitchLfo.savedMode;
    } else {
        track.pitchLfo.mode = mode;
        track.pitchLfo.savedMode = mode;
    }
    track.trackFlags |= kPitchLfoRestartPending;
    track.pitchLfo.depthMode = mask;
    if (mask == 0) {
        if (track.pitchLfo.mode == 0) switchOffPitchLfo(t);
    } else if (mask == 1) {
        track.pitchLfo.depth[0] = static_cast<int16_t>(t.nextWord());
        if (track.pitchLfo.depth[0] == 0) {
            track.pitchLfo.mode = 0;
            switchOffPitchLfo(t);
        }
        track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    } else {
        readMaskedWords(t, mask, track.pitchLfo.depth);
        track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    }
    if (track.soundingCount == 0) track.effectFlags &= static_cast<uint8_t>(~kPitchLfoFollowsNotes);
}

// Pitch modulation speed: only the single-value form has an effect. The
// word counts half steps, and the speed is at least one step.
void cmdPitchLfoSpeed(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t mask = t.next();
    if (mask == 1) {
        track.pitchLfo.speedNow = speedOfWord(t.nextWord());
        track.pitchLfo.stepCount = 0;
    } else if (mask != 0) {
        std::array<int16_t, 8> values{};
        readMaskedWords(t, mask, values);
    }
}

// Pitch modulation delays: the single-value form sets the delay of every
// new note, any other mask the nine stage points.
void cmdPitchLfoDelays(TrackRef t) {
    TrackWork& track = t.work();
    uint16_t mask = t.nextWord();
    if (mask == 1) {
        int16_t delay = static_cast<int16_t>(t.nextWord());
        track.pitchLfo.keyDelay = delay;
        track.pitchLfo.delay[0] = delay;
    } else {
        readMaskedWords(t, mask, track.pitchLfo.delay);
    }
}

// Controller modulation mode and depths.
void cmdCtrlLfoSwitch(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t mode = t.next();
    uint8_t mask = t.next();
    std::array<int8_t, 8> unused{};
    std::array<int8_t, 8>& depths =
        block < 0 ? unused : track.ctrlLfo[static_cast<size_t>(block)].depth;
    if (mask == 1) {
        depths[0] = static_cast<int8_t>(t.next());
    } else if (mask != 0) {
        readMaskedBytes(t, mask, depths);
    }
    if (block < 0) return;
    size_t b = static_cast<size_t>(block);
    uint8_t savedMode = track.ctrlLfo[b].savedMode;
    track.ctrlLfo[b].mode = mode;
    track.ctrlLfo[b].depthMode = mask;
    if (mask != 0) {
        // New depths: the block restarts at the next note.
        track.ctrlLfo[b].flags =
            static_cast<uint8_t>((track.ctrlLfo[b].flags & ~kLfoProduced) | kLfoRestartPending);
        track.effectFlags &= static_cast<uint8_t>(~(kCtrlLfosFollowNotes | kCtrlLfosAfterRest));
    } else if (savedMode != 0) {
        // Switching off sends the reset value once, if values may have been sent.
        if ((track.effectFlags & (kCtrlLfosFollowNotes | kCtrlLfosAfterRest)) != 0) {
            sendCtrlLfoResetValue(t, block);
            track.effectFlags &= static_cast<uint8_t>(~(kCtrlLfosFollowNotes | kCtrlLfosAfterRest));
        }
        track.ctrlLfo[b].noteCount = 0;
    }
    if (mode == 2) {
        track.ctrlLfo[b].mode = track.ctrlLfo[b].savedMode;
    } else {
        track.ctrlLfo[b].savedMode = mode;
    }
    if (track.soundingCount == 0) track.effectFlags &= static_cast<uint8_t>(~kCtrlLfosFollowNotes);
}

// Controller modulation speed.
void cmdCtrlLfoSpeed(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t mask = t.next();
    if (mask == 1) {
        int16_t speed = speedOfWord(t.nextWord());
        if (block < 0) return;
        size_t b = static_cast<size_t>(block);
        track.ctrlLfo[b].speedNow = speed;
        track.ctrlLfo[b].stepCount = 0;
    } else if (mask != 0) {
        std::array<int16_t, 8> values{};
        readMaskedWords(t, mask, values);
    }
}

// Controller modulation delays: always a masked list of nine words.
void cmdCtrlLfoDelays(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint16_t mask = t.nextWord();
    std::array<int16_t, 9> unused{};
    std::array<int16_t, 9>& delays =
        block < 0 ? unused : track.ctrlLfo[static_cast<size_t>(block)].delay;
    readMaskedWords(t, mask, delays);
    if (block < 0) return;
    // Every word read also becomes the key delay, so the last one stays there.
    for (size_t e = delays.size(); e-- > 0;) {
        if ((mask >> e & 1u) != 0) {
            track.ctrlLfo[static_cast<size_t>(block)].keyDelay = delays[e];
            break;
        }
    }
}

// Controller modulation target: controller, reset value, origin, inversion.
void cmdCtrlLfoTarget(TrackRef t) {
    TrackWork& track = t.work();
    int32_t block = slotBlock(t.next());
    uint8_t flags = t.next();
    uint8_t controller = (flags & 0x80) != 0 ? t.next() : 0;
    uint8_t resetValue = (flags & 0x40) != 0 ? t.next() : 0;
    uint8_t origin = (flags & 0x20) != 0 ? t.next() : 0;
    uint8_t invert = (flags & 0x10) != 0 ? t.next() : 0;
    if (block < 0) return;
    size_t b = static_cast<size_t>(block);
    if ((flags & 0x80) != 0) track.ctrlLfo[b].controller = controller;
    if ((flags & 0x40) != 0) track.ctrlLfo[b].resetValue = resetValue;
    if ((flags & 0x20) != 0) track.ctrlLfo[b].origin = origin;
    if ((flags & 0x10) != 0) {
        if (invert != 0) {
            track.ctrlLfo[b].options |= 0x01;
        } else {
            track.ctrlLfo[b].options &= static_cast<uint8_t>(~0x01);
        }
    }
    // Setting a target switches the block on; the saved mode stays.
    track.ctrlLfo[b].mode = 1;
}
