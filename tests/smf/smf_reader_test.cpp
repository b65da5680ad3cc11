// The strict reader that every output test relies on: it must read a sound
// file exactly and refuse each kind of malformed chunk, one fault at a time.
#include "support/smf_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds SMF files as plain bytes from a header, chunks and an end-of-track, so that a test can
// spoil one place and leave the rest sound. Sound files go through parseSmf and are compared event
// by event; spoiled ones go through readSmf for the error text and through parseSmf for the
// exception. The header's track count is given apart from the chunks that follow, which lets the
// two disagree. The last test feeds bare events, with no header or chunk around them.
Bytes mthd(uint16_t trackCount, uint16_t division = 48) {
    return {0x4D,
            0x54,
            0x68,
            0x64,
            0,
            0,
            0,
            6,
            0,
            1,
            static_cast<uint8_t>(trackCount >> 8),
            static_cast<uint8_t>(trackCount),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

// An MTrk chunk around the events, its length off by lengthError.
Bytes chunk(const Bytes& events, int lengthError = 0) {
    // Added as signed numbers so that -1 works: eight bytes of events can state a length of 7 or
    // 9.
    uint32_t length = static_cast<uint32_t>(static_cast<int>(events.size()) + lengthError);
    Bytes bytes{0x4D,
                0x54,
                0x72,
                0x6B,
                static_cast<uint8_t>(length >> 24),
                static_cast<uint8_t>(length >> 16),
                static_cast<uint8_t>(length >> 8),
                static_cast<uint8_t>(length)};
    // The events go in whole whatever the length states, so only the header is wrong.
    bytes.insert(bytes.end(), events.begin(), events.end());
    return bytes;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A delta of 0, then FF 2F with length 0. Tests append it by hand, because chunk() adds no
// end-of-track.
const Bytes kEnd{0x00, 0xFF, 0x2F, 0x00};

std::string errorOf(const Bytes& file) {
    SmfFile parsed;
    return readSmf(file, parsed);
}

TEST(SmfReader, ReadsEventsWithTicksKindsAndResolvedStatus) {
    // The last delta, 81 00, is a two-byte quantity: 1 * 128 + 0 = 128 ticks.
    Bytes conductor{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo
                    0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7,        // exclusive
                    0x81, 0x00, 0xFF, 0x2F, 0x00};
    // After 92 3C 64 comes delta 0x30 (48) and 3C 00 with no status, so 92 carries over. C2 takes
    // a single data byte, so 10 07 is a delta of 16 and another program change by running status,
    // at tick 64.
    Bytes notes{0x00, 0x92, 0x3C, 0x64, 0x30, 0x3C, 0x00, 0x00,
                0xC2, 0x05, 0x10, 0x07, 0x00, 0xFF, 0x2F, 0x00};
    SmfFile file = parseSmf(join({mthd(2, 96), chunk(conductor), chunk(notes)}));
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.trackCount, 2);
    EXPECT_EQ(file.division, 96);
    ASSERT_EQ(file.tracks.size(), 2u);
    EXPECT_EQ(
        formatEvents(file.tracks[0].events),
        (std::vector<std::string>{"0: FF 51 03 07 A1 20", "0: F0 03 7E 09 F7", "128: FF 2F 00"}));
    EXPECT_EQ(file.tracks[0].events[1].kind, SmfEventKind::sysex);
    // The payload leaves out FF, the type and the length byte.
    EXPECT_EQ(file.tracks[0].events[0].payload(), (Bytes{0x07, 0xA1, 0x20}));
    // With the flag set, a status taken over from the event before is shown in brackets; without
    // it, as below, it looks like a written one.
    EXPECT_EQ(formatEvents(file.tracks[1].events, true),
              (std::vector<std::string>{"0: 92 3C 64", "48: (92) 3C 00", "48: C2 05", "64: (C2) 07",
                                        "64: FF 2F 00"}));
    // The note-on with velocity 0 counts as a note event and stays a 92; it is not turned into an
    // 80.
    EXPECT_EQ(formatEvents(noteEvents(file.tracks[1])),
              (std::vector<std::string>{"0: 92 3C 64", "48: 92 3C 00"}));
    // 0xC0 finds events on channel nibble 2, one of them by running status, so the match is on the
    // kind of message and the resolved status.
    EXPECT_EQ(channelEvents(file.tracks[1], 0xC0).size(), 2u);
    EXPECT_EQ(metaEvents(file.tracks[0], 0x51).size(), 1u);
}

// A key signature names a key from 7 flats to 7 sharps, major or minor.
TEST(SmfReader, TakesKeySignaturesUpToSevenSharpsOrFlats) {
    // The first byte is signed: F9 is -7, seven flats. The second is 0 for major and 1 for minor.
    for (Bytes key : {Bytes{0xF9, 0x01}, Bytes{0x07, 0x00}, Bytes{0x00, 0x01}}) {
        Bytes events = join({{0x00, 0xFF, 0x59, 0x02}, key, kEnd});
        SmfFile file = parseSmf(join({mthd(1), chunk(events)}));
        ASSERT_EQ(metaEvents(file.tracks[0], 0x59).size(), 1u);
        EXPECT_EQ(metaEvents(file.tracks[0], 0x59)[0].payload(), key);
    }
}

// One row of the table: the fault labels a failure in the test output, and expected is matched as
// a fragment, so the rest of the message may change freely.
struct Malformed {
    const char* fault;
    Bytes file;
    const char* expected;  // a part of the error text
};

TEST(SmfReader, RefusesEachMalformedFile) {
    const Bytes note{0x00, 0x90, 0x3C, 0x64};
    Bytes wrongTag = join({mthd(1), chunk(join({note, kEnd}))});
    // Byte 3 is the last letter of the MThd tag.
    wrongTag[3] = 'x';
    Bytes wrongHeaderLength = join({mthd(1), chunk(join({note, kEnd}))});
    // Byte 7 is the low byte of the header length, which turns 6 into 7 while the header itself
    // stays 14 bytes long.
    wrongHeaderLength[7] = 7;
    Bytes notMTrk = join({mthd(1), chunk(join({note, kEnd}))});
    // The header fills bytes 0 to 13, so the chunk's tag is at 14 to 17 and this is its K.
    notMTrk[17] = 'X';
    // Each file is sound but for the named fault, so that no earlier check can answer in its
    // place. Note and end-of-track make eight bytes: a stated 9 reaches past the file, and a
    // stated 7 cuts the end-of-track before its length byte. Three trailing bytes are too few for
    // the eight of a chunk header.
    const Malformed cases[] = {
        {"wrong MThd", wrongTag, "MThd"},
        {"MThd length", wrongHeaderLength, "MThd length"},
        {"chunk is not MTrk", notMTrk, "not MTrk"},
        {"fewer chunks than stated", join({mthd(2), chunk(join({note, kEnd}))}), "states 2"},
        {"more chunks than stated", join({mthd(1), chunk(kEnd), chunk(kEnd)}), "states 1"},
        {"chunk length past the file", join({mthd(1), chunk(join({note, kEnd}), 1)}), "runs past"},
        {"chunk length short of end-of-track", join({mthd(1), chunk(join({note, kEnd}), -1)}),
         "runs past"},
        {"bytes after end-of-track", join({mthd(1), chunk(join({kEnd, note}))}),
         "after end-of-track"},
        {"no end-of-track", join({mthd(1), chunk(note)}), "without end-of-track"},
        {"trailing bytes after the last chunk", join({mthd(1), chunk(kEnd), Bytes{0, 0, 0}}),
         "truncated chunk header"},
        {"five-byte delta time",
         join({mthd(1), chunk(join({{0x80, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 1}, kEnd}))}),
         "longer than 4 bytes"},
        {"running status without a status",
         join({mthd(1), chunk(join({{0x00, 0x3C, 0x64}, kEnd}))}), "no previous status"},
        {"running status after a meta event",
         join({mthd(1), chunk(join({note, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x3E, 0x64}, kEnd}))}),
         "no previous status"},
        {"data byte above 7F", join({mthd(1), chunk(join({{0x00, 0x90, 0x3C, 0x80}, kEnd}))}),
         "above 7F"},
        {"meta length past the chunk",
         join({mthd(1), chunk({0x00, 0xFF, 0x01, 0x05, 0x41, 0xFF, 0x2F, 0x00})}),
         "event length runs past"},
        // The next chunk would hold the meta's data: the chunk is the limit, not the file.
        {"meta length into the next chunk",
         join({mthd(2), chunk({0x00, 0xFF, 0x01, 0x05, 0x41}), chunk(kEnd)}),
         "event length runs past"},
        {"exclusive length past the chunk", join({mthd(1), chunk({0x00, 0xF0, 0x05, 0x7E, 0xF7})}),
         "event length runs past"},
        {"end-of-track with a length", join({mthd(1), chunk({0x00, 0xFF, 0x2F, 0x01, 0x00})}),
         "meta 2F"},
        {"system message in a track", join({mthd(1), chunk(join({{0x00, 0xF8}, kEnd}))}),
         "system message"},
        // What mido refuses to open: a key signature that names no key, a
        // tempo or time signature short of its bytes.
        {"key signature of 8 sharps",
         join({mthd(1), chunk(join({{0x00, 0xFF, 0x59, 0x02, 0x08, 0x00}, kEnd}))}),
         "names no key"},
        {"key signature of 8 flats",
         join({mthd(1), chunk(join({{0x00, 0xFF, 0x59, 0x02, 0xF8, 0x01}, kEnd}))}),
         "names no key"},
        {"key signature neither major nor minor",
         join({mthd(1), chunk(join({{0x00, 0xFF, 0x59, 0x02, 0x00, 0x02}, kEnd}))}),
         "names no key"},
        {"tempo of two bytes",
         join({mthd(1), chunk(join({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, kEnd}))}), "meta 51"},
        {"time signature of three bytes",
         join({mthd(1), chunk(join({{0x00, 0xFF, 0x58, 0x03, 0x04, 0x02, 0x18}, kEnd}))}),
         "meta 58"},
    };
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.fault);
        std::string error = errorOf(c.file);
        // EXPECT rather than ASSERT, so one failing row does not hide those after it.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error;
        // The same bytes must also fail through the throwing entry point, which the other tests
        // use.
        EXPECT_THROW(parseSmf(c.file), SmfFormatError);
    }
}

TEST(SmfReader, BareEventsNeedNoEndButNothingAfterIt) {
    // The second event has no status of its own: 05 is its delta, giving tick 10, and 90 carries
    // over.
    EXPECT_EQ(formatEvents(parseEvents(Bytes{0x05, 0x90, 0x3C, 0x64, 0x05, 0x3C, 0x00}).events),
              (std::vector<std::string>{"5: 90 3C 64", "10: 90 3C 00"}));
    EXPECT_THROW(parseEvents(join({kEnd, Bytes{0x00, 0x90, 1, 1}})), SmfFormatError);
    EXPECT_THROW(parseEvents(Bytes{0x05}), SmfFormatError);  // a delta without an event
}

}  // namespace
