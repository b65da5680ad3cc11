/*
 * Encodes meta events and event openings at the track's write position, timing each from the last
 * event written. The put functions only fill the buffer and return a byte count; the write
 * functions pass that count to metaWritten, which advances the track's state. That state must
 * change after encoding, since the delta is taken from the old lastEventTick.
 */
#include "convert/event_writer.h"

#include "smf/outbuf.h"

void openEvent(const TrackEvents& out, int32_t tick, uint8_t byte) {
    out.position += CodeStatus(out.chunk, out.position, tick - out.writer.lastEventTick,
                               out.writer.runningStatus, out.channelId, byte);
    out.writer.lastEventTick = tick;
    // The opened event is no channel message, so no channel status counts as the last one.
    out.writer.notes.status = 0;
}

namespace {

// What follows a meta event of `written` bytes at the tick: it ends running
// status.
void metaWritten(const TrackEvents& out, int32_t tick, int32_t written) {
    out.position += written;
    out.writer.lastEventTick = tick;
    // With no status left to inherit, the next channel message has to carry its own status byte.
    out.writer.runningStatus = 0;
    out.writer.notes.status = 0;
}

// The delta, 0xFF, the type and the length of a meta event; returns the
// bytes written.
int32_t putMetaHead(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                    int32_t length) {
    // The running count doubles as the write offset: delta 0, type 0x58 and length 4 give 00 FF 58
    // 04 and return 4.
    int32_t written = putVarLen(buffer, position, delta);
    putByte(buffer, position + written++, 0xFF);
    putByte(buffer, position + written++, type);
    return written + putVarLen(buffer, position + written, length);
}

}  // namespace

void writeTextEvent(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view text) {
    metaWritten(out, tick,
                putText(out.chunk, out.position, tick - out.writer.lastEventTick, type, text));
}

void writeMetaEvent(const TrackEvents& out, int32_t tick, const MetaEvent& event) {
    metaWritten(out, tick, putMeta(out.chunk, out.position, tick - out.writer.lastEventTick, event));
}

int32_t putMeta(TrackedBlock& buffer, int32_t position, int32_t delta, const MetaEvent& event) {
    int32_t written = putMetaHead(buffer, position, delta, event.type, event.length);
    // Only the bytes in use are written, 2 of the 4 for a key signature; length must not exceed
    // the array.
    for (uint8_t k = 0; k < event.length; ++k) putByte(buffer, position + written++, event.data[k]);
    return written;
}

int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                std::string_view text) {
    text = text.substr(0, text.find('\0'));  // the text ends at its first zero byte
    // The length precedes the text, so it is taken after the cut; an empty text still yields an
    // event, with length 0.
    int32_t written =
        putMetaHead(buffer, position, delta, type, static_cast<int32_t>(text.size()));
    for (char ch : text) {
        putByte(buffer, position + written, static_cast<uint8_t>(ch));
        ++written;
    }
    return written;
}
