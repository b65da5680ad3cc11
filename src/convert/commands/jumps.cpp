#include "convert/commands/jumps.h"

#include "base/arith.h"
#include "base/texts.h"
#include "convert/commands/flow.h"
#include "convert/commands/loop_census.h"
#include "convert/conversion_texts.h"
#include "convert/shortcuts/kept_notes.h"
#include "convert/track_ref.h"
#include "smf/encode.h"
#include "smf/meta.h"
#include "smf/outbuf.h"

namespace {

constexpr uint8_t kFlagArmed = 0x80;
constexpr uint8_t kFlagTaken = 0x40;

// Steps over a 4-byte reference field, which must lie inside the image, and
// returns its position; it is resolved only when a jump uses it.
ZPos passReference(TrackRef t) {
    ZPos field = t.work().cmdPtr;
    readU32(t.c.zbuf, field);
    t.work().cmdPtr += 4;
    return field;
}

// A reference that resolves to none leaves the track where it is.
void jumpForward(TrackRef t, ZPos field) {
    ZPos target = resolveForward(t.c.zbuf, field);
    if (target != kNoPosition) t.work().cmdPtr = target;
}

void jumpToLoopStart(TrackWork& track) {
    if (track.loopCmdPtr != kNoPosition) track.cmdPtr = track.loopCmdPtr;
}

// -l0: everything written since the [do] mark goes, and so does the time in
// between: the next event carries the delta that was pending at [do] plus the
// time since [loop].
void dropLoopSection(TrackRef t) {
    TrackWork& track = t.work();
    dropWrittenSince(t.events(), t.c.currentTick, WrittenMark{track.loopOutPtr, track.loopDelta});
    chunkRewritten(track);  // what the dropped section sounded is read back at the end
}

// -l256: the [loop] end marker, the counterpart of the [do] mark's.
void writeLoopEndMarker(TrackRef t) {
    writeMetaEvent(t.events(), t.c.currentTick, loopMarkEvent(kLoopEndMark));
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

void cmdArmFlag(TrackRef t) {
    ZPos flag = resolveForward(t.c.zbuf, passReference(t));
    if (flag != kNoPosition)
        writeU8(t.c.zbuf, flag, static_cast<uint8_t>(readU8(t.c.zbuf, flag) | kFlagArmed));
}

// The first 0xD3 a track executes also marks the track, for 0xD4.
void cmdJumpOnce(TrackRef t) {
    TrackWork& track = t.work();
    ZPos flagPos = track.cmdPtr;
    uint8_t flag = t.next();
    ZPos field = passReference(t);
    if (track.repeatPtr == kNoPosition) track.repeatPtr = track.cmdPtr;
    if ((flag & kFlagArmed) == 0 || (flag & kFlagTaken) != 0) return;
    writeU8(t.c.zbuf, flagPos, static_cast<uint8_t>(flag | kFlagTaken));
    jumpForward(t, field);
}

void cmdJumpWhenArmed(TrackRef t) {
    TrackWork& track = t.work();
    ZPos flagPos = track.cmdPtr;
    uint8_t flag = t.next();
    ZPos field = passReference(t);
    if ((flag & kFlagArmed) != 0) {
        writeU8(t.c.zbuf, flagPos, static_cast<uint8_t>(flag | kFlagTaken));
        jumpForward(t, field);
    } else if (track.repeatPtr != kNoPosition) {
        jumpForward(t, field);
    }
}

// Selector 0xFFFF calls into the first track's data; the call keeps one
// return position, no stack. When the first track has no data there is
// nothing to call and the track goes on.
void cmdCall(TrackRef t) {
    TrackWork& track = t.work();
    uint16_t selector = t.nextWord();
    uint32_t offset = t.nextLong();
    track.returnPtr = track.cmdPtr;
    if (selector != 0xFFFF) return;
    ZPos base = trackAt(t.c, 1).info.data;
    if (base == kNoPosition) return;
    ZPos target = base + static_cast<ZPos>(offset);
    if (!insideImage(t.c.zbuf, target)) failOutsideImage(target);
    track.cmdPtr = target;
}

// A return with no call before it ends the track as the end command does:
// the track stays on this command until its last note has sounded.
void cmdReturn(TrackRef t) {
    TrackWork& track = t.work();
    if (track.returnPtr != kNoPosition) {
        track.cmdPtr = track.returnPtr;
        return;
    }
    track.cmdPtr -= 1;
    endOfData(t);
    if (track.playState == kTrackEnded) remarkF(t.c.texts, texts::returnWithoutCall, t.number());
}

// The section behind the command is played on one pass of the repeat only.
// The pass number is unsigned and the counter signed, so that pass numbers
// from 0x8000 up never match. Without a counter the section is played.
void cmdPassBranch(TrackRef t) {
    uint16_t pass = t.nextWord();
    ZPos counterField = passReference(t);
    ZPos skipField = passReference(t);
    ZPos counterPos = resolveBackward(t.c.zbuf, counterField);
    if (counterPos == kNoPosition) return;
    int32_t counter = static_cast<int16_t>(readU16(t.c.zbuf, counterPos));
    if (counter != static_cast<int32_t>(pass)) jumpForward(t, skipField);
}

// On the last pass of the repeat (counter = count) the track leaves it.
// Without a counter the track goes on.
void cmdLastPassExit(TrackRef t) {
    ZPos counterField = passReference(t);
    ZPos exitField = passReference(t);
    ZPos counterPos = resolveBackward(t.c.zbuf, counterField);
    if (counterPos == kNoPosition) return;
    int16_t count = static_cast<int16_t>(readU16(t.c.zbuf, counterPos - 2));
    int16_t counter = static_cast<int16_t>(readU16(t.c.zbuf, counterPos));
    if (count == counter) jumpForward(t, exitField);
}

// The compiler leaves a list of words ended by 0 behind [loop]; they carry
// nothing the conversion uses. A [loop] right behind its [do] encloses
// nothing: going round it would never let time pass, so when the section is
// expanded the track goes on behind it and takes no part in the expansion.
void cmdLoop(TrackRef t) {
    TrackWork& track = t.work();
    ZPos start = track.cmdPtr - 1;
    while (t.nextLong() != 0) {
    }
    // The track usually jumps back from here, so the tick loop cannot see
    // how far the list ran: its bytes are counted as work here.
    t.c.workDone += track.cmdPtr - start;
    bool expanded = t.c.options.loopMode == tovo::LoopMode::repeat;
    if (expanded && track.loopMarkSeen != 0 && track.loopCmdPtr == start) return;
    loopEnd(t);
}

void loopEnd(TrackRef t) {
    TrackWork& track = t.work();
    SongWork& song = t.c.song;
    if (track.loopMarkSeen == 0) {
        remarkF(t.c.texts, texts::loopWithoutDo, t.number());
        return;
    }
    int32_t passes = loopPasses(t.c.options);
    int32_t fade = loopFadeSpeed(t.c.options);
    if (tracksDoneWithLoop(t) == t.c.trackCount && passes >= track.loopMarkSeen &&
        song.loopLeadTrack == 0)
        song.loopLeadTrack = static_cast<int16_t>(t.number());

    if (t.c.options.loopMode == tovo::LoopMode::dropped) {
        dropLoopSection(t);
        return;
    }
    if (t.c.options.loopMode == tovo::LoopMode::marked) {
        writeLoopEndMarker(t);
        return;
    }
    // Every track goes round again as long as a fade-out will end the song;
    // the lead track's last pass starts that fade-out.
    if (song.loopLeadTrack == t.number() && passes == track.loopMarkSeen) {
        if (fade != 0) {
            startSongFadeOut(song, fade);
            jumpToLoopStart(track);
        }
    } else if (fade != 0) {
        jumpToLoopStart(track);
    }
    if (track.loopMarkSeen < kMaxLoopMark) ++track.loopMarkSeen;
}
