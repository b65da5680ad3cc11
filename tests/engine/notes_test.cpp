// The note engine through whole conversions: slots, gates, ties, tied chords,
// held notes, the full-slot remark, key-off suppression, old-version ties and
// relative velocities.
#include <gtest/gtest.h>

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "convert/track/notes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

struct NoteCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> switches;
    std::vector<std::string> expected;  // every channel message of track 1
};

ConversionRun runBytes(const std::vector<uint8_t>& bytes, const std::vector<std::string>& switches,
                       const ZmdTrackRecord& record = {}) {
    ZmdBuilder b;
    b.track(record).bytes(bytes).end();
    return convertInProcess(b.build(), switches);
}

class NoteCases : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteCases, WriteTheExpectedEvents) {
    const NoteCase& t = GetParam();
    ConversionRun run = runBytes(t.bytes, t.switches);
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(channelLines(run.track(1)), t.expected);
}

// Gates: 80 00 = tie (0x8000), FF FF = held (0xFFFF).
INSTANTIATE_TEST_SUITE_P(
    Notes, NoteCases,
    testing::Values(
        NoteCase{"StepAndGate",
                 {0x3C, 48, 40, 0x64, 0x3E, 10, 5, 0x64},
                 {},
                 {"0: 90 3C 64", "40: 90 3C 00", "48: 90 3E 64", "53: 90 3E 00"}},
        NoteCase{"TieContinuedWithKeyPressure",
                 {0x3C, 10, 0x80, 0x00, 0x64, 0x3C, 30, 20, 0x70},
                 {},
                 {"0: 90 3C 64", "10: A0 3C 70", "30: 90 3C 00"}},
        NoteCase{"TieContinuedSameVelocity",
                 {0x3C, 10, 0x80, 0x00, 0x64, 0x3C, 30, 20, 0x64},
                 {},
                 {"0: 90 3C 64", "30: 90 3C 00"}},
        NoteCase{"TieThenOtherKey",
                 {0x3C, 10, 0x80, 0x00, 0x64, 0x3E, 30, 20, 0x64},
                 {},
                 {"0: 90 3C 64", "10: 90 3C 00", "10: 90 3E 64", "30: 90 3E 00"}},
        // 0x9E 1: the key change is a bend of two semitones over a bend base of 100.
        NoteCase{"TieThenOtherKeyAsBend",
                 {kCmdTieLegato, 0x01, kCmdSetBend, 0x00, 0x64, 0x3C, 10, 0x80, 0x00, 0x64, 0x3E,
                  30, 20, 0x64},
                 {},
                 {bendLine(0, 100), "0: 90 3C 64", bendLine(10, 100 + 1366), "30: 90 3C 00"}},
        NoteCase{"TiedChordEndsInOneGatePass",
                 {0x3C, 0, 0x80, 0x00, 0x64, 0x40, 0, 0x80, 0x00, 0x64, 0x43, 48, 0x80, 0x00, 0x64,
                  0x43, 30, 20, 0x64},
                 {},
                 {"0: 90 3C 64", "0: 90 40 64", "0: 90 43 64", "68: 90 43 00", "68: 90 3C 00",
                  "68: 90 40 00"}},
        NoteCase{"HeldNotesEndedByRest",
                 {0x3C, 0, 0xFF, 0xFF, 0x64, 0x40, 48, 0xFF, 0xFF, 0x64, kRestByte, 48, 12},
                 {},
                 {"0: 90 3C 64", "0: 90 40 64", "60: 90 3C 00", "60: 90 40 00"}},
        // A tie and a held note are not ended by a tied or held rest.
        NoteCase{"TiedRestLeavesHeldNotes",
                 {0x3C, 10, 0xFF, 0xFF, 0x64, kRestByte, 10, 0x80, 0x00, kRestByte, 10, 5},
                 {},
                 {"0: 90 3C 64", "25: 90 3C 00"}},
        // Under -v2 a note of step 1 and gate 1 is a tie; otherwise it ends at once.
        NoteCase{"OldVersionTie",
                 {0x3C, 1, 1, 0x64, 0x3C, 20, 10, 0x64},
                 {"-v2"},
                 {"0: 90 3C 64", "11: 90 3C 00"}},
        NoteCase{"NoOldVersionTieWithV3",
                 {0x3C, 1, 1, 0x64, 0x3C, 20, 10, 0x64},
                 {},
                 {"0: 90 3C 64", "1: 90 3C 00", "1: 90 3C 64", "11: 90 3C 00"}},
        // 0x93 sets the track velocity; bytes above 0x80 are relative to it.
        NoteCase{"RelativeVelocities",
                 {kCmdVelocity, 124,  0x3C, 10, 5,    0xC5, kCmdVelocity, 10, 0x3E, 10, 5,
                  0xB0,         0x40, 10,   5,  0xC3, 0x41, 10,           5,  0x80},
                 {},
                 {"0: 90 3C 7F", "5: 90 3C 00", "10: 90 3E 00", "15: 90 3E 00", "20: 90 40 0D",
                  "25: 90 40 00", "30: 90 41 0A", "35: 90 41 00"}}),
    [](const testing::TestParamInfo<NoteCase>& param) { return std::string(param.param.name); });

TEST(Notes, SeventeenthNoteIsReportedAndTakesNoTime) {
    std::vector<uint8_t> bytes;
    for (uint8_t key = 0x30; key < 0x40; ++key) bytes.insert(bytes.end(), {key, 0, 10, 0x64});
    bytes.insert(bytes.end(), {0x50, 5, 10, 0x64});        // no slot is left
    bytes.insert(bytes.end(), {kCmdSetBend, 0x00, 0x64});  // comes at the same tick
    bytes.insert(bytes.end(), {kCmdWait, 20});
    ConversionRun run = runBytes(bytes, {}, {.channel = 3});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.out, std::string("ch3:can't keyon.\n") + texts::bendRangeNotSet.ja);
    std::vector<SmfEvent> ons = eventsWhere(run.track(1), [](const SmfEvent& e) {
        return e.kind == SmfEventKind::channel && e.statusKind() == 0x90 && e.bytes[2] != 0;
    });
    ASSERT_EQ(ons.size(), 16u);
    for (const SmfEvent& on : ons) EXPECT_EQ(on.tick, 0);
    EXPECT_EQ(bendLines(run.track(1)), std::vector<std::string>{bendLine(0, 100, 3)});
    EXPECT_EQ(noteEvents(run.track(1)).back().tick, 10);
}

// Key-off suppression needs both the track's flag and switch -r; a note it
// leaves on is released when the song ends (tick 49).
TEST(Notes, GatesExpireSilentlyOnlyWithSwitchRAndTheTrackFlag) {
    struct Row {
        uint8_t noKeyOff;
        std::vector<std::string> switches;
        bool noteOffWritten;
    } rows[] = {{1, {"-r"}, false}, {1, {}, true}, {0, {"-r"}, true}};
    for (const Row& row : rows) {
        ConversionRun run =
            runBytes({0x3C, 48, 40, 0x64}, row.switches, {.noKeyOff = row.noKeyOff});
        ASSERT_EQ(run.status, 0) << run.message;
        std::vector<std::string> expected{"0: 90 3C 64"};
        expected.push_back(row.noteOffWritten ? "40: 90 3C 00" : "49: 90 3C 00");
        EXPECT_EQ(noteLines(run.track(1)), expected) << "noKeyOff " << int{row.noKeyOff};
    }
}

// A transpose that pushes a key past 127 reaches the encoder, which refuses it.
TEST(Notes, KeyBeyondTheRangeAfterTransposeIsFatal) {
    ConversionRun run = runBytes({kCmdTranspose, 10, 0x7C, 10, 5, 0x64}, {});
    EXPECT_EQ(run.status, tovo::Status::invalidData);
    EXPECT_EQ(run.message, "err in Code3(p2=134)\n");
}

TEST(Notes, BendTableCoversAnOctaveEachWayClamped) {
    EXPECT_EQ(bendTable(0), -8192);
    EXPECT_EQ(bendTable(1), -7513);
    EXPECT_EQ(bendTable(11), -683);
    EXPECT_EQ(bendTable(12), 0);
    EXPECT_EQ(bendTable(14), 1366);
    EXPECT_EQ(bendTable(24), 8191);
    EXPECT_EQ(bendTable(-5), -8192);
    EXPECT_EQ(bendTable(40), 8191);
}

}  // namespace
