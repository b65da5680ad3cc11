// Songs built to run without end or to fill the memory stop at the limits of
// the conversion: the work of the tick loop (every track looked at in every
// tick, every service, command, byte stepped over or written) and the heap of
// the tracked allocator. Small limits keep them quick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/driver.h"
#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/zmd_builder.h"

namespace {

// Two nested repeats of 65535 passes around body, with a one-tick rest in
// the outer one: billions of passes over the body.
void endlessRepeats(ZmdStream& t, const std::vector<uint8_t>& body) {
    t.bytes({kCmdRepeatStart}).label("outer").u16(0xFFFF).u16(0);
    t.bytes({kCmdRepeatStart}).label("inner").u16(0xFFFF).u16(0);
    t.bytes(body);
    t.bytes({kCmdRepeatEnd}).refBackward("inner").bytes({kRestByte, 1, 0});
    t.bytes({kCmdRepeatEnd}).refBackward("outer").end();
}

struct LimitCase {
    const char* name;
    std::function<std::vector<uint8_t>()> image;
    int32_t status;
    int64_t work = int64_t{1} << 26;  // the heap (1 MiB) runs out first
};

const LimitCase kCases[] = {
    // Fader commands for every one of 51 tracks, within one tick: the
    // commands and their bytes come to about 330 000 units of work, the
    // tracks they look at to 1.2 million.
    {"FaderCommandsForAllTracks",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         for (int k = 0; k < 6000; ++k) t.bytes({kCmdTrackFader, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
         t.end();
         for (int other = 0; other < 50; ++other) b.track({.portWord = 0x7FFF}).end();
         return b.build();
     },
     14, int64_t{1} << 20},
    // [!] marks: a cue point in the chunk and a record each.
    {"CueMarks",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {kCmdDebug, 2, 0});
         return b.build();
     },
     10},
    // One-byte texts: a buffer and an allocation-table entry each.
    {"Texts",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {kCmdText, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
         return b.build();
     },
     10},
    // Exclusive messages of a MIDI stream.
    {"StreamExclusives",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {kCmdMidiStream, 0, 0, 0, 0, 4, 0xF0, 0x41, 0x10, 0xF7});
         return b.build();
     },
     10},
    // The same with less work allowed: the bytes the stream steps over and
    // writes count as work, and the work runs out before the heap.
    {"StreamExclusivesShortOfWork",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {kCmdMidiStream, 0, 0, 0, 0, 4, 0xF0, 0x41, 0x10, 0xF7});
         return b.build();
     },
     14, int64_t{1} << 20},
    // Fifty ended tracks beside one that rests 131064 ticks: the track alone
    // would be little work, but every tick looks at all 51 tracks.
    {"EndedTracks",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         for (int rest = 0; rest < 4; ++rest) t.bytes({kRestByte, 0xFF, 0xFE, 0x00});
         t.end();
         for (int ended = 0; ended < 50; ++ended) b.track({.portWord = 0x7FFF}).end();
         return b.build();
     },
     14, int64_t{1} << 20},
};

class ConversionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConversionLimits, HostileSongStopsAtALimit) {
    tovo::Limits limits;
    limits.work = GetParam().work;
    limits.heap = 1 << 20;
    std::string out;
    std::string err;
    int32_t status = 0;
    try {
        convertInMemory(GetParam().image(), {}, limits, out, err);
    } catch (const FatalError& failure) {
        status = failure.status;
    }
    EXPECT_EQ(status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionLimits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LimitCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace

// Each stop names its cause, in both forms of its text, on a line of its own:
// the work limit, the song's length, a track that lets no time pass, a
// common section that lasts too long, and init codes that -i spaces so far
// apart that the song could not begin within the song limit (alone, or with
// a common section that fits by itself).
TEST(ConversionLimits, EachStopNamesItsCause) {
    auto commonWait = [](uint32_t count) {  // 6 ticks a count at 192 ticks, tempo 120
        ZmdBuilder b;
        b.common().bytes({0x4C}).u32(count).end();
        b.track().bytes({0x3C, 4, 2, 0x64}).end();
        return b.build();
    };
    struct Row {
        const char* name;
        std::function<std::vector<uint8_t>()> image;
        std::vector<std::string> switches;
        int64_t work;
        texts::Text text;
        std::string exactly;  // the message in full, where its numbers are known
    } rows[] = {
        {"work",
         [] {
             ZmdBuilder b;
             endlessRepeats(b.track(), {0x3C, 1, 1, 0x64});
             return b.build();
         },
         {},
         int64_t{1} << 20,
         texts::workLimitReached,
         ""},
        {"song length",
         [] {
             ZmdBuilder b;
             endlessRepeats(b.track(), {kRestByte, 0xFF, 0xFE, 0x00});
             return b.build();
         },
         {},
         int64_t{1} << 31,
         texts::songDoesNotEnd,
         formatText(texts::songDoesNotEnd.ja, 1 << 22)},
        {"no time passes",
         [] {
             ZmdBuilder b;
             b.track().bytes({kCmdDebug, 0x01, 0x00, kCmdNothingFD, kCmdLoop, 0, 0, 0, 0}).end();
             return b.build();
         },
         {},
         int64_t{1} << 31,
         texts::trackRunsEndlessly,
         formatText(texts::trackRunsEndlessly.ja, 1)},
        {"common section",
         [&] { return commonWait(1000000); },
         {},
         int64_t{1} << 31,
         texts::commonTooLong,
         formatText(texts::commonTooLong.ja, 1 << 22)},
        {"-i300000",
         [] {
             ZmdBuilder b;
             b.track().bytes({0x3C, 4, 2, 0x64}).end();
             return b.build();
         },
         {"-i300000"},
         int64_t{1} << 31,
         texts::initSpacingTooLong,
         formatText(texts::initSpacingTooLong.ja, 300000, 4500000LL, 1 << 22)},
        {"-i40000 behind a common section of 3 600 000 ticks",
         [&] { return commonWait(600000); },
         {"-i40000"},
         int64_t{1} << 31,
         texts::initSpacingTooLong,
         formatText(texts::initSpacingTooLong.ja, 40000, 600000LL, 1 << 22)},
    };
    auto opening = [](const char* format) {
        std::string text = format;
        return text.substr(0, text.find('%'));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tovo::Limits limits;
        limits.work = row.work;
        std::string out;
        std::string err;
        FatalError failure =
            failureOf([&] { convertInMemory(row.image(), row.switches, limits, out, err); });
        EXPECT_EQ(failure.status, 14);
        std::string english = failure.english.empty() ? failure.message : failure.english;
        EXPECT_EQ(failure.message.rfind(opening(row.text.ja), 0), 0u) << failure.message;
        EXPECT_EQ(english.rfind(opening(row.text.en), 0), 0u) << english;
        ASSERT_FALSE(failure.message.empty());
        EXPECT_EQ(failure.message.back(), '\n');
        EXPECT_EQ(english.back(), '\n');
        if (!row.exactly.empty()) {
            EXPECT_EQ(failure.message, row.exactly);
        }
    }
}
