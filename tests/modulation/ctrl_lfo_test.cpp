// The controller modulations through whole conversions: the built-in shapes
// and the wave-memory shapes with the values sent per tick, the stepped
// kind with its stage points, the sums of several blocks, the depth change,
// the update and restart options, switching off, and the set-up commands of
// both banks with their block operands.
#include "convert/track/ctrl_lfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "engine/engine_support.h"

using namespace engine_test;
using namespace track_commands;

namespace {

uint8_t slot(int block) {
    return static_cast<uint8_t>(2 * block);
}

// The commands, with their parameter layouts.
Bytes mode(int block, uint8_t m) {
    return {kCmdCtrlLfoMode, slot(block), m};
}
Bytes style(int block, uint8_t v) {
    return {kCmdCtrlLfoStyle, slot(block), v};
}
Bytes options(int block, uint8_t flags, uint16_t period) {
    return {kCmdCtrlLfoFlags, slot(block), flags, hi(period), lo(period)};
}
Bytes wave(int block, uint16_t word) {
    return {kCmdCtrlLfoWave, slot(block), hi(word), lo(word)};
}
Bytes depth(int block, uint8_t m, uint8_t value) {
    return {kCmdCtrlLfoSwitch, slot(block), m, 0x01, value};
}
Bytes depthList(int block, uint8_t m, uint8_t mask, const Bytes& values) {
    return cat({{kCmdCtrlLfoSwitch, slot(block), m, mask}, values});
}
Bytes switchOff(int block, uint8_t m) {
    return {kCmdCtrlLfoSwitch, slot(block), m, 0x00};
}
Bytes speed(int block, uint16_t word) {
    return {kCmdCtrlLfoSpeed, slot(block), 0x01, hi(word), lo(word)};
}
Bytes delayList(int block, uint16_t mask, const std::vector<uint16_t>& words) {
    Bytes out{kCmdCtrlLfoDelays, slot(block), hi(mask), lo(mask)};
    for (uint16_t w : words) out.insert(out.end(), {hi(w), lo(w)});
    return out;
}
Bytes controller(int block, uint8_t number) {
    return {kCmdCtrlLfoTarget, slot(block), 0x80, number};
}
Bytes origin(int block, uint8_t value) {
    return {kCmdCtrlLfoTarget, slot(block), 0x20, value};
}
Bytes resetValue(int block, uint8_t value) {
    return {kCmdCtrlLfoTarget, slot(block), 0x40, value};
}
Bytes inverted(int block) {
    return {kCmdCtrlLfoTarget, slot(block), 0x10, 0x01};
}
// Depth change: on, period, delta, count (all one-byte forms).
Bytes depthChange(int block, uint8_t period, uint8_t delta, uint8_t count) {
    return {kCmdCtrlLfoDepthChange, slot(block), 0xF0, period, delta, count};
}

ConversionRun runSong(ZmdBuilder& b, const std::vector<std::string>& switches = {}) {
    ConversionRun run = convertInProcess(b.build(), switches);
    EXPECT_EQ(run.smfError, "");
    return run;
}

ConversionRun runSong(const Bytes& track, const std::vector<std::string>& switches = {}) {
    ConversionRun run = runOneTrack(track, switches);
    EXPECT_EQ(run.smfError, "");
    return run;
}

// The values of one controller as "tick:value".
std::vector<std::string> values(const SmfTrack& track, uint8_t number) {
    std::vector<std::string> out;
    for (const SmfEvent& e : channelEvents(track, 0xB0)) {
        if (e.bytes[1] == number)
            out.push_back(std::to_string(e.tick) + ":" + std::to_string(e.bytes[2]));
    }
    return out;
}

// A waveform block 0 on the expression controller: shape, speed in steps, depth.
Bytes waveform(uint16_t shape, uint16_t steps, uint8_t d0) {
    return cat({wave(0, shape), speed(0, static_cast<uint16_t>(2 * steps)), depth(0, 1, d0)});
}

// Parameterized cases are named by their name field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

struct ShapeCase {
    const char* name;
    Bytes bytes;
    std::vector<std::string> values;  // controller 11 of track 1
    std::vector<std::string> switches{};
};

class CtrlLfoShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(CtrlLfoShapes, SendTheExpectedValues) {
    const ShapeCase& t = GetParam();
    ConversionRun run = runSong(t.bytes, t.switches);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), t.values);
}

// At the note the restart sends the start value; the note engine then takes
// one step of its own (not sent), and the tick's step begins the shape
// afresh, so the first phase of each shape is one step shorter.
INSTANTIATE_TEST_SUITE_P(
    CtrlLfo, CtrlLfoShapes,
    testing::Values(
        // Between 103 and 127: the value -8 gives 127 again, which the
        // controller cache keeps out at 6 and 7.
        ShapeCase{"Triangle",
                  cat({waveform(2, 2, 32), note(60, 12, 12)}),
                  {"0:127", "0:119", "1:111", "2:103", "3:111", "4:119", "5:127", "8:119", "9:111",
                   "10:103", "11:111"}},
        ShapeCase{"TriangleInverted",
                  cat({waveform(2, 2, 32), origin(0, 64), inverted(0), note(60, 10, 10)}),
                  {"0:64", "0:72", "1:80", "2:88", "3:80", "4:72", "5:64", "6:56", "7:64", "8:72",
                   "9:80"}},
        // A negative depth starts at origin + depth and moves the other way.
        ShapeCase{"TriangleNegativeDepth",
                  cat({waveform(2, 2, 0xF0), note(60, 9, 9)}),
                  {"0:111", "0:115", "1:119", "2:123", "3:119", "4:115", "5:111", "6:107", "7:111",
                   "8:115"}},
        // Origin 5 with depth -16: the start value -11 and the steps below 0 are sent as 0.
        ShapeCase{"ValuesBelowZeroHeldAtZero",
                  cat({waveform(2, 2, 0xF0), origin(0, 5), note(60, 9, 9)}),
                  {"0:0", "2:1", "3:0"}},
        // Each period of 4S steps ends where the first step starts it: the
        // same ramp again (the first period lost its step to the note engine).
        ShapeCase{"SawtoothRepeatsItsRamp",
                  cat({waveform(0, 1, 32), note(60, 10, 10)}),
                  {"0:127", "0:119", "1:111", "2:103", "3:119", "4:111", "5:103", "6:95", "7:119",
                   "8:111", "9:103"}},
        // Origin for 2S steps, origin + depth for 2S steps.
        ShapeCase{"Square",
                  cat({waveform(1, 1, 20), origin(0, 60), note(60, 10, 10)}),
                  {"0:60", "1:80", "3:60", "5:80", "7:60", "9:80"}},
        ShapeCase{"OneShotStopsAfterFourSpeeds",
                  cat({waveform(3, 1, 16), note(60, 8, 8)}),
                  {"0:127", "0:123", "1:119", "2:115"}},
        // Numbers 5..7 have no shape: the block holds its origin.
        ShapeCase{"NoShape", cat({waveform(6, 1, 16), origin(0, 50), note(60, 6, 6)}), {"0:50"}},
        // The first step comes key-delay ticks after the note-on.
        ShapeCase{"KeyDelay",
                  cat({waveform(2, 2, 32), delayList(0, 1, {3}), note(60, 12, 12)}),
                  {"0:127", "3:119", "4:111", "5:103", "6:111", "7:119", "8:127", "11:119"}},
        // The depth grows by 10 per step, twice: the square reaches 30.
        ShapeCase{
            "DepthChange",
            cat({waveform(1, 1, 10), origin(0, 60), depthChange(0, 1, 10, 2), note(60, 8, 8)}),
            {"0:60", "1:90", "3:60", "5:90", "7:60"}},
        // Output style 0x05 is stored as 0: the waveform runs (the initial
        // shape, the sawtooth); 0xFF is stepped: only the restart sends.
        ShapeCase{"StyleFiveRunsTheWaveform",
                  cat({style(0, 0x05), speed(0, 2), depth(0, 1, 32), note(60, 4, 4)}),
                  {"0:127", "0:119", "1:111", "2:103", "3:119"}},
        ShapeCase{"StyleFFIsStepped",
                  cat({wave(0, 2), style(0, 0xFF), speed(0, 2), depth(0, 1, 32), note(60, 4, 4)}),
                  {"0:32"}},
        // Flag bit 4: the tick's step leaves the block alone, the note engine
        // sends its step at every note; with bit 7 (every note restarts) the
        // shape starts again at each note, without it the shape goes on.
        ShapeCase{"UpdateAtNotesRestartingEachNote",
                  cat({waveform(2, 2, 32), options(0, 0x90, 0), note(60, 4, 4), note(62, 4, 4),
                       note(64, 4, 4)}),
                  {"0:127", "0:119", "4:127", "4:119", "8:127", "8:119"}},
        // A block without a depth (block 1, switched on by 0xF7 alone) adds
        // nothing to the sums of the note engine's step.
        ShapeCase{"IdleBlockAddsNothing",
                  cat({waveform(2, 2, 32), options(0, 0x90, 0), origin(1, 64), inverted(1),
                       note(60, 4, 4)}),
                  {"0:127", "0:119"}},
        // An eighth of a unit per step: the controller moves by one every 8
        // steps, and the turn comes after 32 steps (the first phase loses
        // one). The second turn, at tick 62, comes an eighth below 0, which
        // still counts as 0 units: 127 holds from tick 54 to tick 70.
        ShapeCase{"SlowTriangle",
                  cat({waveform(2, 16, 4), note(60, 80, 80)}),
                  {"0:127", "7:126", "15:125", "23:124", "38:125", "46:126", "54:127", "71:126",
                   "79:125"}},
        ShapeCase{"SlowTriangleInverted",
                  cat({waveform(2, 16, 4), origin(0, 64), inverted(0), note(60, 80, 80)}),
                  {"0:64", "7:65", "15:66", "23:67", "38:66", "46:65", "54:64", "71:65", "79:66"}},
        // A command in the middle of a phase takes effect in the tick's step.
        ShapeCase{"OriginChangedWhileTheSquareHolds",
                  cat({waveform(1, 20, 20), origin(0, 60), note(60, 4, 100), wait(10),
                       origin(0, 50), wait(40)}),
                  {"0:60", "14:50", "39:70", "79:50"}},
        ShapeCase{"UpdateAtNotesOnly",
                  cat({waveform(2, 2, 32), options(0, 0x10, 0), note(60, 4, 4), note(62, 4, 4),
                       note(64, 4, 4), note(65, 4, 4), note(67, 4, 4)}),
                  {"0:127", "0:119", "4:111", "8:103", "12:95", "16:103"}}),
    caseName<ShapeCase>);

// A wave definition (common command 0x1C) with a one-byte comment, which
// puts the samples at an even offset of the file.
void addWave(ZmdBuilder& b, uint16_t number, uint8_t loop, const std::vector<int16_t>& samples) {
    ZmdStream& common = b.common();
    common.bytes({0x1C}).u16(number).u32(static_cast<uint32_t>(2 * samples.size())).bytes({loop});
    common.bytes(Bytes(16, 0)).bytes({1}).text("w");
    for (int16_t s : samples) common.u16(static_cast<uint16_t>(s));
}

struct WaveCase {
    const char* name;
    std::vector<int16_t> samples;  // wave 10
    uint8_t d0;
    std::vector<std::string> values;
    std::vector<std::string> switches{};
    uint8_t loop = 1;
};

class CtrlLfoWaveMemory : public testing::TestWithParam<WaveCase> {};

// Origin 64, one step per sample; the value sent is origin + the sample's
// share: sample x depth / 32 in version-3 mode.
TEST_P(CtrlLfoWaveMemory, WalkTheSamples) {
    const WaveCase& t = GetParam();
    ZmdBuilder b;
    addWave(b, 10, t.loop, t.samples);
    b.common().end();
    b.track().bytes(cat({waveform(0x8002, 1, t.d0), origin(0, 64), note(60, 6, 6)})).end();
    ConversionRun run = runSong(b, t.switches);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), t.values);
}

INSTANTIATE_TEST_SUITE_P(
    CtrlLfo, CtrlLfoWaveMemory,
    testing::Values(
        // 10, 20, -10; the note engine's step has already moved on to 20.
        WaveCase{"ScaledByTheDepth",
                 {320, 640, -320},
                 1,
                 {"0:64", "0:84", "1:54", "2:74", "3:84", "4:54", "5:74"}},
        WaveCase{"DepthTwo",
                 {160, 320, -160},
                 2,
                 {"0:64", "0:84", "1:54", "2:74", "3:84", "4:54", "5:74"}},
        // Version-2 mode: unscaled; a negative depth negates the samples
        // taken while walking (the first is taken as it stands).
        WaveCase{"VersionTwoNegativeDepth",
                 {3, 6, -3},
                 0xFF,
                 {"0:63", "0:58", "1:67", "2:61", "3:58", "4:67", "5:61"},
                 {"-v2"}},
        // Products beyond 32 bits are held at the 16.16 range, and the
        // controller at its ends.
        WaveCase{"HugeProductsHeld",
                 {32767, -32768},
                 127,
                 {"0:64", "0:0", "1:127", "2:0", "3:127", "4:0", "5:127"}},
        // A definition without samples gives nothing to walk: the origin stays.
        // Back and forth: each end is held one more step while the direction turns.
        WaveCase{
            "BackAndForth", {320, 640, 960}, 1, {"0:64", "0:84", "1:94", "3:84", "4:74"}, {}, 2},
        WaveCase{"NoSamples", {}, 16, {"0:64"}}),
    caseName<WaveCase>);

// The stepped kind with mode 0xFF: the depths at the stage points spread
// evenly over the note (16 ticks: every 2 ticks).
TEST(CtrlLfo, SteppedDepthsAtTheSpreadStagePoints) {
    struct Row {
        const char* name;
        Bytes bytes;
        std::vector<std::string> values;
    } rows[] = {
        {"three depths",
         cat({depthList(0, 0xFF, 0x07, {10, 20, 30}), note(60, 16, 16)}),
         {"0:10", "2:20", "4:30"}},
        // Every negative output style is the stepped kind.
        {"style -2",
         cat({style(0, 0xFE), depthList(0, 0xFF, 0x03, {10, 20}), note(60, 16, 16)}),
         {"0:10", "2:20"}},
        // A negative depth sent alone is sent as 0, and so is a stage's sum below 0.
        {"negative first depth",
         cat({depthList(0, 0xFF, 0x03, {0xFB, 30}), note(60, 16, 16)}),
         {"0:0", "2:30"}},
        {"negative stage",
         cat({depthList(0, 0xFF, 0x03, {30, 0xEC}), note(60, 16, 16)}),
         {"0:30", "2:0"}},
        // Flag bit 6 restarts the block at the tie at 8, whose stages are
        // spread from there (every 2 ticks). The ninth stage point (delay 8,
        // given by 0xE7 and kept by the spreading) repeats the eighth depth;
        // no stage follows it. (Delay 8 is also the key delay, the first
        // note's stage 0, which the tie comes before.)
        {"ninth stage after a tie",
         cat({delayList(0, 0x100, {30}),
              depthList(0, 0xFF, 0xFF, {10, 20, 30, 40, 50, 60, 70, 80}),
              options(0, 0xC0, 0),
              {60, 8, 0x80, 0x00, 0x64},
              note(60, 16, 30),
              control(11, 0),
              rest(10),
              rest(10)}),
         {"0:10", "10:20", "12:30", "14:40", "16:50", "18:60", "20:70", "22:80", "24:0", "30:80"}},
        // Mode 1: only the restart sends, the stage points pass silently.
        {"mode 1", cat({depthList(0, 1, 0x03, {10, 20}), note(60, 16, 16)}), {"0:10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ConversionRun run = runSong(row.bytes);
        ASSERT_EQ(run.status, 0) << run.message;
        EXPECT_EQ(values(run.track(1), 11), row.values);
    }
}

// Two blocks on one controller: one control change with the sum in each
// tick. Block 0 steps through 10 and 40 (every 2 ticks), block 1 is a
// square around 60 that turns to 70 after 2S steps.
// The speed word is unsigned: 0xFFFE is the slowest speed (32767 steps), so
// the largest depth moves the controller by less than one in 40 ticks; read
// as signed it would be speed -1 and send a value every tick.
TEST(CtrlLfo, SpeedWordIsUnsigned) {
    ConversionRun run =
        runSong(cat({wave(0, 2), speed(0, 0xFFFE), depth(0, 1, 127), note(60, 40, 40)}));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), std::vector<std::string>{"0:127"});
}

TEST(CtrlLfo, BlocksOnOneControllerAreSummed) {
    Bytes bytes = cat({depthList(0, 0xFF, 0x03, {10, 40}), wave(1, 1), origin(1, 60),
                       depth(1, 1, 10), note(60, 16, 16)});
    ConversionRun run = runSong(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11),
              (std::vector<std::string>{"0:10", "0:60", "0:70", "1:60", "2:100", "3:60", "4:100",
                                        "5:60", "6:100", "7:60", "8:100", "9:60", "10:100", "11:70",
                                        "12:110", "13:70", "14:110", "15:70"}));
}

// Track 2 shares track 1's channel and sends the controller of track 1's
// square while it holds: track 1's next step sends its value again, as the
// channel no longer holds it.
TEST(CtrlLfo, ValueSentAgainAfterAnotherTrackChangedTheController) {
    ZmdBuilder b;
    b.track().bytes(cat({waveform(1, 20, 20), origin(0, 60), note(60, 4, 100), wait(100)})).end();
    b.track().bytes(cat({wait(10), control(11, 99), wait(90)})).end();
    ConversionRun run = runSong(b);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11),
              (std::vector<std::string>{"0:60", "11:60", "39:80", "79:60"}));
    EXPECT_EQ(values(run.track(2), 11), std::vector<std::string>{"10:99"});
}

// Track 2 selects a parameter on the shared channel while track 1's square
// drives data entry: the select forgets the data entry value, also where the
// select itself is dropped as already held (tick 10), and track 1 sends its
// value again in the next tick.
TEST(CtrlLfo, DataEntrySentAgainAfterAnotherTrackSelectedAParameter) {
    ZmdBuilder b;
    b.track()
        .bytes(cat(
            {controller(0, 6), waveform(1, 20, 20), origin(0, 60), note(60, 4, 100), wait(100)}))
        .end();
    b.track().bytes(cat({wait(5), control(99, 1), wait(5), control(99, 1), wait(90)})).end();
    ConversionRun run = runSong(b);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 6),
              (std::vector<std::string>{"0:60", "6:60", "11:60", "39:80", "79:60"}));
    EXPECT_EQ(values(run.track(2), 99), std::vector<std::string>{"5:1"});
}

// Bank select is sent again even when the channel holds the value: a block
// driving it sends in every tick, also while its value holds.
TEST(CtrlLfo, BankSelectHeldIsSentInEveryTick) {
    ConversionRun run =
        runSong(cat({controller(0, 0), waveform(1, 20, 20), origin(0, 60), note(60, 6, 6)}));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 0),
              (std::vector<std::string>{"0:60", "0:60", "1:60", "2:60", "3:60", "4:60", "5:60"}));
}

TEST(CtrlLfo, SumsAboveTheRangeAreSentAs127) {
    Bytes bytes = cat(
        {depthList(0, 0xFF, 0x03, {1, 100}), depthList(1, 0xFF, 0x03, {2, 90}), note(60, 16, 16)});
    ConversionRun run = runSong(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), (std::vector<std::string>{"0:1", "0:2", "0:3", "2:127"}));
}

// Blocks on different controllers: one control change each, in the order
// of the blocks that first drove them in the tick.
TEST(CtrlLfo, BlocksOnTwoControllersInBlockOrder) {
    for (bool expressionFirst : {true, false}) {
        SCOPED_TRACE(expressionFirst);
        uint8_t first = expressionFirst ? 11 : 1;
        uint8_t second = expressionFirst ? 1 : 11;
        Bytes bytes =
            cat({controller(0, first), depthList(0, 0xFF, 0x03, {10, 20}), controller(1, second),
                 depthList(1, 0xFF, 0x03, {30, 40}), note(60, 16, 16)});
        ConversionRun run = runSong(bytes);
        ASSERT_EQ(run.status, 0) << run.message;
        std::vector<std::string> lines = formatEvents(channelEvents(run.track(1), 0xB0));
        auto line = [](int tick, uint8_t number, int value) {
            char text[32];
            std::snprintf(text, sizeof text, "%d: B0 %02X %02X", tick, number, value);
            return std::string(text);
        };
        EXPECT_EQ(lines, (std::vector<std::string>{line(0, first, 10), line(0, second, 30),
                                                   line(2, first, 20), line(2, second, 40)}));
    }
}

// 0xE5 with mask 0 after a note: the reset value once; a second one finds
// the bits cleared and sends nothing. Before any note nothing is sent.
TEST(CtrlLfo, SwitchingOffSendsTheResetValueOnce) {
    Bytes bytes = cat({resetValue(0, 33), switchOff(0, 1), depth(0, 1, 10), note(60, 4, 4),
                       switchOff(0, 1), wait(2), switchOff(0, 1), wait(2), switchOff(0, 0)});
    ConversionRun run = runSong(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), (std::vector<std::string>{"0:10", "4:33"}));
}

// 0xB3 addresses the block of its operand shifted right: 0x03 is block 1.
// Mode 0 sends the block's reset value; 2 returns to the last other mode.
// An operand of 8 and more names no block and changes nothing.
TEST(CtrlLfo, ModeCommandOfTheFirstBank) {
    Bytes bytes = cat({controller(1, 12),
                       {kCmdCtrlLfoMode, 0x03, 0x00},
                       wait(1),
                       {kCmdCtrlLfoMode, 0x09, 0x00},
                       wait(1),
                       mode(1, 1),
                       depth(1, 1, 20),
                       mode(1, 0),
                       mode(1, 2),
                       note(60, 4, 4)});
    ConversionRun run = runSong(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), std::vector<std::string>{});
    // Switched off at 0 and again at 2 (the cache keeps the repeat out);
    // mode 2 restores 0, so the note starts nothing.
    EXPECT_EQ(values(run.track(1), 12), (std::vector<std::string>{"0:127"}));

    // 0xE5 with mode 2 returns to the 0xFF of 0xB3: the stages are sent.
    run = runSong(cat({mode(0, 0xFF), depthList(0, 2, 0x03, {10, 20}), note(60, 16, 16)}));
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(values(run.track(1), 11), (std::vector<std::string>{"0:10", "2:20"}));
}

// Block bytes above 7 name no block: every command still reads exactly its
// parameters, and the note after them plays.
TEST(CtrlLfo, CommandsForNoBlockReadTheirParameters) {
    Bytes bytes = cat({{kCmdCtrlLfoMode, 0x08, 0x01},
                       {kCmdCtrlLfoStyle, 0x0A, 0x00},
                       {kCmdCtrlLfoFlags, 0x0C, 0x10, 0x00, 0x02},
                       {kCmdCtrlLfoWave, 0x0E, 0x00, 0x02},
                       {kCmdCtrlLfoSwitch, 0x10, 0x01, 0x03, 0x05, 0x06},
                       {kCmdCtrlLfoSpeed, 0x10, 0x01, 0x00, 0x04},
                       {kCmdCtrlLfoDelays, 0x10, 0x00, 0x03, 0x00, 0x01, 0x00, 0x02},
                       {kCmdCtrlLfoDepthChange, 0x10, 0xF0, 0x01, 0x02, 0x03},
                       {kCmdCtrlLfoTarget, 0x10, 0xF0, 0x0C, 0x10, 0x20, 0x01},
                       note(60, 4, 4)});
    ConversionRun run = runSong(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(noteLines(run.track(1)), (std::vector<std::string>{"0: 90 3C 64", "4: 90 3C 00"}));
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xB0)), std::vector<std::string>{});
}

TEST(CtrlLfo, UnregisteredWaveMemoryNumberEndsTheConversion) {
    ConversionRun run = runSong(cat({wave(0, 0x8003), note(60, 4, 4)}));
    EXPECT_EQ(run.status, 9);
}

}  // namespace
