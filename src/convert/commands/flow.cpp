/*
 * Steers a track through its wait, its play state and its command pointer, and steps over commands
 * that only yield a remark. A repeat keeps its counter in the song image, right behind its count,
 * where the start resets it and the end advances it.
 */
#include "convert/commands/flow.h"

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/loop_census.h"
#include "convert/conversion_texts.h"
#include "convert/track_ref.h"

void endOfData(TrackRef t) {
    TrackWork& track = t.work();
    if (track.waitTicks > 0) return;
    // The wait becomes the longest gate still open: gates of 12 and 30 give 30. The pointer stays
    // put, so the end is met again after that wait, and the track ends once no gate is above 0.
    for (size_t slot = 0; slot < 16; ++slot) {
        if ((track.slots.key[slot] & 0x80) != 0) continue;
        if (track.slots.gate[slot] > track.waitTicks) {
            track.waitTicks = track.slots.gate[slot];
        } else if (track.slots.gate[slot] == -2) {
            track.slots.gate[slot] = 1;
        }
    }
    if (track.waitTicks <= 0) track.playState = kTrackEnded;
}

void cmdWait(TrackRef t) {
    TrackWork& track = t.work();
    track.waitTicks = static_cast<int16_t>(track.waitTicks + t.nextLength());
}

// A signal for a track that does not exist is dropped: no track waits for it.
void cmdSendSignal(TrackRef t) {
    // The word counts tracks from 0: 0 means track 1, while 0xFFFF wraps to 0 and is dropped
    // below.
    int32_t target = (t.nextWord() + 1) & 0xFFFF;
    if (target < 1 || target > t.c.trackCount) return;
    TrackWork& other = workOf(t.c, target);
    if (other.playState == kTrackWaitsForSignal) {
        other.playState = kTrackRunning;
    } else if (other.playState != kTrackEnded) {
        other.playState = kTrackSignalled;
    }
    // The loop census counts any state but kTrackRunning as finished, so its kept counts would go
    // stale without this.
    recountForLoop(trackRef(t.c, target));
}

void cmdRepeatStart(TrackRef t) {
    TrackWork& track = t.work();
    // Clearing the counter on entry lets an inner repeat run in full on each outer pass;
    // cmdRepeatEnd jumps behind this field, so it is not cleared between passes.
    writeU16(t.c.zbuf, track.cmdPtr + 2, 0);
    track.cmdPtr += 4;
}

// A repeat end without a target goes on behind its reference.
void cmdRepeatEnd(TrackRef t) {
    TrackWork& track = t.work();
    ZPos start = resolveBackward(t.c.zbuf, track.cmdPtr);
    if (start == kNoPosition) {
        track.cmdPtr += 4;
        return;
    }
    uint16_t count = readU16(t.c.zbuf, start);
    uint16_t counter = readU16(t.c.zbuf, start + 2);
    // The counter holds the jumps back already made, so a stored count of 2 plays the section
    // three times: 0 and 1 jump, 2 leaves.
    if (counter == count) {
        track.cmdPtr += 4;
        return;
    }
    writeU16(t.c.zbuf, start + 2, static_cast<uint16_t>(counter + 1));
    track.cmdPtr = start + 4;
}

// The compiler writes a measure number of four bytes behind this code; it is
// reported as unknown and its number skipped, so that it is not read as notes.
void cmdMeasureJump(TrackRef t) {
    cmdUnknown(t, kCmdMeasureJump);
    t.skip(4);
}

// Leaves the pointer alone; skipping parameters is up to the caller.
void cmdUnknown(TrackRef t, uint8_t opcode) {
    remarkF(t.c.texts, texts::unknownTrackCommand, t.number(), opcode);
}

void cmdMessageOnly(TrackRef t, uint8_t opcode) {
    switch (opcode) {
        case kCmdPcmMode:
            t.skip(1);
            remarkF(t.c.texts, texts::pcmMode, t.number());
            break;
        case kCmdSlotSeparation:
            t.skip(1);
            remarkF(t.c.texts, texts::slotSeparation, t.number());
            break;
        case kCmdFmFeedback:
            t.skip(1);
            remarkF(t.c.texts, texts::fmFeedback, t.number());
            break;
        case kCmdOpmRegister:
        case kCmdOpmRegisterAlt:
            t.skip(2);
            remarkF(t.c.texts, texts::opmRegister, t.number());
            break;
        case kCmdGateRatio:
            // Reading the word also skips it; this remark gets the signed value, not the track
            // number.
            remarkF(t.c.texts, texts::gateRatio, static_cast<int16_t>(t.nextWord()));
            break;
        default: break;
    }
}
