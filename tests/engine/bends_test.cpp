// Pitch bends through whole conversions: portamento notes (0x84, 0x85), the
// bend base (0xB8, 0xB9), the auto-bend and tie-legato switches (0x98, 0x9E)
// and the glides that the per-tick effects run, auto-bend (0xE0, 0xE1)
// included.
#include <gtest/gtest.h>

#include "convert/commands/command_bytes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

struct BendCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> bends;  // expected pitch-bend events of track 1
    ZmdTrackRecord record{};
};

class BendCases : public testing::TestWithParam<BendCase> {};

TEST_P(BendCases, WriteTheExpectedBends) {
    const BendCase& t = GetParam();
    ZmdBuilder b;
    b.track(t.record).bytes(t.bytes).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(bendLines(run.track(1)), t.bends);
}

// 0xE0 flags 0xF0: start, target, delay and time words follow.
INSTANTIATE_TEST_SUITE_P(
    Bends, BendCases,
    testing::Values(
        // Glide time from none before: step minus delay, 4 ticks from 60 to 64.
        // Then an explicit time of 2 (K2 bit 7), then that time remembered.
        BendCase{"PortamentoTimes",
                 {kCmdPortamentoSoundsFirst, 0x3C, 0x40, 4, 3, 0x64, kCmdPortamentoSoundsFirst,
                  0x3C, 0xC0, 2, 4, 3, 0x64, kCmdPortamentoSoundsFirst, 0x3C, 0x40, 4, 3, 0x64},
                 {bendLine(0, 683), bendLine(1, 1366), bendLine(2, 2049), bendLine(3, 2732),
                  bendLine(4, 0), bendLine(4, 1366), bendLine(5, 2732), bendLine(8, 0),
                  bendLine(8, 1366), bendLine(9, 2732)}},
        // K1 bit 7: a glide delay of 2 follows K2; the time is 8 - 2.
        BendCase{"PortamentoDelay",
                 {kCmdPortamentoSoundsFirst, 0xBC, 0x40, 2, 8, 10, 0x64},
                 {bendLine(2, 455), bendLine(3, 910), bendLine(4, 1365), bendLine(5, 1821),
                  bendLine(6, 2276), bendLine(7, 2731)}},
        // 0x85 keys the target, bent down to the source, and bends back.
        BendCase{"PortamentoFromBelow",
                 {kCmdPortamentoSoundsSecond, 0x3C, 0x40, 4, 3, 0x64},
                 {bendLine(0, -2732), bendLine(0, -2049), bendLine(1, -1366), bendLine(2, -683),
                  bendLine(3, 0)}},
        BendCase{"DetuneOneSemitone", {kCmdDetune, 0x00, 0x40}, {bendLine(0, 683)}},
        BendCase{"DetuneRoundsTowardZero", {kCmdDetune, 0xFF, 0xFF}, {bendLine(0, -10)}},
        BendCase{"DetuneSmall", {kCmdDetune, 0x00, 0x03}, {bendLine(0, 32)}},
        // 0xB8 ends a running auto-bend: its value alone is sent, and no glide follows.
        BendCase{"SetBendCancelsAutoBend",
                 {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x08, 0x3C, 2, 10,
                  0x64, kCmdSetBend, 0x00, 0x0A, kCmdWait, 6},
                 {bendLine(0, 85), bendLine(1, 170), bendLine(2, 10)}},
        // 0x98 0 drops the bend base silently; the next note sends the change.
        BendCase{"AutoBendOffLosesTheBase",
                 {kCmdSetBend, 0x00, 0x64, kCmdAutoBendSwitch, 0x00, kCmdWait, 5, 0x3C, 4, 2, 0x64},
                 {bendLine(0, 100), bendLine(5, 0)}},
        BendCase{
            "AutoBend",
            {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x04, 0x3C, 10, 8, 0x64},
            {bendLine(0, 170), bendLine(1, 341), bendLine(2, 512), bendLine(3, 683)}},
        BendCase{
            "AutoBendDelayed",
            {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x02, 0x00, 0x04, 0x3C, 10, 8, 0x64},
            {bendLine(2, 170), bendLine(3, 341), bendLine(4, 512), bendLine(5, 683)}},
        // Time 0: the bend lasts the note's step.
        BendCase{
            "AutoBendOverTheStep",
            {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x3C, 4, 8, 0x64},
            {bendLine(0, 170), bendLine(1, 341), bendLine(2, 512), bendLine(3, 683)}},
        // Held notes of equal step are one sound to the auto-bend: the first
        // bends over both steps (8 ticks) until the next note resets it.
        BendCase{
            "AutoBendOverSlurredNotes",
            {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x3C, 4,
             0xFF,         0xFF, 0x64, 0x3E, 4,    0xFF, 0xFF, 0x64, 0x40, 4,    2,    0x64},
            {bendLine(0, 85), bendLine(1, 170), bendLine(2, 256), bendLine(3, 341), bendLine(4, 0),
             bendLine(4, 170), bendLine(5, 341), bendLine(6, 512), bendLine(7, 683), bendLine(8, 0),
             bendLine(8, 170), bendLine(9, 341), bendLine(10, 512), bendLine(11, 683)}},
        // Serviced every second tick, the glide takes twice as long.
        BendCase{
            "AutoBendAtHalfRate",
            {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02, 0xAB, 0x00, 0x00, 0x00, 0x04, 0x3C, 10, 8, 0x64},
            {bendLine(1, 170), bendLine(3, 341), bendLine(5, 512), bendLine(7, 683)},
            {.stepDivider = 1}},
        // 0xE1 keeps whole semitones: 32/64 gives 0, 128/64 gives 1366.
        BendCase{"AutoBendInSemitones",
                 {kCmdAutoBendSemitones, 0xF0, 0x00, 0x20, 0x00, 0x80, 0x00, 0x00, 0x00, 0x04, 0x3C,
                  10, 8, 0x64},
                 {bendLine(0, 341), bendLine(1, 683), bendLine(2, 1024), bendLine(3, 1366)}},
        // 0xE0 0 switches off and keeps the target for a later 0xE0 that only sets a time.
        BendCase{"AutoBendOffKeepsTheTarget",
                 {kCmdAutoBend, 0xF0, 0x00,         0x00, 0x02, 0xAB, 0x00, 0x00,
                  0x00,         0x04, kCmdAutoBend, 0x00, 0x3C, 4,    2,    0x64,
                  kCmdAutoBend, 0x10, 0x00,         0x02, 0x3E, 4,    2,    0x64},
                 {bendLine(4, 341), bendLine(5, 683)}},
        // A negative time as long as the step leaves no bend length: no glide,
        // and no division by zero. The same for a portamento whose delay is
        // its whole step.
        BendCase{"GlidesOfNoLength",
                 {kCmdAutoBend, 0xF0, 0x00, 0x00, 0x02,
                  0xAB,         0x00, 0x0A, 0xFF, 0xFB,
                  0x3C,         10,   8,    0x64, kCmdPortamentoSoundsFirst,
                  0xBC,         0x40, 4,    4,    2,
                  0x64},
                 {}}),
    [](const testing::TestParamInfo<BendCase>& param) { return std::string(param.param.name); });

TEST(Bends, PortamentoFromBelowKeysTheTarget) {
    ConversionRun run = runOneTrack({kCmdPortamentoSoundsSecond, 0x3C, 0x40, 4, 3, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 40 64", "3: 90 40 00"}));
}

// Switched off again, the tie legato plays a key change as a new note.
TEST(Bends, TieLegatoSwitchedOffPlaysNewNotes) {
    ConversionRun run = runOneTrack(
        {kCmdTieLegato, 0x01, kCmdTieLegato, 0x00, 0x3C, 10, 0x80, 0x00, 0x64, 0x3E, 10, 5, 0x64});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(bendLines(run.track(1)).empty());
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "10: 90 3C 00",
                                                                 "10: 90 3E 64", "15: 90 3E 00"}));
}

}  // namespace
