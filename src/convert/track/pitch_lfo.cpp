/*
 * Runs a track's pitch LFO, either as a wave added to the pitch bend or as stepped depths sent on
 * the modulation wheel. A note or tie first lays out the stages with spreadLfoStages, which serves
 * the controller LFOs too, and marks a restart as pending. restartPitchLfo then sets the starting
 * state, and stepPitchLfo advances it while the LFO follows notes. The sign of the target chooses
 * between the two outputs throughout.
 */
#include "convert/track/pitch_lfo.h"

#include <algorithm>

#include "base/arith.h"
#include "convert/shortcuts/steady_steps.h"
#include "convert/track/emitters.h"
#include "convert/track/modulation_engine.h"
#include "convert/track/shapes.h"

namespace {

constexpr uint8_t kModulationWheel = 1;

ShapeContext shapeContext(Conversion& c) {
    return {c.zbuf, c.random, zmsVersionOf(c)};
}

// Every negative target drives controller 1; 0 and positive drive the bend.
bool steppedMode(const TrackWork& track) {
    return track.pitchLfo.target < 0;
}

// A depth sent as a controller value must be a data byte.
uint8_t controllerValue(int16_t depth) {
    return static_cast<uint8_t>(std::clamp<int16_t>(depth, 0, 127));
}

void sendModulationWheel(TrackRef t, uint8_t value) {
    putControl(t.events(), t.c.currentTick, kModulationWheel, value);
}

void sendBend(TrackRef t) {
    putPitchBend(t.events(), t.c.bendCache, t.work(), t.c.currentTick);
}

// The stepped mode: at each stage point (ticks after the note-on) the
// stage's depth goes out as controller 1.
void stepStages(TrackRef t, TrackWork& track) {
    size_t entry = 0;
    // The entry is filled in by reachStage and is used only when a stage point has been reached.
    if (!reachStage(kPitchKind, track.pitchLfo, track.ticksSinceNoteOn, entry)) return;
    sendModulationWheel(t, controllerValue(track.pitchLfo.depth[entry]));
    track.pitchLfo.flags |= kLfoProduced;
}

void stepWave(TrackRef t, TrackWork& track) {
    PitchModulation& m = track.pitchLfo;
    // A planned run of steady steps is used up first and bypasses the general calculation.
    if (track.steady.pitch.steps > 0) {
        steadyBendStep(t);
        return;
    }
    if (t.c.currentTick < m.nextTick) return;
    m.value = steppedValue(kPitchKind, m);
    sendBend(t);
    m.stepCount = wrapAdd16(m.stepCount, 1);
    m.flags |= kLfoProduced;
    // The phase is closed only after the value has been sent, and the steady run is planned last
    // because it must start from the state this leaves.
    endOfPhase(kPitchKind, shapeContext(t.c), m, {m.depth[0], 0});
    if (t.c.options.limits.shortcuts) planSteadyBend(track);
}

}  // namespace

void spreadDelays(int16_t total, int16_t start, std::array<int16_t, 9>& list) {
    // playNote passes its step through int16_t; reading it back as unsigned restores steps of
    // 0x8000 and more.
    uint16_t length = static_cast<uint16_t>(total);
    int32_t quotient = length >> 3;
    int32_t fraction = (length & 7) * 64;
    int32_t accumulator = fraction;
    list[0] = start;
    for (size_t i = 1; i < 8; ++i) {
        list[i] = wrapAdd16(list[i - 1], quotient);
        // The remainder of the division by 8 is spread as carries, at most one per stage. A total
        // of 50 from 0 has quotient 6 and fraction 128, which gives 0, 7, 13, 20, 26, 33, 39, 46.
        // The ninth entry is not written.
        accumulator += fraction;
        if (accumulator > 255) {
            list[i] = wrapAdd16(list[i], 1);
            accumulator -= 256;
        }
    }
}

void spreadLfoStages(TrackRef t, int16_t total, int16_t start) {
    TrackWork& track = t.work();
    if (track.pitchLfo.mode == kModulationSpread) {
        spreadDelays(total, start, track.pitchLfo.delay);
        track.pitchLfo.depthIndex = 1;
    } else if (track.pitchLfo.mode == kModulationOn) {
        // The pitch index runs one below that of the controller LFOs: -1 or 0 here against 0 or 1
        // there.
        track.pitchLfo.depthIndex = track.pitchLfo.depthMode == 1 ? -1 : 0;
    }
    for (size_t b = 0; b < 4; ++b) {
        if (track.ctrlLfo[b].mode == kModulationSpread) {
            spreadDelays(total, start, track.ctrlLfo[b].delay);
            track.ctrlLfo[b].depthIndex = 1;
        } else if (track.ctrlLfo[b].mode == kModulationOn) {
            track.ctrlLfo[b].depthIndex = track.ctrlLfo[b].depthMode == 1 ? 0 : 1;
        }
    }
}

void restartPitchLfo(TrackRef t) {
    TrackWork& track = t.work();
    if ((track.trackFlags & kPitchLfoRestartPending) == 0) return;
    if (track.pitchLfo.mode == kModulationOff) {
        // The pending flag stays set while the LFO is off, so a later call can still restart it
        // once a mode is chosen.
        track.pitchLfo.depthIndex = -1;
        return;
    }
    if (!steppedMode(track)) {
        startPitchLfoWave(t);
    } else if (track.pitchLfo.delay[0] != 0 || track.pitchLfo.mode == kModulationSpread) {
        // Spread mode starts at its first depth; otherwise the wheel rests at 0 until the delay is
        // over. Without a delay nothing is sent here, as the first stage follows directly.
        uint8_t value =
            track.pitchLfo.mode == kModulationSpread ? controllerValue(track.pitchLfo.depth[0]) : 0;
        sendModulationWheel(t, value);
    }
    // continueLfosAtTie tests this flag right after the restart, and clearing it keeps the delays
    // just set from being changed.
    track.pitchLfo.flags &= static_cast<uint8_t>(~kLfoProduced);
    track.trackFlags &= static_cast<uint8_t>(~kPitchLfoRestartPending);
    if (track.pitchLfo.depthMode == 1) {
        track.pitchLfo.depthIndex = -1;
    } else {
        track.pitchLfo.depthIndex = track.pitchLfo.mode == kModulationSpread ? 1 : 0;
    }
}

void startPitchLfoWave(TrackRef t) {
    TrackWork& track = t.work();
    // The bend left by the previous wave is taken away for the time of the delay. Without a delay
    // that extra message is saved.
    if (track.pitchLfo.delay[0] != 0) {
        track.pitchLfo.value = 0;
        sendBend(t);
    }
    PitchModulation& m = track.pitchLfo;
    m.increment = clampToInt32(startIncrement(kPitchKind, shapeContext(t.c), m, m.depth[0]));
    scheduleFirstStep(track.pitchLfo, t.c.currentTick, track.ticksSinceNoteOn);
    track.pitchLfo.value = 0;
}

void stepPitchLfo(TrackRef t) {
    TrackWork& track = t.work();
    if (track.pitchLfo.mode == kModulationOff || (track.effectFlags & kPitchLfoFollowsNotes) == 0)
        return;
    if (steppedMode(track)) {
        stepStages(t, track);
    } else {
        stepWave(t, track);
    }
}

void switchOffPitchLfo(TrackRef t) {
    TrackWork& track = t.work();
    if (steppedMode(track)) {
        // Whatever the LFO last sent would otherwise stay in force on the channel, so its share is
        // returned to 0 on the output it was using.
        sendModulationWheel(t, 0);
        return;
    }
    track.pitchLfo.value = 0;
    sendBend(t);
}
