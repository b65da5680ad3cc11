#include "convert/song/song_end.h"

#include <array>
#include <bitset>
#include <vector>

#include "convert/conversion.h"
#include "convert/shortcuts/kept_notes.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/status.h"
#include "smf/writer.h"

namespace {

constexpr int kPorts = 4;
constexpr uint8_t kPortMeta = 0x21;

// The chunk read back: what its events leave sounding, kept as the event
// writer keeps it. False when the walk cannot read it to its end-of-track
// (notes.pitchBend still tells whether a bend came before the fault).
bool readBack(const TrackedBlock& chunk, ChunkNotes& notes) {
    notes = ChunkNotes{};
    if (capacityOf(chunk) < kChunkHeaderSize || getU32(chunk, 0) != kMTrkTag) return false;
    int32_t end = eventsEnd(chunk);
    if (end > capacityOf(chunk)) return false;
    uint8_t runningStatus = 0;
    ChunkEvent ev;
    for (int32_t pos = kChunkHeaderSize;; pos = ev.next) {
        if (pos >= end || readChunkEvent(chunk, pos, end, runningStatus, ev) != ChunkFault::none)
            return false;
        if (ev.isMeta(kEndOfTrack)) break;
        if (ev.isChannel()) {
            noteChannelMessage(notes, ev.status, getByte(chunk, ev.next - 2),
                               getByte(chunk, ev.next - 1));
        } else if (ev.isMeta(kPortMeta) && ev.next - ev.body == 4) {
            notes.port = static_cast<uint8_t>(getByte(chunk, ev.next - 1) % kPorts);
        }
        runningStatus = statusAfter(ev);
    }
    if (ev.next != end) return false;  // something behind the end-of-track
    notes.status = runningStatus;
    notes.endStart = ev.start;
    notes.endDelta = ev.delta;
    return true;
}

// The absolute tick of the chunk's end-of-track, with where it stands and its
// delta; false when the walk cannot read the chunk to its end-of-track.
bool findEnd(const TrackedBlock& chunk, int64_t& tick, int32_t& start, int32_t& delta) {
    if (capacityOf(chunk) < kChunkHeaderSize || getU32(chunk, 0) != kMTrkTag) return false;
    int32_t end = eventsEnd(chunk);
    if (end > capacityOf(chunk)) return false;
    uint8_t runningStatus = 0;
    ChunkEvent ev;
    tick = 0;
    for (int32_t pos = kChunkHeaderSize;; pos = ev.next) {
        if (pos >= end || readChunkEvent(chunk, pos, end, runningStatus, ev) != ChunkFault::none)
            return false;
        tick += ev.delta;
        if (ev.isMeta(kEndOfTrack)) break;
        runningStatus = statusAfter(ev);
    }
    start = ev.start;
    delta = ev.delta;
    return ev.next == end;
}

bool written(const Conversion& c, int32_t i) {
    return trackAt(c, i).info.portWord != kDisabledPortWord;
}

}  // namespace

void alignTrackEnds(Conversion& c) {
    // The tick loop closes every chunk on its last tick; only a chunk that
    // lost time since (-l0, the cutting of marked passages) ends earlier.
    bool allAsClosed = true;
    for (int32_t i = 1; i <= c.trackCount; ++i)
        allAsClosed = allAsClosed && (!written(c, i) || chunkNotesKept(c, i));
    if (allAsClosed) return;

    struct End {
        bool readable = false;
        int64_t tick = 0;
        int32_t start = 0;
        int32_t delta = 0;
    };
    std::vector<End> ends(static_cast<size_t>(c.trackCount) + 1);
    int64_t last = 0;
    for (int32_t i = 1; i <= c.trackCount; ++i) {
        End& e = ends[static_cast<size_t>(i)];
        if (!written(c, i)) continue;
        e.readable = findEnd(trackAt(c, i).chunk, e.tick, e.start, e.delta);
        if (e.readable && e.tick > last) last = e.tick;
    }
    for (int32_t i = 1; i <= c.trackCount; ++i) {
        const End& e = ends[static_cast<size_t>(i)];
        if (!e.readable || e.tick == last) continue;
        Track& track = trackAt(c, i);
        int32_t delta = static_cast<int32_t>(e.delta + (last - e.tick));
        track.writePos = closeChunk(track.chunk, e.start, delta);
        ChunkNotes& notes = track.work.out.notes;
        notes.endStart = e.start;
        notes.endDelta = delta;
    }
}

// The end-of-track's delta goes to the first note-off; the others and the
// end-of-track follow at the same tick. The port in force is visited first,
// the others are selected in front of their notes. They are written through
// a writer of their own that stands where the chunk ends, with the status in
// force there.
void endNotes(TrackedBlock& chunk, const ChunkNotes& notes, bool statusEveryTime) {
    bool any = false;
    for (const auto& channels : notes.sounding)
        for (const std::bitset<128>& keys : channels) any = any || keys.any();
    if (!any) return;
    // Note-offs never meet the controller cache: the encoder carries the -s
    // mode only.
    EncoderState encoder;
    encoder.runningStatusAlways = statusEveryTime ? 0xFF : 0xFE;
    int32_t position = notes.endStart;
    // The note-offs name the MIDI channel alone (0..15), so that the writer's
    // running status is the status byte in force where the chunk ends.
    EventWriter writer{0, notes.status, ChunkNotes{}};
    int32_t tick = notes.endDelta;
    auto onChannel = [&](uint8_t channel) {
        return TrackEvents{encoder, chunk, position, writer, channel};
    };
    for (int step = 0; step < kPorts; ++step) {
        int p = (notes.port + step) % kPorts;
        bool selected = step == 0;
        for (uint8_t channel = 0; channel < 16; ++channel) {
            const std::bitset<128>& keys = notes.sounding[static_cast<size_t>(p)][channel];
            if (keys.none()) continue;
            for (uint8_t key = 0; key < 128; ++key) {
                if (!keys.test(key)) continue;
                if (!selected) {
                    writePortSelect(onChannel(channel), tick, static_cast<uint8_t>(p));
                    selected = true;
                }
                writeChannelMessage(onChannel(channel), tick, kNoteOn, key, 0);
            }
        }
    }
    writeEndOfTrack(onChannel(0), tick);
}

ChunkEnd endSoundingNotes(TrackedBlock& chunk, bool statusEveryTime) {
    ChunkNotes notes;
    bool readable = readBack(chunk, notes);
    if (readable) endNotes(chunk, notes, statusEveryTime);
    return ChunkEnd{notes.pitchBend};
}

bool endSoundingNotes(Conversion& c) {
    bool statusEveryTime = c.options.statusEveryMessage;
    bool pitchBend = false;
    for (int32_t i = 1; i <= c.trackCount; ++i) {
        Track& track = trackAt(c, i);
        if (track.info.portWord == kDisabledPortWord) continue;
        const ChunkNotes& notes = track.work.out.notes;
        if (chunkNotesKept(c, i)) {
            endNotes(track.chunk, notes, statusEveryTime);
            pitchBend = pitchBend || notes.pitchBend;
        } else {
            pitchBend = endSoundingNotes(track.chunk, statusEveryTime).pitchBend || pitchBend;
        }
    }
    return pitchBend;
}
