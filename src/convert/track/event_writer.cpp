/*
 * Writes a track's exclusive, text and meta events at the chunk's write position, with deltas
 * counted from the writer's last event tick. The encoders get the old position and tick first;
 * statusEventWritten then advances both. The end-of-track closes the chunk, and dropWrittenSince
 * moves the position back to an earlier mark.
 */
#include "convert/track/event_writer.h"

#include "smf/outbuf.h"
#include "smf/writer.h"

namespace {

// What follows a meta or exclusive event of `written` bytes at the tick: it
// ends running status.
void statusEventWritten(const TrackEvents& out, int32_t tick, int32_t written) {
    out.position += written;
    out.writer.lastEventTick = tick;
    out.writer.runningStatus = 0;
    out.writer.notes.status = 0;
}

}  // namespace

void writeExclusive(const TrackEvents& out, int32_t tick, std::span<const uint8_t> bytes) {
    TrackedBlock& chunk = out.chunk;
    int32_t at = out.position;
    // A local position runs ahead while out.position stays at the event's start, so their
    // difference at the end is the event's size.
    at += CodeStatus(chunk, at, tick - out.writer.lastEventTick, out.writer.runningStatus,
                     out.channelId, 0xF0);
    at += putVarLen(chunk, at, static_cast<int32_t>(bytes.size()));
    for (uint8_t byte : bytes) putByte(chunk, at++, byte);
    statusEventWritten(out, tick, at - out.position);
}

void writeTextEvent(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view text) {
    statusEventWritten(
        out, tick, putText(out.chunk, out.position, tick - out.writer.lastEventTick, type, text));
}

void writeTextBytes(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view bytes) {
    statusEventWritten(
        out, tick,
        putTextBytes(out.chunk, out.position, tick - out.writer.lastEventTick, type, bytes));
}

void writeMetaEvent(const TrackEvents& out, int32_t tick, const MetaEvent& event) {
    statusEventWritten(out, tick,
                       putMeta(out.chunk, out.position, tick - out.writer.lastEventTick, event));
}

void writePortSelect(const TrackEvents& out, int32_t tick, uint8_t port) {
    writeMetaEvent(out, tick, portSelectEvent(port));
    // The notes have rows for four ports, so port 5 is noted as 1 while the event is given 5.
    out.writer.notes.port = port % 4;
}

void writeEndOfTrack(const TrackEvents& out, int32_t tick) {
    int32_t delta = tick - out.writer.lastEventTick;
    // Taken before closeChunk moves the position, so it is where the end-of-track's delta begins.
    out.writer.notes.endStart = out.position;
    out.writer.notes.endDelta = delta;
    out.position = closeChunk(out.chunk, out.position, delta);
    out.writer.lastEventTick = tick;
}

void dropWrittenSince(const TrackEvents& out, int32_t tick, const WrittenMark& mark) {
    // Without a usable mark the bytes stay, but the clock and running status below are still
    // reset.
    if (mark.position >= 0 && mark.position <= out.position) out.position = mark.position;
    // A mark with delta 10 dropped at tick 130 sets the clock to 120, so an event at 135 carries
    // 15: the 10 plus 5 new ticks.
    countDeltasFrom(out.writer, tick - mark.delta);
    restartRunningStatus(out.writer);
}
