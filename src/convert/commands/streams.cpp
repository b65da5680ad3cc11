#include "convert/commands/streams.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/alloc.h"
#include "convert/track/emitters.h"
#include "convert/track_ref.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

// The 8-bit collection counter bounds an exclusive message of a stream.
constexpr uint8_t kMaxStreamExclusive = 255;

// Passes bytes of the command that must lie inside the image; the count may
// be any 32-bit value read from the image.
void passBytes(TrackRef t, int64_t count) {
    if (count <= 0) return;
    if (!insideImage(t.c.zbuf, t.work().cmdPtr, count)) failOutsideImage(t.work().cmdPtr + count);
    t.work().cmdPtr += count;
}

std::string readBytes(TrackRef t, int64_t count) {
    if (count > 0 && !insideImage(t.c.zbuf, t.work().cmdPtr, count))
        failOutsideImage(t.work().cmdPtr + count);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(count));
    for (int64_t b = 0; b < count; ++b) bytes.push_back(static_cast<char>(t.next()));
    return bytes;
}

// The bytes up to a 0 byte, which is passed too. Collecting them costs about
// twice the step over them, which the tick loop counts; this counts the rest.
std::string readZeroEnded(TrackRef t) {
    std::string bytes;
    for (uint8_t b = t.next(); b != 0; b = t.next()) bytes.push_back(static_cast<char>(b));
    t.c.workDone += static_cast<int64_t>(bytes.size());
    return bytes;
}

// A length byte and that many bytes; when the length is not 0 they become a
// text event, cut at their first 0 byte.
void readLabel(TrackRef t) {
    uint8_t length = t.next();
    if (length == 0) return;
    std::string label = readBytes(t, length);
    writeTextEvent(t.events(), t.c.currentTick, 1, label);
}

// The exclusive collected from a stream, closed by its 0xF7.
void writeStreamExclusive(TrackRef t) {
    StreamParser& stream = t.work().stream;
    stream.buffer[stream.length] = 0xF7;  // there is room behind the longest exclusive
    writeExclusive(t.events(), t.c.currentTick,
                   std::span<const uint8_t>(stream.buffer.data(), stream.length + size_t{1}));
}

// One byte of a stream. Status bytes start a message, data bytes continue
// the message of the status in force, as MIDI running status does; a
// message is always sent on the track's own channel. Nothing that would not
// be a valid message is written:
// - a status byte drops the message it interrupts (an exclusive ends only
//   with its 0xF7);
// - a system status other than 0xF0 (0xF1..0xFF, a 0xF7 outside an
//   exclusive) has no place in a track; it is dropped, and so are the data
//   bytes behind it, as are data bytes with no status in force;
// - an exclusive that outgrows the 8-bit counter is dropped whole.
void streamByte(TrackRef t, uint8_t byte) {
    TrackWork& track = t.work();
    bool endsExclusive = track.stream.status == 0xF0 && byte == 0xF7;
    if ((byte & 0x80) != 0 && !endsExclusive) {
        track.stream.status = byte > 0xF0 ? 0 : byte;
        track.stream.length = 0;
        return;
    }
    if (track.stream.status == 0xF0) {
        if (endsExclusive) {
            writeStreamExclusive(t);
            track.stream.length = 0;
        } else if (track.stream.length == kMaxStreamExclusive) {
            track.stream.status = 0;
            track.stream.length = 0;
        } else {
            track.stream.buffer[track.stream.length++] = byte;
        }
        return;
    }
    if (track.stream.status == 0) return;
    uint8_t kind = static_cast<uint8_t>(track.stream.status & 0xF0);
    if (kind == 0xC0 || kind == 0xD0) {
        writeShortMessage(t.events(), t.c.currentTick, kind, byte);
        track.stream.length = 0;
        return;
    }
    track.stream.buffer[track.stream.length++] = byte;
    if (track.stream.length < 2) return;
    writeChannelMessage(t.events(), t.c.currentTick, kind, track.stream.buffer[0],
                        track.stream.buffer[1]);
    track.stream.length = 0;
}

}  // namespace

// A message may run on into the next command only when that command is
// another stream; otherwise the status and any unfinished message are
// forgotten.
void cmdMidiStream(TrackRef t) {
    TrackWork& track = t.work();
    readLabel(t);
    uint32_t count = t.nextLong();
    // Each byte is interpreted, at about twice the cost of stepping over it;
    // the tick loop counts the step, this the rest.
    t.c.workDone += count;
    for (; count > 0; --count) streamByte(t, t.next());
    if (readU8(t.c.zbuf, track.cmdPtr) != 0xF4) {
        track.stream.status = 0;
        track.stream.length = 0;
    }
}

// Kind 0x41 (Roland) only: F0, the identity bytes, the data-set command 0x12,
// the data (address and values), the checksum, F7. The checksum makes the
// data bytes and itself sum to 0 in seven bits. A message whose identity or
// data holds a byte above 0x7F (the identity not set, broken data) would be
// no valid exclusive and is not written.
void sendChecksumExclusive(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t kind = t.next();
    readLabel(t);
    uint32_t count = t.nextLong();
    ZPos data = track.cmdPtr;
    passBytes(t, count);
    if (count == 0 || kind != 0x41) return;

    t.c.workDone += count;  // the data is read a second time for its checksum
    uint8_t sum = 0;
    uint8_t highBits = static_cast<uint8_t>(track.exclMaker | track.exclDevice | track.exclModel);
    for (uint32_t b = 0; b < count; ++b) {
        uint8_t value = readU8(t.c.zbuf, data + b);
        sum = static_cast<uint8_t>(sum + value);
        highBits = static_cast<uint8_t>(highBits | value);
    }
    if ((highBits & 0x80) != 0) return;

    std::vector<uint8_t> message{track.exclMaker, track.exclDevice, track.exclModel, 0x12};
    message.reserve(count + size_t{6});
    for (uint32_t b = 0; b < count; ++b) message.push_back(readU8(t.c.zbuf, data + b));
    message.push_back(static_cast<uint8_t>((0u - sum) & 0x7F));
    message.push_back(0xF7);
    writeExclusive(t.events(), t.c.currentTick, message);
}

// Mode 0: the negated length and the text, written unless it starts with a
// control character. Any other mode refers to a text elsewhere by a 32-bit
// position, which means nothing inside a file: the field is passed and
// nothing is written. An empty text writes nothing.
void cmdText(TrackRef t) {
    TrackWork& track = t.work();
    uint8_t mode = t.next();
    if (mode != 0) {
        passBytes(t, 4);
        return;
    }
    uint32_t length = 0u - t.nextLong();
    ZPos text = track.cmdPtr;
    passBytes(t, length);
    if (length == 0) return;
    uint8_t first = readU8(t.c.zbuf, text);
    if (first < 0x20 || first == 0x7F) return;
    TrackedBlock copy =
        trackedAlloc(*t.c.memory, static_cast<int32_t>(length + 1), "stdbuf sglMTrk2");
    for (uint32_t b = 0; b < length; ++b) copy.bytes[b] = readU8(t.c.zbuf, text + b);
    copy.bytes[length] = 0;
    writeTextEvent(t.events(), t.c.currentTick, 1,
                   std::string_view(reinterpret_cast<const char*>(copy.bytes.data()), length));
    releaseBlock(copy);
}

// Kind and sub-kind 0: the text up to its 0 byte is a lyric. Other kinds
// write nothing and pass the size's worth of bytes behind the four bytes of
// kind, sub-kind and the two unused ones (a size of 0: up to and including the
// next 0 byte; a size below 4: nothing more).
void cmdLyric(TrackRef t) {
    uint32_t size = t.nextLong();
    uint8_t kind = t.next();
    uint8_t subKind = t.next();
    passBytes(t, 2);
    if (kind == 0 && subKind == 0) {
        writeTextEvent(t.events(), t.c.currentTick, 5, readZeroEnded(t));
    } else if (size == 0) {
        readZeroEnded(t);
    } else {
        passBytes(t, static_cast<int64_t>(size) - 4);
    }
}
