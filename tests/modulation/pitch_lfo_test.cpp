// The software pitch modulation through whole conversions: the built-in
// shapes as pitch bends, delays and speeds, the stepped mode as
// modulation-wheel values, the wave-memory shapes with their loop types and
// version-2 scaling, the random shape, switching off and the set-up
// commands. The delay spreading is checked on its own.
#include "convert/track/pitch_lfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "engine/engine_support.h"

using namespace engine_test;
using namespace track_commands;

namespace {

// The commands, with their parameter layouts.
Bytes target(uint8_t value) {
    return {kCmdPitchLfoTarget, value};
}
Bytes wave(uint16_t word) {
    return {kCmdPitchLfoWave, hi(word), lo(word)};
}
Bytes speed(uint16_t word) {
    return {kCmdPitchLfoSpeed, 0x01, hi(word), lo(word)};
}
Bytes keyDelay(uint16_t word) {
    return {kCmdPitchLfoDelays, 0x00, 0x01, hi(word), lo(word)};
}
Bytes depth(uint8_t mode, uint16_t word) {
    return {kCmdPitchLfoSwitch, mode, 0x01, hi(word), lo(word)};
}
Bytes depthList(uint8_t mode, uint8_t mask, const std::vector<uint16_t>& words) {
    Bytes out{kCmdPitchLfoSwitch, mode, mask};
    for (uint16_t w : words) out.insert(out.end(), {hi(w), lo(w)});
    return out;
}
Bytes delayList(uint16_t mask, const std::vector<uint16_t>& words) {
    Bytes out{kCmdPitchLfoDelays, hi(mask), lo(mask)};
    for (uint16_t w : words) out.insert(out.end(), {hi(w), lo(w)});
    return out;
}

std::vector<std::string> modulationWheel(const SmfTrack& track) {
    return formatEvents(eventsWhere(track, [](const SmfEvent& e) {
        return e.kind == SmfEventKind::channel && e.statusKind() == 0xB0 && e.bytes[1] == 1;
    }));
}

std::vector<std::string> bends(std::initializer_list<std::pair<int64_t, int32_t>> values) {
    std::vector<std::string> out;
    for (auto [tick, bend] : values) out.push_back(bendLine(tick, bend));
    return out;
}

// Triangle (the initial shape), depth 64, speed 4 steps (the word counts half steps).
const Bytes kTriangle64 = cat({speed(8), depth(1, 64)});

struct ShapeCase {
    const char* name;
    Bytes bytes;
    std::vector<std::string> bends;  // pitch bends of track 1
    std::vector<std::string> switches{};
};

class PitchLfoShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(PitchLfoShapes, WriteTheExpectedBends) {
    const ShapeCase& t = GetParam();
    ConversionRun run = runOneTrack(t.bytes, t.switches);
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(bendLines(run.track(1)), t.bends);
}

INSTANTIATE_TEST_SUITE_P(
    PitchLfo, PitchLfoShapes,
    testing::Values(
        // 0xB0 with a built-in shape turns the stepped target -1 into bend units.
        ShapeCase{"TriangleInBendUnits", cat({wave(2), kTriangle64, note(60, 12, 12)}),
                  bends({{0, 16},
                         {1, 32},
                         {2, 48},
                         {3, 64},
                         {4, 48},
                         {5, 32},
                         {6, 16},
                         {7, 0},
                         {8, -16},
                         {9, -32},
                         {10, -48},
                         {11, -64}})},
        // Target 0: the value counts 1/64 semitone, 683 bend units to the semitone.
        ShapeCase{"TriangleInSixtyFourths",
                  cat({wave(2), target(0), kTriangle64, note(60, 12, 12)}),
                  bends({{0, 170},
                         {1, 341},
                         {2, 512},
                         {3, 683},
                         {4, 512},
                         {5, 341},
                         {6, 170},
                         {7, 0},
                         {8, -170},
                         {9, -341},
                         {10, -512},
                         {11, -683}})},
        // Four steps at +100, four at -100.
        ShapeCase{"Square", cat({wave(1), speed(4), depth(1, 100), note(60, 12, 12)}),
                  bends({{0, 100}, {4, -100}, {8, 100}})},
        // Up to D/2 in S steps, over to -D/2 (not written: the next step
        // follows at once) and up again in 2S steps.
        ShapeCase{"Sawtooth", cat({wave(0), speed(8), depth(1, 64), note(60, 12, 12)}),
                  bends({{0, 8},
                         {1, 16},
                         {2, 24},
                         {3, 32},
                         {4, -24},
                         {5, -16},
                         {6, -8},
                         {7, 0},
                         {8, 8},
                         {9, 16},
                         {10, 24},
                         {11, 32}})},
        ShapeCase{"OneShotStaysAtHalfTheDepth",
                  cat({wave(3), speed(8), depth(1, 64), note(60, 12, 12)}),
                  bends({{0, 8}, {1, 16}, {2, 24}, {3, 32}})},
        ShapeCase{"KeyDelay", cat({wave(2), kTriangle64, keyDelay(3), note(60, 8, 8)}),
                  bends({{3, 16}, {4, 32}, {5, 48}, {6, 64}, {7, 48}})},
        // A speed word of 1 gives one step, not 0.
        ShapeCase{"SpeedWordOne", cat({wave(2), speed(1), depth(1, 64), note(60, 5, 5)}),
                  bends({{0, 64}, {1, 0}, {2, -64}, {3, 0}, {4, 64}})},
        // A speed word of 7 gives 3 steps of 64/3: the integer part of the
        // 16.16 value is taken by an arithmetic shift, so negative values round down.
        ShapeCase{"SpeedWordSeven", cat({wave(2), speed(7), depth(1, 64), note(60, 9, 9)}),
                  bends({{0, 21},
                         {1, 42},
                         {2, 63},
                         {3, 42},
                         {4, 21},
                         {5, 0},
                         {6, -22},
                         {7, -43},
                         {8, -64}})},
        // A tie continues the waveform; a new note starts it again from 0.
        ShapeCase{
            "TieContinuesNewNoteRestarts",
            cat({wave(2), kTriangle64, {60, 3, 0x80, 0x00, 0x64}, note(60, 3, 3), note(62, 2, 2)}),
            bends({{0, 16}, {1, 32}, {2, 48}, {3, 64}, {4, 48}, {5, 32}, {6, 16}, {7, 32}})},
        // 0xE2 mode 0 while the waveform runs: the bend returns to its base.
        ShapeCase{
            "SwitchedOffReturnsTheBend",
            cat({wave(2), kTriangle64, note(60, 3, 10), {kCmdPitchLfoSwitch, 0x00, 0x00}, rest(5)}),
            bends({{0, 16}, {1, 32}, {2, 48}, {3, 0}})},
        // Depth 0 switches off but keeps mode 1, which mode 2 brings back.
        ShapeCase{"ModeTwoRestoresTheSavedMode",
                  cat({wave(2), speed(8), depth(1, 0), depth(2, 64), note(60, 2, 2)}),
                  bends({{0, 16}, {1, 32}})},
        // After mode 0 the saved mode is 0: mode 2 leaves the modulation off.
        ShapeCase{"ModeTwoAfterModeZeroStaysOff",
                  cat({wave(2),
                       speed(8),
                       {kCmdPitchLfoSwitch, 0x00, 0x00},
                       depth(2, 64),
                       note(60, 2, 2)}),
                  {}},
        // 0x97 consumes a byte and a word.
        ShapeCase{
            "FlagsCommandConsumesItsWord",
            cat({{kCmdPitchLfoFlags, 0x01, 0x12, 0x34}, wave(2), kTriangle64, note(60, 2, 2)}),
            bends({{0, 16}, {1, 32}})},
        // 0x96 with 2 after modes 1 and 0 restores 0; after 0 and 1 it restores 1.
        ShapeCase{"ModeCommandTwoAfterZero",
                  cat({wave(2),
                       kTriangle64,
                       {kCmdPitchLfoMode, 0x01, kCmdPitchLfoMode, 0x00, kCmdPitchLfoMode, 0x02},
                       note(60, 2, 2)}),
                  {}},
        ShapeCase{"ModeCommandTwoAfterOne",
                  cat({wave(2),
                       kTriangle64,
                       {kCmdPitchLfoMode, 0x00, kCmdPitchLfoMode, 0x01, kCmdPitchLfoMode, 0x02},
                       note(60, 2, 2)}),
                  bends({{0, 16}, {1, 32}})},
        // Shapes 5..7 do not exist: the modulation stays silent.
        // A quarter of a bend unit per step: the bend moves by one every 4
        // steps up to 4, down to -4 and up again. The whole units are taken
        // rounded down: -3.75 still bends by -4 (ticks 48 to 50).
        ShapeCase{"SlowTriangle", cat({wave(2), speed(32), depth(1, 4), note(60, 60, 60)}),
                  bends({{3, 1},
                         {7, 2},
                         {11, 3},
                         {15, 4},
                         {16, 3},
                         {20, 2},
                         {24, 1},
                         {28, 0},
                         {32, -1},
                         {36, -2},
                         {40, -3},
                         {44, -4},
                         {51, -3},
                         {55, -2},
                         {59, -1}})},
        ShapeCase{"ShapeFiveIsSilent", cat({wave(5), kTriangle64, note(60, 4, 4)}), {}}),
    [](const testing::TestParamInfo<ShapeCase>& param) { return std::string(param.param.name); });

// 0x96 0 while the waveform drives the bend: the bend without the modulation
// first, then controller 1 with 0.
// Track 2 shares track 1's channel and sets its own bend while track 1's
// bend holds: track 1's next step writes its bend again.
TEST(PitchLfo, BendWrittenAgainAfterAnotherTrackBent) {
    ZmdBuilder b;
    b.track().bytes(cat({wave(1), speed(40), depth(1, 100), note(60, 40, 40)})).end();
    b.track().bytes(cat({rest(10), {kCmdSetBend, 0x01, 0x00}, rest(30)})).end();
    ConversionRun run = convertInProcess(b.build(), {});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(bendLines(run.track(1)), bends({{0, 100}, {11, 100}}));
    EXPECT_EQ(bendLines(run.track(2)), bends({{10, 256}}));
}

TEST(PitchLfo, ModeZeroResendsTheBendThenTheModulationWheel) {
    ConversionRun run = runOneTrack(
        cat({wave(2), kTriangle64, note(60, 3, 10), {kCmdPitchLfoMode, 0x00}, rest(2)}));
    ASSERT_EQ(run.status, 0) << run.message;
    std::vector<std::string> lines = channelLines(run.track(1));
    std::vector<std::string> atThree;
    for (const std::string& line : lines) {
        if (line.rfind("3: ", 0) == 0) atThree.push_back(line);
    }
    EXPECT_EQ(atThree, (std::vector<std::string>{bendLine(3, 0), "3: B0 01 00"}));
}

// 0x96 sends controller 1 only when it sets mode 0, not when 2 restores it.
TEST(PitchLfo, ModeTwoRestoringZeroSendsNoModulationWheel) {
    ConversionRun run = runOneTrack({kCmdPitchLfoMode, 0x01, kCmdPitchLfoMode, 0x00, kCmdWait, 2,
                                     kCmdPitchLfoMode, 0x02, kCmdWait, 2});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(modulationWheel(run.track(1)), (std::vector<std::string>{"0: B0 01 00"}));
}

struct StepCase {
    const char* name;
    Bytes bytes;
    std::vector<std::string> wheel;  // controller-1 events of track 1
};

class PitchLfoStepped : public testing::TestWithParam<StepCase> {};

TEST_P(PitchLfoStepped, SendModulationWheelValues) {
    const StepCase& t = GetParam();
    ConversionRun run = runOneTrack(t.bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(modulationWheel(run.track(1)), t.wheel);
    EXPECT_TRUE(bendLines(run.track(1)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    PitchLfo, PitchLfoStepped,
    testing::Values(
        StepCase{"DepthStagesAtTheirDelays",
                 cat({depthList(1, 0x07, {10, 20, 30}), delayList(0x07, {0, 48, 96}),
                      note(60, 120, 110)}),
                 {"0: B0 01 0A", "48: B0 01 14", "96: B0 01 1E"}},
        // A single depth with a delay: 0 at the note-on, the depth after the delay.
        StepCase{"SingleDepthAfterTheDelay",
                 cat({depth(1, 10), keyDelay(24), note(60, 40, 30)}),
                 {"0: B0 01 00", "24: B0 01 0A"}},
        // Mode 0xFF: depth 0 at once, the other seven spread over the step of 96.
        StepCase{"StagesSpreadOverTheNote",
                 cat({depthList(0xFF, 0xFF, {10, 20, 30, 40, 50, 60, 70, 80}), note(60, 96, 90)}),
                 {"0: B0 01 0A", "12: B0 01 14", "24: B0 01 1E", "36: B0 01 28", "48: B0 01 32",
                  "60: B0 01 3C", "72: B0 01 46", "84: B0 01 50"}},
        // Depths outside the data range are clamped; the ninth stage point
        // repeats the eighth depth (dropped by the controller cache) and
        // nothing follows it.
        StepCase{"ClampedDepthsAndTheNinthStage",
                 cat({depthList(1, 0xFF, {200, 0xFFFB, 3, 4, 5, 6, 7, 8}),
                      delayList(0x1FF, {0, 1, 2, 3, 4, 5, 6, 7, 8}), note(60, 30, 30)}),
                 {"0: B0 01 7F", "1: B0 01 00", "2: B0 01 03", "3: B0 01 04", "4: B0 01 05",
                  "5: B0 01 06", "6: B0 01 07", "7: B0 01 08"}},
        // Every negative target is the stepped mode, not only -1.
        StepCase{"AnyNegativeTargetSteps",
                 cat({target(0xFE), depth(1, 10), note(60, 4, 4)}),
                 {"0: B0 01 0A"}},
        // Switched off while a note sounds: controller 1 returns to 0.
        StepCase{"SwitchedOffReturnsTheWheel",
                 cat({depth(1, 10), note(60, 4, 10), {kCmdPitchLfoSwitch, 0x00, 0x00}, rest(2)}),
                 {"0: B0 01 0A", "4: B0 01 00"}}),
    [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

// The random shape draws from the process's generator, seeded the same way
// for every conversion: r modulo 16383 minus 8192, times the depth, /256.
// The draws of the seed 0 give -8192, -7846, -8062, 2790, -7102.
TEST(PitchLfo, RandomShapeIsTheSameOnEveryRun) {
    Bytes song = cat({wave(4), speed(2), depth(1, 64), note(60, 5, 5)});
    ConversionRun first = runOneTrack(song);
    ConversionRun second = runOneTrack(song);
    ASSERT_EQ(first.status, 0) << first.message;
    std::vector<std::string> expected =
        bends({{0, -2048}, {1, -1962}, {2, -2016}, {3, 697}, {4, -1776}});
    EXPECT_EQ(bendLines(first.track(1)), expected);
    EXPECT_EQ(bendLines(second.track(1)), expected);
}

// Version-2 mode: no reduction by 256; a speed of 2 holds the first value two steps.
TEST(PitchLfo, RandomShapeInVersionTwoMode) {
    ConversionRun run = runOneTrack(cat({wave(4), speed(4), depth(1, 1), note(60, 5, 5)}), {"-v2"});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(bendLines(run.track(1)), bends({{0, -8192}, {2, -7846}, {3, -8062}, {4, 2790}}));
}

// A wave definition (common command 0x1C) with a one-byte comment; the
// samples must start at an even offset of the file.
void addWave(ZmdBuilder& b, uint16_t number, uint8_t loop, const std::vector<int16_t>& samples) {
    ZmdStream& common = b.common();
    common.bytes({0x1C}).u16(number).u32(static_cast<uint32_t>(2 * samples.size())).bytes({loop});
    common.bytes(Bytes(16, 0)).bytes({1}).text("w").label("samples" + std::to_string(number));
    for (int16_t s : samples) common.u16(static_cast<uint16_t>(s));
}

struct WaveCase {
    const char* name;
    uint8_t loop;
    std::vector<int16_t> samples;
    Bytes bytes;  // after the waveform command for wave 10 (0xB0 0x8002)
    std::vector<std::string> bends;
    std::vector<std::string> switches{};
};

class PitchLfoWaveMemory : public testing::TestWithParam<WaveCase> {};

TEST_P(PitchLfoWaveMemory, WalkTheSamples) {
    const WaveCase& t = GetParam();
    ZmdBuilder b;
    addWave(b, 10, t.loop, t.samples);
    b.common().end();
    b.track().bytes(cat({wave(0x8002), t.bytes})).end();
    ConversionRun run = convertInProcess(b.build(), t.switches);
    ASSERT_EQ(b.positionOf("samples10") % 2, 0);
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(bendLines(run.track(1)), t.bends);
}

// Depth 256 in version-3 mode leaves the samples as they are (x 256 / 256);
// a speed word of 2 holds each sample one step.
const Bytes kUnscaled = cat({speed(2), depth(1, 256)});
const std::vector<int16_t> kThree{100, 200, 300};

INSTANTIATE_TEST_SUITE_P(
    PitchLfo, PitchLfoWaveMemory,
    testing::Values(
        WaveCase{"OneShotStopsAtTheLastSample", 0, kThree, cat({kUnscaled, note(60, 6, 6)}),
                 bends({{0, 100}, {1, 200}, {2, 300}})},
        WaveCase{"LoopReturnsToTheFirst", 1, kThree, cat({kUnscaled, note(60, 6, 6)}),
                 bends({{0, 100}, {1, 200}, {2, 300}, {3, 100}, {4, 200}, {5, 300}})},
        // Back and forth: each end is held one more step while the direction turns.
        WaveCase{"BackAndForthTurnsAtBothEnds", 2, kThree, cat({kUnscaled, note(60, 9, 9)}),
                 bends({{0, 100}, {1, 200}, {2, 300}, {4, 200}, {5, 100}, {7, 200}, {8, 300}})},
        WaveCase{"OtherLoopTypeStays", 7, kThree, cat({kUnscaled, note(60, 4, 4)}),
                 bends({{0, 100}})},
        // Two steps per sample.
        WaveCase{"SpeedHoldsEachSample", 1, kThree, cat({speed(4), depth(1, 256), note(60, 6, 6)}),
                 bends({{0, 100}, {2, 200}, {4, 300}})},
        // Version-3 mode: sample x depth / 256.
        WaveCase{"ScaledByTheDepth",
                 1,
                 {100, 200, -100},
                 cat({speed(2), depth(1, 64), note(60, 3, 3)}),
                 bends({{0, 25}, {1, 50}, {2, -25}})},
        // Version-2 mode: the samples enter unscaled; a negative depth negates
        // those taken while walking (the first is taken as it stands).
        WaveCase{"VersionTwoNegativeDepth",
                 0,
                 kThree,
                 cat({speed(2), depth(1, 0xFFFF), note(60, 4, 4)}),
                 bends({{0, 100}, {1, -200}, {2, -300}}),
                 {"-v2"}},
        // Products beyond 32 bits are held at the limits of the 16.16 value.
        WaveCase{"ProductsBeyondThirtyTwoBits",
                 1,
                 {32767, -32768},
                 cat({speed(2), depth(1, 0x7FFF), note(60, 4, 4)}),
                 bends({{0, 8191}, {1, -8192}, {2, 8191}, {3, -8192}})},
        // An entry without samples gives no modulation and reads nothing.
        WaveCase{"EntryWithoutSamples", 1, {}, cat({kUnscaled, note(60, 4, 4)}), {}}),
    [](const testing::TestParamInfo<WaveCase>& param) { return std::string(param.param.name); });

// A number with bit 15 clear is used as it stands, without the registration
// check: 9 names no entry, and nothing is read.
TEST(PitchLfo, UnregisteredNumberWithoutBitFifteenIsSilent) {
    ConversionRun run = runOneTrack(cat({wave(9), kUnscaled, note(60, 4, 4)}));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_TRUE(bendLines(run.track(1)).empty());
}

TEST(PitchLfo, UnregisteredWaveMemoryEntryIsFatal) {
    ConversionRun run = runOneTrack(cat({wave(0x8003), note(60, 4, 4)}));
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.message.find("no.11"), std::string::npos) << run.message;
}

// The speed word is unsigned: 0xFFFE is the slowest speed (32767 steps), so
// a triangle of the largest depth rises one bend unit a tick and never turns
// within the note; read as signed it would be speed -1 and jump every tick.
TEST(PitchLfo, SpeedWordIsUnsigned) {
    ConversionRun run =
        runOneTrack(cat({wave(2), speed(0xFFFE), depth(1, 0x7FFF), note(60, 6, 6)}));
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(bendLines(run.track(1)), bends({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}));
}

TEST(PitchLfo, SpreadDelaysOverTheStep) {
    struct Case {
        int16_t total;
        std::array<int16_t, 8> expected;  // minus the start
    };
    const Case cases[] = {
        {96, {0, 12, 24, 36, 48, 60, 72, 84}},
        {100, {0, 13, 26, 39, 52, 65, 78, 91}},
        {97, {0, 12, 24, 37, 49, 61, 73, 86}},
        {7, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& t : cases) {
        std::array<int16_t, 9> list{};
        list[8] = 555;
        spreadDelays(t.total, 5, list);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(list[i], t.expected[i] + 5) << t.total << " " << i;
        EXPECT_EQ(list[8], 555);
    }
}

// The stage set-up also serves the controller modulations: spread delays
// and stage 1 with mode 0xFF; with mode 1 stage 0 for a single depth, 1 for
// depth stages; blocks that are off keep theirs.
TEST(PitchLfo, StageSetUpOfTheControllerBlocks) {
    Conversion c;
    c.tracks.resize(1);
    c.tracks[0].number = 1;
    c.trackCount = 1;
    TrackWork& track = workOf(c, 1);
    track.pitchLfo.mode = 1;
    track.pitchLfo.depthMode = 3;
    const uint8_t modes[4] = {0xFF, 1, 1, 0};
    const uint8_t depthModes[4] = {1, 1, 3, 3};
    for (size_t b = 0; b < 4; ++b) {
        track.ctrlLfo[b].mode = modes[b];
        track.ctrlLfo[b].depthMode = depthModes[b];
        track.ctrlLfo[b].depthIndex = -1;
    }
    spreadLfoStages(trackRef(c, 1), 100, 4);
    EXPECT_EQ(track.pitchLfo.depthIndex, 0);
    const int8_t stages[4] = {1, 0, 1, -1};
    for (size_t b = 0; b < 4; ++b)
        EXPECT_EQ(track.ctrlLfo[b].depthIndex, stages[b]) << "block " << b;
    EXPECT_EQ(track.ctrlLfo[0].delay, (std::array<int16_t, 9>{4, 17, 30, 43, 56, 69, 82, 95, 0}));
    EXPECT_EQ(track.ctrlLfo[1].delay, (std::array<int16_t, 9>{}));

    track.pitchLfo.mode = kModulationSpread;
    spreadLfoStages(trackRef(c, 1), 96, 0);
    EXPECT_EQ(track.pitchLfo.depthIndex, 1);
    EXPECT_EQ(track.pitchLfo.delay, (std::array<int16_t, 9>{0, 12, 24, 36, 48, 60, 72, 84, 0}));
}

}  // namespace
