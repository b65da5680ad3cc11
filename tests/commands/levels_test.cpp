// Level and controller commands: volume with its level table and fade
// scaling, velocity, panpot, damper, bend range, control change and NRPN,
// with the clamping of relative changes and of values past the data range.
#include "convert/commands/levels.h"
#include "convert/track/volume.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "convert/commands/command_bytes.h"
#include "smf/encode.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// Status 0xB0 selects the control changes of MIDI channel 1, so a row need not list notes or meta
// events. The text form is "tick: status controller value", with the bytes in hex.
std::vector<std::string> controls(const ConversionRun& run) {
    return formatEvents(channelEvents(run.track(1), 0xB0));
}

struct ControlCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> expected;  // the control changes of track 1
};

TEST(LevelCommands, ControllerEventsOfEachCommand) {
    // Relative commands take a signed byte: 0xEC is -20, so volume 5 becomes -15 and is held at 0,
    // while pan 0x20 + 0x70 = 144 is held at 127. The clamped value is the one kept, which is why
    // pan 0x90 followed by -1 gives 0x7E. Volume operands from 0x80 up select a level instead,
    // 0x88 giving 64. The damper byte is signed too, so 0x90 is negative, falls below the 0x40
    // threshold and releases the pedal. Bend range selects its parameter through controllers 0x65
    // and 0x64 only the first time.
    const ControlCase cases[] = {
        {"volume level parameter", {kCmdVolume, 0x88}, {"0: B0 07 40"}},
        {"volume 0x90 is the top level", {kCmdVolume, 0x90}, {"0: B0 07 7F"}},
        {"volume past the level table",
         {kCmdVolume, 0x91, kCmdWait, 1, kCmdVolume, 0xFF},
         {"0: B0 07 7F"}},
        {"repeated volume is suppressed but stored",
         {kCmdVolume, 100, kCmdWait, 1, kCmdVolume, 100, kCmdWait, 1, kCmdRelativeVolume, 1},
         {"0: B0 07 64", "2: B0 07 65"}},
        {"relative volume before any volume",
         {kCmdRelativeVolume, 10, kCmdWait, 1, kCmdVolume, 50},
         {"1: B0 07 32"}},
        {"relative volume up to 127",
         {kCmdVolume, 120, kCmdWait, 1, kCmdRelativeVolume, 20},
         {"0: B0 07 78", "1: B0 07 7F"}},
        {"relative volume down to 0",
         {kCmdVolume, 5, kCmdWait, 1, kCmdRelativeVolume, 0xEC},
         {"0: B0 07 05", "1: B0 07 00"}},
        {"relative volume from a level parameter",
         {kCmdVolume, 0x88, kCmdWait, 1, kCmdRelativeVolume, 0xFF},
         {"0: B0 07 40", "1: B0 07 3F"}},
        {"panpot and relative panpot",
         {kCmdPan, 0x20, kCmdWait, 1, kCmdRelativePan, 0x70, kCmdWait, 1, kCmdRelativePan, 0x80},
         {"0: B0 0A 20", "1: B0 0A 7F", "2: B0 0A 00"}},
        {"panpot past the data range",
         {kCmdPan, 0x90, kCmdWait, 1, kCmdRelativePan, 0xFF},
         {"0: B0 0A 7F", "1: B0 0A 7E"}},
        {"damper pedal by signed threshold",
         {kCmdDamper, 0x3F, kCmdWait, 1, kCmdDamper, 0x40, kCmdWait, 1, kCmdDamper, 0x90},
         {"0: B0 40 00", "1: B0 40 7F", "2: B0 40 00"}},
        {"bend range twice: the data entry goes out again",
         {kCmdBendRange, 12, kCmdWait, 1, kCmdBendRange, 12},
         {"0: B0 65 00", "0: B0 64 00", "0: B0 06 0C", "1: B0 06 0C"}},
        {"bend range past the data range",
         {kCmdBendRange, 0xC0},
         {"0: B0 65 00", "0: B0 64 00", "0: B0 06 7F"}},
        {"control change",
         {kCmdControlChange, 0x0B, 0x50, kCmdWait, 1, kCmdControlChange, 0x0B, 0x90},
         {"0: B0 0B 50", "1: B0 0B 7F"}},
        {"NRPN leaves out bytes of 0x80 and more",
         {kCmdNrpn, 0x00, 0x80, 0x10, 0x7F},
         {"0: B0 63 00", "0: B0 06 10", "0: B0 26 7F"}},
    };
    for (const ControlCase& test : cases) {
        SCOPED_TRACE(test.name);
        ConversionRun run = runOneTrack(test.bytes);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(controls(run), test.expected);
    }
}

struct VelocityCase {
    const char* name;
    std::vector<uint8_t> bytes;  // followed by a note that takes the default velocity
    uint8_t velocity;
};

TEST(LevelCommands, VelocityReachesTheNextNote) {
    // 0x70 + 0x40 = 176 is held at 127, 0x10 - 128 is held at 0, and 0xF6 is -10, so 0x40 becomes
    // 0x36. Operands from 0x80 up are levels, as for volume: 0x84 gives 32.
    const VelocityCase cases[] = {
        {"initial", {}, 0x7F},
        {"set", {kCmdVelocity, 0x30}, 0x30},
        {"level parameter", {kCmdVelocity, 0x84}, 32},
        {"past the level table", {kCmdVelocity, 0xA0}, 127},
        {"relative up, clamped", {kCmdVelocity, 0x70, kCmdRelativeVelocity, 0x40}, 127},
        {"relative down, clamped", {kCmdVelocity, 0x10, kCmdRelativeVelocity, 0x80}, 0},
        {"relative within range", {kCmdVelocity, 0x40, kCmdRelativeVelocity, 0xF6}, 0x36},
    };
    for (const VelocityCase& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<uint8_t> bytes = test.bytes;
        // Key 0x3C, step 4, gate 2, and a velocity byte of 0x80, which makes the note use the
        // track's default instead of a value of its own.
        bytes.insert(bytes.end(), {0x3C, 4, 2, 0x80});
        ConversionRun run = runOneTrack(bytes);
        ASSERT_EQ(run.status, 0) << run.message;
        std::vector<SmfEvent> notes = noteEvents(run.track(1));
        ASSERT_FALSE(notes.empty());
        // Only the first note event is compared, since the release that follows is itself a
        // note-on with velocity 0.
        EXPECT_EQ(notes.front().bytes, (std::vector<uint8_t>{0x90, 0x3C, test.velocity}));
        EXPECT_TRUE(controls(run).empty());  // setting a velocity writes no event
    }
}

// A controller number of 128 stops the conversion, unlike a controller value, which is held at
// 127. The message reports the offending byte in decimal.
TEST(LevelCommands, ControllerNumberPastTheRangeIsFatal) {
    ConversionRun run = runOneTrack({kCmdControlChange, 0x80, 0x00});
    EXPECT_EQ(run.status, tovo::Status::invalidData);
    EXPECT_EQ(run.message, "err in Code3(p2=128)\n");
}

// The fade levels scale the volume controller; the stored volume stays unscaled.
TEST(LevelCommands, VolumeScaledByFadeLevels) {
    // A level of 0x8000 is a factor of one, as the product is shifted right by 15. The result is
    // masked rather than clamped: 127 * 0xFF00 >> 15 = 253, and 253 & 0x7F = 125.
    struct Case {
        uint16_t trackLevel, songLevel;
        uint8_t value, controller;
    };
    const Case cases[] = {
        {0x8000, 0x8000, 0x88, 64}, {0x4000, 0x8000, 0x88, 32}, {0x8000, 0x4000, 100, 50},
        {0x6000, 0x4000, 100, 37},   // (100 * 0x6000 >> 15) = 75, then 75 * 0x4000 >> 15
        {0xFF00, 0x8000, 127, 125},  // 253 taken to seven bits
    };
    for (const Case& test : cases) {
        // A fresh conversion per row, so that no volume sent earlier can suppress the event under
        // test.
        Conversion c;
        c.tracks.resize(1);
        c.tracks[0].number = 1;
        c.tracks[0].chunk = trackedAlloc(*c.memory, 64, "test levels");
        c.trackCount = 1;
        // Both levels must be in place before setVolume, which scales as it writes.
        workOf(c, 1).fader.level = test.trackLevel;
        c.song.fade.level = test.songLevel;
        setVolume(trackRef(c, 1), test.value);
        std::vector<SmfEvent> events =
            parseEvents(c.tracks[0].chunk, 0, c.tracks[0].writePos).events;
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].bytes, (std::vector<uint8_t>{0xB0, 7, test.controller}));
        // 64 is what 0x88 selects, the one level parameter among the rows; a row with a different
        // one needs this expectation extended.
        EXPECT_EQ(workOf(c, 1).volume, test.value >= 0x80 ? 64 : test.value);
    }
}

}  // namespace
