/*
 * Closes finished track chunks so that no note is left sounding at their end. Each chunk is read
 * once from its header to its end-of-track, while a set of sounding keys per port and channel is
 * kept; the note-offs still owed are then written over the end-of-track, and a new one follows.
 * The same pass reports whether the chunk holds a pitch bend, which the song-wide overload merges
 * over the tracks.
 */
#include "convert/song_end.h"

#include <array>
#include <bitset>
#include <initializer_list>

#include "convert/conversion.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

constexpr int kPorts = 4;
constexpr uint8_t kPortMeta = 0x21;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kControl = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kAllSoundOff = 120;
constexpr uint8_t kAllNotesOff = 123;

// Keys sounding per port and MIDI channel.
using Sounding = std::array<std::array<std::bitset<128>, 16>, kPorts>;

// Data bytes are taken from the event's end, so it makes no difference whether the status byte was
// written or left out by running status.
void noteState(Sounding& sounding, int port, const TrackedBlock& chunk, const ChunkEvent& ev) {
    uint8_t kind = static_cast<uint8_t>(ev.status & 0xF0);
    std::bitset<128>& keys = sounding[static_cast<size_t>(port)][ev.status & 0x0F];
    uint8_t data1 = getByte(chunk, ev.next - 2);
    uint8_t data2 = getByte(chunk, ev.next - 1);
    if (kind == kNoteOn || kind == kNoteOff) {
        // A note-on with velocity 0 releases the key, just as a note-off does.
        keys.set(data1 & 0x7F, kind == kNoteOn && data2 != 0);
    } else if (kind == kControl && (data1 == kAllSoundOff || data1 == kAllNotesOff)) {
        keys.reset();
    }
}

}  // namespace

ChunkEnd endSoundingNotes(TrackedBlock& chunk, bool statusEveryTime) {
    ChunkEnd result;
    if (capacityOf(chunk) < kChunkHeaderSize || getU32(chunk, 0) != kMTrkTag) return result;
    int32_t end = eventsEnd(chunk);
    if (end > capacityOf(chunk)) return result;

    Sounding sounding{};
    int port = 0;
    uint8_t runningStatus = 0;
    ChunkEvent ev;
    for (int32_t pos = kChunkHeaderSize;; pos = ev.next) {
        // A chunk that can't be read to its end stays as it is, but a pitch bend met before that
        // point is still reported.
        if (pos >= end || readChunkEvent(chunk, pos, end, runningStatus, ev) != ChunkFault::none)
            return result;
        if (ev.isMeta(kEndOfTrack)) break;
        if (ev.isChannel()) {
            noteState(sounding, port, chunk, ev);
            result.pitchBend = result.pitchBend || (ev.status & 0xF0) == kPitchBend;
        } else if (ev.isMeta(kPortMeta) && ev.next - ev.body == 4) {
            port = getByte(chunk, ev.next - 1) % kPorts;
        }
        runningStatus = statusAfter(ev);
    }
    if (ev.next != end) return result;  // something behind the end-of-track

    // The end-of-track's delta goes to the first note-off; the others and the
    // end-of-track follow at the same tick. The port in force is visited
    // first, the others are selected in front of their notes.
    bool any = false;
    for (const auto& channels : sounding)
        for (const std::bitset<128>& keys : channels) any = any || keys.any();
    if (!any) return result;
    // Writing starts where the end-of-track began. With delta 96, running status 0x90 and keys 60
    // and 64 on channel 0, the bytes are 60 3C 00, 00 40 00, 00 FF 2F 00 (hex).
    int32_t pos = ev.start;
    int32_t delta = ev.delta;
    auto put = [&](std::initializer_list<uint8_t> bytes) {
        pos += putVarLen(chunk, pos, delta);
        delta = 0;
        for (uint8_t byte : bytes) putByte(chunk, pos++, byte);
    };
    for (int step = 0; step < kPorts; ++step) {
        int p = (port + step) % kPorts;
        bool selected = step == 0;
        for (uint8_t channel = 0; channel < 16; ++channel) {
            const std::bitset<128>& keys = sounding[static_cast<size_t>(p)][channel];
            for (uint8_t key = 0; key < 128; ++key) {
                if (!keys.test(key)) continue;
                if (!selected) {
                    put({kMetaStatus, kPortMeta, 0x01, static_cast<uint8_t>(p)});
                    // A meta event cancels running status, so the next note-off must carry its
                    // status byte.
                    runningStatus = 0;
                    selected = true;
                }
                uint8_t status = static_cast<uint8_t>(kNoteOn | channel);
                if (status != runningStatus || statusEveryTime) {
                    put({status, key, 0});
                } else {
                    put({key, 0});
                }
                runningStatus = status;
            }
        }
    }
    put({kMetaStatus, kEndOfTrack, 0x00});
    // The length field leaves out the chunk's own header.
    putU32(chunk, 4, static_cast<uint32_t>(pos - kChunkHeaderSize));
    return result;
}

bool endSoundingNotes(Conversion& c) {
    bool statusEveryTime = c.options.statusEveryMessage;
    bool pitchBend = false;
    for (int32_t i = 1; i <= c.trackCount; ++i) {
        if (c.ti[static_cast<size_t>(i - 1)].portWord == kDisabledPortWord) continue;
        // The call stands left of the || so that later chunks are still closed once a bend was
        // found.
        pitchBend = endSoundingNotes(c.MTrk[static_cast<size_t>(i)], statusEveryTime).pitchBend ||
                    pitchBend;
    }
    return pitchBend;
}
