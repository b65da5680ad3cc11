#include "convert/commands/debugcmd.h"

#include "base/texts.h"
#include "convert/conversion_texts.h"
#include "convert/track/emitters.h"
#include "convert/track_ref.h"
#include "smf/meta.h"

namespace {

// [do]: with -l256 the section start is marked for a sequencer (FF 7F 02 58
// 00; [loop] writes 58 01); with -l0 the output position and the delta that
// the next event would carry are kept, so that [loop] can drop the section.
void loopStartMark(TrackRef t, uint8_t length) {
    TrackWork& track = t.work();
    tovo::LoopMode mode = t.c.options.loopMode;
    if (mode == tovo::LoopMode::marked)
        writeMetaEvent(t.events(), t.c.currentTick, loopMarkEvent(kLoopStartMark));
    t.skip(length);
    track.loopMarkSeen = 1;
    track.loopCmdPtr = track.cmdPtr;
    if (mode == tovo::LoopMode::dropped) {
        WrittenMark mark = markWritten(t.events(), t.c.currentTick);
        track.loopOutPtr = mark.position;
        track.loopDelta = mark.delta;
    }
}

// [!] (kind 1) and [@] (kind 2): a cue point in the track, and the mark for
// the cutting of marked passages.
void cueMark(TrackRef t, uint8_t kind) {
    writeTextEvent(t.events(), t.c.currentTick, kCuePointMetaType, kind == 1 ? "[!]" : "[@]");
    t.c.debug.push_back(DebugMark{t.c.currentTick, t.number(), kind});
    if (static_cast<int32_t>(t.c.debug.size()) >= t.c.debugCapacity) {
        // The table grows with the song: it takes its share of the heap.
        trackedCharge(*t.c.memory,
                      int64_t{t.c.debugCapacity} * static_cast<int64_t>(sizeof(DebugMark)),
                      "debug tovo");
        t.c.debugCapacity *= 2;
        t.c.debug.reserve(static_cast<size_t>(t.c.debugCapacity));
    }
}

}  // namespace

// Sub-command, length byte, data. The length counts the data of [do] and of
// unknown sub-commands only; it is taken unsigned, so the pointer never
// moves backwards.
void debugCommand(TrackRef t) {
    uint8_t sub = t.next();
    uint8_t length = t.next();
    switch (sub) {
        case 0: break;
        case 1: loopStartMark(t, length); break;
        case 2:
        case 3: cueMark(t, static_cast<uint8_t>(sub - 1)); break;
        case 4: {
            uint8_t sf = t.next();
            uint8_t mi = t.next();
            std::optional<MetaEvent> key = keySignatureEvent(sf, mi, t.c.texts);
            if (key) writeConductorEvent(t.c, *key, "MTrkStart0 debugcmd");
            break;
        }
        case 5: {
            uint8_t numerator = t.next();
            uint8_t denominator = t.next();
            uint16_t signature = static_cast<uint16_t>(numerator << 8 | denominator);
            if (signature == t.c.song.timeSignature) break;
            t.c.song.timeSignature = signature;
            writeConductorEvent(t.c, timeSignatureEvent(t.c.song), "MTrkStart0 debugcmd");
            break;
        }
        default:
            remarkF(t.c.texts, texts::debugUnknown, static_cast<int>(static_cast<int8_t>(sub)));
            t.skip(length);
            break;
    }
}

MetaEvent timeSignatureEvent(const SongWork& song) {
    uint8_t denominator = static_cast<uint8_t>(song.timeSignature);
    uint8_t power = 0xFF;
    if (denominator != 0) {
        power = 0;
        while (denominator > 1) {
            denominator = static_cast<uint8_t>(denominator >> 1);
            ++power;
        }
    }
    return MetaEvent{kTimeSignatureMetaType,
                     4,
                     {static_cast<uint8_t>(song.timeSignature >> 8), power, 0x18, 0x08}};
}

std::optional<MetaEvent> keySignatureEvent(uint8_t sf, uint8_t mi, ConversionTexts& remarks) {
    if (!validKeySignature(sf, mi)) {
        remarkF(remarks, texts::keySignatureLeftOut, static_cast<int>(static_cast<int8_t>(sf)),
                static_cast<int>(mi));
        return std::nullopt;
    }
    return MetaEvent{kKeySignatureMetaType, 2, {sf, mi}};
}
