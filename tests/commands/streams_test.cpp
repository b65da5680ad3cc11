// Raw MIDI streams (status kept across directly consecutive streams,
// exclusives assembled across them, the track's own channel, broken streams),
// the checksummed exclusive, texts and lyrics. A note a stream leaves on gets
// its note-off when the song ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// 0xF4 without a label, its count and bytes.
std::vector<uint8_t> stream(const std::vector<uint8_t>& bytes) {
    // Only the low byte of the four-byte count is filled in, so this helper is good for at most
    // 255 bytes; a longer stream has to spell out its own count.
    std::vector<uint8_t> command{kCmdMidiStream, 0x00, 0, 0, 0, static_cast<uint8_t>(bytes.size())};
    command.insert(command.end(), bytes.begin(), bytes.end());
    return command;
}

// Every channel message and exclusive of track 1, "tick: bytes".
std::vector<std::string> eventsOf(const ConversionRun& run) {
    // Meta events are left out, so texts and tempo events never show up in the expected lists;
    // tests that care about them ask for them separately.
    return formatEvents(eventsWhere(run.track(1), [](const SmfEvent& e) {
        return e.kind == SmfEventKind::channel || e.kind == SmfEventKind::sysex;
    }));
}

// A track on channel 5 holding the commands, then the end.
ConversionRun runOnChannel5(const std::vector<std::vector<uint8_t>>& commands) {
    // The streams in these tests carry other channel numbers in their status bytes, such as 0x90
    // or 0xD3, so a 5 in the output can only come from the track.
    ZmdBuilder b;
    ZmdStream& s = b.track({.channel = 5});
    for (const auto& command : commands) s.bytes(command);
    s.end();
    ConversionRun run = convertInProcess(b.build());
    // Fatal assertions are not allowed in a function that returns a value, so a failure is
    // recorded here and the run is still handed back to the caller.
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.smfError, "");
    return run;
}

// Each inner vector is one complete command, because whether two streams follow each other
// directly decides what is kept between them. An empty expected list means that the commands write
// no channel message or exclusive.
struct StreamCase {
    const char* name;
    std::vector<std::vector<uint8_t>> commands;
    std::vector<std::string> expected;
};

TEST(MidiStream, MessagesExclusivesAndContinuation) {
    // Streams take no time, so their events stand at tick 0 and a note left on ends at tick 1, the
    // end of the song. kCmdNothingFD writes nothing itself and serves to part two streams. After
    // an F7 the exclusive status stays in force: the 33 behind it opens a second exclusive, which
    // the next stream completes as 33 44 F7. The number after F0 in the expected lines is the
    // length, which counts the closing F7.
    const StreamCase cases[] = {
        {"note-ons on the track's channel, status kept for the next stream",
         {stream({0x90, 0x3C, 0x64}), stream({0x3E, 0x64})},
         {"0: 95 3C 64", "0: 95 3E 64", "1: 95 3C 00", "1: 95 3E 00"}},
        {"status forgotten when another command comes between",
         {stream({0x90, 0x3C, 0x64}), {kCmdNothingFD}, stream({0x3E, 0x64})},
         {"0: 95 3C 64", "1: 95 3C 00"}},
        {"a message split over two streams",
         {stream({0xB0, 0x07}), stream({0x50})},
         {"0: B5 07 50"}},
        {"an unfinished message is dropped when another command follows",
         {stream({0xB0, 0x07}), {kCmdNothingFD}, stream({0x50, 0xC0, 0x05})},
         {"0: C5 05"}},
        {"program change through the two-byte encoder", {stream({0xC0, 0x05})}, {"0: C5 05"}},
        {"channel pressure with running status",
         {stream({0xD3, 0x10, 0x20})},
         {"0: D5 10", "0: D5 20"}},
        {"program change whose data byte is in the next stream",
         {stream({0xC0}), stream({0x07})},
         {"0: C5 07"}},
        {"a control change repeating its value is dropped by the controller cache",
         {stream({0xB0, 0x07, 0x64, 0x07, 0x64, 0x07, 0x65})},
         {"0: B5 07 64", "0: B5 07 65"}},
        {"exclusive, then a byte collected for the next stream",
         {stream({0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0xF7, 0x33}), stream({0x44, 0xF7})},
         {"0: F0 06 41 10 42 12 00 F7", "0: F0 03 33 44 F7"}},
        {"exclusive split over two streams is written once",
         {stream({0xF0, 0x41, 0x10}), stream({0x42, 0x12, 0xF7})},
         {"0: F0 05 41 10 42 12 F7"}},
        {"exclusive ended by a stream that starts with F7",
         {stream({0xF0, 0x41}), stream({0xF7})},
         {"0: F0 02 41 F7"}},
        {"an exclusive is dropped when the next command is no stream",
         {stream({0xF0, 0x41}), {kCmdNothingFD}, stream({0xF7, 0x90, 0x3C, 0x64})},
         {"0: 95 3C 64", "1: 95 3C 00"}},
        {"F7 outside an exclusive is dropped with its data",
         {stream({0xF7, 0x3C, 0x64, 0x90, 0x3C, 0x64})},
         {"0: 95 3C 64", "1: 95 3C 00"}},
        {"system statuses F1..FF are dropped with their data",
         {stream({0xF1, 0x01, 0xF8, 0xFF, 0x2F, 0x00, 0x90, 0x3C, 0x64})},
         {"0: 95 3C 64", "1: 95 3C 00"}},
        {"data bytes with no status in force are dropped", {stream({0x3C, 0x64})}, {}},
        {"a status byte drops the message it interrupts",
         {stream({0x90, 0x3C, 0xB0, 0x07, 0x64})},
         {"0: B5 07 64"}},
        {"a status inside an exclusive drops the exclusive",
         {stream({0xF0, 0x41, 0x10, 0x90, 0x3C, 0x64, 0xF7})},
         {"0: 95 3C 64", "1: 95 3C 00"}},
    };
    for (const StreamCase& test : cases) {
        // Each case is a song of its own, so a kept status or a cached controller value from one
        // case has no part in the next.
        ConversionRun run = runOnChannel5(test.commands);
        EXPECT_EQ(eventsOf(run), test.expected) << test.name;
    }
}

// The 8-bit collection counter holds 255 bytes: such an exclusive is
// written, a longer one is dropped whole.
TEST(MidiStream, ExclusiveLongerThan255BytesIsDropped) {
    for (size_t length : {size_t{255}, size_t{256}}) {
        // The constant is used here for its value 0xF0, which inside a stream is the status that
        // starts an exclusive, not a command.
        std::vector<uint8_t> bytes{kCmdEffectDepths};
        // The mask keeps each byte below 0x80; a higher one would be taken as a status and drop
        // the exclusive for the wrong reason.
        for (size_t b = 0; b < length; ++b) bytes.push_back(static_cast<uint8_t>(b & 0x7F));
        bytes.push_back(0xF7);
        // The count needs two bytes here: 255 data bytes with F0 and F7 make 257, or 01 01. The
        // stream helper would announce a length of 1.
        std::vector<uint8_t> command{kCmdMidiStream,
                                     0x00,
                                     0,
                                     0,
                                     static_cast<uint8_t>(bytes.size() >> 8),
                                     static_cast<uint8_t>(bytes.size())};
        command.insert(command.end(), bytes.begin(), bytes.end());
        // The note in a second stream shows that the conversion carries on normally after an
        // exclusive was dropped.
        ConversionRun run = runOnChannel5({command, stream({0x90, 0x3C, 0x64})});
        std::vector<SmfEvent> sysex = eventsWhere(
            run.track(1), [](const SmfEvent& e) { return e.kind == SmfEventKind::sysex; });
        if (length == 255) {
            ASSERT_EQ(sysex.size(), 1u);
            EXPECT_EQ(sysex[0].payload().size(), 256u);  // the data and F7
        } else {
            EXPECT_TRUE(sysex.empty());
        }
        // The note-on, and its note-off at the end of the song.
        EXPECT_EQ(channelEvents(run.track(1), 0x90).size(), 2u) << length;
    }
}

// A label is a text event holding its bytes up to the first 0 byte.
TEST(MidiStream, LabelBecomesATextEvent) {
    // The label length 4 covers the zero byte and the C behind it. Only A and B become text, but
    // all four bytes must be skipped, or the C would be read as the top byte of the stream's
    // count.
    ConversionRun run =
        runOnChannel5({{kCmdMidiStream, 0x04, 'A', 'B', 0x00, 'C', 0, 0, 0, 2, 0xC0, 0x01}});
    std::vector<SmfEvent> texts = metaEvents(run.track(1), 0x01);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].payload(), (std::vector<uint8_t>{'A', 'B'}));
    EXPECT_EQ(eventsOf(run), std::vector<std::string>{"0: C5 01"});
}

// As with the stream helper, the count is limited to 255 data bytes; the label is always empty.
std::vector<uint8_t> checksumExclusive(uint8_t kind, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> command{
        kCmdChecksumExclusive, kind, 0x00, 0, 0, 0, static_cast<uint8_t>(data.size())};
    command.insert(command.end(), data.begin(), data.end());
    return command;
}

// Sets the three bytes that open each checksummed exclusive; it must come before the exclusive in
// the track, or nothing is written.
const std::vector<uint8_t> kIdentity{kCmdExclusiveIdentity, 0x41, 0x10, 0x42};

TEST(ChecksumExclusive, WritesIdentityDataSetAndChecksum) {
    // The checksum brings the low seven bits of the sum to zero: 40 + 00 + 7F + 00 is BF, or 191,
    // which leaves 63 modulo 128, and 128 - 63 is 65, or 41. The converter adds the 12 before the
    // data itself. The length 0A counts from the first 41 to the F7.
    ConversionRun run =
        runOnChannel5({kIdentity, checksumExclusive(0x41, {0x40, 0x00, 0x7F, 0x00})});
    EXPECT_EQ(eventsOf(run), std::vector<std::string>{"0: F0 0A 41 10 42 12 40 00 7F 00 41 F7"});
}

TEST(ChecksumExclusive, WritesNothingWhenItCannotBeValid) {
    // Each case breaks one condition and keeps the others met, so an event that does appear points
    // to the check that failed.
    const StreamCase cases[] = {
        {"another kind", {kIdentity, checksumExclusive(0x42, {0x40, 0x00})}, {}},
        {"no data", {kIdentity, checksumExclusive(0x41, {})}, {}},
        {"identity never set", {checksumExclusive(0x41, {0x40, 0x00})}, {}},
        {"a data byte above 7F", {kIdentity, checksumExclusive(0x41, {0x40, 0x80})}, {}},
    };
    for (const StreamCase& test : cases) {
        ConversionRun run = runOnChannel5(test.commands);
        EXPECT_EQ(eventsOf(run), test.expected) << test.name;
    }
}

// 0xD2 mode 0 with the negated length; a text event between two notes of
// one tick makes the second carry its status byte again.
TEST(TextCommands, TextEventEndsRunningStatus) {
    // The text stands at tick 0 between the two note streams, and the wait puts the second stream
    // at tick 3.
    ConversionRun run = runOnChannel5({stream({0x90, 0x3C, 0x64}),
                                       {kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFD, 'a', 'b', 'c'},
                                       {kCmdWait, 3},
                                       stream({0x90, 0x3E, 0x64, 0x40, 0x64})});
    std::vector<SmfEvent> texts = metaEvents(run.track(1), 0x01);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].tick, 0);
    EXPECT_EQ(texts[0].payload(), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // The second argument makes the format show a status byte left out by running status in
    // parentheses. The first note at tick 3 has the same status as the one before the text, yet
    // carries it in full, since a meta event ends running status in an SMF; the events after it
    // leave it out again.
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0x90), true),
              (std::vector<std::string>{"0: 95 3C 64", "3: 95 3E 64", "3: (95) 40 64",
                                        "4: (95) 3C 00", "4: (95) 3E 00", "4: (95) 40 00"}));
}

TEST(TextCommands, TextsThatWriteNothing) {
    // The first two are mode 0 texts of length -2 and -1, refused for their first character. In
    // the other mode the four bytes are no length, so the 0x10 does not make the converter skip
    // anything.
    const StreamCase cases[] = {
        {"starting with a line feed", {{kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 'x'}}, {}},
        {"starting with DEL", {{kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}, {}},
        {"another mode", {{kCmdText, 0x01, 0x00, 0x00, 0x00, 0x10}}, {}},
        {"lyric of another kind", {{kCmdLyric, 0, 0, 0, 0, 0x01, 0x00, 0, 0, 'x', 0}}, {}},
    };
    for (const StreamCase& test : cases) {
        ConversionRun run = runOnChannel5(test.commands);
        // Both meta types are checked, so that a refused lyric does not slip out as a text or the
        // other way round.
        EXPECT_TRUE(metaEvents(run.track(1), 0x01).empty()) << test.name;
        EXPECT_TRUE(metaEvents(run.track(1), 0x05).empty()) << test.name;
    }
}

TEST(TextCommands, LyricUpToItsZeroByte) {
    // The eight zero bytes are the size and the fields behind it; with size 0 the lyric runs up to
    // its zero byte, which is not part of the payload.
    ConversionRun run =
        runOnChannel5({{kCmdWait, 2}, {kCmdLyric, 0, 0, 0, 0, 0, 0, 0, 0, 'l', 'a', 0}});
    std::vector<SmfEvent> lyrics = metaEvents(run.track(1), 0x05);
    ASSERT_EQ(lyrics.size(), 1u);
    EXPECT_EQ(lyrics[0].tick, 2);
    EXPECT_EQ(lyrics[0].payload(), (std::vector<uint8_t>{'l', 'a'}));
}

TEST(TextCommands, TextLengthPastTheImageIsRefused) {
    ZmdBuilder b;
    b.track().bytes({kCmdText, 0x00, 0xFF, 0xFF, 0x00, 0x00, 'a'}).end();  // 65536 bytes announced
    // The length field is negated, so FF FF 00 00 is -65536. The track does have its end mark, but
    // the length reaches past the whole image, and the file is refused with the same status as a
    // stream that is cut off.
    EXPECT_EQ(convertInProcess(b.build()).status, 13);
}

}  // namespace
