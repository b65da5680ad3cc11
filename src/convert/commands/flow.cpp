#include "convert/commands/flow.h"

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/loop_census.h"
#include "convert/commands/parameters.h"
#include "convert/conversion_texts.h"

void endOfData(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if (track.waitTicks > 0) return;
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

void cmdWait(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    track.waitTicks = static_cast<int16_t>(track.waitTicks + nextLength(c, track));
}

// A signal for a track that does not exist is dropped: no track waits for it.
void cmdSendSignal(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    int32_t target = (nextWord(c, track) + 1) & 0xFFFF;
    if (target < 1 || target > c.trackCount) return;
    TrackWork& other = workOf(c, target);
    if (other.playState == kTrackWaitsForSignal) {
        other.playState = kTrackRunning;
    } else if (other.playState != kTrackEnded) {
        other.playState = kTrackSignalled;
    }
    recountForLoop(c, target);
}

void cmdRepeatStart(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    writeU16(c.zbuf, track.cmdPtr + 2, 0);
    track.cmdPtr += 4;
}

// A repeat end without a target goes on behind its reference.
void cmdRepeatEnd(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos start = resolveBackward(c.zbuf, track.cmdPtr);
    if (start == kNoPosition) {
        track.cmdPtr += 4;
        return;
    }
    uint16_t count = readU16(c.zbuf, start);
    uint16_t counter = readU16(c.zbuf, start + 2);
    if (counter == count) {
        track.cmdPtr += 4;
        return;
    }
    writeU16(c.zbuf, start + 2, static_cast<uint16_t>(counter + 1));
    track.cmdPtr = start + 4;
}

// The compiler writes a measure number of four bytes behind this code; it is
// reported as unknown and its number skipped, so that it is not read as notes.
void cmdMeasureJump(Conversion& c, int32_t i) {
    cmdUnknown(c, i, kCmdMeasureJump);
    skipBytes(c, workOf(c, i), 4);
}

void cmdUnknown(Conversion& c, int32_t i, uint8_t opcode) {
    remarkF(c.texts, texts::unknownTrackCommand, i, opcode);
}

void cmdMessageOnly(Conversion& c, int32_t i, uint8_t opcode) {
    TrackWork& track = workOf(c, i);
    switch (opcode) {
        case kCmdPcmMode:
            skipBytes(c, track, 1);
            remarkF(c.texts, texts::pcmMode, i);
            break;
        case kCmdSlotSeparation:
            skipBytes(c, track, 1);
            remarkF(c.texts, texts::slotSeparation, i);
            break;
        case kCmdFmFeedback:
            skipBytes(c, track, 1);
            remarkF(c.texts, texts::fmFeedback, i);
            break;
        case kCmdOpmRegister:
        case kCmdOpmRegisterAlt:
            skipBytes(c, track, 2);
            remarkF(c.texts, texts::opmRegister, i);
            break;
        case kCmdGateRatio:
            remarkF(c.texts, texts::gateRatio, static_cast<int16_t>(nextWord(c, track)));
            break;
        default: break;
    }
}
