#include "convert/commands/debugcmd.h"

#include "base/texts.h"
#include "convert/commands/parameters.h"
#include "convert/conversion_texts.h"
#include "convert/track/emitters.h"
#include "smf/meta.h"

namespace {

// [do]: with -l256 the section start is marked for a sequencer (FF 7F 02 58
// 00; [loop] writes 58 01); with -l0 the output position and the delta that
// the next event would carry are kept, so that [loop] can drop the section.
void loopStartMark(Conversion& c, int32_t i, uint8_t length) {
    TrackWork& track = workOf(c, i);
    tovo::LoopMode mode = c.options.loopMode;
    if (mode == tovo::LoopMode::marked)
        writeMetaEvent(eventsOf(c, i), c.currentTick, loopMarkEvent(kLoopStartMark));
    skipBytes(c, track, length);
    track.loopMarkSeen = 1;
    track.loopCmdPtr = track.cmdPtr;
    if (mode == tovo::LoopMode::dropped) {
        WrittenMark mark = markWritten(eventsOf(c, i), c.currentTick);
        track.loopOutPtr = mark.position;
        track.loopDelta = mark.delta;
    }
}

// [!] (kind 1) and [@] (kind 2): a cue point in the track, and the mark for
// the cutting of marked passages.
void cueMark(Conversion& c, int32_t i, uint8_t kind) {
    writeTextEvent(eventsOf(c, i), c.currentTick, kCuePointMetaType, kind == 1 ? "[!]" : "[@]");
    c.debug.push_back(DebugMark{c.currentTick, i, kind});
    if (static_cast<int32_t>(c.debug.size()) >= c.debugCapacity) {
        // The table grows with the song: it takes its share of the heap.
        trackedCharge(*c.memory, int64_t{c.debugCapacity} * static_cast<int64_t>(sizeof(DebugMark)),
                      "debug tovo");
        c.debugCapacity *= 2;
        c.debug.reserve(static_cast<size_t>(c.debugCapacity));
    }
}

}  // namespace

// Sub-command, length byte, data. The length counts the data of [do] and of
// unknown sub-commands only; it is taken unsigned, so the pointer never
// moves backwards.
void debugCommand(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint8_t sub = nextByte(c, track);
    uint8_t length = nextByte(c, track);
    switch (sub) {
        case 0: break;
        case 1: loopStartMark(c, i, length); break;
        case 2:
        case 3: cueMark(c, i, static_cast<uint8_t>(sub - 1)); break;
        case 4: {
            uint8_t sf = nextByte(c, track);
            uint8_t mi = nextByte(c, track);
            std::optional<MetaEvent> key = keySignatureEvent(sf, mi, c.texts);
            if (key) writeConductorEvent(c, *key, "MTrkStart0 debugcmd");
            break;
        }
        case 5: {
            uint8_t numerator = nextByte(c, track);
            uint8_t denominator = nextByte(c, track);
            uint16_t signature = static_cast<uint16_t>(numerator << 8 | denominator);
            if (signature == c.song.timeSignature) break;
            c.song.timeSignature = signature;
            writeConductorEvent(c, timeSignatureEvent(c.song), "MTrkStart0 debugcmd");
            break;
        }
        default:
            remarkF(c.texts, texts::debugUnknown, static_cast<int>(static_cast<int8_t>(sub)));
            skipBytes(c, track, length);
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
