// Tempo and timers: the timer value for each timer, the tempo event for a
// tempo in beats per minute or for a timer value, the cases without a
// divisor, and the tempo commands of the tracks writing into the conductor
// track, whose buffer grows by the tempo commands' own rule.
#include "convert/commands/tempo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "cli/switches.h"
#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

constexpr int32_t kSlowest = 0xFFFFFF;

std::string rangeWarning(int32_t bpm) {
    return "Warning: tempo value(" + std::to_string(bpm) + ") must be in between 30 to 300.\n";
}

int32_t microsecondsOf(const SmfEvent& event) {
    std::vector<uint8_t> data = event.payload();
    return data.size() == 3 ? data[0] << 16 | data[1] << 8 | data[2] : -1;
}

// The rounding flag is the song's; the timer comes from the options the
// switch table gives.
class TempoConversion : public ::testing::Test {
  protected:
    void SetUp() override { song.wholeNoteTicks = 192; }

    void selectTimer(int32_t timerSwitch) {
        SwitchState switches;
        switches.set('t', timerSwitch);
        timer = conversionOptions(switches).timer;
    }

    // The event a writer put at the start of the buffer; it must fill exactly `written` bytes.
    SmfEvent eventOf(int32_t written) {
        std::vector<SmfEvent> events = parseEvents(buffer, 0, written).events;
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? SmfEvent{} : events[0];
    }

    ConversionTexts remarks;
    std::string& out = remarks.out;
    SongWork song;
    tovo::Timer timer = tovo::Timer::midi;  // -t as the options give it
    TrackedBlock buffer = trackedAlloc(scratchMemory(), 64, "test tempo");
};

TEST_F(TempoConversion, TempoEventForBeatsPerMinute) {
    struct Case {
        int32_t bpm;
        bool rounding;
        int32_t microseconds;
        bool warns;
    };
    const Case cases[] = {
        {120, false, 500000, false}, {30, false, 2000000, false}, {300, false, 200000, false},
        {301, false, 199335, true},  {29, false, 2068965, true},  {29, true, 2068966, true},
        {7, false, 8571428, true},   {3, false, 0x312D00, true},  // low 24 bits of 20000000
        {0, false, kSlowest, true},  {-5, false, kSlowest, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bpm);
        song.tempoRounding = 0;
        computeTimerValue(song, timer, test.rounding);  // takes -u into the rounding flag
        out.clear();
        int32_t written = putMeta(buffer, 0, 0, tempoEvent(test.bpm, song, remarks));
        EXPECT_EQ(written, 7);
        SmfEvent event = eventOf(written);
        EXPECT_TRUE(event.isMeta(0x51));
        EXPECT_EQ(microsecondsOf(event), test.microseconds);
        EXPECT_EQ(song.tempo, test.bpm);
        EXPECT_EQ(out, test.warns ? rangeWarning(test.bpm) : "");
    }
}

TEST_F(TempoConversion, TempoEventBytesAndDelta) {
    int32_t written = putMeta(buffer, 0, 0x80, tempoEvent(120, song, remarks));
    std::vector<uint8_t> bytes(buffer.bytes.begin(), buffer.bytes.begin() + written);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x81, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}));
}

TEST_F(TempoConversion, TimerValueAndItsTempoForEachTimer) {
    struct Case {
        int32_t timerSwitch;  // -2: -t without a number
        uint16_t timerValue;
        int16_t tempo;
        int32_t microseconds;
    };
    const Case cases[] = {
        {0, 1302, 120, 499968},
        {-2, 1302, 120, 499968},
        {1, 216, 122, 491520},
        {2, 373, 120, 500000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.timerSwitch);
        selectTimer(test.timerSwitch);
        song.tempo = 120;
        computeTimerValue(song, timer, false);
        EXPECT_EQ(song.timerValue, test.timerValue);
        SmfEvent event = eventOf(putMeta(buffer, 0, 0, timerTempoEvent(song, timer)));
        EXPECT_EQ(song.tempo, test.tempo);
        EXPECT_EQ(microsecondsOf(event), test.microseconds);
    }
}

// Settings without a divisor write the slowest tempo and leave the song's
// tempo alone; a tempo of 0 leaves the timer value alone.
TEST_F(TempoConversion, NoDivisor) {
    struct Case {
        int32_t timerSwitch;
        uint16_t wholeNoteTicks;
        uint16_t timerValue;
    };
    const Case cases[] = {{0, 192, 0}, {0, 0, 1302}, {1, 192, 256}, {2, 192, 1024}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.timerSwitch);
        selectTimer(test.timerSwitch);
        song.wholeNoteTicks = test.wholeNoteTicks;
        song.timerValue = test.timerValue;
        song.tempo = 77;
        EXPECT_EQ(microsecondsOf(eventOf(putMeta(buffer, 0, 0, timerTempoEvent(song, timer)))),
                  kSlowest);
        EXPECT_EQ(song.tempo, 77);

        song.tempo = 0;
        song.wholeNoteTicks = 192;
        song.timerValue = 555;
        computeTimerValue(song, timer, false);
        EXPECT_EQ(song.timerValue, 555);
    }
}

TEST_F(TempoConversion, LowTwentyFourBitsOfTimerTempos) {
    struct Case {
        int32_t timerSwitch;
        uint16_t wholeNoteTicks;
        uint16_t timerValue;
        int32_t microseconds;
        int16_t tempo;
    };
    const Case cases[] = {
        // 256 * 2 * 32768 = 2^24: no bits left, the slowest tempo stands in.
        {0, 256, 32768, kSlowest, 3},
        // 192 * 2 * 0xC040 = 0x1206000: the low 24 bits as they are.
        {0, 192, 0xC040, 0x206000, 3},
        // A timer B value past 256 counts backwards: (256 - 300) * 12288.
        {1, 192, 300, (-44 * 12288) & 0xFFFFFF, -110},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.timerValue);
        selectTimer(test.timerSwitch);
        song.wholeNoteTicks = test.wholeNoteTicks;
        song.timerValue = test.timerValue;
        EXPECT_EQ(microsecondsOf(eventOf(putMeta(buffer, 0, 0, timerTempoEvent(song, timer)))),
                  test.microseconds);
        EXPECT_EQ(song.tempo, test.tempo);
    }
}

// --- The tempo commands of the tracks, in whole conversions. ---

class TempoCommands : public ::testing::Test {};

// The conductor's tempo events from tick 1 on (the header's tempo sits at 0).
std::vector<SmfEvent> trackTempos(const ConversionRun& run) {
    return eventsWhere(run.track(0),
                       [](const SmfEvent& e) { return e.isMeta(0x51) && e.tick > 0; });
}

std::vector<std::string> tempoLines(const ConversionRun& run) {
    return formatEvents(trackTempos(run));
}

struct CommandCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> switches;
    std::vector<std::string> expected;
    std::string out;  // what the run printed besides the mode notices
};

TEST_F(TempoCommands, EachCommand) {
    const CommandCase cases[] = {
        {"tempo 120", {kCmdWait, 48, kCmdTempo, 0x00, 120}, {}, {"48: FF 51 03 07 A1 20"}, ""},
        {"relative tempo -10 from 120",
         {kCmdWait, 48, kCmdTempo, 0x00, 120, kCmdWait, 48, kCmdRelativeTempo, 0xFF, 0xF6},
         {},
         {"48: FF 51 03 07 A1 20", "96: FF 51 03 08 52 AE"},  // 545454
         ""},
        {"tempo 20 warns and is written",
         {kCmdWait, 48, kCmdTempo, 0x00, 0x14},
         {},
         {"48: FF 51 03 2D C6 C0"},
         rangeWarning(20)},
        {"tempo 29 truncated",
         {kCmdWait, 1, kCmdTempo, 0x00, 29},
         {},
         {"1: FF 51 03 1F 91 E5"},
         rangeWarning(29)},
        {"tempo 29 rounded under -u",
         {kCmdWait, 1, kCmdTempo, 0x00, 29},
         {"-u"},
         {"1: FF 51 03 1F 91 E6"},
         rangeWarning(29)},
        {"tempo 0: the slowest tempo",
         {kCmdWait, 1, kCmdTempo, 0x00, 0x00},
         {},
         {"1: FF 51 03 FF FF FF"},
         rangeWarning(0)},
        {"relative tempo below 0: the slowest tempo",
         {kCmdWait, 1, kCmdRelativeTempo, 0xFF, 0x7E},
         {},
         {"1: FF 51 03 FF FF FF"},
         rangeWarning(-10)},
        {"tempo taken unsigned",
         {kCmdWait, 1, kCmdTempo, 0xFF, 0xFF},
         {},
         {"1: FF 51 03 00 03 93"},  // 915
         rangeWarning(65535)},
        {"timer value under the MIDI timer",
         {kCmdWait, 1, kCmdTimerValue, 0x05, 0x16},
         {},
         {"1: FF 51 03 07 A1 00"},
         ""},  // 192 * 2 * 1302 = 499968
        {"timer value 0 under the MIDI timer",
         {kCmdWait, 1, kCmdTimerValue, 0x00, 0x00},
         {},
         {"1: FF 51 03 FF FF FF"},
         ""},
        {"timer value 200, then +1, under timer B",
         {kCmdWait, 1, kCmdTimerValue, 0x00, 200, kCmdWait, 1, kCmdRelativeTimerValue, 0x00, 0x01},
         {"-t1"},
         {"1: FF 51 03 0A 80 00", "2: FF 51 03 0A 50 00"},  // 56 and 55 * 12288
         ""},
        {"relative timer value -1 under timer A",
         {kCmdWait, 1, kCmdTimerValue, 0x01, 0x75, kCmdWait, 1, kCmdRelativeTimerValue, 0xFF, 0xFF},
         {"-t2"},
         {"1: FF 51 03 07 A1 20", "2: FF 51 03 07 B1 89"},  // 373: d 120; 372: d 119, 504201
         ""},
    };
    for (const CommandCase& test : cases) {
        SCOPED_TRACE(test.name);
        ConversionRun run = runOneTrack(test.bytes, test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(tempoLines(run), test.expected);
        if (test.out.empty()) {
            EXPECT_EQ(run.out.find("Warning: tempo"), std::string::npos);
        } else {
            EXPECT_NE(run.out.find(test.out), std::string::npos);
        }
        EXPECT_TRUE(metaEvents(run.track(1), 0x51).empty());
    }
}

// Both events go to the conductor in track order; the commanding tracks'
// own chunks get nothing and keep their last event tick.
TEST_F(TempoCommands, TwoTracksAtTheSameTick) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdWait, 48, kCmdTempo, 0x00, 100, kCmdWait, 48, kCmdControlChange, 0x0B, 0x10})
        .end();
    b.track().bytes({kCmdWait, 48, kCmdTempo, 0x00, 200}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(tempoLines(run),
              (std::vector<std::string>{"48: FF 51 03 09 27 C0", "48: FF 51 03 04 93 E0"}));
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xB0)),
              (std::vector<std::string>{"96: B0 0B 10"}));
    EXPECT_TRUE(metaEvents(run.track(1), 0x51).empty());
    EXPECT_TRUE(metaEvents(run.track(2), 0x51).empty());
}

// A track's tempo change stands at the tick of the notes it precedes, on the
// conductor's clock, whatever moves the start of the performance: a wait in
// the common section (6 x 6 ticks), init codes, -x, and -l256, under which
// the tracks count from the init-code or exclusive spacing.
TEST_F(TempoCommands, TrackTempoStandsAtItsNotesTick) {
    const std::vector<std::vector<std::string>> switchSets = {
        {}, {"-l256"}, {"-l256", "-i5"}, {"-i5"}, {"-l256", "-x10"}, {"-l256", "-i0"}, {"-i"}};
    for (const std::vector<std::string>& switches : switchSets) {
        std::string what;
        for (const std::string& s : switches) what += s + " ";
        SCOPED_TRACE(what);
        ZmdBuilder b;
        b.common().bytes({0x4C}).u32(6).end();
        b.track().bytes({kCmdWait, 48, kCmdTempo, 0x00, 100, 0x3C, 4, 2, 0x64}).end();
        ConversionRun run = convertInProcess(b.build(), switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        std::vector<SmfEvent> tempos = trackTempos(run);
        ASSERT_EQ(tempos.size(), 1u);
        std::vector<SmfEvent> ons = channelEvents(run.track(1), 0x90);
        ASSERT_FALSE(ons.empty());
        EXPECT_EQ(tempos[0].tick, ons[0].tick);
    }
}

// 2400 tempo events of 7 bytes outgrow the conductor's first 16384 bytes
// less the 1024-byte reserve once; every event after the growth still lands
// at its offset.
TEST_F(TempoCommands, ConductorBufferGrows) {
    constexpr int kEvents = 2400;
    std::vector<uint8_t> bytes;
    for (int k = 0; k < kEvents; ++k) {
        bytes.insert(bytes.end(),
                     {kCmdWait, 1, kCmdTempo, 0x00, static_cast<uint8_t>(k % 2 == 0 ? 100 : 200)});
    }
    ConversionRun run = runOneTrack(bytes);
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");

    std::vector<SmfEvent> tempos = trackTempos(run);
    ASSERT_EQ(tempos.size(), static_cast<size_t>(kEvents));
    for (int k = 0; k < kEvents; ++k) {
        const SmfEvent& event = tempos[static_cast<size_t>(k)];
        ASSERT_EQ(event.tick, k + 1);
        ASSERT_EQ(microsecondsOf(event), k % 2 == 0 ? 600000 : 300000);
    }

    // The conductor grew once, by half its first size; no other buffer of
    // the song has that size.
    const auto& entries = run.memory.entries;
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const AllocationEntry& e) { return e.size == 16384 + 8192; }),
              1);
}

}  // namespace
