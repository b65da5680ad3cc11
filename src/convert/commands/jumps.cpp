#include "convert/commands/jumps.h"

#include "base/arith.h"
#include "base/texts.h"
#include "convert/commands/flow.h"
#include "convert/commands/loop_census.h"
#include "convert/commands/parameters.h"
#include "convert/conversion_texts.h"
#include "convert/shortcuts/kept_notes.h"
#include "smf/encode.h"
#include "smf/meta.h"
#include "smf/outbuf.h"

namespace {

constexpr uint8_t kFlagArmed = 0x80;
constexpr uint8_t kFlagTaken = 0x40;

// Steps over a 4-byte reference field, which must lie inside the image, and
// returns its position; it is resolved only when a jump uses it.
ZPos passReference(Conversion& c, TrackWork& track) {
    ZPos field = track.cmdPtr;
    readU32(c.zbuf, field);
    track.cmdPtr += 4;
    return field;
}

// A reference that resolves to none leaves the track where it is.
void jumpForward(Conversion& c, TrackWork& track, ZPos field) {
    ZPos target = resolveForward(c.zbuf, field);
    if (target != kNoPosition) track.cmdPtr = target;
}

void jumpToLoopStart(TrackWork& track) {
    if (track.loopCmdPtr != kNoPosition) track.cmdPtr = track.loopCmdPtr;
}

// -l0: everything written since the [do] mark goes, and so does the time in
// between: the next event carries the delta that was pending at [do] plus the
// time since [loop].
void dropLoopSection(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    dropWrittenSince(eventsOf(c, i), c.currentTick, WrittenMark{track.loopOutPtr, track.loopDelta});
    chunkRewritten(track);  // what the dropped section sounded is read back at the end
}

// -l256: the [loop] end marker, the counterpart of the [do] mark's.
void writeLoopEndMarker(Conversion& c, int32_t i) {
    writeMetaEvent(eventsOf(c, i), c.currentTick, loopMarkEvent(kLoopEndMark));
}

void startSongFadeOut(SongWork& song, int32_t speed) {
    song.fade.speed = static_cast<int16_t>(speed * 256);
    song.fade.level = 0x8000;
    song.fade.target = 0;
}

}  // namespace

// Given without a number (negative), -f means its default; a fade speed
// from 128 up would not fit the song fade's 16-bit speed; it fades at 127,
// the fastest that does.
int32_t loopFadeSpeed(const Options& options) {
    int32_t speed = options.fadeSpeed;
    if (speed < 0) return 20;
    if (speed > 127) return 127;
    return speed;
}

void cmdArmFlag(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos flag = resolveForward(c.zbuf, passReference(c, track));
    if (flag != kNoPosition)
        writeU8(c.zbuf, flag, static_cast<uint8_t>(readU8(c.zbuf, flag) | kFlagArmed));
}

// The first 0xD3 a track executes also marks the track, for 0xD4.
void cmdJumpOnce(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos flagPos = track.cmdPtr;
    uint8_t flag = nextByte(c, track);
    ZPos field = passReference(c, track);
    if (track.repeatPtr == kNoPosition) track.repeatPtr = track.cmdPtr;
    if ((flag & kFlagArmed) == 0 || (flag & kFlagTaken) != 0) return;
    writeU8(c.zbuf, flagPos, static_cast<uint8_t>(flag | kFlagTaken));
    jumpForward(c, track, field);
}

void cmdJumpWhenArmed(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos flagPos = track.cmdPtr;
    uint8_t flag = nextByte(c, track);
    ZPos field = passReference(c, track);
    if ((flag & kFlagArmed) != 0) {
        writeU8(c.zbuf, flagPos, static_cast<uint8_t>(flag | kFlagTaken));
        jumpForward(c, track, field);
    } else if (track.repeatPtr != kNoPosition) {
        jumpForward(c, track, field);
    }
}

// Selector 0xFFFF calls into the first track's data; the call keeps one
// return position, no stack. When the first track has no data there is
// nothing to call and the track goes on.
void cmdCall(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint16_t selector = nextWord(c, track);
    uint32_t offset = nextLong(c, track);
    track.returnPtr = track.cmdPtr;
    if (selector != 0xFFFF) return;
    ZPos base = trackAt(c, 1).info.data;
    if (base == kNoPosition) return;
    ZPos target = base + static_cast<ZPos>(offset);
    if (!insideImage(c.zbuf, target)) failOutsideImage(target);
    track.cmdPtr = target;
}

// A return with no call before it ends the track as the end command does:
// the track stays on this command until its last note has sounded.
void cmdReturn(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    if (track.returnPtr != kNoPosition) {
        track.cmdPtr = track.returnPtr;
        return;
    }
    track.cmdPtr -= 1;
    endOfData(c, i);
    if (track.playState == kTrackEnded) remarkF(c.texts, texts::returnWithoutCall, i);
}

// The section behind the command is played on one pass of the repeat only.
// The pass number is unsigned and the counter signed, so that pass numbers
// from 0x8000 up never match. Without a counter the section is played.
void cmdPassBranch(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint16_t pass = nextWord(c, track);
    ZPos counterField = passReference(c, track);
    ZPos skipField = passReference(c, track);
    ZPos counterPos = resolveBackward(c.zbuf, counterField);
    if (counterPos == kNoPosition) return;
    int32_t counter = static_cast<int16_t>(readU16(c.zbuf, counterPos));
    if (counter != static_cast<int32_t>(pass)) jumpForward(c, track, skipField);
}

// On the last pass of the repeat (counter = count) the track leaves it.
// Without a counter the track goes on.
void cmdLastPassExit(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos counterField = passReference(c, track);
    ZPos exitField = passReference(c, track);
    ZPos counterPos = resolveBackward(c.zbuf, counterField);
    if (counterPos == kNoPosition) return;
    int16_t count = static_cast<int16_t>(readU16(c.zbuf, counterPos - 2));
    int16_t counter = static_cast<int16_t>(readU16(c.zbuf, counterPos));
    if (count == counter) jumpForward(c, track, exitField);
}

// The compiler leaves a list of words ended by 0 behind [loop]; they carry
// nothing the conversion uses. A [loop] right behind its [do] encloses
// nothing: going round it would never let time pass, so when the section is
// expanded the track goes on behind it and takes no part in the expansion.
void cmdLoop(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    ZPos start = track.cmdPtr - 1;
    while (nextLong(c, track) != 0) {
    }
    // The track usually jumps back from here, so the tick loop cannot see
    // how far the list ran: its bytes are counted as work here.
    c.workDone += track.cmdPtr - start;
    bool expanded = c.options.loopMode == tovo::LoopMode::repeat;
    if (expanded && track.loopMarkSeen != 0 && track.loopCmdPtr == start) return;
    loopEnd(c, i);
}

void loopEnd(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    SongWork& song = c.song;
    if (track.loopMarkSeen == 0) {
        remarkF(c.texts, texts::loopWithoutDo, i);
        return;
    }
    int32_t passes = loopPasses(c.options);
    int32_t fade = loopFadeSpeed(c.options);
    if (tracksDoneWithLoop(c, i) == c.trackCount && passes >= track.loopMarkSeen &&
        song.loopLeadTrack == 0)
        song.loopLeadTrack = static_cast<int16_t>(i);

    if (c.options.loopMode == tovo::LoopMode::dropped) {
        dropLoopSection(c, i);
        return;
    }
    if (c.options.loopMode == tovo::LoopMode::marked) {
        writeLoopEndMarker(c, i);
        return;
    }
    // Every track goes round again as long as a fade-out will end the song;
    // the lead track's last pass starts that fade-out.
    if (song.loopLeadTrack == i && passes == track.loopMarkSeen) {
        if (fade != 0) {
            startSongFadeOut(song, fade);
            jumpToLoopStart(track);
        }
    } else if (fade != 0) {
        jumpToLoopStart(track);
    }
    if (track.loopMarkSeen < kMaxLoopMark) ++track.loopMarkSeen;
}
