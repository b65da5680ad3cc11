// The track's event writer as a song sees it: every event that is not a
// channel message ends running status, wherever in the track it is written,
// and the init codes leave none behind them.
#include <gtest/gtest.h>

#include "convert/commands/command_bytes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

// The events of the chunk with the status bytes running status left out
// shown in parentheses, the end-of-track left out.
std::vector<std::string> linesWithRunningStatus(const SmfTrack& track) {
    return formatEvents(eventsWhere(track, [](const SmfEvent& e) { return !e.isMeta(0x2F); }),
                        true);
}

struct BetweenCase {
    const char* name;
    Bytes between;
    std::vector<std::string> switches;
    std::string event;  // what the command writes; empty: nothing
};

// Two direct note-ons at tick 0 with a command between them: behind a meta
// event or an exclusive the second one carries its status byte again.
TEST(EventWriter, EventsBetweenTwoNotesEndRunningStatus) {
    const BetweenCase cases[] = {
        {"nothing between", {}, {}, ""},
        {"a text event",
         {kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 'a', 'b'},
         {},
         "0: FF 01 02 61 62"},
        {"an exclusive of a stream",
         {kCmdMidiStream, 0x00, 0, 0, 0, 3, 0xF0, 0x41, 0xF7},
         {},
         "0: F0 02 41 F7"},
        {"the [do] mark of -l256", {kCmdDebug, 0x01, 0x00}, {"-l256"}, "0: FF 7F 02 58 00"},
        {"a port select on the same channel",
         {kCmdPortChannel, 0x80, 0x01, 0x00, 0x00},
         {},
         "0: FF 21 01 01"},
    };
    for (const BetweenCase& test : cases) {
        SCOPED_TRACE(test.name);
        ZmdBuilder b;
        b.track({.portWord = 0x8001})
            .bytes({kCmdDirectNoteOn, 0x3C, 0x64})
            .bytes(test.between)
            .bytes({kCmdDirectNoteOn, 0x3E, 0x64})
            .end();
        ConversionRun run = convertInProcess(b.build(), test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        std::vector<std::string> expected{"0: FF 21 01 01", "0: 90 3C 64"};
        if (!test.event.empty()) expected.push_back(test.event);
        expected.push_back(test.event.empty() ? "0: (90) 3E 64" : "0: 90 3E 64");
        std::vector<std::string> lines = linesWithRunningStatus(run.track(1));
        ASSERT_GE(lines.size(), expected.size());
        lines.resize(expected.size());  // the note-offs of the song's end follow
        EXPECT_EQ(lines, expected);
    }
}

// The init codes run under running status within a group; the track's own
// first message carries its status byte even where it repeats theirs.
TEST(EventWriter, InitCodesLeaveNoRunningStatusBehind) {
    ConversionRun run = runOneTrack({kCmdVolume, 100}, {"-i0"});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(
        linesWithRunningStatus(run.track(1)),
        (std::vector<std::string>{"0: B0 65 00", "0: (B0) 64 00", "0: (B0) 06 0C", "0: B0 07 64"}));
}

}  // namespace
