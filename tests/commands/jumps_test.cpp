// Jumps, calls, pass branches and the [do]..[loop] expansion with the
// switches -l and -f, including references that lead nowhere or outside the
// image and loops that would never end.
// The songs below stand one command with its parameters and labels to a
// line; the formatter is kept off them so that they stay that way.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// Notes of step 4 (gate 2) with distinct keys.
const std::vector<uint8_t> kNoteA{0x3C, 4, 2, 0x64};
const std::vector<uint8_t> kNoteB{0x40, 4, 2, 0x64};
const std::vector<uint8_t> kNoteC{0x43, 4, 2, 0x64};
const std::vector<uint8_t> kDo{kCmdDebug, 0x01, 0x00};
const std::vector<uint8_t> kLoop{kCmdLoop, 0, 0, 0, 0};

// The note-ons of a chunk as "tick:key".
std::vector<std::string> noteOns(const SmfTrack& track) {
    std::vector<std::string> lines;
    for (const SmfEvent& e : channelEvents(track, 0x90)) {
        if (e.bytes[2] == 0) continue;
        lines.push_back(std::to_string(e.tick) + ":" + std::to_string(e.bytes[1]));
    }
    return lines;
}

int64_t endTick(const SmfTrack& track) {
    std::vector<SmfEvent> ends = metaEvents(track, 0x2F);
    return ends.empty() ? -1 : ends.back().tick;
}

std::string formatted(const char* format, int value) {
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

ConversionRun run(ZmdBuilder& b, const std::vector<std::string>& switches = {}) {
    ConversionRun result = convertInProcess(b.build(), switches);
    EXPECT_EQ(result.smfError, "");
    return result;
}

// An armed flag makes 0xD3 jump once; the flag, kept in the image, is taken
// after that and the second pass plays the section.
TEST(Jumps, JumpOnceTakesAnArmedFlagOnlyOnce) {
    ZmdBuilder b;
    // clang-format off
    b.track()
        .bytes({kCmdArmFlagIfAny}).refForward("flag")
        .bytes({kCmdRepeatStart}).label("repeat").u16(1).u16(0)
        .bytes({kCmdJumpOnce}).label("flag").bytes({0x00}).refForward("skip")
        .bytes(kNoteA)
        .label("skip").bytes(kNoteB)
        .bytes({kCmdRepeatEnd}).refBackward("repeat")
        .end();
    // clang-format on
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:64", "4:60", "8:64"}));
}

TEST(Jumps, JumpOnceWithoutArmedFlagGoesOn) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdJumpOnce, 0x00})
        .refForward("skip")
        .bytes(kNoteA)
        .label("skip")
        .bytes(kNoteB)
        .end();
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:60", "4:64"}));
}

// 0xD4 with an unarmed flag does nothing until a 0xD3 has run on the track;
// from then on it jumps whatever its flag says.
TEST(Jumps, JumpWhenArmedFollowsTheTracksFirstJumpOnce) {
    ZmdBuilder b;
    // clang-format off
    b.track()
        .bytes({kCmdJumpWhenArmed, 0x00}).refForward("first").bytes(kNoteA).label("first")
        .bytes({kCmdJumpOnce, 0x00, 0, 0, 0, 0})
        .bytes({kCmdJumpWhenArmed, 0x00}).refForward("second").bytes(kNoteB).label("second")
        .bytes(kNoteC)
        .end();
    // clang-format on
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:60", "4:67"}));
}

TEST(Jumps, JumpWhenArmedJumpsEveryTimeItsFlagIsArmed) {
    ZmdBuilder b;
    // clang-format off
    b.track()
        .bytes({kCmdArmFlag}).refForward("flag")
        .bytes({kCmdRepeatStart}).label("repeat").u16(1).u16(0)
        .bytes({kCmdJumpWhenArmed}).label("flag").bytes({0x00}).refForward("skip")
        .bytes(kNoteA)
        .label("skip").bytes(kNoteB)
        .bytes({kCmdRepeatEnd}).refBackward("repeat")
        .end();
    // clang-format on
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:64", "4:64"}));
}

// Builds a song whose 0xD5 commands call labels of the first track: the
// offsets are patched in once the layout is known.
struct CallSong {
    ZmdBuilder b;
    std::vector<std::pair<std::string, std::string>> calls;  // offset label, target label

    ZmdStream& callTo(ZmdStream& s, const std::string& target) {
        std::string field = "call" + std::to_string(calls.size());
        calls.emplace_back(field, target);
        return s.bytes({kCmdCall, 0xFF, 0xFF}).label(field).u32(0);
    }
    std::vector<uint8_t> build() {
        b.build();
        for (const auto& [field, target] : calls) {
            uint32_t offset =
                static_cast<uint32_t>(b.positionOf(target) - b.positionOf("firstTrack"));
            b.patch(b.positionOf(field),
                    {static_cast<uint8_t>(offset >> 24), static_cast<uint8_t>(offset >> 16),
                     static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)});
        }
        return b.build();
    }
};

TEST(Jumps, CallRunsThePatternAndReturnsBehindTheCall) {
    CallSong song;
    ZmdStream& s = song.b.track().label("firstTrack");
    song.callTo(s, "pattern").bytes(kNoteA);
    song.callTo(s, "pattern").bytes(kNoteC).end();
    s.label("pattern").bytes(kNoteB).bytes({kCmdReturn});
    ConversionRun r = convertInProcess(song.build());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:64", "4:60", "8:64", "12:67"}));
}

// Calls from the second track reach into the first track's data.
TEST(Jumps, CallFromAnotherTrackUsesTheFirstTracksData) {
    CallSong song;
    // clang-format off
    song.b.track({.portWord = 0x7FFF}).label("firstTrack").bytes({0xFF}).label("pattern")
        .bytes(kNoteB).bytes({kCmdReturn});
    // clang-format on
    song.callTo(song.b.track(), "pattern").bytes(kNoteA).end();
    ConversionRun r = convertInProcess(song.build());
    ASSERT_EQ(r.status, 0) << r.message;
    // The disabled first track gets no chunk: chunk 1 is the calling track.
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:64", "4:60"}));
}

// There is one return position, no stack: a second return goes back to the
// same place again.
TEST(Jumps, SecondReturnGoesBackToTheSamePlace) {
    CallSong song;
    ZmdStream& s = song.b.track().label("firstTrack");
    s.bytes({kCmdArmFlagIfAny}).refForward("flag");
    song.callTo(s, "pattern").bytes(kNoteA);
    s.bytes({kCmdJumpOnce}).label("flag").bytes({0x00}).refForward("again").end();
    s.label("again").bytes({kCmdReturn});
    s.label("pattern").bytes(kNoteB).bytes({kCmdReturn});
    ConversionRun r = convertInProcess(song.build());
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:64", "4:60", "8:60"}));
}

// A return with no call before it ends the track once its notes have sounded.
TEST(Jumps, ReturnWithoutCallEndsTheTrack) {
    ZmdBuilder b;
    b.track().bytes({0x3C, 2, 6, 0x64}).bytes({kCmdReturn}).bytes(kNoteB).end();
    b.track().bytes({kCmdWait, 20}).end();
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(formatEvents(noteEvents(r.track(1))),
              (std::vector<std::string>{"0: 90 3C 64", "6: 90 3C 00"}));
    std::string message = formatted(texts::returnWithoutCall.ja, 1);
    ASSERT_NE(r.out.find(message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(message), r.out.rfind(message)) << "printed once";
}

// Another selector does not jump but still records where a return goes.
TEST(Jumps, CallWithOtherSelectorOnlyRecordsTheReturn) {
    ZmdBuilder b;
    // clang-format off
    b.track()
        .bytes({kCmdArmFlagIfAny}).refForward("flag")
        .bytes({kCmdCall, 0x00, 0x00, 0, 0, 0, 0})
        .bytes(kNoteA)
        .bytes({kCmdJumpOnce}).label("flag").bytes({0x00}).refForward("back").end()
        .label("back").bytes({kCmdReturn});
    // clang-format on
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:60", "4:60"}));
}

// The section behind 0xD8 is played on one pass of the repeat only.
TEST(Jumps, PassBranchPlaysItsSectionOnOnePass) {
    struct Row {
        uint16_t pass;
        std::vector<std::string> expected;
    } rows[] = {
        {1, {"0:60", "4:64", "8:60", "12:60"}},
        {0, {"0:64", "4:60", "8:60", "12:60"}},
        {3, {"0:60", "4:60", "8:60"}},       // no pass 3 among 0..2
        {0x8000, {"0:60", "4:60", "8:60"}},  // never matches a signed counter
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        // clang-format off
        b.track()
            .bytes({kCmdRepeatStart}).label("repeat").u16(2).label("counter").u16(0)
            .bytes({kCmdPassBranch}).u16(row.pass).refBackward("counter").refForward("skip")
            .bytes(kNoteB)
            .label("skip").bytes(kNoteA)
            .bytes({kCmdRepeatEnd}).refBackward("repeat")
            .end();
        // clang-format on
        ConversionRun r = run(b);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(noteOns(r.track(1)), row.expected) << "pass " << row.pass;
    }
}

TEST(Jumps, LastPassExitLeavesTheRepeatOnItsLastPass) {
    struct Row {
        uint16_t count;
        std::vector<std::string> expected;
    } rows[] = {
        {0, {"0:64"}},  // count = counter = 0: out at once
        {2, {"0:60", "4:60", "8:64"}},
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        // clang-format off
        b.track()
            .bytes({kCmdRepeatStart}).label("repeat").u16(row.count).label("counter").u16(0)
            .bytes({kCmdLastPassExit}).refBackward("counter").refForward("out")
            .bytes(kNoteA)
            .bytes({kCmdRepeatEnd}).refBackward("repeat")
            .label("out").bytes(kNoteB)
            .end();
        // clang-format on
        ConversionRun r = run(b);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(noteOns(r.track(1)), row.expected) << "count " << row.count;
    }
}

// Broken references end the conversion when they are used; a call or jump
// into itself is stopped by the tick loop.
TEST(Jumps, HostileReferencesAndEndlessJumps) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t status;
    } rows[] = {
        {"arm outside the image", {kCmdArmFlagIfAny, 0x7F, 0xFF, 0xFF, 0xFF}, 13},
        {"armed jump outside the image", {kCmdJumpOnce, 0x80, 0x7F, 0xFF, 0xFF, 0xFF}, 13},
        {"unarmed jump with a broken reference goes on",
         {kCmdJumpOnce, 0x00, 0x7F, 0xFF, 0xFF, 0xFF},
         0},
        {"call outside the image", {kCmdCall, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, 13},
        {"call into itself", {kCmdCall, 0xFF, 0xFF, 0, 0, 0, 0}, 14},
        {"pass branch counter before the image",
         {kCmdPassBranch, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
         13},
        {"last-pass exit, counter before the image",
         {kCmdLastPassExit, 0, 0, 1, 0x02, 0, 0, 0, 0},
         13},
        {"parameter words running to the image end", {kCmdLoop, 0, 0, 0, 1}, 13},
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        b.track().bytes(row.bytes).bytes(kNoteA).end();
        ConversionRun r = convertInProcess(b.build());
        EXPECT_EQ(r.status, row.status) << row.name << ": " << r.message;
    }
}

// ---- [do]..[loop] ----

// A track playing [do] note [loop] with a note of step `step`.
void loopTrack(ZmdBuilder& b, uint8_t step, uint16_t port = 0x8000) {
    b.track({.portWord = port})
        .bytes(kDo)
        .bytes({0x3C, step, 2, 0x64})
        .bytes(kLoop)
        .bytes(kNoteC)
        .end();
}

// Two tracks, L = 2, F = 20: track 2 reaches its second [loop] last (tick 32)
// and starts the fade there; the song level runs out 1639 ticks later.
TEST(LoopExpansion, LastTrackToFinishItsPassesLeadsTheFadeOut) {
    ZmdBuilder b;
    loopTrack(b, 10);
    loopTrack(b, 16);
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(endTick(r.track(1)), 32 + 1639);
    EXPECT_EQ(endTick(r.track(2)), 32 + 1639);
    std::vector<std::string> ons = noteOns(r.track(1));
    ASSERT_EQ(ons.size(), 168u);  // 0, 10, ..., 1670: the track loops until the end
    EXPECT_EQ(ons[1], "10:60");
}

TEST(LoopExpansion, PassesAndFadeSpeedGiveTheEndTick) {
    struct Row {
        std::vector<std::string> switches;
        int64_t endTick;
    } rows[] = {
        {{"-l1"}, 10 + 1639},          // the lead starts the fade at its first [loop]
        {{"-l1", "-f100"}, 10 + 328},  // floor(32768 / 100) + 1
        {{"-l3"}, 30 + 1639},
        {{"-l", "-f"}, 20 + 1639},         // without numbers: the defaults 2 and 20
        {{"-l1", "-f200"}, 10 + 259},      // fades at 127, the fastest that fits
        {{"-l300", "-f127"}, 2490 + 259},  // 249 passes, the most that can end
        {{"-l250", "-f127"}, 2490 + 259},
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        loopTrack(b, 10);
        ConversionRun r = run(b, row.switches);
        ASSERT_EQ(r.status, 0) << row.switches[0] << ": " << r.message;
        EXPECT_EQ(endTick(r.track(1)), row.endTick) << row.switches[0];
    }
}

// -f0: no track ever goes round again; the section is played once.
TEST(LoopExpansion, NoFadeOutPlaysTheSectionOnce) {
    ZmdBuilder b;
    loopTrack(b, 10);
    loopTrack(b, 6);
    ConversionRun r = run(b, {"-f0"});
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(1)), (std::vector<std::string>{"0:60", "10:67"}));
    EXPECT_EQ(noteOns(r.track(2)), (std::vector<std::string>{"0:60", "6:67"}));
}

// -l0: the section and its time vanish from the chunk; the first event behind
// [loop] carries the delta that was pending at [do].
TEST(LoopExpansion, PassesZeroDropsTheSectionAndItsTime) {
    ZmdBuilder b;
    // clang-format off
    b.track()
        .bytes({0x30, 5, 2, 0x64})           // on at 0, off at 2; [do] at 5
        .bytes(kDo).bytes({0x3C, 10, 2, 0x64})  // the section, 5..15
        .bytes(kLoop).bytes({0x40, 4, 2, 0x64})
        .end();
    // clang-format on
    ConversionRun r = run(b, {"-l0"});
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(
        formatEvents(noteEvents(r.track(1)), true),
        (std::vector<std::string>{"0: 90 30 64", "2: (90) 30 00", "5: 90 40 64", "7: (90) 40 00"}));
}

// -l256: the section is played once between two sequencer-specific marks.
TEST(LoopExpansion, Passes256MarksTheSection) {
    ZmdBuilder b;
    // clang-format off
    b.track().bytes({0x30, 5, 2, 0x64}).bytes(kDo).bytes({0x3C, 10, 2, 0x64}).bytes(kLoop)
        .bytes({0x40, 4, 2, 0x64}).end();
    // clang-format on
    ConversionRun r = run(b, {"-l256"});
    ASSERT_EQ(r.status, 0) << r.message;
    std::vector<SmfEvent> marks = metaEvents(r.track(1), 0x7F);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].payload(), (std::vector<uint8_t>{0x58, 0x00}));
    EXPECT_EQ(marks[1].payload(), (std::vector<uint8_t>{0x58, 0x01}));
    int64_t start = marks[0].tick;
    EXPECT_EQ(marks[1].tick - start, 10);
    std::vector<SmfEvent> ons = channelEvents(r.track(1), 0x90);
    ASSERT_EQ(ons.size(), 6u);  // each note once
    EXPECT_EQ(ons[2].tick - start, 0);
    EXPECT_EQ(ons[4].tick - start, 10);
}

TEST(LoopExpansion, LoopWithoutDoIsReportedAndIgnored) {
    ZmdBuilder b;
    b.track().bytes(kLoop).bytes(kNoteA).end();
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_NE(r.out.find(formatted(texts::loopWithoutDo.ja, 1)), std::string::npos);
    EXPECT_EQ(noteOns(r.track(1)), std::vector<std::string>{"0:60"});
}

// A [loop] right behind its [do] has nothing to expand: its track goes on
// and ends, and the other track leads the fade-out.
TEST(LoopExpansion, EmptySectionIsNotExpanded) {
    ZmdBuilder b;
    loopTrack(b, 10);
    b.track().bytes(kDo).bytes(kLoop).bytes(kNoteB).end();
    ConversionRun r = run(b);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(noteOns(r.track(2)), std::vector<std::string>{"0:64"});
    EXPECT_EQ(endTick(r.track(1)), 20 + 1639);
}

// In a song without MIDI tracks the FM (port 0) and ADPCM (port 1) tracks
// choose the lead as MIDI tracks do: the track that reaches its second
// [loop] last (the 16-tick loop, at 32) leads, so no loop is cut short. Next
// to a MIDI track they take no part, and the MIDI track leads at its own
// second [loop].
TEST(LoopExpansion, TracksOfOtherSoundSourcesLeadOnlyInSongsWithoutMidiTracks) {
    struct Row {
        const char* name;
        uint16_t firstPort;   // the track looping every 10 ticks
        uint16_t secondPort;  // the track looping every 16 ticks
        int64_t endTick;
    } rows[] = {
        {"two FM tracks", 0x0000, 0x0000, 32 + 1639},
        {"FM and ADPCM", 0x0001, 0x0000, 32 + 1639},
        {"MIDI and FM", 0x8000, 0x0000, 20 + 1639},
        {"two MIDI tracks", 0x8000, 0x8001, 32 + 1639},
    };
    for (const Row& row : rows) {
        ZmdBuilder b;
        loopTrack(b, 10, row.firstPort);
        loopTrack(b, 16, row.secondPort);
        ConversionRun r = run(b);
        ASSERT_EQ(r.status, 0) << row.name << ": " << r.message;
        EXPECT_EQ(endTick(r.track(1)), row.endTick) << row.name;
        EXPECT_EQ(endTick(r.track(2)), row.endTick) << row.name;
    }
}

// [loop] counts the other tracks as they stand at that moment, also when a
// command changed them in the same tick: a port change that leaves the song
// without MIDI tracks, or a signal that wakes a waiting track.
TEST(LoopExpansion, CountsTheOtherTracksAsTheyStandAtTheLoop) {
    struct Row {
        const char* name;
        std::function<void(ZmdBuilder&)> song;
        std::vector<std::string> switches;
        int64_t endTick;
    } rows[] = {
        // Track 1 moves from MIDI to FM before its [do]: no MIDI track is
        // left, so the FM track 2 takes part and leads at its second [loop].
        {"MIDI track turned FM",
         [](ZmdBuilder& b) {
             b.track()
                 .bytes({kCmdPortChannel, 0x00, 0x00, 0x00, 0x00})
                 .bytes(kDo)
                 .bytes({0x3C, 10, 2, 0x64})
                 .bytes(kLoop)
                 .end();
             loopTrack(b, 16, 0x0000);
         },
         {},
         32 + 1639},
        // Track 2 turns MIDI: track 1 (FM) no longer takes part, and track 2
        // leads at its own second [loop].
        {"FM track turned MIDI",
         [](ZmdBuilder& b) {
             loopTrack(b, 16, 0x0000);
             b.track({.portWord = 0x0000})
                 .bytes({kCmdPortChannel, 0x80, 0x00, 0x00, 0x00})
                 .bytes(kDo)
                 .bytes({0x3C, 10, 2, 0x64})
                 .bytes(kLoop)
                 .end();
         },
         {},
         20 + 1639},
        // Track 1 waits for a signal, which track 2 sends right before its
        // first [loop] at tick 10: track 1 runs again and has not finished,
        // so track 1 leads at its first [loop] (tick 11 + 16).
        {"waiting track woken",
         [](ZmdBuilder& b) {
             b.track()
                 .bytes({kCmdWaitSignal})
                 .bytes(kDo)
                 .bytes({0x3C, 16, 2, 0x64})
                 .bytes(kLoop)
                 .end();
             b.track()
                 .bytes(kDo)
                 .bytes({0x40, 10, 2, 0x64, kCmdSendSignal, 0x00, 0x00})
                 .bytes(kLoop)
                 .end();
         },
         {"-l1"},
         27 + 1639},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZmdBuilder b;
        row.song(b);
        ConversionRun r = run(b, row.switches);
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_EQ(endTick(r.track(1)), row.endTick);
        EXPECT_EQ(endTick(r.track(2)), row.endTick);
    }
}

// A non-empty section in which no time passes would loop for ever within one
// tick: the tick loop stops it.
TEST(LoopExpansion, SectionWithoutTimeIsStopped) {
    ZmdBuilder b;
    b.track().bytes(kDo).bytes({kCmdNothingFD}).bytes(kLoop).end();
    ConversionRun r = convertInProcess(b.build());
    EXPECT_EQ(r.status, 14) << r.message;
}

}  // namespace
