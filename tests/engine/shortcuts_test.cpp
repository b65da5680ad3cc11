// The conversion's shortcuts (counting runs, the gate check, the notes kept
// for the song's end, the slot lanes) against the plain tick-by-tick model:
// every song, under every set of switches, gives the same file byte for
// byte, the same status and message and the same texts both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/driver.h"
#include "support/fuzz_seeds.h"
#include "support/random_songs.h"
#include "support/real_songs.h"
#include "support/run_tool.h"
#include "support/zmd_builder.h"

namespace {

struct Outcome {
    int32_t status = 0;
    std::string message;
    std::vector<uint8_t> smf;
    std::string out;
    std::string err;
};

Outcome convertWith(const std::vector<uint8_t>& image, const std::vector<std::string>& switches,
                    bool shortcuts, tovo::Limits limits = {}) {
    limits.shortcuts = shortcuts;
    Outcome outcome;
    try {
        outcome.smf = convertInMemory(image, switches, limits, outcome.out, outcome.err);
    } catch (const FatalError& failure) {
        outcome.status = static_cast<int32_t>(failure.status);
        outcome.message = failure.message;
    }
    return outcome;
}

// The loop expansion (dropped, played twice, once marked), the init codes
// and the suppressed key-offs each take paths of their own.
const std::vector<std::vector<std::string>> kSwitchSets = {{},     {"-l0"}, {"-l256"},
                                                           {"-i"}, {"-r"},  {"-l0", "-i0", "-s"}};

// Converts the image both ways under every switch set; returns the number
// of conversions that ended with a file, so that a caller can see the
// songs were not all refused.
int expectAlikeBothWays(const std::vector<uint8_t>& image, const std::string& name) {
    int files = 0;
    for (const std::vector<std::string>& switches : kSwitchSets) {
        std::string shown = name;
        for (const std::string& s : switches) shown += " " + s;
        Outcome fast = convertWith(image, switches, true);
        Outcome plain = convertWith(image, switches, false);
        EXPECT_EQ(fast.status, plain.status) << shown;
        EXPECT_EQ(fast.message, plain.message) << shown;
        EXPECT_TRUE(fast.smf == plain.smf) << shown << ": the files differ";
        EXPECT_EQ(fast.out, plain.out) << shown;
        EXPECT_EQ(fast.err, plain.err) << shown;
        if (fast.status == 0) ++files;
    }
    return files;
}

TEST(Shortcuts, ExampleAndFuzzSeedsConvertAlikeBothWays) {
    std::string example = readFileBytes(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    ASSERT_FALSE(example.empty());
    EXPECT_GT(
        expectAlikeBothWays(std::vector<uint8_t>(example.begin(), example.end()), "hello.zmd"), 0);
    std::vector<FuzzSeed> seeds = fuzzSeeds();
    ASSERT_GE(seeds.size(), 8u);
    int files = 0;
    for (const FuzzSeed& seed : seeds) files += expectAlikeBothWays(seed.image, seed.name);
    EXPECT_GT(files, 0);
}

TEST(Shortcuts, RandomSongsAndDamagedCopiesConvertAlikeBothWays) {
    constexpr int kSongs = 300;
    Dice dice(20270103);
    int files = 0;
    for (int n = 0; n < kSongs; ++n) {
        std::vector<uint8_t> song = randomSong(dice);
        files += expectAlikeBothWays(song, "random song " + std::to_string(n));
        if (n % 3 == 0)
            expectAlikeBothWays(damaged(song, dice), "damaged random song " + std::to_string(n));
        if (HasFailure()) return;  // one song's differences are enough to read
    }
    // Most random songs convert; a run in which none did compared nothing.
    EXPECT_GT(files, kSongs * static_cast<int>(kSwitchSets.size()) / 2);
}

// The ticks that only count are taken together with the work they would
// have counted: a song that runs out of work or of ticks stops at the same
// tick, with the same message (which names it), both ways.
TEST(Shortcuts, SongsStoppedByALimitStopAtTheSameTickBothWays) {
    struct Row {
        const char* name;
        std::vector<uint8_t> image;
        tovo::Limits limits;
    };
    auto longRests = [](int tracks) {
        ZmdBuilder b;
        ZmdStream& t = b.track();
        for (int k = 0; k < 8; ++k) t.bytes({0x3C, 0xFF, 0xF0, 0xC0, 0x00, 0x64});
        t.end();
        for (int k = 1; k < tracks; ++k)
            b.track({.channel = static_cast<uint16_t>(k % 16)})
                .bytes(
                    {0x80, 0xFF, 0xFE, 0x00, 0x40, 0x81, 0x00, 0x60, 0x64, 0x80, 0xFF, 0xFE, 0x00})
                .end();
        return b.build();
    };
    tovo::Limits littleWork;
    littleWork.work = int64_t{1} << 20;
    tovo::Limits fewTicks;
    fewTicks.songTicks = 100000;
    Row rows[] = {{"one track, little work", longRests(1), littleWork},
                  {"twelve tracks, little work", longRests(12), littleWork},
                  {"twelve tracks, few ticks", longRests(12), fewTicks}};
    for (const Row& row : rows) {
        Outcome fast = convertWith(row.image, {}, true, row.limits);
        Outcome plain = convertWith(row.image, {}, false, row.limits);
        EXPECT_EQ(fast.status, 14) << row.name;
        EXPECT_EQ(fast.status, plain.status) << row.name;
        EXPECT_EQ(fast.message, plain.message) << row.name;
        EXPECT_FALSE(fast.message.empty()) << row.name;
    }
}

TEST(Shortcuts, RealSongsConvertAlikeBothWays) {
    std::vector<std::filesystem::path> songs = realSongs(TOVO_SHARED_ZMD_DIR);
    if (songs.empty()) GTEST_SKIP() << "no real songs in " << TOVO_SHARED_ZMD_DIR;
    for (const std::filesystem::path& song : songs)
        EXPECT_GT(expectAlikeBothWays(readBinaryFile(song), song.filename().string()), 0);
}

}  // namespace
