#include "convert/event_writer.h"

#include "smf/outbuf.h"

void openEvent(const TrackEvents& out, int32_t tick, uint8_t byte) {
    out.position += CodeStatus(out.chunk, out.position, tick - out.writer.lastEventTick,
                               out.writer.runningStatus, out.channelId, byte);
    out.writer.lastEventTick = tick;
    out.writer.notes.status = 0;
}

void writeTextEvent(const TrackEvents& out, int32_t tick, uint8_t type, std::string_view text) {
    out.position += putText(out.chunk, out.position, tick - out.writer.lastEventTick, type, text);
    out.writer.lastEventTick = tick;
    out.writer.runningStatus = 0;
    out.writer.notes.status = 0;
}

void writeMetaEvent(const TrackEvents& out, int32_t tick, const MetaEvent& event) {
    out.position += putMeta(out.chunk, out.position, tick - out.writer.lastEventTick, event);
    out.writer.lastEventTick = tick;
    out.writer.runningStatus = 0;
    out.writer.notes.status = 0;
}

int32_t putMeta(TrackedBlock& buffer, int32_t position, int32_t delta, const MetaEvent& event) {
    int32_t written = putVarLen(buffer, position, delta);
    putByte(buffer, position + written++, 0xFF);
    putByte(buffer, position + written++, event.type);
    putByte(buffer, position + written++, event.length);
    for (uint8_t k = 0; k < event.length; ++k) putByte(buffer, position + written++, event.data[k]);
    return written;
}

int32_t putText(TrackedBlock& buffer, int32_t position, int32_t delta, uint8_t type,
                std::string_view text) {
    text = text.substr(0, text.find('\0'));  // the text ends at its first zero byte
    uint8_t ownStatus = 0;
    int32_t written = CodeStatus(buffer, position, delta, ownStatus, 0, 0xFF);
    putByte(buffer, position + written, type);
    ++written;
    written += putVarLen(buffer, position + written, static_cast<int32_t>(text.size()));
    for (char ch : text) {
        putByte(buffer, position + written, static_cast<uint8_t>(ch));
        ++written;
    }
    return written;
}
