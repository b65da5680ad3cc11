// The tick loop: step dividers, the end of every chunk, init codes, channels
// shared by two tracks, the conductor's clock, and a whole song of several
// tracks checked against a hand-made list of its notes.
#include <gtest/gtest.h>

#include "convert/commands/command_bytes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

const std::vector<uint8_t> twoShortNotes{0x3C, 4, 2, 0x64, 0x3E, 4, 2, 0x64};

TEST(TickLoop, StepDividerOneServicesEverySecondTickFromTheSecond) {
    ZmdBuilder b;
    b.track({.stepDivider = 1}).bytes(twoShortNotes).end();
    b.track({.stepDivider = 0}).bytes(twoShortNotes).end();
    b.track({.stepDivider = 0xFF}).bytes(twoShortNotes).end();  // negative: every tick
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"1: 90 3C 64", "5: 90 3C 00",
                                                                 "9: 90 3E 64", "13: 90 3E 00"}));
    const std::vector<std::string> everyTick{"0: 90 3C 64", "2: 90 3C 00", "4: 90 3E 64",
                                             "6: 90 3E 00"};
    EXPECT_EQ(noteLines(run.track(2)), everyTick);
    EXPECT_EQ(noteLines(run.track(3)), everyTick);
    // The slow track ends at 17 and is found ended at 19, the first tick on
    // which all three are serviced and ended: every chunk ends there.
    for (size_t t = 1; t <= 3; ++t) EXPECT_EQ(endOfTrackTick(run.track(t)), 19) << "track " << t;
    // The conductor ends right after its own last event, the header tempo.
    EXPECT_EQ(endOfTrackTick(run.track(0)), 0);
}

TEST(TickLoop, TrackThatNeverRunsHoldsOnlyItsEnd) {
    ZmdBuilder b;
    b.track({.playState = 0x01}).bytes({0x3C, 4, 2, 0x64}).end();
    b.track().bytes({kCmdWait, 30}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.track(1).events.size(), 1u);
    EXPECT_EQ(endOfTrackTick(run.track(1)), 31);
    EXPECT_EQ(endOfTrackTick(run.track(2)), 31);
}

TEST(TickLoop, SongWithoutTracksClosesTheConductorAlone) {
    ZmdBuilder b;
    b.header.tempo = 0xFFFF;  // no tempo: the conductor holds nothing but its end
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    ASSERT_EQ(run.file.tracks.size(), 1u);
    EXPECT_EQ(formatEvents(run.track(0).events), std::vector<std::string>{"0: FF 2F 00"});
}

TEST(TickLoop, InitCodesWithSpacingEndAtTheReservedTick) {
    // -i5 reserves 75 ticks; the start tick is rounded up to 192.
    ConversionRun run = runOneTrack({0x3C, 10, 5, 0x64}, {"-i5"}, {.channel = 2});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    // The repeated controller 101 value 0 is dropped by the cache, twice.
    EXPECT_EQ(channelLines(run.track(1)),
              (std::vector<std::string>{
                  "5: B2 79 00", "10: B2 7C 00", "15: B2 7F 00", "20: B2 7A 7F", "25: B2 65 00",
                  "30: B2 64 01", "35: B2 06 40", "40: B2 26 00", "45: B2 64 02", "50: B2 06 40",
                  "55: B2 07 3F", "60: B2 0A 40", "65: E2 00 40", "70: B2 64 00", "75: B2 06 0C",
                  "192: 92 3C 64", "197: 92 3C 00"}));
}

TEST(TickLoop, InitCodesWithoutSpacing) {
    struct Row {
        const char* switchText;
        std::vector<std::string> expected;
    } rows[] = {
        {"-i0", {"0: B0 65 00", "0: B0 64 00", "0: B0 06 0C", "0: 90 3C 64", "5: 90 3C 00"}},
        {"-i",
         {"0: B0 79 00", "0: B0 7C 00", "0: B0 7F 00", "0: B0 7A 7F", "0: B0 65 00", "0: B0 64 01",
          "0: B0 06 40", "0: B0 26 00", "0: B0 64 02", "0: B0 06 40", "0: B0 07 3F", "0: B0 0A 40",
          "0: E0 00 40", "0: B0 64 00", "0: B0 06 0C", "0: 90 3C 64", "5: 90 3C 00"}},
    };
    for (const Row& row : rows) {
        ConversionRun run = runOneTrack({0x3C, 10, 5, 0x64}, {row.switchText});
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(channelLines(run.track(1)), row.expected) << row.switchText;
    }
}

// Two tracks on one ChannelId: the init codes go to the first only, and the
// controller and pitch-bend caches are shared, so the second track's
// identical values are suppressed.
TEST(TickLoop, TracksOnOneChannelShareInitCodesAndCaches) {
    ZmdBuilder b;
    b.track().bytes({kCmdSetBend, 0x00, 0x64, kCmdControlChange, 11, 100, kCmdWait, 10}).end();
    b.track()
        .bytes({kCmdSetBend, 0x00, 0x64, kCmdControlChange, 11, 100, kCmdSetBend, 0x00, 0xC8,
                kCmdWait, 10})
        .end();
    ConversionRun run = convertInProcess(b.build(), {"-i5"});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    std::vector<std::string> first = channelLines(run.track(1));
    ASSERT_EQ(first.size(), 17u);
    EXPECT_EQ(first[0], "5: B0 79 00");
    EXPECT_EQ(first[15], bendLine(192, 100));
    EXPECT_EQ(first[16], "192: B0 0B 64");
    EXPECT_EQ(channelLines(run.track(2)), std::vector<std::string>{bendLine(192, 200)});
}

// A disabled track still takes the init codes of its channel, into a chunk
// that is never written, so the next track on that channel has none.
TEST(TickLoop, DisabledTrackTakesItsChannelsInitCodes) {
    ZmdBuilder b;
    b.track({.portWord = 0x7FFF}).bytes({0x3C, 10, 5, 0x64}).end();
    b.track().bytes({0x3C, 10, 5, 0x64}).end();
    b.track({.channel = 1}).bytes({0x3C, 10, 5, 0x64}).end();
    ConversionRun run = convertInProcess(b.build(), {"-i0"});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    ASSERT_EQ(run.file.tracks.size(), 3u);
    EXPECT_EQ(channelLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "5: 90 3C 00"}));
    EXPECT_EQ(channelLines(run.track(2)),
              (std::vector<std::string>{"0: B1 65 00", "0: B1 64 00", "0: B1 06 0C", "0: 91 3C 64",
                                        "5: 91 3C 00"}));
}

// The track name leaves out the line ends its comment closes with.
TEST(TickLoop, PortSelectAndTrackNameLeadTheChunk) {
    ZmdBuilder b;
    b.track({.portWord = 0x8002, .channel = 1, .comment = std::string("Lead\r\n")})
        .bytes({0x3C, 10, 5, 0x64})
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    std::vector<std::string> events = formatEvents(run.track(1).events);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "0: FF 21 01 02");
    EXPECT_EQ(events[1], "0: FF 03 04 4C 65 61 64");
    EXPECT_EQ(events[2], "0: 91 3C 64");  // ChannelId 2 * 16 + 1 keeps channel 1
}

// Three tracks with chords, ties, held notes, rests and repeats; every note
// event was worked out by hand from the driver's rules.
TEST(TickLoop, SongOfSeveralTracksMatchesTheHandCheckedNotes) {
    // Track 1: chord C-E-G, rest, tied C continued, then the end with a note
    // still sounding. Track 2, channel 1: a repeat played three times, each
    // pass a note and a held note that the following rest ends. Track 3,
    // channel 9, serviced every second tick: two notes.
    ZmdBuilder song;
    song.track()
        .bytes({0x3C, 0, 20, 0x50, 0x40, 0, 20, 0x50, 0x43, 24, 20, 0x50})
        .bytes({kRestByte, 8, 0})
        .bytes({0x3C, 16, 0x80, 0x00, 0x60})
        .bytes({0x3C, 16, 8, 0x60})
        .bytes({0x3E, 4, 30, 0x40})
        .end();
    song.track({.channel = 1})
        .bytes({kCmdRepeatStart})
        .label("count")
        .bytes({0x00, 0x02, 0x00, 0x00})
        .bytes({0x30, 6, 3, 0x40})
        .bytes({0x32, 6, 0xFF, 0xFF, 0x40})
        .bytes({kRestByte, 4, 2})
        .bytes({kCmdRepeatEnd})
        .refBackward("count")
        .end();
    song.track({.stepDivider = 1, .channel = 9})
        .bytes({0x24, 10, 4, 0x7F, 0x26, 10, 4, 0x7F})
        .end();
    ConversionRun run = convertInProcess(song.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(noteLines(run.track(1)),
              (std::vector<std::string>{"0: 90 3C 50", "0: 90 40 50", "0: 90 43 50", "20: 90 3C 00",
                                        "20: 90 40 00", "20: 90 43 00", "32: 90 3C 60",
                                        "56: 90 3C 00", "64: 90 3E 40", "94: 90 3E 00"}));
    EXPECT_EQ(
        noteLines(run.track(2)),
        (std::vector<std::string>{"0: 91 30 40", "3: 91 30 00", "6: 91 32 40", "14: 91 32 00",
                                  "16: 91 30 40", "19: 91 30 00", "22: 91 32 40", "30: 91 32 00",
                                  "32: 91 30 40", "35: 91 30 00", "38: 91 32 40", "46: 91 32 00"}));
    EXPECT_EQ(noteLines(run.track(3)), (std::vector<std::string>{"1: 99 24 7F", "9: 99 24 00",
                                                                 "21: 99 26 7F", "29: 99 26 00"}));
    // Track 1 waits at its end for the last gate (94) and is found ended at
    // 95; every performance chunk ends there.
    for (size_t t = 1; t <= 3; ++t) EXPECT_EQ(endOfTrackTick(run.track(t)), 95) << "track " << t;
}

}  // namespace
