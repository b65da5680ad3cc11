/*
 * Decodes Standard MIDI File bytes into tracks of events and stops at the first fault. A whole
 * file passes from readSmf through readChunkAt, once per chunk, to an EventParser that walks the
 * chunk's bytes; bare event ranges go to the parser directly. The read functions hand a fault back
 * as text, and the parse functions turn that text into an SmfFormatError. The functions at the end
 * work on decoded tracks, printing events or copying out those that match a test.
 */
#include "support/smf_reader.h"

#include <cstdio>
#include <optional>

namespace {

constexpr size_t kChunkHeaderSize = 8;

// Pads to two digits, so 0x05 reads as 05 and lines up with the other bytes of a message.
std::string hexByte(uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string at(size_t offset) {
    return " at offset " + std::to_string(offset);
}

// The casts come before the shifts because a plain uint8_t is promoted to int, where a top byte of
// 0x80 or more would not fit after a shift by 24.
uint32_t bigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t bigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Fixed lengths of the meta events whose layout the SMF defines.
std::optional<uint32_t> requiredMetaLength(uint8_t type) {
    switch (type) {
        case 0x20: return 1;  // channel prefix
        case 0x21: return 1;  // port
        case 0x2F: return 0;  // end of track
        case 0x51: return 3;  // tempo
        case 0x54: return 5;  // SMPTE offset
        case 0x58: return 4;  // time signature
        case 0x59: return 2;  // key signature
        default: return std::nullopt;
    }
}

// Contents that a reader refuses although the length is right: a key
// signature must name a key (-7..7 sharps, major or minor), as mido demands.
// The time signature's bytes and the tempo's are read as any values.
std::string checkMetaContents(uint8_t type, const uint8_t* data) {
    // Sharps are a signed byte: F9 is -7 and passes, F8 is -8 and does not. Both data bytes are
    // read unchecked, so the length must already be known to be 2; readMeta tests it first.
    if (type == 0x59) {
        int sharps = static_cast<int8_t>(data[0]);
        if (sharps < -7 || sharps > 7 || data[1] > 1)
            return "key signature " + hexByte(data[0]) + " " + hexByte(data[1]) + " names no key";
    }
    return {};
}

// Cursor over the events in [begin, end). Offsets in its messages count from data, not from begin,
// so a fault inside a chunk shows its place in the whole file. The bytes are not copied and must
// outlive the parser. Running status starts out empty, so nothing carries over from one chunk to
// the next.
class EventParser {
  public:
    EventParser(const uint8_t* data, size_t begin, size_t end)
        : data_(data), pos_(begin), end_(end) {}

    // Parses to the end of the range; requireEnd demands the end-of-track
    // event as the range's last event.
    std::string run(SmfTrack& track, bool requireEnd) {
        // Deltas are summed in 64 bits, since a few maximal deltas of 0x0FFFFFFF would already
        // pass the 32-bit range.
        int64_t tick = 0;
        bool ended = false;
        while (pos_ < end_) {
            // Tested at the top of the loop, so an end-of-track that closes the range exactly is
            // accepted and one more byte after it is a fault.
            if (ended) return "bytes after end-of-track" + at(pos_);
            uint32_t delta = 0;
            std::string error = readVarLen(delta, "delta time");
            if (!error.empty()) return error;
            tick += delta;
            if (pos_ >= end_) return "delta time without an event" + at(pos_);
            SmfEvent event;
            event.tick = tick;
            error = readEvent(event);
            if (!error.empty()) return error;
            // Must be asked before the event is moved into the track on the next line, which
            // empties its bytes.
            ended = event.isMeta(0x2F);
            track.events.push_back(std::move(event));
        }
        // An empty range also lands here: it is a fault for a chunk, and gives a track without
        // events for bare events.
        if (requireEnd && !ended) return "chunk ends without end-of-track";
        return {};
    }

  private:
    // Reads a variable-length number: seven bits per byte, highest first, with the top bit set on
    // all but the last. 81 00 gives 1 << 7 | 0 = 128. Four bytes are the limit, so the value stays
    // at or below 0x0FFFFFFF. When copy is given it receives the bytes as they stand, so a length
    // padded with leading 80 bytes keeps its form.
    std::string readVarLen(uint32_t& value, const char* what,
                           std::vector<uint8_t>* copy = nullptr) {
        value = 0;
        for (int count = 1; count <= 4; ++count) {
            if (pos_ >= end_) return std::string(what) + " runs past the end" + at(pos_);
            uint8_t byte = data_[pos_++];
            if (copy) copy->push_back(byte);
            value = value << 7 | (byte & 0x7Fu);
            if ((byte & 0x80) == 0) return {};
        }
        return std::string(what) + " longer than 4 bytes" + at(pos_ - 4);
    }

    // Decides by the first byte. Meta and exclusive events have their own readers, which consume
    // that byte themselves; the rest is a channel message. After 90 3C 64, the bytes 3E 64
    // following a delta make an event holding 90 3E 64, marked as not explicit.
    std::string readEvent(SmfEvent& event) {
        size_t start = pos_;
        uint8_t first = data_[pos_];
        if (first == 0xFF) return readMeta(event);
        if (first == 0xF0 || first == 0xF7) return readExclusive(event);
        if (first > 0xF0) return "system message " + hexByte(first) + " in a track" + at(start);
        uint8_t status;
        if (first >= 0x80) {
            status = first;
            ++pos_;
            runningStatus_ = status;
        } else {
            // Zero can stand for "none" because a stored status is at least 0x80. In this branch
            // pos_ stays put, as the byte just seen is the first data byte.
            if (runningStatus_ == 0) return "running status with no previous status" + at(start);
            status = runningStatus_;
            event.statusWasExplicit = false;
        }
        uint8_t kind = static_cast<uint8_t>(status & 0xF0);
        // Program change and channel pressure carry one data byte, the other channel messages two.
        size_t dataCount = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        event.kind = SmfEventKind::channel;
        event.bytes.push_back(status);
        for (size_t i = 0; i < dataCount; ++i) {
            if (pos_ >= end_) return "channel message runs past the end" + at(start);
            uint8_t byte = data_[pos_];
            if (byte > 0x7F)
                return "data byte " + hexByte(byte) + " above 7F in a channel message" + at(pos_);
            event.bytes.push_back(byte);
            ++pos_;
        }
        return {};
    }

    // Reads the length and the data of a meta or exclusive event after its
    // opening bytes, copying everything into the event.
    std::string readLengthAndData(SmfEvent& event, size_t start, uint32_t& length) {
        std::string error = readVarLen(length, "event length", &event.bytes);
        if (!error.empty()) return error;
        // Compares with the bytes left instead of adding length to pos_, so the sum cannot wrap;
        // pos_ never exceeds end_ here.
        if (length > end_ - pos_) return "event length runs past the end" + at(start);
        event.bytes.insert(event.bytes.end(), data_ + pos_, data_ + pos_ + length);
        pos_ += length;
        return {};
    }

    std::string readMeta(SmfEvent& event) {
        size_t start = pos_;
        event.kind = SmfEventKind::meta;
        event.bytes.push_back(data_[pos_++]);
        if (pos_ >= end_) return "meta event without a type" + at(start);
        uint8_t type = data_[pos_++];
        if (type > 0x7F) return "meta type " + hexByte(type) + " above 7F" + at(start);
        event.bytes.push_back(type);
        uint32_t length = 0;
        std::string error = readLengthAndData(event, start, length);
        if (!error.empty()) return error;
        std::optional<uint32_t> required = requiredMetaLength(type);
        if (required && *required != length)
            return "meta " + hexByte(type) + " with length " + std::to_string(length) + at(start);
        // The data is found from the back, because the length field before it may take one to four
        // bytes. FF 59 02 F9 01 has five bytes, so its data begins at index 5 - 2 = 3.
        error = checkMetaContents(type, event.bytes.data() + event.bytes.size() - length);
        if (!error.empty()) return error + at(start);
        // A meta event cancels running status, so the next channel message must bring its own
        // status byte. Exclusive events do the same.
        runningStatus_ = 0;
        return {};
    }

    std::string readExclusive(SmfEvent& event) {
        size_t start = pos_;
        event.kind = SmfEventKind::sysex;
        event.bytes.push_back(data_[pos_++]);
        uint32_t length = 0;
        std::string error = readLengthAndData(event, start, length);
        if (!error.empty()) return error;
        runningStatus_ = 0;
        return {};
    }

    const uint8_t* data_;
    size_t pos_;
    size_t end_;
    uint8_t runningStatus_ = 0;
};

// Expects offset to be no larger than size, otherwise the subtraction below wraps. On success
// chunkEnd is where the next chunk would begin.
std::string readChunkAt(const uint8_t* data, size_t size, size_t offset, SmfTrack& track,
                        size_t& chunkEnd) {
    if (size - offset < kChunkHeaderSize) return "truncated chunk header" + at(offset);
    // Chunks of other types are refused, not skipped.
    if (bigEndian32(data + offset) != 0x4D54726B) return "chunk is not MTrk" + at(offset);
    uint64_t length = bigEndian32(data + offset + 4);
    // Cannot wrap, since the check above has made sure that the eight header bytes are there.
    if (length > size - offset - kChunkHeaderSize)
        return "chunk length " + std::to_string(length) + " runs past the end" + at(offset);
    chunkEnd = offset + kChunkHeaderSize + static_cast<size_t>(length);
    std::string error = EventParser(data, offset + kChunkHeaderSize, chunkEnd).run(track, true);
    return error.empty() ? error : "MTrk" + at(offset) + ": " + error;
}

void throwIf(const std::string& error) {
    if (!error.empty()) throw SmfFormatError(error);
}

}  // namespace

// Steps over the length field by its continuation bits: in FF 51 03 07 A1 20 index 2 holds the
// last length byte, so the data is 07 A1 20. Relies on the layout that the parser writes.
std::vector<uint8_t> SmfEvent::payload() const {
    if (kind == SmfEventKind::channel) return {};
    size_t index = kind == SmfEventKind::meta ? 2 : 1;
    while (index < bytes.size() && (bytes[index] & 0x80) != 0) ++index;
    return {bytes.begin() + static_cast<std::ptrdiff_t>(index + 1), bytes.end()};
}

std::string readEvents(const uint8_t* data, size_t begin, size_t end, SmfTrack& track) {
    return EventParser(data, begin, end).run(track, false);
}

std::string readTrackChunk(const uint8_t* data, size_t size, SmfTrack& track) {
    size_t chunkEnd = 0;
    return readChunkAt(data, size, 0, track, chunkEnd);
}

// Tracks are appended, so file should come in empty or the final count will not match. After a
// fault it keeps what was read up to then, without the faulty track.
std::string readSmf(const std::vector<uint8_t>& bytes, SmfFile& file) {
    const uint8_t* data = bytes.data();
    if (bytes.size() < 14) return "file shorter than an MThd chunk";
    if (bigEndian32(data) != 0x4D546864) return "file does not start with MThd";
    if (bigEndian32(data + 4) != 6) return "MThd length is not 6";
    file.format = bigEndian16(data + 8);
    file.trackCount = bigEndian16(data + 10);
    file.division = bigEndian16(data + 12);
    if (file.format > 2) return "unknown format " + std::to_string(file.format);
    if (file.division == 0) return "division 0";
    size_t offset = 14;
    // Runs to the end of the bytes and not to the stated count, so anything left after the last
    // track is read as a chunk header and refused.
    while (offset < bytes.size()) {
        SmfTrack track;
        size_t chunkEnd = 0;
        std::string error = readChunkAt(data, bytes.size(), offset, track, chunkEnd);
        if (!error.empty()) return "track " + std::to_string(file.tracks.size()) + ": " + error;
        file.tracks.push_back(std::move(track));
        offset = chunkEnd;
    }
    if (file.tracks.size() != file.trackCount)
        return "MThd states " + std::to_string(file.trackCount) + " tracks, the file holds " +
               std::to_string(file.tracks.size());
    return {};
}

SmfFile parseSmf(const std::vector<uint8_t>& bytes) {
    SmfFile file;
    throwIf(readSmf(bytes, file));
    return file;
}

SmfTrack parseChunk(const TrackedBlock& buffer) {
    SmfTrack track;
    throwIf(readTrackChunk(buffer.bytes.data(), buffer.bytes.size(), track));
    return track;
}

SmfTrack parseEvents(const TrackedBlock& buffer, int32_t begin, int32_t end) {
    // The sign and order are checked first, so the casts to size_t only see values that are not
    // negative.
    if (begin < 0 || begin > end || static_cast<size_t>(end) > buffer.bytes.size())
        throw SmfFormatError("event range outside the buffer");
    SmfTrack track;
    throwIf(readEvents(buffer.bytes.data(), static_cast<size_t>(begin), static_cast<size_t>(end),
                       track));
    return track;
}

SmfTrack parseEvents(const std::vector<uint8_t>& bytes) {
    SmfTrack track;
    throwIf(readEvents(bytes.data(), 0, bytes.size(), track));
    return track;
}

std::string formatEvent(const SmfEvent& event, bool markRunning) {
    std::string text = std::to_string(event.tick) + ":";
    for (size_t i = 0; i < event.bytes.size(); ++i) {
        // Only the first byte can be implied, as running status replaces nothing but the status.
        bool implied = i == 0 && markRunning && !event.statusWasExplicit;
        text += implied ? " (" + hexByte(event.bytes[i]) + ")" : " " + hexByte(event.bytes[i]);
    }
    return text;
}

std::vector<std::string> formatEvents(const std::vector<SmfEvent>& events, bool markRunning) {
    std::vector<std::string> texts;
    for (const SmfEvent& event : events) texts.push_back(formatEvent(event, markRunning));
    return texts;
}

std::vector<SmfEvent> eventsWhere(const SmfTrack& track,
                                  const std::function<bool(const SmfEvent&)>& keep) {
    std::vector<SmfEvent> kept;
    for (const SmfEvent& event : track.events) {
        if (keep(event)) kept.push_back(event);
    }
    return kept;
}

// A note-on with velocity 0 stays a 0x90 event here, although MIDI treats it as a note-off.
std::vector<SmfEvent> noteEvents(const SmfTrack& track) {
    return eventsWhere(track, [](const SmfEvent& e) {
        return e.kind == SmfEventKind::channel &&
               (e.statusKind() == 0x80 || e.statusKind() == 0x90);
    });
}

// The argument may carry channel bits: 0x93 selects the same events as 0x90, on all channels.
std::vector<SmfEvent> channelEvents(const SmfTrack& track, uint8_t statusKind) {
    return eventsWhere(track, [statusKind](const SmfEvent& e) {
        return e.kind == SmfEventKind::channel && e.statusKind() == (statusKind & 0xF0);
    });
}

std::vector<SmfEvent> metaEvents(const SmfTrack& track, uint8_t type) {
    return eventsWhere(track, [type](const SmfEvent& e) { return e.isMeta(type); });
}
