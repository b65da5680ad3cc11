// The common section into the conductor track: tempo, exclusives, titles,
// waits, the start tick with its rounding and reserve, the signatures, and
// the pending delta handed to the tick loop.
#include "convert/song/common_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "cli/console.h"
#include "cli/driver.h"
#include "cli/switches.h"
#include "convert/track/work.h"
#include "smf/outbuf.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"
#include "zmd/container.h"

namespace {

// An exclusive command: its comment, then the message from F0 to F7.
void exclusive(ZmdStream& s, const std::string& comment, const std::vector<uint8_t>& message) {
    // The comment's length goes into a single byte, so a comment of more than 255 bytes would be
    // cut to its low 8 bits and the section would no longer parse. The message length is a
    // separate 32-bit value and counts the leading F0.
    s.bytes({0x34, 0x00, static_cast<uint8_t>(comment.size())}).text(comment);
    s.u32(static_cast<uint32_t>(message.size())).bytes(message);
}

// The two messages differ in length, so their events can be told apart: the SMF length counts the
// bytes after F0, which gives F0 04 for this one and F0 05 for kOther.
const std::vector<uint8_t> kReset = {0xF0, 0x41, 0x10, 0x42, 0xF7};
const std::vector<uint8_t> kOther = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// A header tempo of 0xFFFF stands for "no tempo", so no tempo event is written for it. Tests that
// start from this builder can compare the whole event list without a leading tempo. A plain
// ZmdBuilder puts "FF 51 03 07 A1 20" first.
ZmdBuilder noTempoNoSignature() {
    ZmdBuilder b;
    b.header.tempo = 0xFFFF;
    return b;
}

TEST(CommonSection, TempoCommandAloneGivesOneTempoEventAndAFourFourSong) {
    ZmdBuilder b = noTempoNoSignature();
    // The two bytes after 0x08 are the tempo: 0x0078 is 120 beats per minute, and 60000000 / 120 =
    // 500000 microseconds per beat, which is 07 A1 20 in the event.
    b.common().bytes({0x08, 0x00, 0x78}).end();
    CommonRun run = runMakeCommon(b.build());
    EXPECT_EQ(run.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
    EXPECT_EQ(run.result.startTick, 0);
    EXPECT_EQ(run.result.pendingDelta, 0);
    // The song falls back to 4/4 for its own use, although no signature event is written for that
    // default.
    EXPECT_EQ(run.c.song.timeSignature, 0x0404);
    EXPECT_EQ(run.c.conductor.out.lastEventTick, 0);
}

TEST(CommonSection, HeaderTempoIsWrittenAndAMissingOneBecomes120) {
    ZmdBuilder b;
    // 60000000 / 150 = 400000 microseconds per beat, or 06 1A 80.
    b.header.tempo = 150;
    CommonRun given = runMakeCommon(b.build());
    EXPECT_EQ(given.events, std::vector<std::string>{"0: FF 51 03 06 1A 80"});
    ZmdBuilder none = noTempoNoSignature();
    CommonRun missing = runMakeCommon(none.build());
    // The default of 120 lives only in the song, where later tick calculations can use it. It must
    // not show up as an event in the conductor.
    EXPECT_TRUE(missing.events.empty());
    EXPECT_EQ(missing.c.song.tempo, 120);
}

TEST(CommonSection, ExclusivesLieTheSpacingApartAndTheStartIsRoundedToAWholeNote) {
    ZmdBuilder b = noTempoNoSignature();
    exclusive(b.common(), "", kReset);
    exclusive(b.common(), "", kOther);
    b.common().end();
    // The switch x sets the ticks put before each exclusive, so the two messages stand at 10 and
    // 20. Rounding 20 up to the whole note of 192 gives the start tick, and the 192 - 20 = 172
    // ticks not yet written remain pending.
    CommonRun run = runMakeCommon(b.build(), {{'x', 10}});
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"10: F0 04 41 10 42 F7", "20: F0 05 7E 7F 09 01 F7"}));
    EXPECT_EQ(run.result.startTick, 192);
    EXPECT_EQ(run.result.pendingDelta, 172);
    // The last event tick stays at the second exclusive, because the pending delta has not been
    // written into the track yet.
    EXPECT_EQ(run.c.conductor.out.lastEventTick, 20);
}

TEST(CommonSection, SignaturesTakeThePendingDeltaAtTheStartTick) {
    ZmdBuilder b = noTempoNoSignature();
    // The high byte is the numerator and the low byte the denominator. The event stores the
    // denominator as a power of two, so 0x0304 becomes 03 02, and 0x0608 in a later test becomes
    // 06 03.
    b.header.timeSignature = 0x0304;
    // The high byte is the signed count of sharps or flats, the low byte the mode: 0xFD01 is -3
    // and 1, three flats in minor.
    b.header.keySignature = 0xFD01;
    exclusive(b.common(), "", kReset);
    exclusive(b.common(), "", kOther);
    b.common().end();
    CommonRun run = runMakeCommon(b.build(), {{'x', 10}});
    ASSERT_EQ(run.events.size(), 4u);
    // The first signature uses up the 172 pending ticks and lands on 192. The key signature
    // follows with a delta of 0, which is why nothing is pending afterwards and the last event
    // tick equals the start tick.
    EXPECT_EQ(run.events[2], "192: FF 58 04 03 02 18 08");
    EXPECT_EQ(run.events[3], "192: FF 59 02 FD 01");
    EXPECT_EQ(run.result.startTick, 192);
    EXPECT_EQ(run.result.pendingDelta, 0);
    EXPECT_EQ(run.c.conductor.out.lastEventTick, 192);
}

TEST(CommonSection, ExclusiveCommentStandsTheSpacingBeforeItsMessage) {
    ZmdBuilder b = noTempoNoSignature();
    exclusive(b.common(), "GS", kReset);
    b.common().end();
    // The comment counts as an event of its own with its own spacing: text at 10, message at 20.
    // An empty comment, as in the tests above, writes no text event and takes no spacing.
    CommonRun run = runMakeCommon(b.build(), {{'x', 10}, {'l', 256}});
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"10: FF 01 02 47 53", "20: F0 04 41 10 42 F7"}));
}

TEST(CommonSection, WaitDelaysTheNextExclusiveAndTheStart) {
    // 192 ticks x tempo 120 / 3600 = 6 ticks per count: a count of 5 waits 30 ticks.
    for (bool withWait : {false, true}) {
        ZmdBuilder b;
        exclusive(b.common(), "", kReset);
        if (withWait) b.common().bytes({0x4C}).u32(5);
        exclusive(b.common(), "", kOther);
        b.common().end();
        // With l at 256 the start is not rounded, so the wait can be read directly from the start
        // tick: 20 without it and 50 with it. Rounding would turn both into 192.
        CommonRun run = runMakeCommon(b.build(), {{'x', 10}, {'l', 256}});
        int32_t wait = withWait ? 30 : 0;
        // The header tempo is the first event, so the second exclusive has index 2.
        ASSERT_EQ(run.events.size(), 3u);
        EXPECT_EQ(run.events[2], std::to_string(20 + wait) + ": F0 05 7E 7F 09 01 F7");
        EXPECT_EQ(run.result.startTick, 20 + wait);
    }
}

TEST(CommonSection, TrailingWaitAndInitCodeReserveComeBeforeTheRounding) {
    // A wait of 120 ticks; -i5 reserves 75 more, which crosses the first whole note.
    struct Case {
        Switches switches;
        int32_t startTick;
        // Here the pending delta is only what the rounding added, not the distance from the last
        // event. The wait gives 20 x 6 = 120 ticks and 192 - 120 = 72. With the reserve it is 120
        // + 75 = 195, rounded up to 384, and 384 - 195 = 189.
        int32_t pendingDelta;
    };
    // Each init code reserves 15 ticks, so 5 make 75. The value 0 reserves nothing and gives the
    // same result as leaving the switch out.
    const Case cases[] = {{{}, 192, 72}, {{{'i', 5}}, 384, 189}, {{{'i', 0}}, 192, 72}};
    for (const Case& k : cases) {
        ZmdBuilder b;
        b.common().bytes({0x4C}).u32(20).end();
        CommonRun run = runMakeCommon(b.build(), k.switches);
        EXPECT_EQ(run.result.startTick, k.startTick);
        EXPECT_EQ(run.result.pendingDelta, k.pendingDelta);
        // Neither the wait nor the reserve writes an event, so the last event tick does not move
        // with them.
        EXPECT_EQ(run.c.conductor.out.lastEventTick, 0);  // only the header tempo was written
    }
}

TEST(CommonSection, L256KeepsTheStartUnroundedWritesNoSignatureAndLeavesItAllPending) {
    ZmdBuilder b;
    // Both signatures are set to values that would be written without the switch, so their absence
    // from the event list is due to l at 256 alone.
    b.header.timeSignature = 0x0304;
    b.header.keySignature = 0x0200;
    exclusive(b.common(), "", kReset);
    b.common().end();
    CommonRun run = runMakeCommon(b.build(), {{'x', 10}, {'l', 256}, {'i', 5}});
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"0: FF 51 03 07 A1 20", "10: F0 04 41 10 42 F7"}));
    // 10 ticks of spacing and 5 x 15 = 75 of reserve make 85. The whole start tick is handed on as
    // pending in this mode, although the exclusive already stands at 10.
    EXPECT_EQ(run.result.startTick, 85);
    EXPECT_EQ(run.result.pendingDelta, 85);
}

// Header bytes 52-53 that name no key would make a file that players
// refuse: the signature is left out with a remark, the rest stays as it was.
TEST(CommonSection, HeaderKeySignatureThatNamesNoKeyIsLeftOutWithARemark) {
    struct Case {
        uint16_t key;
        const char* remark;  // "" when the signature is written
    };
    // Valid keys have sf from -7 to 7 and mi of 0 or 1. The first two cases lie one step outside
    // the sf range, the next two have a bad mode, and the last two sit on the limits and must be
    // written. The high byte is read as signed, so 0xF8 appears as -8 in the remark.
    const Case cases[] = {
        {0x0800, "(sf=8, mi=0)"},
        {0xF801, "(sf=-8, mi=1)"},
        {0x0002, "(sf=0, mi=2)"},
        {0x80FF, "(sf=-128, mi=255)"},
        {0xF901, ""},
        {0x0700, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        ZmdBuilder b;
        b.header.timeSignature = 0x0404;
        b.header.keySignature = k.key;
        CommonRun run = runMakeCommon(b.build());
        // These two events are expected in every case: a bad key must not take the tempo or the
        // time signature with it.
        std::vector<std::string> expected{"0: FF 51 03 07 A1 20", "0: FF 58 04 04 02 18 08"};
        if (*k.remark == '\0') {
            // A valid key is written with its header bytes unchanged, so sf = -7 appears as F9.
            expected.push_back(formatText("0: FF 59 02 %02X %02X", k.key >> 8, k.key & 0xFF));
            EXPECT_EQ(run.c.texts.out, "");
        } else {
            EXPECT_NE(run.c.texts.out.find(k.remark), std::string::npos) << run.c.texts.out;
        }
        EXPECT_EQ(run.events, expected);
    }
}

TEST(CommonSection, NoCommonSectionWritesOnlyTheHeaderValues) {
    ZmdBuilder b;
    b.header.timeSignature = 0x0608;
    b.header.keySignature = 0x0100;
    b.common().bytes({0x08, 0x00, 0x50}).end();  // never read
    // Zeroing the four header bytes at offset 8 makes the file count as having no common section.
    // The tempo of 0x50 above would add a second tempo event if the section were read after all.
    b.patch(8, {0, 0, 0, 0});
    std::vector<uint8_t> image = b.build();
    CommonRun run = runMakeCommon(image);
    EXPECT_EQ(run.events,
              (std::vector<std::string>{"0: FF 51 03 07 A1 20", "0: FF 58 04 06 03 18 08",
                                        "0: FF 59 02 01 00"}));
    // The signatures are dropped by l at 256 even when there is no common section to process.
    CommonRun l256 = runMakeCommon(image, {{'l', 256}});
    EXPECT_EQ(l256.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
}

TEST(CommonSection, TitleIsPrintedWithItsLabelAndWrittenWithoutLeadingOrClosingLineEnds) {
    const std::string composer = "\x8D\xEC\x8B\xC8\x8E\xD2:Z";  // "作曲者:Z"
    struct Case {
        std::string title;
        std::string printed;
        std::string written;
    };
    // Console and SMF treat the title differently. The label is left out when the title already
    // carries one, even behind line ends or blanks, while a bare "T" still gets it. The console
    // keeps the outer line ends. The SMF text loses them but keeps leading blanks and line ends
    // inside the title.
    const Case cases[] = {
        {"Song", "TITLE:Song", "Song"},
        {"TITLE:Song", "TITLE:Song", "TITLE:Song"},
        {"\r\nTITLE:Song", "\r\nTITLE:Song", "TITLE:Song"},
        {composer, composer, composer},
        {"\r\n" + composer, "\r\n" + composer, composer},
        {"  TITLE:", "  TITLE:", "  TITLE:"},
        {"T", "TITLE:T", "T"},
        {"Song\r\n", "TITLE:Song\r\n", "Song"},
        {"\r\nSong\n\r\n", "TITLE:\r\nSong\n\r\n", "Song"},
        {"A\r\nB\r", "TITLE:A\r\nB^M", "A\r\nB"},  // a CR that ends no line would rewrite it
    };
    for (const Case& k : cases) {
        ZmdBuilder b = noTempoNoSignature();
        // Command 0x40 carries the title and 0x44 a memo, both ended by a zero byte. The memo
        // loses its outer line ends like the title and becomes a text event, but is not printed,
        // so the console output must equal the title alone.
        b.common()
            .bytes({0x40})
            .text(k.title)
            .bytes({0x00, 0x44})
            .text("\r\nmemo\r\n")
            .bytes({0x00})
            .end();
        CommonRun run = runMakeCommon(b.build());
        EXPECT_EQ(run.out, k.printed) << k.title;
        ASSERT_EQ(run.events.size(), 2u);
        // A track chunk begins with a 4-byte tag and a 4-byte length, so the events start at
        // offset 8 and end at 8 plus the length stored at offset 4.
        SmfTrack events = parseEvents(run.c.conductor.chunk, 8,
                                      8 + static_cast<int32_t>(getU32(run.c.conductor.chunk, 4)));
        EXPECT_TRUE(events.events[0].isMeta(0x03));
        std::vector<uint8_t> title = events.events[0].payload();
        EXPECT_EQ(std::string(title.begin(), title.end()), k.written);
        EXPECT_EQ(run.events[1], "0: FF 01 04 6D 65 6D 6F");
    }
}

// The title as the console shows it, walked by cp932 characters: control
// bytes in caret form (line ends stay), bytes that are no character as \xNN,
// double-byte characters whole (their trail bytes 0x5C and 0x7E too). The
// SMF keeps the bytes.
TEST(CommonSection, TitleShowsItsControlCharactersEscapedAndTheSmfKeepsThem) {
    struct Case {
        std::string title;
        std::string printed;
    };
    const Case cases[] = {
        {"\x1B]0;owned\x07", "TITLE:^[]0;owned^G"},  // the terminal window's title
        {"\x1B[2J\rX\bY", "TITLE:^[[2J^MX^HY"},      // clear, rewrite the line
        {"A\x7F\x01\x1F", "TITLE:A^?^A^_"},
        {"A\tB\r\nC\nD", "TITLE:A^IB\r\nC\nD"},
        {"\x95\x5C\x83\x7E\x88\x9F", "TITLE:\x95\x5C\x83\x7E\x88\x9F"},  // 表, ム, 亜
        {"\x81\x1B[2J", "TITLE:\\x81^[[2J"},  // a lead byte cannot take ESC along
        {"\x80\xA0\xFD\xFE\xFF", "TITLE:\\x80\\xA0\\xFD\\xFE\\xFF"},
        {"Z\x88", "TITLE:Z\\x88"},
        {"\xB1\xDF", "TITLE:\xB1\xDF"},  // half-width katakana
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.printed);
        ZmdBuilder b = noTempoNoSignature();
        b.common().bytes({0x40}).text(k.title).bytes({0x00}).end();
        CommonRun run = runMakeCommon(b.build());
        EXPECT_EQ(run.out, k.printed);
        SmfTrack events = parseEvents(run.c.conductor.chunk, 8,
                                      8 + static_cast<int32_t>(getU32(run.c.conductor.chunk, 4)));
        ASSERT_EQ(events.events.size(), 1u);
        std::vector<uint8_t> title = events.events[0].payload();
        // No title here begins or ends with a line end, so the payload must match the input byte
        // for byte.
        EXPECT_EQ(std::string(title.begin(), title.end()), k.title);
    }
}

// At most 256 characters of a title reach the console, then an ellipsis
// (… in cp932, ... in English); the SMF keeps the whole title.
TEST(CommonSection, LongTitleIsShownUpTo256Characters) {
    const std::string kanji = "\x8B\xC8";  // 曲
    auto repeated = [](const std::string& unit, size_t count) {
        std::string text;
        for (size_t k = 0; k < count; ++k) text += unit;
        return text;
    };
    struct Case {
        std::string title;
        std::string printed;  // behind the label
        bool english;
    };
    // The limit counts source characters, neither bytes nor printed columns. 256 double-byte
    // characters print as 512 bytes, and 256 ESC bytes as 512 because each takes two columns.
    // Exactly 256 characters get no ellipsis. The fourth case puts a double-byte character in the
    // last place, where it must not be split.
    const Case cases[] = {
        {repeated("a", 256), repeated("a", 256), false},
        {repeated("a", 257), repeated("a", 256) + "\x81\x63", false},
        {repeated(kanji, 300), repeated(kanji, 256) + "\x81\x63", false},
        {repeated("a", 255) + kanji + "b", repeated("a", 255) + kanji + "\x81\x63", false},
        {repeated("\x1B", 300), repeated("^[", 256) + "\x81\x63", false},
        {repeated("a", 300), repeated("a", 256) + "...", true},
        {repeated("a", 100000), repeated("a", 256) + "\x81\x63", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.title.size());
        ZmdBuilder b = noTempoNoSignature();
        b.common().bytes({0x40}).text(k.title).bytes({0x00}).end();
        CommonRun run = runMakeCommon(b.build(), {}, k.english);
        EXPECT_EQ(run.out, "TITLE:" + k.printed);
        SmfTrack events = parseEvents(run.c.conductor.chunk, 8,
                                      8 + static_cast<int32_t>(getU32(run.c.conductor.chunk, 4)));
        ASSERT_EQ(events.events.size(), 1u);
        EXPECT_EQ(events.events[0].payload().size(), k.title.size());
    }
}

// Every skipped command with filler bytes that would be unknown commands if
// a skip fell short or ran long; the tempo behind them must still be read.
TEST(CommonSection, SkippedCommandsConsumeExactlyTheirBytes) {
    // The filler value 0x01 is itself an unknown command. A skip that stops too early would print
    // "makeCommon:01?", so the check for empty output catches it.
    const std::vector<uint8_t> f128(128, 0x01);
    const std::vector<uint8_t> f49(49, 0x01);
    ZmdBuilder b = noTempoNoSignature();
    ZmdStream& s = b.common();
    s.bytes({0x00, 0x01});
    // Command 0x04 has two forms. A non-empty string ends the command at its zero byte, while an
    // empty one is followed by 7 more bytes, as on the next line.
    s.bytes({0x04}).text("ab").bytes({0x00});
    s.bytes({0x04, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
    // The first two bytes are the whole note, 0x00C0 = 192 ticks. The 16 bytes behind them are
    // skipped.
    s.bytes({0x0C, 0x00, 0xC0}).bytes(std::vector<uint8_t>(16, 0x01));
    s.bytes({0x10}).bytes(f128).bytes({0x14}).bytes(f128).bytes({0x18}).bytes(f49);
    s.bytes({0x20})
        .bytes(std::vector<uint8_t>(8, 0x01))
        .text("x")
        .bytes({0x00})
        .text("y")
        .bytes({0x00});
    // The item list of 0x20 uses 16-bit tags and runs until a tag of 0. Without that end tag the
    // following commands would be taken for items.
    s.u16(0x02).bytes(std::vector<uint8_t>(12, 0x01)).u16(0x00);
    s.bytes({0x24, 0x01, 0x01, 0x28}).text("name").bytes({0x00, 0x2C, 0x01});
    // As with 0x04, an empty string changes the length: 0x38 with a string ends at the zero byte,
    // with an empty one it has 4 more bytes.
    s.bytes({0x38, 0x01}).text("s").bytes({0x00});
    s.bytes({0x38, 0x01, 0x00, 0x01, 0x01, 0x01, 0x01});
    s.bytes({0x3C, 0x48});
    s.bytes({0x08, 0x00, 0x78}).end();
    CommonRun run = runMakeCommon(b.build());
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
    EXPECT_EQ(run.c.song.wholeNoteTicks, 192);
}

TEST(CommonSection, ItemBlocksAreSkippedWithTheirNestedBlocks) {
    auto items = [](ZmdStream& s, uint8_t checkByte) {
        s.u16(0x04).bytes(std::vector<uint8_t>(10, 0x01));
        s.u16(0x08).bytes(std::vector<uint8_t>(8, 0x01));
        // The first byte is a count that decides the length. Both blocks fit 7 bytes plus 2 for
        // each count: 3 gives 13 and 1 gives 9.
        s.u16(0x10).bytes({0x03}).bytes(std::vector<uint8_t>(13, 0x01));
        s.u16(0x10).bytes({0x01}).bytes(std::vector<uint8_t>(9, 0x01));
        s.u16(0x1A).text("t").bytes({0x00});
        s.u16(0x30);  // an empty body
        // 0x06 with a name, nesting a 0x12 without one, which nests a 0x16.
        s.u16(0x06).u16(0x0101).text("n").bytes({0x00});
        s.u16(0x12).u16(0x0000).bytes(std::vector<uint8_t>(6, 0x01));
        s.u16(0x16).bytes(std::vector<uint8_t>(12, 0x01)).u16(0x00).bytes({0x00});
        // The name flag changes the layout. With a name, 0x12 has the string and 4 bytes behind
        // it; without one it has 6 bytes, as above.
        s.u16(0x12).u16(0x0101).text("m").bytes({0x00, 0x01, 0x01, 0x01, 0x01});
        // A nested block ends with a tag of 0 and a check byte. The one varied here closes the
        // inner 0x12, so the error has to be noticed below the top level.
        s.u16(0x00).bytes({checkByte});
        s.u16(0x00).bytes({0x00});
        s.u16(0x06).u16(0x0000).bytes(std::vector<uint8_t>(8, 0x01)).u16(0x00).bytes({0x00});
        // The outermost list ends with the tag alone, without a check byte.
        s.u16(0x00);
    };
    for (uint8_t checkByte : {uint8_t{0x00}, uint8_t{0x05}}) {
        ZmdBuilder b = noTempoNoSignature();
        b.common().bytes({0x20}).bytes(std::vector<uint8_t>(8, 0x01)).bytes({0x00, 0x00});
        items(b.common(), checkByte);
        b.common().bytes({0x08, 0x00, 0x78}).end();
        CommonRun run = runMakeCommon(b.build());
        // A check byte other than 0 is reported once but does not stop the conversion: the tempo
        // behind the items is still read.
        EXPECT_EQ(run.out, checkByte == 0 ? "" : "PPC ERROR\n");
        EXPECT_EQ(run.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
    }
}

TEST(CommonSection, UnknownCommandIsReportedAndOnlyItsByteConsumed) {
    ZmdBuilder b = noTempoNoSignature();
    // After the unknown 0x50 the reader moves on by one byte, so 0x01 is tried as a command and
    // reported too, before the tempo is reached.
    b.common().bytes({0x50, 0x01, 0x08, 0x00, 0x78}).end();
    CommonRun run = runMakeCommon(b.build());
    EXPECT_EQ(run.out, "makeCommon:50?\nmakeCommon:01?\n");
    EXPECT_EQ(run.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
}

TEST(CommonSection, TimebaseCommandSetsTheWholeNoteAndTheDivision) {
    ZmdBuilder b;
    b.common()
        .bytes({0x0C, 0x01, 0x80})
        .bytes(std::vector<uint8_t>(16, 0))
        .bytes({0x4C})
        .u32(1)
        .end();
    b.track().bytes({0x3C, 10, 5, 0x64}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(run.file.division, 96);
    // 384 x 120 / 3600 = 12 ticks of wait, rounded up to the whole note of 384.
    EXPECT_EQ(formatEvents(noteEvents(run.track(1))).front(), "384: 90 3C 64");
}

TEST(CommonSection, ZeroTimebaseLeavesTheStartUnrounded) {
    ZmdBuilder b;
    // A whole note of 0 leaves nothing to round to, so the start stays at the 7 ticks of spacing
    // and nothing is pending.
    b.header.wholeNoteTicks = 0;
    exclusive(b.common(), "", kReset);
    b.common().end();
    CommonRun run = runMakeCommon(b.build(), {{'x', 7}});
    EXPECT_EQ(run.result.startTick, 7);
    EXPECT_EQ(run.result.pendingDelta, 0);
    // A division of 0 means nothing to a player; the file gets 48.
    ConversionRun whole = convertInProcess(b.build());
    ASSERT_EQ(whole.status, 0) << whole.message;
    EXPECT_EQ(whole.file.division, 48);
}

TEST(CommonSection, PortCommandSelectsThePortOfTracksOnTheCurrentPort) {
    ZmdBuilder b;
    b.common().bytes({0x30, 0x02}).end();
    // A port word of 0xFFFF means the track names no port of its own and takes the one chosen by
    // the common section, here 2.
    b.track({.portWord = 0xFFFF, .channel = 5}).bytes({0x3C, 10, 5, 0x64}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(formatEvents(metaEvents(run.track(1), 0x21)),
              std::vector<std::string>{"0: FF 21 01 02"});
    EXPECT_EQ(formatEvents(noteEvents(run.track(1))).front(), "0: 95 3C 64");
}

// The size must be at least 2. The filler 0x11 is a plain data byte below 0x80, so F7 occurs only
// at the end.
std::vector<uint8_t> messageOf(size_t size) {
    std::vector<uint8_t> message(size, 0x11);
    message.front() = 0xF0;
    message.back() = 0xF7;
    return message;
}

TEST(CommonSection, ConductorGrowsBeforeACommandBeyondItsReserve) {
    // Three messages of 4500 bytes fill 13500 of 16384 bytes: more than the
    // capacity less 4096, so the buffer grows once, by its first size, before
    // the fourth command, and every message stands whole in the conductor.
    ZmdBuilder b = noTempoNoSignature();
    // Two messages make about 9000 bytes, still below 16384 - 4096 = 12288, so the third is
    // written without growing. Only the check before the fourth command finds too little room.
    for (int m = 0; m < 3; ++m) exclusive(b.common(), "", messageOf(4500));
    exclusive(b.common(), "", kReset);
    b.common().end();
    CommonRun run = runMakeCommon(b.build(), {{'l', 256}});
    ASSERT_EQ(run.events.size(), 4u);
    EXPECT_EQ(capacityOf(run.c.conductor.chunk), 16384 + 16384);
    SmfTrack events = parseEvents(run.c.conductor.chunk, 8,
                                  8 + static_cast<int32_t>(getU32(run.c.conductor.chunk, 4)));
    ASSERT_GE(events.events.size(), 4u);
    const std::vector<uint8_t> longMessage = messageOf(4500);
    for (size_t m = 0; m < 3; ++m) {
        // The payload leaves out the F0, which is the event's status byte, but keeps the closing
        // F7.
        EXPECT_EQ(events.events[m].payload(),
                  std::vector<uint8_t>(longMessage.begin() + 1, longMessage.end()))
            << "message " << m;
    }
    EXPECT_EQ(run.events[3], "0: F0 04 41 10 42 F7");
}

TEST(CommonSection, ExclusiveLongerThanTheReserveIsWrittenWhole) {
    // 20000 bytes exceed the whole first buffer of 16384, so room must be made for the message
    // itself and not just for the usual reserve. The length still fits a signed 16-bit word,
    // beyond which an exclusive is refused.
    std::vector<uint8_t> longMessage = messageOf(20000);
    ZmdBuilder b = noTempoNoSignature();
    exclusive(b.common(), "", longMessage);
    exclusive(b.common(), "", kReset);
    b.common().end();
    CommonRun run = runMakeCommon(b.build(), {{'l', 256}});
    ASSERT_EQ(run.events.size(), 2u);
    SmfTrack events = parseEvents(run.c.conductor.chunk, 8,
                                  8 + static_cast<int32_t>(getU32(run.c.conductor.chunk, 4)));
    EXPECT_EQ(events.events[0].payload(),
              std::vector<uint8_t>(longMessage.begin() + 1, longMessage.end()));
    EXPECT_EQ(run.events[1], "0: F0 04 41 10 42 F7");
}

// The conductor's last event is the sum of the deltas written into it, so a
// tempo change of a track stands at the tick where it arose, whatever the
// rounding of the start left pending.
TEST(CommonSection, TrackTempoChangeStandsAtItsTickInTheConductor) {
    struct Case {
        const char* name;
        std::vector<std::string> switches;
        bool exclusiveInCommon;
        uint16_t timeSignature;
    };
    // All cases start at 192, because 10, 75 and 85 all round up to the same whole note. They
    // differ in what is written before that tick and in how much is left pending.
    const Case cases[] = {
        {"exclusive, no signature", {"-x10"}, true, 0},
        {"init codes, no signature", {"-i5"}, false, 0},
        {"init codes, signature", {"-i5"}, false, 0x0304},
        {"exclusive and init codes", {"-x10", "-i5"}, true, 0},
    };
    for (const Case& k : cases) {
        ZmdBuilder b;
        b.header.timeSignature = k.timeSignature;
        if (k.exclusiveInCommon) exclusive(b.common(), "", kReset);
        b.common().end();
        // The first note advances the track by 48 ticks, then 0xC3 sets the tempo to 0x0096 = 150.
        // Tempo change and second note must therefore both stand at 192 + 48 = 240, one in the
        // conductor and one in the track.
        b.track().bytes({0x3C, 48, 40, 0x64, 0xC3, 0x00, 0x96, 0x3E, 48, 40, 0x64}).end();
        ConversionRun run = convertInProcess(b.build(), k.switches);
        ASSERT_EQ(run.status, 0) << k.name << ": " << run.message;
        ASSERT_EQ(run.smfError, "") << k.name;
        std::vector<SmfEvent> tempos = metaEvents(run.track(0), 0x51);
        // The first tempo event comes from the header, the second from the track.
        ASSERT_EQ(tempos.size(), 2u) << k.name;
        EXPECT_EQ(formatEvent(tempos[1]), "240: FF 51 03 06 1A 80") << k.name;
        std::vector<std::string> notes = formatEvents(noteEvents(run.track(1)));
        EXPECT_EQ(notes.front(), "192: 90 3C 64") << k.name;
        // The second note is searched for rather than indexed, since the end of the first note
        // lies between them.
        EXPECT_NE(std::find(notes.begin(), notes.end(), "240: 90 3E 64"), notes.end()) << k.name;
    }
}

// ---- broken common sections ----

TEST(CommonSection, BrokenSectionsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(ZmdStream&)> section;
        std::vector<std::string> switches;
        int32_t status;
    };
    // Opens the given number of 0x06 blocks inside each other, then closes each with a tag of 0
    // and a zero check byte. The last tag of 0 ends the item list. The section itself is left open
    // for the caller to end.
    auto nested = [](ZmdStream& s, int depth) {
        s.bytes({0x20}).bytes(std::vector<uint8_t>(8, 0x01)).bytes({0x00, 0x00});
        for (int d = 0; d < depth; ++d)
            s.u16(0x06).u16(0x0000).bytes(std::vector<uint8_t>(8, 0x01));
        for (int d = 0; d < depth; ++d) s.u16(0x00).bytes({0x00});
        s.u16(0x00);
    };
    // Status 13 is expected where the section's data cannot be right, such as a length running
    // past the file. Status 14 is for well-formed numbers that lead to too many ticks.
    const Case cases[] = {
        {"exclusive length 0",
         [](ZmdStream& s) {
             s.bytes({0x34, 0, 0}).u32(0).end();
         },
         {},
         13},
        {"exclusive beyond a signed word",
         [](ZmdStream& s) {
             // 0x8001 is 32769, above the 32767 a signed 16-bit word can hold. The next case uses
             // 0x4000, which fits the word but not the file.
             s.bytes({0x34, 0, 0}).u32(0x8001).bytes({0xF0, 0xF7}).end();
         },
         {},
         13},
        {"exclusive past the file",
         [](ZmdStream& s) {
             s.bytes({0x34, 0, 0}).u32(0x4000).bytes({0xF0, 0xF7}).end();
         },
         {},
         13},
        {"comment past the file",
         [](ZmdStream& s) {
             s.bytes({0x34, 0, 0xF0, 0x41});
         },
         {},
         13},
        {"string without its zero",
         [](ZmdStream& s) {
             s.bytes({0x40, 0x41, 0x42});
         },
         {},
         13},
        {"skip past the file",
         [](ZmdStream& s) {
             // Command 0x10 takes 128 bytes and finds only one.
             s.bytes({0x10, 0x01});
         },
         {},
         13},
        {"items nested too deep",
         [&](ZmdStream& s) {
             nested(s, 70);
             s.end();
         },
         {},
         13},
        {"wait backwards", [](ZmdStream& s) { s.bytes({0x4C}).u32(0xFFFFFFFF).end(); }, {}, 13},
        {"wait of years", [](ZmdStream& s) { s.bytes({0x4C}).u32(0x7FFFFFFF).end(); }, {}, 14},
        {"spacing of years",
         [](ZmdStream& s) {
             s.bytes({0x34, 0, 0}).u32(2).bytes({0xF0, 0xF7}).end();
         },
         {"-x2000000000"},
         14},
        {"init-code reserve of years", [](ZmdStream& s) { s.end(); }, {"-i300000000"}, 14},
    };
    for (const Case& k : cases) {
        ZmdBuilder b;
        k.section(b.common());
        ConversionRun run = convertInProcess(b.build(), k.switches);
        EXPECT_EQ(run.status, k.status) << k.name << ": " << run.message;
    }
    // The same nesting within the limit is read.
    ZmdBuilder b;
    // 60 levels pass and 70 are refused, so the limit lies between them. This also shows that the
    // refusal above comes from the depth and not from the way nested() builds its blocks.
    nested(b.common(), 60);
    b.common().end();
    EXPECT_EQ(convertInProcess(b.build()).status, 0);
}

}  // namespace
