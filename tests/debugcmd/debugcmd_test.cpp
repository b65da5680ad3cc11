// The debug command 0xC5: the [do] mark, the [!] and [@] cue marks with the
// table they are recorded in, key and time signatures in the conductor, and
// unknown sub-commands.
#include "convert/commands/debugcmd.h"
#include "convert/commands/command_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/driver.h"
#include "smf/writer.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// A conversion in the middle of its tick loop: n open chunks, every track
// with its last event at tick 0, track `track`'s command pointer on the
// sub-command byte behind a 0xC5 in the image.
struct DebugRun {
    Conversion c;
    std::string out;

    DebugRun(const std::vector<uint8_t>& bytes, int32_t trackCount,
             tovo::LoopMode loop = tovo::LoopMode::repeat) {
        c.options.loopMode = loop;
        ZmdBuilder b;
        for (int32_t t = 1; t <= trackCount; ++t) {
            ZmdStream& s = b.track();
            if (t == trackCount)
                s.label("cmd").bytes(bytes).end();
            else
                s.end();
        }
        c.zbuf = zbufOf(b.build());
        start = b.positionOf("cmd");
        c.trackCount = trackCount;
        c.tracks.resize(static_cast<size_t>(trackCount));
        for (int32_t k = 0; k <= trackCount; ++k) {
            if (k > 0) trackAt(c, k).number = k;
            chunkOf(c, k) = trackedAlloc(*c.memory, 16384, "MTrk");
            writePosOf(c, k) = openChunk(chunkOf(c, k));
        }
        workOf(c, trackCount).cmdPtr = start;
        c.song.timeSignature = 0x0404;
    }

    void run(int32_t tick) {
        c.currentTick = tick;
        debugCommand(trackRef(c, c.trackCount));
        out = c.texts.out;
    }

    // The events written into chunk k, their ticks counted from origin (the
    // tick of the last event before them).
    std::vector<std::string> events(size_t k, int32_t origin = 0) const {
        int32_t number = static_cast<int32_t>(k);
        const TrackedBlock& chunk = number == 0 ? c.conductor.chunk : trackAt(c, number).chunk;
        int32_t end = number == 0 ? c.conductor.writePos : trackAt(c, number).writePos;
        SmfTrack track = parseEvents(chunk, 8, end);
        for (SmfEvent& event : track.events) event.tick += origin;
        return formatEvents(track.events);
    }

    ZPos start = 0;
};

TEST(DebugCommand, CueMarksGoIntoTheTrackAndTheTable) {
    DebugRun run({0x03, 0x00, 0x02, 0x07}, 2);
    workOf(run.c, 2).out.runningStatus = 0x90;
    run.run(480);
    run.run(500);
    EXPECT_EQ(run.events(2),
              (std::vector<std::string>{"480: FF 07 03 5B 40 5D", "500: FF 07 03 5B 21 5D"}));
    EXPECT_EQ(workOf(run.c, 2).out.runningStatus, 0);
    EXPECT_EQ(workOf(run.c, 2).out.lastEventTick, 500);
    ASSERT_EQ(run.c.debug.size(), 2u);
    EXPECT_EQ(run.c.debug[0].tick, 480);
    EXPECT_EQ(run.c.debug[0].track, 2);
    EXPECT_EQ(run.c.debug[0].kind, 2);
    EXPECT_EQ(run.c.debug[1].kind, 1);
    // The length byte is not a count of data bytes for the marks.
    EXPECT_EQ(workOf(run.c, 2).cmdPtr, run.start + 4);
    EXPECT_TRUE(run.events(0).empty());
}

TEST(DebugCommand, TableCapacityDoublesWhenFull) {
    std::vector<uint8_t> marks;
    for (int m = 0; m < 200; ++m) marks.insert(marks.end(), {0x02, 0x00});
    DebugRun run(marks, 1);
    struct Step {
        int32_t marks;
        int32_t capacity;
    };
    int32_t done = 0;
    for (Step step : {Step{99, 100}, Step{100, 200}, Step{199, 200}, Step{200, 400}}) {
        for (; done < step.marks; ++done) run.run(done);
        EXPECT_EQ(run.c.debugCapacity, step.capacity) << step.marks << " marks";
    }
    EXPECT_EQ(run.c.debug.size(), 200u);
    EXPECT_EQ(run.c.debug.back().tick, 199);
}

TEST(DebugCommand, LoopStartMarkFollowsTheLoopMode) {
    struct Case {
        const char* l;
        tovo::LoopMode mode;
        std::vector<std::string> events;
        int32_t loopOutPtr;
        int32_t loopDelta;
    };
    // The track's last event stands at tick 100; the mark comes at 130.
    const Case cases[] = {
        {"-l2", tovo::LoopMode::repeat, {}, -1, 0},
        {"-l0", tovo::LoopMode::dropped, {}, 8, 30},
        {"-l256", tovo::LoopMode::marked, {"130: FF 7F 02 58 00"}, -1, 0},
    };
    for (const Case& k : cases) {
        DebugRun run({0x01, 0x02, 0xAA, 0xBB}, 1, k.mode);
        workOf(run.c, 1).out.lastEventTick = 100;
        run.run(130);
        const TrackWork& track = workOf(run.c, 1);
        EXPECT_EQ(run.events(1, 100), k.events) << k.l;
        EXPECT_EQ(track.loopMarkSeen, 1);
        EXPECT_EQ(track.loopCmdPtr, run.start + 4) << k.l;
        EXPECT_EQ(track.cmdPtr, run.start + 4);
        EXPECT_EQ(track.loopOutPtr, k.loopOutPtr) << k.l;
        EXPECT_EQ(track.loopDelta, k.loopDelta) << k.l;
    }
}

TEST(DebugCommand, SignaturesGoIntoTheConductorAtItsOwnDelta) {
    // Time 4/4 (the current one: nothing), time 3/8, key 2 sharps minor.
    DebugRun run({0x05, 0x00, 0x04, 0x04, 0x05, 0x09, 0x03, 0x08, 0x04, 0x00, 0x02, 0x01}, 2);
    run.c.conductor.out.lastEventTick = 192;
    run.run(240);
    run.run(300);
    run.run(360);
    EXPECT_EQ(run.events(0, 192),
              (std::vector<std::string>{"300: FF 58 04 03 03 18 08", "360: FF 59 02 02 01"}));
    EXPECT_EQ(run.c.song.timeSignature, 0x0308);
    EXPECT_EQ(run.c.conductor.out.lastEventTick, 360);
    EXPECT_TRUE(run.events(2).empty());
    EXPECT_EQ(workOf(run.c, 2).out.lastEventTick, 0);
    EXPECT_EQ(workOf(run.c, 2).cmdPtr, run.start + 12);
}

TEST(DebugCommand, UnknownSubCommandsAreReportedAndSkipForward) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string printed;
        ZPos consumed;
    };
    std::vector<uint8_t> longSkip = {0x06, 0x90};
    longSkip.resize(2 + 0x90, 0x00);
    const Case cases[] = {
        {{0x09, 0x02, 0xC5, 0xC5}, "[seq9]", 4},
        {{0xF0, 0x00}, "[seq-16]", 2},
        {longSkip, "[seq6]", 2 + 0x90},
        {{0x00, 0x05}, "", 2},
    };
    for (const Case& k : cases) {
        DebugRun run(k.bytes, 1);
        run.run(0);
        EXPECT_EQ(run.out, k.printed);
        EXPECT_EQ(workOf(run.c, 1).cmdPtr, run.start + k.consumed) << k.printed;
        EXPECT_TRUE(run.events(1).empty());
    }
}

TEST(DebugCommand, DataPastTheImageIsRefused) {
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{0x09, 0x40}, std::vector<uint8_t>{0x01, 0x40}}) {
        DebugRun run(bytes, 1);
        try {
            run.run(0);
            ADD_FAILURE() << "no refusal";
        } catch (const FatalError& failure) {
            EXPECT_EQ(failure.status, 13);
        }
    }
}

// C5 04 sf mi that names no key writes nothing and says so; the data bytes
// are consumed all the same.
TEST(DebugCommand, KeySignatureThatNamesNoKeyIsLeftOutWithARemark) {
    struct Case {
        uint8_t sf;
        uint8_t mi;
        const char* remark;
    };
    const Case cases[] = {
        {0x08, 0x00, "(sf=8, mi=0)"},
        {0xF8, 0x00, "(sf=-8, mi=0)"},
        {0x03, 0x02, "(sf=3, mi=2)"},
        {0x7F, 0x80, "(sf=127, mi=128)"},
    };
    for (const Case& k : cases) {
        DebugRun run({0x04, 0x00, k.sf, k.mi}, 1);
        run.run(96);
        EXPECT_TRUE(run.events(0).empty()) << k.remark;
        EXPECT_NE(run.out.find(k.remark), std::string::npos) << run.out;
        EXPECT_EQ(workOf(run.c, 1).cmdPtr, run.start + 4);
        EXPECT_EQ(run.c.conductor.out.lastEventTick, 0);
    }
}

// Through the whole conversion: the signature of a track lands in the
// conductor at the track's tick, after the common section's own events.
TEST(DebugCommand, SignaturesOfATrackInAWholeConversion) {
    ZmdBuilder b;
    b.common().bytes({0x34, 0x00, 0x00}).u32(3).bytes({0xF0, 0x01, 0xF7}).end();
    b.track()
        .bytes(
            {0x3C, 48, 40, 0x64, 0xC5, 0x05, 0x02, 0x03, 0x08, 0xC5, 0x0A, 0x00, 0xC5, 0x02, 0x00})
        .bytes({0x3C, 48, 40, 0x64})
        .end();
    ConversionRun run = convertInProcess(b.build(), {"-x10"});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_NE(run.out.find("[seq10]"), std::string::npos);
    std::vector<std::string> signatures = formatEvents(metaEvents(run.track(0), 0x58));
    EXPECT_EQ(signatures, std::vector<std::string>{"240: FF 58 04 03 03 18 08"});
    EXPECT_EQ(formatEvents(metaEvents(run.track(1), 0x07)).front(), "240: FF 07 03 5B 21 5D");
}

// The header's key signature and the debug command's, both naming no key:
// the conversion ends with status 0 and a file the strict reader takes.
TEST(DebugCommand, SongWithKeySignaturesThatNameNoKeyGivesAReadableFile) {
    ZmdBuilder b;
    b.header.keySignature = 0x0900;
    b.track().bytes({0x3C, 48, 40, 0x64, kCmdDebug, 0x04, 0x00, 0x10, 0x05}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.smfError, "");
    EXPECT_TRUE(metaEvents(run.track(0), 0x59).empty());
    EXPECT_NE(run.out.find("(sf=9, mi=0)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("(sf=16, mi=5)"), std::string::npos) << run.out;
}

}  // namespace
