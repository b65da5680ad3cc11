/*
 * Turns a note or rest from the track data into MIDI events and ends the note once its gate runs
 * out. notePath decodes the bytes and hands them to playNote, directly or through portamentoNote,
 * which first prepares a glide. playNote picks a slot, decides whether the event continues a sound
 * or starts one, and finishes in closeNoteCommand, which sets up the auto-bend and stores the key.
 * expireGates later works on the same slots, so a release has to keep the slot and soundingCount
 * in step. Bends, controllers and programs are written before the note-on they belong to.
 */
#include "convert/track/notes.h"

#include <algorithm>
#include <bit>

#include "base/texts.h"
#include "convert/conversion_texts.h"
#include "convert/shortcuts/slot_lanes.h"
#include "convert/track/ctrl_lfo.h"
#include "convert/track/emitters.h"
#include "convert/track/pitch_lfo.h"
#include "smf/status.h"
#include "zmd/container.h"

namespace {

// The data gives gates as unsigned words, but the slots keep them as int16_t: these two become
// -32768 and -1. With -2 for a chord member, the special gates are negative and so differ from a
// gate that has counted down to 0.
constexpr uint16_t kTieGate = 0x8000;
constexpr uint16_t kHeldGate = 0xFFFF;
constexpr int16_t kChordMemberGate = -2;

// Inlined where it is used: as a call it spent more on saving and restoring
// registers around the writer than on the note itself.
[[gnu::always_inline]] inline void noteEvent(TrackRef t, uint8_t status, uint8_t key,
                                             uint8_t velocity) {
    writeChannelMessage(t.events(), t.c.currentTick, status, key, velocity);
}

// 0x80 means the track's velocity, lower bytes are absolute, and higher ones are relative to 0xC0.
// With a track velocity of 100, 0xC5 gives 105, while 0xE4 gives 136, which has bit 7 set and
// becomes 127. A sum below 0 wraps into bit 7 too; the direction of the offset tells the two
// apart.
uint8_t resolveVelocity(const TrackWork& track, uint8_t byte) {
    if (byte == 0x80) return track.velocity;
    if (byte < 0x80) return byte;
    uint8_t v = static_cast<uint8_t>(track.velocity + (byte - 0xC0));
    if ((v & 0x80) != 0) v = byte > 0xC0 ? 127 : 0;
    return v;
}

// The note-offs written when a gate runs out honour -r together with @R.
void releaseSlot(TrackRef t, int slot) {
    TrackWork& track = t.work();
    if (!(track.noKeyOff != 0 && t.c.options.keyOffSuppress != 0))
        noteEvent(t, kNoteOn, track.slots.key[static_cast<size_t>(slot)], 0);
    // The count drops even when the note-off is suppressed. The slot's key is left as it is,
    // because expireGates still compares it with lastKey before marking it free.
    track.slots.velocity[static_cast<size_t>(slot)] |= 0x80;
    track.soundingCount = static_cast<uint8_t>(track.soundingCount - 1);
}

// The length of an auto-bend over a note of step s; it is kept as a 16-bit count.
int16_t autoBendLength(const TrackWork& track, int32_t step) {
    if (track.glide.autoBendTime > 0) return track.glide.autoBendTime;
    int64_t length = int64_t{step} - track.glide.autoBendDelay;
    if (track.glide.autoBendTime == 0) {
        if (length == 0) length = step != 0 ? step : 1;
        return static_cast<int16_t>(length);
    }
    // A negative time shortens the bend from its end. Step 48, delay 8 and time -10 give 30 ticks;
    // time -50 would give -10, so the full 40 are used instead.
    int64_t shortened = length + track.glide.autoBendTime;
    return static_cast<int16_t>(shortened > 0 ? shortened : length);
}

// (difference << 16) / length in the driver's 32-bit arithmetic; a length of
// 0 gives no step, so that the glide never moves.
int32_t glideStep(int32_t difference, int32_t length) {
    if (length == 0) return 0;
    // The shift is done unsigned so that it wraps instead of overflowing, and the division in 64
    // bits because -2^31 / -1 does not fit in 32. A difference of 100 over 48 ticks gives 136533,
    // in units of 1/65536.
    int64_t shifted = static_cast<int32_t>(static_cast<uint32_t>(difference) << 16);
    return static_cast<int32_t>(shifted / length);
}

// Notes slurred with held gates are one sound: the auto-bend spans them all.
int32_t slurredStep(Conversion& c, const TrackWork& track, int32_t step) {
    // Wraps modulo 2^32: a hostile chain of held notes may sum past 2^31.
    uint32_t total = static_cast<uint32_t>(step);
    // notePath has already read this note's velocity byte, so cmdPtr stands on the next command.
    // The scan moves a copy and leaves the track's position alone.
    ZPos p = track.cmdPtr;
    while (readU8(c.zbuf, p) < 0x80) {
        ++p;
        uint16_t nextStep = 0;
        uint16_t nextGate = 0;
        p += readStepLength(c.zbuf, p, nextStep);
        p += readStepLength(c.zbuf, p, nextGate);
        ++p;  // velocity
        if (nextGate != kHeldGate) break;
        total += nextStep;
        // A held note of another length still counts but ends the scan: step 48 followed by held
        // notes of 48 and 24 gives 120, whatever comes after. A note whose gate is not held adds
        // nothing.
        if (nextStep != step) break;
    }
    return static_cast<int32_t>(total);
}

void continueLfosAtTie(TrackRef t, TrackWork& track, uint16_t step, bool isNote) {
    if ((track.effectFlags & kEffectsOfNote) != 0) {
        // The stages of the new step are counted from the original note-on, since the sound goes
        // on and ticksSinceNoteOn is not reset at a tie.
        spreadLfoStages(t, static_cast<int16_t>(step), track.ticksSinceNoteOn);
        if ((track.trackFlags & kPitchLfoRestartPending) != 0)
            track.pitchLfo.delay[0] = track.ticksSinceNoteOn;
        restartPitchLfo(t);
        // restartPitchLfo clears kLfoProduced when it restarts, so this applies only to an LFO
        // that was left running. In spread mode the next stage point is moved to the largest
        // 16-bit value.
        if ((track.pitchLfo.flags & kLfoProduced) != 0) {
            track.pitchLfo.delay[0] = track.ticksSinceNoteOn;
            if (track.pitchLfo.mode == kModulationSpread) track.pitchLfo.delay[1] = 0x7FFF;
        }
    }
    for (int b = 0; b < 4; ++b) {
        size_t block = static_cast<size_t>(b);
        uint8_t flags = track.ctrlLfo[block].flags;
        bool restartAtTie = (flags & kLfoRestartAtTies) != 0 &&
                            ((flags & kLfoRestartAtRests) != 0 || isNote) &&
                            (track.effectFlags & kCtrlLfosFollowNotes) != 0;
        // A pending restart is carried out here even for a rest. It also sets kCtrlLfosFollowNotes
        // for the whole track, so the restartAtTie test of the blocks after it can then succeed.
        if ((flags & kLfoRestartPending) != 0 || restartAtTie) {
            track.ctrlLfo[block].delay[0] = track.ticksSinceNoteOn;
            track.effectFlags |= kCtrlLfosFollowNotes;
            restartCtrlLfo(t, b);
        }
        if ((track.ctrlLfo[block].flags & kLfoProduced) != 0) {
            track.ctrlLfo[block].delay[0] = track.ticksSinceNoteOn;
            if (track.ctrlLfo[block].mode == kModulationSpread)
                track.ctrlLfo[block].delay[1] = 0x7FFF;
        }
    }
}

void startLfosAtNote(TrackRef t, TrackWork& track, uint16_t step) {
    track.effectFlags |= kEffectsOfNote;
    spreadLfoStages(t, static_cast<int16_t>(step), 0);
    track.legatoBend = 0;
    // This has to follow spreadLfoStages, which in spread mode writes its start of 0 into delay[0]
    // and would wipe out the key delay.
    track.pitchLfo.delay[0] = track.pitchLfo.keyDelay;
    track.trackFlags |= kPitchLfoRestartPending;
    for (size_t b = 0; b < 4; ++b) {
        track.ctrlLfo[b].delay[0] = track.ctrlLfo[b].keyDelay;
        if ((track.ctrlLfo[b].flags & kLfoRestartAtNotes) != 0)
            track.ctrlLfo[b].flags |= kLfoRestartPending;
    }
    if (track.glide.autoBendFlags != 0)
        track.glide.autoBendFlags &= static_cast<uint8_t>(~kNoNoteSounding);
    if (track.bendBase != track.lastBend) {
        // During a portamento the slide offset was set by portamentoNote as the glide's starting
        // point, so it must survive; otherwise the rest of an earlier slide is dropped before the
        // bend goes out.
        if (track.glide.portaActive == 0) {
            track.glide.slideOffset = 0;
            track.legatoBend = 0;
        }
        putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
    }
}

void updateCtrlLfosAtEvent(TrackRef t, TrackWork& track, bool isNote) {
    if (!anyCtrlLfoOn(track)) return;
    ControllerSums sums;
    bool cleared = false;
    for (int b = 0; b < 4; ++b) {
        size_t block = static_cast<size_t>(b);
        if (track.ctrlLfo[block].mode == kModulationOff) continue;
        uint8_t flags = track.ctrlLfo[block].flags;
        if ((flags & kLfoRestartPending) != 0 && ((flags & kLfoRestartAtRests) != 0 || isNote)) {
            // The note is counted even when the LFOs do not follow notes and the restart itself is
            // left out.
            if ((track.effectFlags & kCtrlLfosFollowNotes) != 0) restartCtrlLfo(t, b);
            track.ctrlLfo[block].noteCount =
                static_cast<int16_t>(track.ctrlLfo[block].noteCount + 1);
        }
        // Every running block takes its step at the event; the values are
        // sent only when a block asks for updates at notes (or at rests).
        if ((track.ctrlLfo[block].flags & (isNote ? kLfoSendAtNotes : kLfoSendAtRests)) != 0 &&
            !cleared) {
            clearControllerSums(sums);
            cleared = true;
        }
        ctrlLfoOutput(t, b, sums);
        advanceCtrlLfoWave(t, b);
    }
    if (cleared) sendControllerSums(t, sums);
}

void sendKeySplitProgram(TrackRef t, TrackWork& track, uint8_t key) {
    // The first matching range wins, and a low key of -1 ends the list. A bank word of 129 is sent
    // as MSB 1, LSB 1.
    for (const KeySplitEntry& entry : track.keySplit) {
        if (entry.lowKey == -1) return;
        if (entry.lowKey <= key && key <= entry.highKey) {
            // The bank word holds MSB * 128 + LSB; a word of 0x4000 or more
            // would give an MSB beyond a data byte, which is sent as 127 as
            // the bank-select command does.
            uint16_t bank = static_cast<uint16_t>(entry.bank);
            uint8_t msb = static_cast<uint8_t>(std::min(bank >> 7, 0x7F));
            uint8_t lsb = static_cast<uint8_t>(bank & 0x7F);
            int16_t program = static_cast<int16_t>(entry.program & 0x7F);
            // A difference in any one of the three sends both messages, because a MIDI bank select
            // takes effect only with the program change after it.
            if (msb != track.lastBankMsb || lsb != track.lastBankLsb ||
                program != track.lastProgram) {
                putBank(t.events(), track, t.c.currentTick, msb, lsb, false);
                putProgram(t.events(), track, t.c.currentTick, static_cast<uint16_t>(program));
            }
            return;
        }
    }
}

void closeNoteCommand(TrackWork& track, bool isNote, uint8_t key, int32_t step) {
    if (!isNote) {
        track.glide.autoBendFlags |= kNoNoteSounding;
        track.lastKey = 1;
        return;
    }
    // The step passed in may be the slurred sum from playNote, so that one bend covers the whole
    // chain of held notes.
    if ((track.glide.autoBendFlags & kAutoBendOn) != 0) {
        track.glide.autoBendTicks = autoBendLength(track, step);
        track.glide.slideStep =
            glideStep(track.glide.autoBendTarget - track.bendBase, track.glide.autoBendTicks);
        track.glide.slideOffset = 0;
    }
    track.lastKey = static_cast<uint8_t>(key + track.transpose);
    // Clearing the top bit arms a portamento mode that was set with it. A mode of 0x81 is
    // negative, so notePath plays the first note plainly; here it becomes 1 and the next note
    // glides. A rest returns earlier and leaves it waiting.
    track.glide.portaMode = static_cast<int8_t>(track.glide.portaMode & 0x7F);
}

}  // namespace

int16_t bendTable(int32_t index) {
    index = std::clamp(index, 0, 24);
    // Index 12 is no bend and 14 is two semitones up. The outer clamp keeps the result within the
    // signed 14-bit range of a MIDI pitch bend.
    return static_cast<int16_t>(std::clamp((index - 12) * kBendPerSemitone, -8192, 8191));
}

int findTiedSlot(const TrackWork& track, bool fast) {
    // -32768 is kTieGate as the slots store it. The result is negative when no slot is tied.
    return slot_lanes::firstOf(slot_lanes::slotsWithGate(track.slots, -32768, fast));
}

namespace {

void markIfNoNoteSounds(TrackWork& track, bool fast) {
    if (track.waitTicks != 0) return;
    if (slot_lanes::longestGate(track.slots, fast) <= 0)
        track.glide.autoBendFlags |= kNoNoteSounding;
}

}  // namespace

// The slots are taken in order. Releasing one changes no other slot's gate,
// and the chord members it frees have gates that are not 0, so the slots
// due can be found before the first is released.
void expireGates(TrackRef t) {
    TrackWork& track = t.work();
    const NoteSlots& slots = track.slots;
    const bool fast = t.c.options.limits.shortcuts;
    bool chordReleased = false;
    uint32_t due = slot_lanes::dueSlots(slots, fast);
    for (; due != 0; due &= due - 1) {
        int slot = std::countr_zero(due);
        size_t s = static_cast<size_t>(slot);
        releaseSlot(t, slot);
        // Chord members have no gate time of their own and end with the last note struck. For a
        // chord of 60, 64 and 67 where only 67 carries a real gate, lastKey is 67 and its release
        // frees the other two.
        if (track.slots.key[s] == track.lastKey && !chordReleased) {
            // A released member keeps its gate of -2, so the free slots must be masked out or it
            // would be released a second time.
            uint32_t members = slot_lanes::slotsWithGate(slots, kChordMemberGate, fast) &
                               ~slot_lanes::freeSlots(slots, fast);
            for (; members != 0; members &= members - 1) {
                int member = std::countr_zero(members);
                releaseSlot(t, member);
                track.slots.key[static_cast<size_t>(member)] |= 0x80;
                chordReleased = true;
            }
        }
        // The top bit marks the slot as free. It is set last because both the note-off and the
        // comparison with lastKey need the plain key.
        track.slots.key[s] |= 0x80;
    }
    markIfNoNoteSounds(track, t.c.options.limits.shortcuts);
}

void expireDueGates(TrackRef t) {
    TrackWork& track = t.work();
    // The plain rule looks at the slots in every service: without the
    // shortcuts the flag is never cleared.
    if (track.shortcuts.gateRanOut) {
        expireGates(t);
    } else {
        markIfNoNoteSounds(track, true);  // only with the shortcuts on
    }
}

void playNote(TrackRef t, uint8_t key, uint16_t step, uint16_t gate, uint8_t velocityByte) {
    TrackWork& track = t.work();
    bool isNote = key < 0x80;
    // In these versions a one-tick step with a gate of 0 or 1 is a tie.
    if (zmsVersionOf(t.c) < 3 && gate < kTieGate && step == 1 && gate <= step) gate = kTieGate;
    int32_t shifted = key + track.transpose;
    bool bendInTie = (track.trackFlags & kTieKeyChangeBends) != 0;
    const bool fast = t.c.options.limits.shortcuts;
    // A note that does not bend into its tie never looks at the tied slot.
    int tied = !isNote || bendInTie ? findTiedSlot(track, fast) : -1;

    int slot = -1;
    bool continued = false;
    if (isNote) {
        // With bends in ties, a new key joins the tied slot whatever key sounds there; failing
        // that, only the same key with a special gate is continued. In the other case the same key
        // continues with any gate.
        if (bendInTie && gate != kHeldGate) {
            slot = tied >= 0
                       ? tied
                       : slot_lanes::firstOf(slot_lanes::slotsWithKey(track.slots, shifted, fast) &
                                             slot_lanes::slotsWithNegativeGate(track.slots, fast));
        } else {
            slot = slot_lanes::firstOf(slot_lanes::slotsWithKey(track.slots, shifted, fast));
        }
        continued = slot >= 0;
        if (!continued) {
            // A single tied note in slot 0 gives way to a different key. Setting its gate to 0
            // makes it due, so expireGates writes the note-off before slot 0 is used again.
            if (track.soundingCount == 1 && track.slots.gate[0] == -32768 && !bendInTie) {
                track.slots.gate[0] = 0;
                expireGates(t);
                slot = 0;
            } else if (bendInTie && gate == kHeldGate && tied >= 0) {
                track.slots.gate[static_cast<size_t>(tied)] = 0;
                expireGates(t);
                slot = tied;
            } else {
                slot = slot_lanes::firstOf(slot_lanes::freeSlots(track.slots, fast));
            }
        }
        if (slot < 0) {
            remarkF(t.c.texts, texts::cantKeyOn, track.channelId);
            // Even without a free slot, lastKey and the auto-bend are updated, so the commands
            // that follow start from this note.
            closeNoteCommand(track, isNote, key, step);
            return;
        }
    } else if (tied >= 0) {
        // A rest inside a tie prolongs the tied sound instead of starting a silence.
        slot = tied;
        continued = true;
    } else {
        slot = 0;
        continued = track.lastKey == 0x81;
    }
    size_t s = static_cast<size_t>(slot);
    track.waitTicks = static_cast<int16_t>(step);

    uint8_t velocity = 0;
    if (isNote) {
        // A note with no step and a tie gate is struck together with the next one, so it becomes a
        // chord member that expireGates frees with the chord's last note.
        if (step == 0 && gate == kTieGate) gate = static_cast<uint16_t>(kChordMemberGate);
        if (!continued) track.slots.key[s] = static_cast<uint8_t>(shifted);
        track.slots.gate[s] = static_cast<int16_t>(gate);
        velocity = resolveVelocity(track, velocityByte);
    }

    int32_t effectiveStep = step;
    if (continued) {
        continueLfosAtTie(t, track, step, isNote);
        if (isNote && bendInTie) {
            // The slot keeps the key of its note-on, and the new pitch is reached by bending:
            // sounding key 60 and new key 62 give index 14, two semitones up.
            track.legatoBend = bendTable(shifted - track.slots.key[s] + 12);
            track.glide.slideOffset = 0;
            putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
        }
        if (isNote && velocity != (track.slots.velocity[s] & 0x7F)) {
            track.slots.velocity[s] = velocity;
            // Polyphonic key pressure carries the new velocity, as the note is not struck again.
            // It must name the key of the note-on, not the new one.
            noteEvent(t, 0xA0, track.slots.key[s], velocity);
        }
    } else {
        // The LFO restarts below read this count. While other notes sound it still runs from the
        // latest note-on, and it is reset for this note only after the note-on is written.
        if (isNote && track.soundingCount == 0) track.ticksSinceNoteOn = 0;
        if (isNote) {
            startLfosAtNote(t, track, step);
            if ((track.effectFlags & kPitchLfoFollowsNotes) != 0) restartPitchLfo(t);
        } else {
            track.effectFlags |= kEffectsOfRest;
        }
        updateCtrlLfosAtEvent(t, track, isNote);
        if (isNote) {
            if ((track.trackFlags & kKeySplitActive) != 0) sendKeySplitProgram(t, track, key);
            // Only the auto-bend length uses the slurred step; without it the
            // scan ahead (linear in the held notes that follow) is skipped.
            if (gate == kHeldGate && (track.glide.autoBendFlags & kAutoBendOn) != 0)
                effectiveStep = slurredStep(t.c, track, step);
            track.slots.velocity[s] = velocity;
            noteEvent(t, kNoteOn, track.slots.key[s], velocity);
            track.soundingCount = static_cast<uint8_t>(track.soundingCount + 1);
            track.ticksSinceNoteOn = 0;
        }
    }
    track.ticksSinceEvent = 0;
    closeNoteCommand(track, isNote, key, effectiveStep);
}

void portamentoNote(TrackRef t, int32_t mode, uint16_t step, uint16_t gate, uint8_t velocityByte,
                    uint8_t fromKey, uint8_t toKey) {
    TrackWork& track = t.work();
    int tied = findTiedSlot(track, t.c.options.limits.shortcuts);
    int32_t from = fromKey;
    if (mode == 2) {
        int32_t o = track.glide.slideOffset >> 16;
        // The offset is moved one unit away from 0 before the truncating division, so that a slide
        // one unit short of two semitones still counts as two.
        o = o > 0 ? o + 1 : o - 1;
        from += o / kBendPerSemitone;
    }
    track.glide.slideOffset = 0;
    // This also turns the auto-bend off; otherwise closeNoteCommand would overwrite the glide's
    // slideStep and slideOffset.
    track.glide.autoBendFlags = 0;
    track.glide.portaActive = track.glide.portaTicks < 0 ? -1 : 1;
    // A time of 0 fills the note: step 48 with delay 8 glides over 40 ticks.
    if (track.glide.portaTicks == 0)
        track.glide.portaTicks = static_cast<int16_t>(step - track.glide.portaDelay);
    // The glide is limited to an octave either way: 60 to 64 gives index 16, four semitones up.
    int32_t interval = std::clamp(toKey - (from & 0xFF) + 12, 0, 24);
    track.glide.slideStep = glideStep(bendTable(interval), track.glide.portaTicks);
    // The mode of the note that begins a tie is stored, and a stored mode above 0 overrides the
    // caller's for notes inside the tie.
    if (tied < 0) {
        track.glide.portaTieMode = static_cast<int8_t>(mode);
    } else if (track.glide.portaTieMode > 0) {
        mode = track.glide.portaTieMode;
    }
    if (mode > 0) {
        playNote(t, static_cast<uint8_t>(from), step, gate, velocityByte);
    } else {
        // Here the target key is struck at once, bent back to the starting pitch, and the glide
        // brings the bend to 0. With a mode above 0 the starting key is struck and bent towards
        // the target.
        track.glide.slideOffset =
            -static_cast<int32_t>(static_cast<uint32_t>(bendTable(interval)) << 16);
        putPitchBend(t.events(), t.c.bendCache, track, t.c.currentTick);
        playNote(t, toKey, step, gate, velocityByte);
    }
}

void notePath(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t key = readU8(t.c.zbuf, track.cmdPtr++);
    const bool fast = t.c.options.limits.shortcuts;
    if (findTiedSlot(track, fast) >= 0) track.glide.portaTieMode = 0;
    uint16_t step = 0;
    uint16_t gate = 0;
    track.cmdPtr += readStepLength(t.c.zbuf, track.cmdPtr, step);
    track.cmdPtr += readStepLength(t.c.zbuf, track.cmdPtr, gate);
    uint8_t velocityByte = 0x7F;
    // A rest has no velocity byte. For a note it must be read before playNote, because slurredStep
    // scans on from cmdPtr.
    if (key < 0x80) velocityByte = readU8(t.c.zbuf, track.cmdPtr++);
    track.glide.portaActive = 0;
    if (track.glide.portaMode > 0 && key < 0x80) {
        track.glide.portaDelay = track.glide.portaDelaySetting;
        // The settings are copied because portamentoNote replaces a time of 0 with a length that
        // suits only this note.
        track.glide.portaTicks = track.glide.portaTimeSetting;
        portamentoNote(t, 2, step, gate, velocityByte, track.lastKey, key);
    } else {
        playNote(t, key, step, gate, velocityByte);
    }
    // A rest with an ordinary gate ends what is still tied, held or waiting as a chord member:
    // those slots take over its gate and then run out like normal notes. Free slots are left out,
    // since they may still hold an old negative gate.
    if (key >= 0x80 && gate != kTieGate && gate != kHeldGate) {
        uint32_t tiedOrHeld = slot_lanes::slotsWithNegativeGate(track.slots, fast) &
                              ~slot_lanes::freeSlots(track.slots, fast);
        for (; tiedOrHeld != 0; tiedOrHeld &= tiedOrHeld - 1)
            track.slots.gate[static_cast<size_t>(std::countr_zero(tiedOrHeld))] =
                static_cast<int16_t>(gate);
    }
}
