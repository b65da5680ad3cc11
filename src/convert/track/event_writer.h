// The track's event writer: the one place where a track's "this message at
// this tick" becomes bytes in its chunk, with the delta time from the track's
// last event, the status byte or running status, and the new lastEventTick.
// Commands say what to send; how it is encoded is decided here and in the
// encoders below it.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/alloc.h"
#include "smf/encode.h"
#include "smf/meta.h"

// What the end of the song needs to know of a chunk (src/convert/song/song_end.h),
// kept as its events are written so that the chunk is not read back: the
// keys whose last message was a note-on, the port selected last, the status
// in force, whether a pitch bend was written, and where the end-of-track
// stands. Taken as the chunk's bytes would be read: the port from the last
// port select (FF 21 01 pp, pp modulo 4), the MIDI channel from the status
// byte.
struct ChunkNotes {
    std::array<std::array<std::bitset<128>, 16>, 4> sounding{};  // per port and MIDI channel
    uint8_t port = 0;
    uint8_t status = 0;  // the status byte of the last event when it was a channel message; else 0
    bool pitchBend = false;
    int32_t endStart = 0;  // the end-of-track event: its position and delta
    int32_t endDelta = 0;
};

// A channel message with this status byte and data went into the chunk.
inline void noteChannelMessage(ChunkNotes& notes, uint8_t statusByte, uint8_t data1,
                               uint8_t data2) {
    notes.status = statusByte;
    uint8_t kind = static_cast<uint8_t>(statusByte & 0xF0);
    std::bitset<128>& keys = notes.sounding[notes.port][statusByte & 0x0F];
    if (kind == 0x90 || kind == 0x80) {
        keys.set(data1 & 0x7F, kind == 0x90 && data2 != 0);
    } else if (kind == 0xB0) {
        if (data1 == 120 || data1 == 123) keys.reset();  // all sound off, all notes off
    } else if (kind == 0xE0) {
        notes.pitchBend = true;
    }
}

// What the writer keeps of its track between two events.
struct EventWriter {
    int32_t lastEventTick = 0;  // absolute tick of the track's last written event
    uint8_t runningStatus = 0;  // status + ChannelId of the last channel message; 0: none
    ChunkNotes notes;
};

// Where one track's events go while one command runs: the song's encoder
// state (running-status mode, controller cache), the track's chunk with its
// write position, its writer and its channel.
struct TrackEvents {
    EncoderState& encoder;
    TrackedBlock& chunk;
    int32_t& position;
    EventWriter& writer;
    uint8_t channelId;
};

// Note on and off, polyphonic pressure, control change, pitch bend. A control
// change that the controller cache shows in force writes nothing and leaves
// lastEventTick where it was.
inline void writeChannelMessage(const TrackEvents& out, int32_t tick, uint8_t status, uint8_t data1,
                                uint8_t data2) {
    int32_t written = Code3(out.encoder, out.chunk, out.position, tick - out.writer.lastEventTick,
                            out.writer.runningStatus, out.channelId, status, data1, data2);
    if (written == 0) return;
    out.position += written;
    out.writer.lastEventTick = tick;
    noteChannelMessage(out.writer.notes, static_cast<uint8_t>(status + out.channelId % 16), data1,
                       data2);
}
// Program change, channel pressure.
inline void writeShortMessage(const TrackEvents& out, int32_t tick, uint8_t status, uint8_t data) {
    out.position += Code2(out.encoder, out.chunk, out.position, tick - out.writer.lastEventTick,
                          out.writer.runningStatus, out.channelId, status, data);
    out.writer.lastEventTick = tick;
    out.writer.notes.status = static_cast<uint8_t>(status + out.channelId % 16);
}
// An exclusive message: 0xF0, the length and the bytes, which end with its
// 0xF7. Ends running status.
void writeExclusive(const TrackEvents& out, int32_t tick, std::span<const uint8_t> bytes);
// A meta event of the type carrying the text up to its first zero byte.
void writeTextEvent(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view text);
// The same carrying every byte of the text, zero bytes included.
void writeTextBytes(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view bytes);
// A meta event of a few data bytes: a tempo, a key or time signature, a loop
// mark. Meta events end running status.
void writeMetaEvent(const TrackEvents& out, int32_t tick, const MetaEvent& event);
// FF 21 01 pp: the port the following channel messages go to.
void writePortSelect(const TrackEvents& out, int32_t tick, uint8_t port);
// The end-of-track at the tick; the chunk's length is set, and the end of the
// song knows where the end-of-track stands.
void writeEndOfTrack(const TrackEvents& out, int32_t tick);

// The next channel message carries its status byte whatever went before: the
// track moved to another channel, or the bytes before are no longer those
// the running status was taken from.
inline void restartRunningStatus(EventWriter& writer) {
    writer.runningStatus = 0;
}

// The next event's delta counts from the tick, as though the writer's last
// event stood there: the clock a track starts on, the conductor's clock
// taken over by the tracks.
inline void countDeltasFrom(EventWriter& writer, int32_t tick) {
    writer.lastEventTick = tick;
}

// What a later dropWrittenSince needs to take the chunk back to this point:
// the write position and the delta an event at this tick would carry.
struct WrittenMark {
    int32_t position = -1;  // -1: none taken
    int32_t delta = 0;
};
inline WrittenMark markWritten(const TrackEvents& out, int32_t tick) {
    return WrittenMark{out.position, tick - out.writer.lastEventTick};
}
// Takes back every byte written since the mark (when it lies in the chunk)
// and the time since it: the next event carries the mark's delta plus the
// time from tick on.
void dropWrittenSince(const TrackEvents& out, int32_t tick, const WrittenMark& mark);
