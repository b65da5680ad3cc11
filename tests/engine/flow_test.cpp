// The dispatcher and the flow commands of the first bank: end of data,
// wait, signals, repeats, unknown and message-only codes, and what a broken
// track does to them.
#include <gtest/gtest.h>

#include "convert/commands/command_bytes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

TEST(Flow, EndOfDataWaitsForTheLongestGate) {
    ConversionRun run = runOneTrack({0x3C, 10, 30, 0x64, 0x3E, 0, 12, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "10: 90 3E 64",
                                                                 "22: 90 3E 00", "30: 90 3C 00"}));
    EXPECT_EQ(endOfTrackTick(run.track(1)), 31);
}

TEST(Flow, TrackWithoutSoundingNotesEndsAtOnce) {
    ConversionRun run = runOneTrack({kCmdWait, 7});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(endOfTrackTick(run.track(1)), 8);
}

// Tied and held notes are not released by the end of the data; only the
// end of the song releases them, at the track's last tick.
TEST(Flow, EndOfDataLeavesTiedNotesSounding) {
    ConversionRun run = runOneTrack({0x3C, 10, 0x80, 0x00, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "11: 90 3C 00"}));
    EXPECT_EQ(endOfTrackTick(run.track(1)), 11);
}

TEST(Flow, WaitAddsToTheTrackWaitWithoutTouchingNotes) {
    // Two-byte length 0x81 0x00 = 256.
    ConversionRun run = runOneTrack({0x3C, 0, 5, 0x64, kCmdWait, 0x81, 0x00, 0x3E, 1, 1, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(
        noteLines(run.track(1)),
        (std::vector<std::string>{"0: 90 3C 64", "5: 90 3C 00", "256: 90 3E 64", "257: 90 3E 00"}));
}

TEST(Flow, RepeatCountZeroRunsOnceAndTwoRunsThrice) {
    for (uint8_t count : {uint8_t{0}, uint8_t{2}}) {
        ZmdBuilder b;
        b.track()
            .bytes({kCmdRepeatStart})
            .label("count")
            .bytes({0x00, count, 0x12, 0x34})  // the counter is cleared by 0xCD
            .bytes({0x3C, 4, 2, 0x64})
            .bytes({kCmdRepeatEnd})
            .refBackward("count")
            .end();
        ConversionRun run = convertInProcess(b.build());
        ASSERT_EQ(run.status, 0) << run.message;
        std::vector<std::string> expected;
        for (int pass = 0; pass <= count; ++pass) {
            expected.push_back(std::to_string(4 * pass) + ": 90 3C 64");
            expected.push_back(std::to_string(4 * pass + 2) + ": 90 3C 00");
        }
        EXPECT_EQ(noteLines(run.track(1)), expected) << "count " << int{count};
    }
}

TEST(Flow, NestedRepeatsMultiply) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdRepeatStart})
        .label("outer")
        .bytes({0x00, 0x01, 0x00, 0x00})
        .bytes({kCmdRepeatStart})
        .label("inner")
        .bytes({0x00, 0x02, 0x00, 0x00})
        .bytes({0x3C, 2, 1, 0x64})
        .bytes({kCmdRepeatEnd})
        .refBackward("inner")
        .bytes({kCmdRepeatEnd})
        .refBackward("outer")
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteEvents(run.track(1)).size(), 12u);  // 2 x 3 notes, each on and off
    EXPECT_EQ(endOfTrackTick(run.track(1)), 13);
}

TEST(Flow, RepeatEndWithoutReferenceGoesOn) {
    ConversionRun run = runOneTrack({kCmdRepeatEnd, 0x00, 0x00, 0x00, 0x00, 0x3C, 4, 2, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}));
}

// Each unknown byte is reported on its own and the next byte is read as a
// command; the remarks have no line break.
TEST(Flow, UnknownCodesAreReportedByteByByte) {
    ConversionRun run = runOneTrack({0x82, 0x83, 0xC0, 0x3C, 4, 2, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.out, "(err trk1 [82])(err trk1 [83])(err trk1 [C0])");
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}));
}

// 0xCB is reported as unknown, then the four bytes of its measure number are
// skipped so that they are not played as notes.
TEST(Flow, MeasureCodeIsReportedAndItsNumberSkipped) {
    ConversionRun run = runOneTrack({kCmdMeasureJump, 0x3C, 0x01, 0x02, 0x03, 0x3E, 4, 2, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.out, "(err trk1 [CB])");
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3E 64", "2: 90 3E 00"}));
}

// Ignored and message-only codes consume their parameter bytes; a parameter
// byte left unread would be played as a note here.
TEST(Flow, IgnoredAndMessageOnlyCodesConsumeTheirBytes) {
    ZmdBuilder b;
    b.track().bytes({kCmdWait, 1}).end();
    b.track()
        .bytes({kCmdIgnored99,
                0x3C,
                kCmdIgnored9B,
                0x3C,
                kCmdIgnored9C,
                0x3C,
                kCmdPcmMode,
                0x3C,
                kCmdSlotSeparation,
                0x3C,
                kCmdFmFeedback,
                0x3C,
                kCmdOpmRegister,
                0x3C,
                0x3C,
                kCmdOpmRegisterAlt,
                0x3C,
                0x3C,
                kCmdGateRatio,
                0xFF,
                0xFF,
                kCmdGateRatio,
                0x00,
                0x10})
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.out, "[2 PCM_MODE][2 SLOT_SEPARATION][2 @F][2 OPM][2 OPM][Q/@Q -1][Q/@Q 16]");
    EXPECT_TRUE(noteEvents(run.track(2)).empty());
}

TEST(Flow, SignalToATrackThatDoesNotExistIsIgnored) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdSendSignal, 0x00, 0x05, kCmdSendSignal, 0xFF, 0xFF, 0x3C, 4, 2, 0x64})
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}));
}

// Track 1 waits for a signal (0xFB) that track 2 sends at tick 10: being
// serviced before track 2, it resumes one tick later. Track 3 receives its
// signal before it waits, so its wait passes at once; the signal to the ended
// track 4 changes nothing.
TEST(Flow, SignalsWakeWaitingTracksAndAreKeptForRunningOnes) {
    ZmdBuilder b;
    b.track().bytes({kCmdWaitSignal, 0x3C, 4, 2, 0x64}).end();
    b.track()
        .bytes({kCmdWait, 10, kCmdSendSignal, 0x00, 0x00, kCmdSendSignal, 0x00, 0x02,
                kCmdSendSignal, 0x00, 0x03, kCmdWait, 30})
        .end();
    b.track().bytes({kCmdWait, 20, kCmdWaitSignal, 0x3E, 4, 2, 0x64}).end();
    b.track().bytes({kCmdWait, 2}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"11: 90 3C 64", "13: 90 3C 00"}));
    EXPECT_EQ(noteLines(run.track(3)), (std::vector<std::string>{"20: 90 3E 64", "22: 90 3E 00"}));
    EXPECT_EQ(endOfTrackTick(run.track(4)), 41);
}

// A track whose data reaches the end of the file meets the 0xFF guard behind
// the image and ends like any other.
TEST(Flow, TrackRunningOffTheFileMeetsTheGuard) {
    ZmdBuilder b;
    b.track().bytes({0x3C, 4, 2, 0x64});  // no end command: the last bytes of the file
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}));
}

// A command whose parameters reach past the guard ends the conversion with
// status 13 instead of reading outside the image.
TEST(Flow, ReadingPastTheGuardIsFatal) {
    struct Row {
        const char* name;
        std::vector<uint8_t> tail;
    } rows[] = {
        {"note", {0x3C}},                // step and gate from the guard, velocity beyond it
        {"repeatEnd", {kCmdRepeatEnd}},  // a reference of 0xFFFFFFFF leads before the image
        {"portamento", {kCmdPortamentoSoundsFirst, 0xBC}},  // lengths read on past the guard
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        b.track().bytes(row.tail);
        ConversionRun run = convertInProcess(b.build());
        EXPECT_EQ(run.status, 13) << row.name;
        EXPECT_NE(run.message.find("outside the loaded image"), std::string::npos) << row.name;
    }
}

// Two nested repeats of 65536 passes each, with nothing inside that takes
// time, would run 2^32 commands in one tick: the track is stopped early.
TEST(Flow, RepeatsThatNeverLetTimePassEndWithStatus14) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdRepeatStart})
        .label("outer")
        .bytes({0xFF, 0xFF, 0x00, 0x00})
        .bytes({kCmdRepeatStart})
        .label("inner")
        .bytes({0xFF, 0xFF, 0x00, 0x00})
        .bytes({kCmdRepeatEnd})
        .refBackward("inner")
        .bytes({kCmdRepeatEnd})
        .refBackward("outer")
        .end();
    ConversionRun run = convertInProcess(b.build());
    EXPECT_EQ(run.status, 14);
    EXPECT_EQ(
        run.message,
        "Error: track 1 runs its commands endlessly without time passing; conversion stopped.\n");
}

}  // namespace
