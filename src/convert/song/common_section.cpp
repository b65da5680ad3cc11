#include "convert/song/common_section.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/fatal.h"
#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/debugcmd.h"
#include "convert/commands/tempo.h"
#include "convert/conversion_texts.h"
#include "convert/song/tick_loop.h"
#include "convert/track/emitters.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/writer.h"
#include "zmd/voice.h"
#include "zmd/wave.h"

namespace {

// Before every command the conductor keeps this much room free, for the
// events one command writes; a longer message grows the buffer as it is written.
constexpr int32_t kCommonReserve = 4096;
constexpr int32_t kCommonGrowth = 16384;
// Item blocks nest only a level or two in real data; the limit keeps a
// broken file from nesting them until the stack runs out.
constexpr int kMaxItemDepth = 64;
// The body of an exclusive message is counted in a signed 16-bit word.
constexpr uint32_t kLongestExclusive = 0x8000;

// The conductor chunk while the common section fills it, through the
// conductor's event writer. During the commands the start tick is the tick
// of the last event written; time that has passed since waits in `pending`
// for the next event.
struct CommonWriter {
    Conversion& c;
    int32_t position = 0;
    int64_t pending = 0;  // time since the last event, not yet written

    TrackEvents out() {
        return TrackEvents{c.encoder, c.conductor.chunk, position, c.conductor.out, 0};
    }
    int64_t lastTick() const { return c.conductor.out.lastEventTick; }
};

TrackedBlock& conductor(CommonWriter& w) {
    return w.c.conductor.chunk;
}

void checkCommonLength(const CommonWriter& w, int64_t ticks) {
    int32_t limit = w.c.options.limits.songTicks;
    if (ticks > limit) fatalExit(tovo::Status::doesNotEnd, texts::commonTooLong, limit);
}

// The tick of the next event: the pending time plus the given spacing after
// the previous one; nothing is pending any more.
int32_t nextEventTick(CommonWriter& w, int64_t spacing) {
    int64_t tick = w.lastTick() + w.pending + spacing;
    checkCommonLength(w, tick);
    w.pending = 0;
    return static_cast<int32_t>(tick);
}

// ---- reading the section ----

ZPos skipFixed(const Zbuf& z, ZPos p, int64_t count) {
    if (!insideImage(z, p, count)) failOutsideImage(p + count);
    return p + count;
}

// A string: bytes up to and including the terminating zero.
ZPos skipString(const Zbuf& z, ZPos p) {
    while (readU8(z, p) != 0) ++p;
    return p + 1;
}

std::string readString(const Zbuf& z, ZPos p) {
    std::string text;
    for (uint8_t byte = readU8(z, p); byte != 0; byte = readU8(z, ++p))
        text.push_back(static_cast<char>(byte));
    return text;
}

ZPos skipItems(const Zbuf& z, ZPos p, int depth, ConversionTexts& remarks);

// A nested item block and the zero byte that must close it.
ZPos skipNestedBlock(const Zbuf& z, ZPos p, int depth, ConversionTexts& remarks) {
    p = skipItems(z, p, depth + 1, remarks);
    if (readU8(z, p) != 0) remarkF(remarks, texts::ppcError);
    return p + 1;
}

// One item's body, p standing behind its type word. The types 0x06 and 0x12
// begin with a word v: with v non-zero the body is v, a name string and (for
// 0x12) 4 bytes; with v zero a fixed run counted from v.
ZPos skipItemBody(const Zbuf& z, ZPos p, uint16_t type, int depth, ConversionTexts& remarks) {
    switch (type) {
        case 0x02:
        case 0x0C:
        case 0x0E:
        case 0x16: return skipFixed(z, p, 12);
        case 0x04:
        case 0x18: return skipFixed(z, p, 10);
        case 0x08:
        case 0x0A:
        case 0x14: return skipFixed(z, p, 8);
        case 0x06:
            p = readU16(z, p) != 0 ? skipString(z, p + 2) : skipFixed(z, p, 10);
            return skipNestedBlock(z, p, depth, remarks);
        case 0x10: {
            static const int64_t rest[] = {5, 9, 9, 13};
            return skipFixed(z, p + 1, rest[readU8(z, p) & 3]);
        }
        case 0x12:
            p = readU16(z, p) != 0 ? skipFixed(z, skipString(z, p + 2), 4) : skipFixed(z, p, 8);
            return skipNestedBlock(z, p, depth, remarks);
        case 0x1A: return skipString(z, p);
        default: return p;
    }
}

// The items of a block up to the type word 0; returns the position behind it.
ZPos skipItems(const Zbuf& z, ZPos p, int depth, ConversionTexts& remarks) {
    if (depth > kMaxItemDepth)
        fatalExit(tovo::Status::brokenZmd, texts::commonItemsTooDeep, kMaxItemDepth,
                  static_cast<long long>(p));
    for (uint16_t type = readU16(z, p); type != 0; type = readU16(z, p)) {
        p = skipItemBody(z, p + 2, type, depth, remarks);
    }
    return p + 2;
}

// ---- the commands that write events ----

void commonTempo(CommonWriter& w, ZPos& p) {
    uint16_t bpm = readU16(w.c.zbuf, p);
    p += 2;
    int32_t tick = nextEventTick(w, 0);
    writeMetaEvent(w.out(), tick, tempoEvent(bpm, w.c.song, w.c.texts));
}

// Bytes of the image as they stand (zeros included).
std::string imageBytes(const Zbuf& z, ZPos from, int32_t count) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) bytes.push_back(static_cast<char>(readU8(z, from + k)));
    return bytes;
}

// An exclusive message, its comment (if any) as a text event before it; each
// stands the exclusive spacing after the event before it.
void commonExclusive(CommonWriter& w, ZPos& p, int32_t spacing) {
    const Zbuf& z = w.c.zbuf;
    uint8_t commentLength = readU8(z, p + 1);
    ZPos comment = p + 2;
    ZPos lengthField = skipFixed(z, comment, commentLength);
    uint32_t length = readU32(z, lengthField);
    if (length == 0 || length > kLongestExclusive)
        fatalExit(tovo::Status::brokenZmd, texts::commonExclusiveLength,
                  static_cast<long long>(lengthField), length);
    int32_t body = static_cast<int32_t>(length - 1);  // behind its 0xF0, which is not copied
    ZPos data = lengthField + 5;
    ZPos end = skipFixed(z, data, body);

    if (commentLength != 0) {
        int32_t tick = nextEventTick(w, spacing);
        writeTextBytes(w.out(), tick, 0x01, imageBytes(z, comment, commentLength));
    }
    int32_t tick = nextEventTick(w, spacing);
    std::string message = imageBytes(z, data, body);
    writeExclusive(w.out(), tick,
                   std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
    p = end;
}

bool startsWith(std::string_view text, size_t at, std::string_view label) {
    return text.size() >= at + label.size() && text.compare(at, label.size(), label) == 0;
}

// A title that carries its own label, at its start or behind a line end, is
// printed without another; any other gets "TITLE:" in front. The console
// shows the title's control characters escaped and its first
// kShownTitleCharacters characters only; the SMF keeps its bytes.
void printTitle(ConversionTexts& remarks, const std::string& text) {
    bool labelled = false;
    for (size_t at : {size_t{0}, size_t{2}}) {
        labelled = labelled || startsWith(text, at, texts::titleLabel) ||
                   startsWith(text, at, texts::composerLabel);
    }
    std::string shown =
        shownSongText(text, kShownTitleCharacters, remarks.language, remarks.asciiOnly);
    size_t from = remarks.out.size();
    remarkF(remarks, texts::titleLine, labelled ? "" : texts::titleLabel, shown.c_str());
    remarks.titleSpans.emplace_back(from, remarks.out.size());
}

// Title (type 3) and comment (type 1) text events; a leading line end and
// the closing ones are dropped.
void commonText(CommonWriter& w, ZPos& p, uint8_t type) {
    std::string text = readString(w.c.zbuf, p);
    p += static_cast<ZPos>(text.size()) + 1;
    if (type == 3) printTitle(w.c.texts, text);
    std::string_view body = text;
    if (startsWith(body, 0, "\r\n")) body.remove_prefix(2);
    int32_t tick = nextEventTick(w, 0);
    writeTextEvent(w.out(), tick, type, withoutTrailingLineEnds(body));
}

// A wait of count units, each wholeNoteTicks x tempo / 3600 ticks (truncated),
// delays the next event and the start of the performance.
void commonWait(CommonWriter& w, ZPos& p) {
    int32_t count = static_cast<int32_t>(readU32(w.c.zbuf, p));
    int32_t perCount = (int32_t{w.c.song.wholeNoteTicks} * w.c.song.tempo) / 3600;
    int64_t ticks = int64_t{count} * perCount;
    if (ticks < 0)
        fatalExit(tovo::Status::brokenZmd, texts::commonWaitBackwards, static_cast<long long>(p));
    w.pending += ticks;
    checkCommonLength(w, w.lastTick() + w.pending);
    p += 4;
}

// An FM voice: kept for the song's voices (a later definition of a number
// replaces the earlier one); the conductor gets nothing from it.
void commonVoice(CommonWriter& w, ZPos& p) {
    // What one voice holds in the set, its entry in the index included.
    constexpr int64_t kVoiceBytes = sizeof(FmVoice) + 64;
    FmVoice voice = readFmVoice(w.c.zbuf, p);
    if (keepFmVoice(w.c.voices, voice)) trackedCharge(*w.c.memory, kVoiceBytes, "voices makeCmn");
    p += kFmVoiceRecordSize;
}

// One command at p (its command byte already read); p moves behind it.
void commonCommand(CommonWriter& w, uint8_t command, ZPos& p, int32_t spacing) {
    Zbuf& z = w.c.zbuf;
    switch (command) {
        case kCommonVersion:  // the version the data was written for; switch -v rules
            p = skipFixed(z, p, 1);
            break;
        case kCommonSkipped04: p = readU8(z, p) == 0 ? skipFixed(z, p, 8) : skipString(z, p); break;
        case kCommonTempo: commonTempo(w, p); break;
        case kCommonTimeBase:
            w.c.song.wholeNoteTicks = readU16(z, p);
            p = skipFixed(z, p, 18);
            break;
        case kCommonSkipped10:
        case kCommonSkipped14: p = skipFixed(z, p, 128); break;
        case kCommonFmVoice: commonVoice(w, p); break;
        case kCommonWave: p += defineWave(w.c.waves, *w.c.memory, z, p); break;
        case kCommonItems:
            p = skipString(z, skipString(z, skipFixed(z, p, 8)));
            p = skipItems(z, p, 0, w.c.texts);
            break;
        case kCommonSkipped24: p = skipFixed(z, p, 2); break;
        case kCommonSkipped28: p = skipString(z, p); break;
        case kCommonSkipped2C: p = skipFixed(z, p, 1); break;
        case kCommonPort: w.c.currentPort = readU8(z, p++); break;
        case kCommonExclusive: commonExclusive(w, p, spacing); break;
        case kCommonSkipped38:
            p = skipFixed(z, p, 1);
            p = readU8(z, p) == 0 ? skipFixed(z, p, 5) : skipString(z, p);
            break;
        case kCommonNothing3C:
        case kCommonNothing48: break;
        case kCommonTitle: commonText(w, p, 3); break;
        case kCommonComment: commonText(w, p, 1); break;
        case kCommonWait: commonWait(w, p); break;
        default: remarkF(w.c.texts, texts::makeCommonUnknown, command); break;
    }
}

// The time the init codes of switch -i take before the performance. A
// spacing that makes them outlast the song limit is the switch's fault, not
// the common section's; it is checked in 64 bits, as 15 spacings of up to
// 2^31 - 1 ticks do not fit 32.
int64_t initCodeReserve(const CommonWriter& w) {
    int32_t spacing = initCodeSpacing(w.c.options);
    if (spacing <= 0) return 0;
    int64_t reserve = 15 * int64_t{spacing};
    int32_t limit = w.c.options.limits.songTicks;
    if (w.lastTick() + w.pending + reserve > limit)
        fatalExit(tovo::Status::doesNotEnd, texts::initSpacingTooLong, spacing,
                  static_cast<long long>(reserve), limit);
    return initCodeTime(w.c.options);
}

}  // namespace

CommonResult makeCommon(Conversion& c, int32_t exclusiveSpacing) {
    CommonWriter w{c};
    c.conductor.out = EventWriter{};
    w.position = openChunk(conductor(w));
    SongWork& song = c.song;
    if (song.tempo != -1) {
        int32_t tick = nextEventTick(w, 0);
        writeMetaEvent(w.out(), tick, tempoEvent(song.tempo, song, w.c.texts));
    } else {
        song.tempo = 120;
    }

    if (c.header.commonSection != kNoPosition) {
        ZPos p = c.header.commonSection;
        for (uint8_t command = readU8(c.zbuf, p++); command != kCommonEnd;
             command = readU8(c.zbuf, p++)) {
            growIfBeyondReserve(conductor(w), w.position, kCommonReserve, kCommonGrowth,
                                "MTrk_ makeCmn");
            commonCommand(w, command, p, exclusiveSpacing);
        }
    }

    int64_t startTick = w.lastTick() + w.pending + initCodeReserve(w);
    checkCommonLength(w, startTick);
    if (c.options.loopMode != tovo::LoopMode::marked) {
        // The performance begins on a whole note; the gap is pending.
        int64_t remainder = song.wholeNoteTicks != 0 ? startTick % song.wholeNoteTicks : 0;
        w.pending = remainder != 0 ? song.wholeNoteTicks - remainder : 0;
        startTick += w.pending;
        if (song.timeSignature != 0) {
            int32_t tick = nextEventTick(w, 0);
            writeMetaEvent(w.out(), tick, timeSignatureEvent(song));
        } else {
            song.timeSignature = 0x0404;
        }
        uint16_t key = c.header.keySignature;
        std::optional<MetaEvent> keyEvent;
        if (key != 0)
            keyEvent = keySignatureEvent(static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key),
                                         w.c.texts);
        if (keyEvent) {
            int32_t tick = nextEventTick(w, 0);
            writeMetaEvent(w.out(), tick, *keyEvent);
        }
    } else {
        w.pending = startTick;
    }

    putU32(conductor(w), 4, static_cast<uint32_t>(w.position - 8));
    return CommonResult{static_cast<int32_t>(startTick), static_cast<int32_t>(w.pending)};
}
