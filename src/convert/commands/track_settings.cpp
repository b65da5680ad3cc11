#include "convert/commands/track_settings.h"

#include <cstddef>

#include "convert/track/emitters.h"
#include "convert/track_ref.h"

// The table switch and up to 127 entries of six bytes. The table holds eight
// entries: the bytes of any entry beyond the eighth are read and dropped.
// Entries beyond the given count keep what they held.
void cmdKeySplit(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t b = t.next();
    if ((b & 0x80) != 0) {
        track.trackFlags = static_cast<uint8_t>(track.trackFlags | kKeySplitActive);
    } else {
        track.trackFlags = static_cast<uint8_t>(track.trackFlags & ~kKeySplitActive);
    }
    int32_t count = b & 0x7F;
    for (int32_t e = 0; e < count; ++e) {
        KeySplitEntry entry;
        entry.lowKey = t.next();
        entry.highKey = t.next();
        entry.bank = static_cast<int16_t>(t.nextWord());
        entry.program = static_cast<int16_t>(t.nextWord());
        if (static_cast<size_t>(e) < track.keySplit.size())
            track.keySplit[static_cast<size_t>(e)] = entry;
    }
}

// Effect depths as controllers 91, 93, 94, 92, 95 (reverb, chorus, celeste,
// tremolo, phaser). A track set up for Roland model 0x16 (the LA modules,
// which know none of these controllers) sends nothing. A value above 127 is
// kept as the depth but not sent: it is no controller value.
void cmdEffectDepths(TrackRef t) {
    static constexpr uint8_t kControllers[5] = {91, 93, 94, 92, 95};
    TrackWork& track = t.work();
    uint8_t mask = t.next();
    bool skip = track.exclMaker == 0x41 && track.exclModel == 0x16;
    for (size_t d = 0; d < 5; ++d) {
        if ((mask >> d & 1) == 0) continue;
        uint8_t value = t.next();
        if (skip) continue;
        track.effectDepth[d] = value;
        if (value < 0x80) putControl(t.events(), t.c.currentTick, kControllers[d], value);
    }
}

// Mode 0 or 1 starts a portamento set-up whose next note sounds without a
// glide; mode 2 makes only the next note start without one.
void cmdPortamentoSettings(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t mode = t.next();
    if (mode <= 1) {
        track.glide.portaMode = static_cast<int8_t>(0x80 + mode);
        track.trackFlags = static_cast<uint8_t>(track.trackFlags | kTieKeyChangeBends);
    } else if (mode == 2) {
        track.glide.portaMode = static_cast<int8_t>(track.glide.portaMode | 0x80);
    }
    uint8_t flags = t.next();
    if ((flags & 0x80) != 0) track.glide.portaDelaySetting = static_cast<int16_t>(t.nextWord());
    if ((flags & 0x40) != 0) {
        uint16_t time = t.nextWord();
        if (time != 0) track.glide.portaTimeSetting = static_cast<int16_t>(time);
    }
}

// A signal that arrived first lets the track pass; otherwise it stops being
// serviced until another track's signal command wakes it.
void cmdWaitSignal(TrackRef t) {
    TrackWork& track = t.work();
    if (track.playState == kTrackSignalled) {
        track.playState = kTrackRunning;
    } else if (track.playState != kTrackEnded) {
        track.playState = kTrackWaitsForSignal;
    }
}
