// Songs made to keep the converter busy, to flood the console or to fill the
// memory, run through the built command: each ends with a status the README
// lists (or converts), within the bound of time (2 s of CPU, or twice what
// the largest stress song takes, whichever is longer), with at most the
// capped number of remarks, and within 512 MiB of peak memory. Some have far
// more tracks than the fuzz target's heap allows, so that a command that
// looks at every track shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "convert/conversion_texts.h"
#include "support/run_tool.h"
#include "support/stress_song.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"

namespace {

constexpr long kPeakLimitKiB = 512 * 1024;

using Bytes = std::vector<uint8_t>;

// Two nested repeats of 65535 passes around the body: four billion passes.
void endless(ZmdStream& t, const Bytes& body, const std::string& name = "r") {
    t.bytes({kCmdRepeatStart}).label(name + "o").u16(0xFFFF).u16(0);
    t.bytes({kCmdRepeatStart}).label(name + "i").u16(0xFFFF).u16(0);
    t.bytes(body);
    t.bytes({kCmdRepeatEnd}).refBackward(name + "i");
    t.bytes({kCmdRepeatEnd}).refBackward(name + "o");
}

Bytes withFiller(Bytes head, size_t count, uint8_t filler, Bytes tail = {}) {
    head.insert(head.end(), count, filler);
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

Bytes oneTrack(const Bytes& body, bool withTick = false) {
    ZmdBuilder b;
    ZmdStream& t = b.track();
    Bytes inner = body;
    if (withTick) inner.insert(inner.end(), {kCmdWait, 1});
    endless(t, inner);
    t.end();
    return b.build();
}

// 64 tracks, each running five slow modulations (pitch and four controller
// blocks) through endless one-tick waits.
Bytes slowModulations() {
    ZmdBuilder b;
    for (int k = 0; k < 64; ++k) {
        ZmdStream& t = b.track({.portWord = static_cast<uint16_t>(0x8000 + k / 16),
                                .channel = static_cast<uint16_t>(k % 16)});
        t.bytes({kCmdPitchLfoTarget,
                 0x01,
                 kCmdPitchLfoWave,
                 0x00,
                 0x02,
                 kCmdPitchLfoSwitch,
                 0x01,
                 0x01,
                 0x00,
                 0x08,
                 kCmdPitchLfoSpeed,
                 0x01,
                 0x40,
                 0x00,
                 kCmdPitchLfoDelays,
                 0x00,
                 0x01,
                 0,
                 0,
                 kCmdPitchLfoMode,
                 0x01});
        for (uint8_t block = 0; block < 4; ++block) {
            uint8_t slot = static_cast<uint8_t>(2 * block);
            t.bytes({kCmdCtrlLfoTarget,
                     slot,
                     0xE0,
                     11,
                     64,
                     64,
                     kCmdCtrlLfoWave,
                     slot,
                     0x00,
                     0x02,
                     kCmdCtrlLfoSwitch,
                     slot,
                     0x01,
                     0x01,
                     1,
                     kCmdCtrlLfoSpeed,
                     slot,
                     0x01,
                     0x40,
                     0x00,
                     kCmdCtrlLfoDelays,
                     slot,
                     0x00,
                     0x01,
                     0,
                     0,
                     kCmdCtrlLfoMode,
                     slot,
                     0x01});
        }
        t.bytes({0x3C, 0x7F, 0x7F, 0x64});
        endless(t, {kCmdWait, 0x01}, "t" + std::to_string(k));
        t.end();
    }
    return b.build();
}

// 64 tracks each serviced on every tick without end.
Bytes busyTracks(const Bytes& body) {
    ZmdBuilder b;
    for (int k = 0; k < 64; ++k) {
        ZmdStream& t = b.track({.portWord = static_cast<uint16_t>(0x8000 + k / 16),
                                .channel = static_cast<uint16_t>(k % 16)});
        endless(t, body, "t" + std::to_string(k));
        t.end();
    }
    return b.build();
}

// Many tracks on one body: every track but the last has no bytes of its own,
// so all of them start where the last one's bytes stand (a 160 KB file for
// 10 000 tracks). The first track may have a body of its own.
using Body = std::function<void(ZmdStream&)>;
Bytes manyTracks(int count, const Body& shared, const Body& first = {}) {
    ZmdBuilder b;
    for (int k = 0; k < count; ++k) {
        ZmdStream& t = b.track({.portWord = static_cast<uint16_t>(0x8000 + k / 16 % 4),
                                .channel = static_cast<uint16_t>(k % 16)});
        if (k == 0 && first) first(t);
        if (k == count - 1) shared(t);
    }
    return b.build();
}

// [do], a one-tick wait, [loop]: every track asks in every tick how many of
// the others have finished their passes.
void loopOfOneTick(ZmdStream& t) {
    t.bytes({kCmdDebug, 0x01, 0x00, kCmdWait, 0x01, kCmdLoop, 0, 0, 0, 0}).end();
}

void endlessWait(ZmdStream& t) {
    endless(t, {kCmdWait, 0x01}, "wait");
    t.end();
}

// A thousand fader commands a tick, each addressing tracks by the device and
// channel words given and setting speed, level and target.
Body faderCommands(uint16_t device, uint16_t channel) {
    return [=](ZmdStream& t) {
        Bytes body;
        for (int k = 0; k < 1000; ++k)
            body.insert(body.end(),
                        {kCmdTrackFader, static_cast<uint8_t>(device >> 8),
                         static_cast<uint8_t>(device), static_cast<uint8_t>(channel >> 8),
                         static_cast<uint8_t>(channel), 0x07, 0x01, 0x00, 0x80, 0x80});
        body.insert(body.end(), {kCmdWait, 0x01});
        endless(t, body, "fader");
        t.end();
    };
}

struct HostileCase {
    const char* name;
    std::function<Bytes()> song;
    std::vector<std::string> switches;
    std::vector<int> statuses;  // any of these
};

const HostileCase kCases[] = {
    {"stream scans",
     [] {
         return oneTrack(withFiller({kCmdMidiStream, 0, 0, 0, 0xEA, 0x60}, 60000, 0x01));
     },
     {},
     {14}},
    {"lyric scans",
     [] {
         return oneTrack(withFiller({kCmdLyric, 0, 0, 0, 0, 1, 0, 0, 0}, 60000, 'A', {0}));
     },
     {},
     {14}},
    // Roland data without an identity set: read twice, never written.
    {"checksum scans",
     [] {
         return oneTrack(withFiller({kCmdChecksumExclusive, 0x41, 0, 0, 0, 0xEA, 0x60}, 60000, 1));
     },
     {},
     {14}},
    {"word lists of [loop] in a section without time",
     [] {
         ZmdBuilder b;
         b.track()
             .bytes({kCmdDebug, 0x01, 0x00, kCmdVolume, 100})
             .bytes(withFiller({kCmdLoop}, 60000, 1, {0, 0, 0, 0}))
             .end();
         return b.build();
     },
     {},
     {14}},
    {"five slow modulations on 64 tracks", slowModulations, {}, {14}},
    {"64 tracks waiting one tick",
     [] {
         return busyTracks({kCmdWait, 0x01});
     },
     {},
     {14}},
    {"64 tracks of chords",
     [] {
         return busyTracks({0x3C, 0, 8, 0x64, 0x3E, 0, 8, 0x64, 0x40, 1, 8, 0x64});
     },
     {},
     {10, 14}},
    {"unknown commands", [] { return oneTrack({0x8F}, true); }, {}, {14}},
    {"[loop] without [do]",
     [] {
         return oneTrack({kCmdLoop, 0, 0, 0, 0}, true);
     },
     {},
     {14}},
    {"tempo warnings",
     [] {
         return oneTrack({kCmdTempo, 0x00, 0x05}, true);
     },
     {},
     {14}},
    {"cue marks",
     [] {
         return oneTrack({kCmdDebug, 2, 0}, true);
     },
     {},
     {10, 14}},
    // Texts of 200 bytes without end: the track buffer grows to the bound.
    {"texts filling one track",
     [] {
         return oneTrack(withFiller({kCmdText, 0, 0xFF, 0xFF, 0xFF, 0x38}, 200, 'a'), true);
     },
     {},
     {10}},
    {"texts filling 64 tracks",
     [] {
         return busyTracks(
             withFiller({kCmdText, 0, 0xFF, 0xFF, 0xFF, 0x38}, 200, 'a', {kCmdWait, 1}));
     },
     {},
     {10}},
    {"cue marks, section left out",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         t.bytes({kCmdDebug, 0x01, 0x00});
         endless(t, {kCmdDebug, 2, 0, kCmdWait, 1});
         t.bytes({kCmdLoop, 0, 0, 0, 0}).end();
         return b.build();
     },
     {"-l0"},
     {10, 14}},
    // Many tracks: whatever one command asks of the others must not cost as
    // many steps as there are tracks, or be paid for as such.
    {"10 000 tracks of [do], a wait, [loop]",
     [] { return manyTracks(10000, loopOfOneTick); },
     {},
     {0}},
    {"12 000 tracks of [do], a wait, [loop], -l0",
     [] { return manyTracks(12000, loopOfOneTick); },
     {"-l0"},
     {0}},
    {"12 000 tracks waiting one tick", [] { return manyTracks(12000, endlessWait); }, {}, {14}},
    // Every tick looks at every track, ended or not, and the last one keeps
    // the ticks from being taken together.
    {"12 000 ended tracks before one waiting a tick",
     [] {
         ZmdBuilder b;
         for (int k = 0; k < 12000; ++k) b.track({.portWord = 0x7FFF}).end();
         endlessWait(b.track());
         return b.build();
     },
     {},
     {14}},
    {"fader commands for all of 12 000 tracks",
     [] { return manyTracks(12000, endlessWait, faderCommands(0xFFFF, 0)); },
     {},
     {14}},
    {"fader commands for a port of 12 000 tracks",
     [] { return manyTracks(12000, endlessWait, faderCommands(0x8001, 0xFFFF)); },
     {},
     {14}},
    {"fader commands for one of 12 000 tracks",
     [] { return manyTracks(12000, endlessWait, faderCommands(0x7FFF, 3)); },
     {},
     {14}},
};

class HostileSongs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
#ifdef TOVO_TIMED_BUILD
        // The bound is measured, not assumed: twice what the largest honest
        // song takes on this machine, or 2 s.
        TempDir dir;
        std::string song =
            dir.write("stress.zmd", stress_song::build(64, 200000, stress_song::kDense));
        ToolOptions options;
        options.timeoutSeconds = 120;
        ToolRun run = runTool({"-o", "stress", song}, dir.path(), options);
        stressStatus_ = run.status;
        stressSeconds_ = run.cpuSeconds;
        stressPeakKiB_ = run.peakKiB;
#endif
    }
    static inline int stressStatus_ = -1;
    static inline double stressSeconds_ = 0;
    static inline long stressPeakKiB_ = 0;
};

TEST_F(HostileSongs, TheLargestStressSongConverts) {
#ifndef TOVO_TIMED_BUILD
    GTEST_SKIP() << whyNoTimedBuild();
#endif
    EXPECT_EQ(stressStatus_, 0);
    EXPECT_LT(stressPeakKiB_, kPeakLimitKiB);
    std::printf("stress song 64 x 200000: %.2f s CPU, %ld KiB peak\n", stressSeconds_,
                stressPeakKiB_);
}

TEST_F(HostileSongs, EndWithinTheBoundsOfTimeConsoleAndMemory) {
#ifndef TOVO_TIMED_BUILD
    GTEST_SKIP() << whyNoTimedBuild();
#endif
    const double bound = std::max(2.0, 2 * stressSeconds_);
    for (const HostileCase& test : kCases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        std::string song = dir.write("song.zmd", test.song());
        std::vector<std::string> args = test.switches;
        args.insert(args.end(), {"-o", "out", song});
        ToolOptions options;
        options.timeoutSeconds = 4 * bound + 10;
        ToolRun run = runTool(args, dir.path(), options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_NE(std::find(test.statuses.begin(), test.statuses.end(), run.status),
                  test.statuses.end())
            << "status " << run.status << ": " << run.err;
        EXPECT_LE(run.cpuSeconds, bound);
        EXPECT_LT(run.peakKiB, kPeakLimitKiB);
        // The banner, at most the capped remarks of a few dozen bytes each,
        // the line that says the rest are left out, the failure message.
        EXPECT_LT(run.out.size() + run.err.size(), 16384u);
        std::printf("%-48s status %3d  %.2f s CPU  %6ld KiB\n", test.name, run.status,
                    run.cpuSeconds, run.peakKiB);
    }
}

// Remarks are capped, not the conversion: a song of 300 unknown commands
// converts as before, with a hundred remarks and one line for the rest.
TEST(Remarks, AreCappedAndTheSongStillConverts) {
    ZmdBuilder b;
    ZmdStream& t = b.track();
    for (int k = 0; k < 300; ++k) t.bytes({0x8F});
    t.bytes({0x3C, 4, 2, 0x64}).end();
    TempDir dir;
    std::string song = dir.write("song.zmd", b.build());
    ToolRun run = runTool({"-o", "out", song}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    size_t count = 0;
    for (size_t at = run.out.find("(err trk1 [8F])"); at != std::string::npos;
         at = run.out.find("(err trk1 [8F])", at + 1))
        ++count;
    EXPECT_EQ(count, static_cast<size_t>(kRemarkLimit));
    size_t left = run.out.find(texts::remarksLeftOut.ja);
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(run.out.find(texts::remarksLeftOut.ja, left + 1), std::string::npos);
    EXPECT_TRUE(fileExists(dir.path() + "/out.MID"));
}

}  // namespace
