// Songs built to run without end or to fill the memory stop at the limits of
// the conversion: the work of the tick loop (every track looked at in every
// tick, every service, command, byte stepped over or written) and the heap of
// the tracked allocator. Small limits keep them quick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/driver.h"
#include "support/zmd_builder.h"

namespace {

// Two nested repeats of 65535 passes around body, with a one-tick rest in
// the outer one: billions of passes over the body.
void endlessRepeats(ZmdStream& t, const std::vector<uint8_t>& body) {
    t.bytes({0xCD}).label("outer").u16(0xFFFF).u16(0);
    t.bytes({0xCD}).label("inner").u16(0xFFFF).u16(0);
    t.bytes(body);
    t.bytes({0xCE}).refBackward("inner").bytes({0x80, 1, 0});
    t.bytes({0xCE}).refBackward("outer").end();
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
         for (int k = 0; k < 6000; ++k) t.bytes({0xD6, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
         t.end();
         for (int other = 0; other < 50; ++other) b.track({.portWord = 0x7FFF}).end();
         return b.build();
     },
     14, int64_t{1} << 20},
    // [!] marks: a cue point in the chunk and a record each.
    {"CueMarks",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {0xC5, 2, 0});
         return b.build();
     },
     10},
    // One-byte texts: a buffer and an allocation-table entry each.
    {"Texts",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {0xD2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'});
         return b.build();
     },
     10},
    // Exclusive messages of a MIDI stream.
    {"StreamExclusives",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {0xF4, 0, 0, 0, 0, 4, 0xF0, 0x41, 0x10, 0xF7});
         return b.build();
     },
     10},
    // The same with less work allowed: the bytes the stream steps over and
    // writes count as work, and the work runs out before the heap.
    {"StreamExclusivesShortOfWork",
     [] {
         ZmdBuilder b;
         endlessRepeats(b.track(), {0xF4, 0, 0, 0, 0, 4, 0xF0, 0x41, 0x10, 0xF7});
         return b.build();
     },
     14, int64_t{1} << 20},
    // Fifty ended tracks beside one that rests 131064 ticks: the track alone
    // would be little work, but every tick looks at all 51 tracks.
    {"EndedTracks",
     [] {
         ZmdBuilder b;
         ZmdStream& t = b.track();
         for (int rest = 0; rest < 4; ++rest) t.bytes({0x80, 0xFF, 0xFE, 0x00});
         t.end();
         for (int ended = 0; ended < 50; ++ended) b.track({.portWord = 0x7FFF}).end();
         return b.build();
     },
     14, int64_t{1} << 20},
};

class ConversionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConversionLimits, HostileSongStopsAtALimit) {
    Conversion::Limits limits;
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
