/*
 * Appends status bytes and meta events to a track's chunk, advancing the write position by the
 * bytes written.
 */
#include "convert/event_writer.h"

#include "smf/outbuf.h"

void openEvent(const TrackEvents& out, int32_t tick, uint8_t byte) {
    // The delta needs the old lastEventTick: after an event at 96, tick 144 gives 48. The new tick
    // is stored only afterwards.
    out.position += CodeStatus(out.chunk, out.position, tick - out.writer.lastEventTick,
                               out.writer.runningStatus, out.channelId, byte);
    out.writer.lastEventTick = tick;
    out.writer.notes.status = 0;
}

namespace {

// What follows a meta event of `written` bytes at the tick: it ends running
// status.
void metaWritten(const TrackEvents& out, int32_t tick, int32_t written) {
    out.position += written;
    out.writer.lastEventTick = tick;
    out.writer.runningStatus = 0;
    out.writer.notes.status = 0;
}

}  // namespace

void writeTextEvent(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view text) {
    // As an argument, putText runs before metaWritten moves the position and lastEventTick that it
    // reads.
    metaWritten(out, tick,
                putText(out.chunk, out.position, tick - out.writer.lastEventTick, type, text));
}

void writeMetaEvent(const TrackEvents& out, int32_t tick, const MetaEvent& event) {
    metaWritten(out, tick,
                putMeta(out.chunk, out.position, tick - out.writer.lastEventTick, event));
}
