#include "convert/song/cut_section.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/texts.h"
#include "convert/conversion_texts.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/meta.h"
#include "smf/outbuf.h"
#include "smf/status.h"

namespace {

// The cue point [@] that marks the start of the passage in a track that has
// an event exactly there; the event keeps its delta time in front of it.
constexpr uint8_t kStartMark[] = {0xFF, 0x07, 0x03, 0x5B, 0x40, 0x5D};

// Moves count bytes inside the buffer, growing it when the destination
// reaches beyond its end. A source outside the buffer moves nothing.
void moveBytes(TrackedBlock& chunk, int32_t to, int32_t from, int32_t count) {
    if (count <= 0) return;
    if (from < 0 || to < 0 || static_cast<int64_t>(from) + count > capacityOf(chunk)) return;
    if (static_cast<int64_t>(to) + count > capacityOf(chunk))
        growForWrite(chunk, static_cast<int64_t>(to) + count);
    std::memmove(chunk.bytes.data() + to, chunk.bytes.data() + from, static_cast<size_t>(count));
}

// ---- Finding the start of the passage ----

enum class StartKind { unchanged, exact, behindCue, retime, noCue };

struct PassageStart {
    StartKind kind = StartKind::unchanged;
    ChunkEvent event;          // the event at or behind a, or the track's cue point
    uint8_t statusBefore = 0;  // running status in force in front of it
    int64_t tick = 0;          // the event's tick
};

// Walks to the first event at tick a or later (not anchored), or to the cue
// point at tick a (anchored; cue points before a are passed like any event).
// An end-of-track met first leaves the chunk unchanged.
PassageStart findStart(const TrackedBlock& chunk, int32_t a, bool anchored) {
    int32_t end = eventsEnd(chunk);
    int32_t pos = kChunkHeaderSize;
    int64_t tick = 0;
    uint8_t runningStatus = 0;
    PassageStart start;
    while (pos < end) {
        ChunkEvent ev;
        if (readChunkEvent(chunk, pos, end, runningStatus, ev) != ChunkFault::none) return start;
        int64_t t = tick + ev.delta;
        if (ev.isMeta(kEndOfTrack)) return start;
        StartKind kind = StartKind::unchanged;
        if (anchored) {
            if (t > a)
                kind = StartKind::noCue;
            else if (t == a && ev.isMeta(kCuePointMetaType))
                kind = StartKind::behindCue;
        } else if (t == a) {
            kind = StartKind::exact;
        } else if (t > a) {
            kind = StartKind::retime;
        }
        if (kind != StartKind::unchanged) return PassageStart{kind, ev, runningStatus, t};
        runningStatus = statusAfter(ev);
        pos = ev.next;
        tick = t;
    }
    return start;
}

// ---- The collapse ----

// Controllers per channel, then program changes and pitch bends per channel.
constexpr int32_t kKindCount = 16 * 128 + 16 + 16;

int32_t kindOf(const ChunkEvent& ev, const TrackedBlock& chunk) {
    int32_t channel = ev.status & 0x0F;
    switch (ev.status & 0xF0) {
        case kControlChange: {
            int32_t controller = getByte(chunk, ev.next - 2) & 0x7F;
            return channel * 128 + controller;
        }
        case kProgramChange: return 16 * 128 + channel;
        default: return 16 * 128 + 16 + channel;  // kPitchBend
    }
}

// The chunk is rewritten in one pass: events are read at `read` and the
// survivors written at `write`, which never passes `read`; when a step
// writes more than it has read (the inserted mark, a status byte), the
// unread rest of the chunk is first moved further back.
struct CutWalk {
    TrackedBlock& chunk;
    int32_t read = 0;
    int32_t write = 0;
    int32_t end = 0;        // end of the unread events
    uint8_t inStatus = 0;   // running status in force at read
    uint8_t outStatus = 0;  // running status in force at write
    int64_t tick = 0;
    // Of the control changes, program changes and pitch bends of the
    // passage only the last of each kind survives: the number (counted from
    // the passage's first event) of that last one, per kind.
    std::vector<int32_t> lastOfKind;
    int32_t eventNumber = 0;

    explicit CutWalk(TrackedBlock& c) : chunk(c), lastOfKind(kKindCount, -1) {}
};

void makeRoom(CutWalk& w, int32_t count) {
    int32_t missing = w.write + count - w.read;
    if (missing <= 0) return;
    moveBytes(w.chunk, w.read + missing, w.read, w.end - w.read);
    w.read += missing;
    w.end += missing;
}

// Writes an event already read (its bytes lie in front of `read`) at
// `write` with the given delta time. A channel event carries its status byte
// when it had one, or when the status in force at `write` differs.
void emit(CutWalk& w, const ChunkEvent& ev, int32_t delta) {
    bool channel = ev.isChannel();
    bool withStatus = channel && (ev.ownStatus || w.outStatus != ev.status);
    int32_t copyFrom = channel && ev.ownStatus ? ev.body + 1 : ev.body;
    int32_t copyCount = ev.next - copyFrom;
    int32_t deltaSize = varLenSize(delta);
    int32_t statusSize = withStatus ? 1 : 0;
    makeRoom(w, deltaSize + statusSize + copyCount);
    // The body may overlap its new place; it is moved before the status and
    // the delta time are written over bytes already read.
    moveBytes(w.chunk, w.write + deltaSize + statusSize, copyFrom, copyCount);
    if (withStatus) putByte(w.chunk, w.write + deltaSize, ev.status);
    putVarLen(w.chunk, w.write, delta);
    w.write += deltaSize + statusSize + copyCount;
    w.outStatus = statusAfter(ev);
}

bool isKeptKind(const ChunkEvent& ev) {
    uint8_t group = static_cast<uint8_t>(ev.status & 0xF0);
    return group == kControlChange || group == kProgramChange || group == kPitchBend;
}

// A control change, program change or pitch bend of the passage is written
// only when no later one of its kind follows in the passage; the others are
// dropped like the notes, so nothing written is ever taken out again.
void keepIfLast(CutWalk& w, const ChunkEvent& ev) {
    if (w.lastOfKind[static_cast<size_t>(kindOf(ev, w.chunk))] == w.eventNumber) emit(w, ev, 0);
}

// One event of the passage; true when it ends the walk.
bool collapseEvent(CutWalk& w, const ChunkEvent& ev, int32_t b, bool anchored) {
    switch (ev.status & 0xF0) {
        case kNoteOff:
        case kNoteOn: return false;  // notes of the passage disappear
        case kKeyPressure:
        case kChannelPressure: emit(w, ev, 0); return false;
        case kControlChange:
        case kProgramChange:
        case kPitchBend: keepIfLast(w, ev); return false;
        default: break;
    }
    emit(w, ev, 0);  // exclusive and meta events
    if (ev.isMeta(kEndOfTrack)) return true;
    return anchored && ev.isMeta(kCuePointMetaType) && w.tick == b;
}

// The walk of the collapse without writing: for each kind of kept event,
// the number of its last event in the passage.
void findLastOfEachKind(CutWalk& w, int32_t b, bool anchored) {
    int32_t read = w.read;
    int64_t tick = w.tick;
    uint8_t inStatus = w.inStatus;
    for (int32_t number = 0; tick <= b && read < w.end; ++number) {
        if (!anchored && tick == b) return;
        ChunkEvent ev;
        if (readChunkEvent(w.chunk, read, w.end, inStatus, ev) != ChunkFault::none) return;
        tick += ev.delta;
        read = ev.next;
        inStatus = statusAfter(ev);
        if (tick > b) return;
        if (ev.isChannel() && isKeptKind(ev))
            w.lastOfKind[static_cast<size_t>(kindOf(ev, w.chunk))] = number;
        if (ev.isMeta(kEndOfTrack) || (anchored && ev.isMeta(kCuePointMetaType) && tick == b))
            return;
    }
}

void collapse(CutWalk& w, int32_t b, bool anchored) {
    findLastOfEachKind(w, b, anchored);
    while (w.tick <= b && w.read < w.end) {
        if (!anchored && w.tick == b) return;
        ChunkEvent ev;
        if (readChunkEvent(w.chunk, w.read, w.end, w.inStatus, ev) != ChunkFault::none) return;
        int64_t before = w.tick;
        w.tick += ev.delta;
        w.read = ev.next;
        w.inStatus = statusAfter(ev);
        if (w.tick > b) {
            // The first event behind the passage keeps its distance from b.
            emit(w, ev, static_cast<int32_t>(ev.delta - (b - before)));
            return;
        }
        bool ends = collapseEvent(w, ev, b, anchored);
        ++w.eventNumber;
        if (ends) return;
    }
}

// Moves the unread rest of the chunk behind the rewritten part and writes
// the new length. The first unread event receives its status byte when it
// relied on a status that the collapse removed.
void closeCut(CutWalk& w) {
    if (w.read < w.end) {
        ChunkEvent ev;
        if (readChunkEvent(w.chunk, w.read, w.end, w.inStatus, ev) == ChunkFault::none &&
            ev.isChannel() && !ev.ownStatus && w.outStatus != ev.status) {
            w.read = ev.next;
            emit(w, ev, ev.delta);
        }
    }
    moveBytes(w.chunk, w.write, w.read, w.end - w.read);
    w.write += w.end - w.read;
    putU32(w.chunk, 4, static_cast<uint32_t>(w.write - kChunkHeaderSize));
}

// Exact start: the event at a gives its delta time to an inserted [@] cue
// point and follows it with delta 0, with its status byte written out.
void startWithMark(CutWalk& w, const PassageStart& start) {
    const ChunkEvent& ev = start.event;
    bool addStatus = ev.isChannel() && !ev.ownStatus;
    int32_t inserted = static_cast<int32_t>(sizeof kStartMark) + 1 + (addStatus ? 1 : 0);
    w.read = w.write = ev.body;
    makeRoom(w, inserted);
    int32_t pos = ev.body;
    for (uint8_t byte : kStartMark) putByte(w.chunk, pos++, byte);
    putByte(w.chunk, pos++, 0x00);
    if (addStatus) putByte(w.chunk, pos, ev.status);
    // The event now follows the mark at its inserted delta time 0.
    w.write = w.read = ev.body + static_cast<int32_t>(sizeof kStartMark);
    w.inStatus = w.outStatus = 0;
    w.tick = start.tick;
}

// The first event behind a is moved to a (or, beyond b, earlier by b - a)
// and kept whatever it is.
void startWithRetime(CutWalk& w, const PassageStart& start, int32_t a, int32_t b) {
    const ChunkEvent& ev = start.event;
    w.write = ev.start;
    w.read = ev.next;
    w.outStatus = start.statusBefore;
    int64_t moved = std::min<int64_t>(b, start.tick) - a;
    emit(w, ev, static_cast<int32_t>(ev.delta - moved));
    w.inStatus = statusAfter(ev);
    w.tick = start.tick;
}

}  // namespace

bool chunkWalkable(const TrackedBlock& chunk, int32_t a, ConversionTexts& warnings) {
    int64_t length = getU32(chunk, 4);
    if (capacityOf(chunk) < kChunkHeaderSize || getU32(chunk, 0) != kMTrkTag ||
        kChunkHeaderSize + length > capacityOf(chunk)) {
        addErr(warnings, texts::cutChunkUnreadable);
        return false;
    }
    int32_t end = eventsEnd(chunk);
    int32_t pos = kChunkHeaderSize;
    int64_t tick = 0;
    uint8_t runningStatus = 0;
    while (pos < end) {
        ChunkEvent ev;
        ChunkFault fault = readChunkEvent(chunk, pos, end, runningStatus, ev);
        tick += ev.delta;
        switch (fault) {
            case ChunkFault::none: break;
            case ChunkFault::systemStatus:
                addErrF(warnings, texts::cutSystemStatus, ev.faultByte);
                return false;
            case ChunkFault::noStatus:
                if (tick <= a) {
                    addErrF(warnings, texts::cutNoStatusBeforeStart, ev.faultByte);
                } else {
                    addErrF(warnings, texts::cutNoStatusInPassage, ev.faultByte);
                }
                return false;
            case ChunkFault::truncated: addErr(warnings, texts::cutChunkUnreadable); return false;
        }
        if (ev.isMeta(kEndOfTrack)) {
            if (ev.next == end) return true;
            break;
        }
        runningStatus = statusAfter(ev);
        pos = ev.next;
    }
    addErr(warnings, texts::cutChunkUnreadable);
    return false;
}

void cutSection(TrackedBlock& chunk, int32_t a, int32_t b, bool anchored,
                ConversionTexts& warnings) {
    if (a < 0 || b < a || !chunkWalkable(chunk, a, warnings)) return;
    PassageStart start = findStart(chunk, a, anchored);
    if (start.kind == StartKind::noCue) {
        anchored = false;
        start = findStart(chunk, a, false);
    }
    if (start.kind == StartKind::unchanged) return;

    CutWalk w(chunk);
    w.end = eventsEnd(chunk);
    switch (start.kind) {
        case StartKind::exact: startWithMark(w, start); break;
        case StartKind::behindCue:
            w.read = w.write = start.event.next;
            w.tick = start.tick;
            break;
        default: startWithRetime(w, start, a, b); break;
    }
    collapse(w, b, anchored);
    closeCut(w);
}
