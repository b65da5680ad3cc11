// The library as others call it: options in, a result out, nothing thrown,
// and conversions in two threads at once giving the bytes they give one
// after the other.
#include "tovo/tovo.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/stress_song.h"
#include "support/zmd_builder.h"

namespace {

// Runs tovo::convert on whole songs and compares its results with three references: an in-process
// run with command-line switches, fixed failure statuses, and its own results from one thread. The
// thread test takes its songs from this list, which holds at least two entries even when no real
// songs are found. It converts them one by one first, then again in both threads, and matches the
// results by song position.
std::vector<std::vector<uint8_t>> songsToConvert() {
    std::vector<std::vector<uint8_t>> songs;
    songs.push_back(readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd"));
    // Every modulation running, the random shape among them.
    songs.push_back(stress_song::build(4, 2000, stress_song::kDense));
    for (const auto& path : realSongs(TOVO_SHARED_ZMD_DIR)) songs.push_back(readBinaryFile(path));
    return songs;
}

TEST(Library, ConvertsAsTheCommandLineWould) {
    std::vector<uint8_t> song = readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    tovo::Options options;
    // These two settings mirror -l3 and -i0 below; change them in pairs, or the outputs compared
    // come from different conversions.
    options.loopPasses = 3;
    options.initCodes = 0;
    tovo::Result result = tovo::convert(song, options);
    // Stops the test on failure, so two failed runs with equally empty output cannot pass as a
    // match.
    ASSERT_EQ(result.status, 0) << result.err;
    ConversionRun run = convertInProcess(song, {"-l3", "-i0"});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(result.smf, run.smf);
    EXPECT_EQ(result.out, run.out);
}

TEST(Library, FailuresComeBackAsAStatusAndAMessage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
    };
    ZmdBuilder broken;
    broken.track().bytes({0xD0}).u32(0x7FFFFFF0).end();  // a reference far outside the file
    const Case cases[] = {
        {"not a ZMD file", {'M', 'T', 'h', 'd'}, 2},
        {"empty", {}, 2},
        {"a jump outside the file", broken.build(), 13},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tovo::Result result = tovo::convert(test.bytes, {}, "bad.zmd");
        EXPECT_EQ(result.status, test.status);
        EXPECT_TRUE(result.smf.empty());
        EXPECT_FALSE(result.err.empty());
    }
}

TEST(Library, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
    const std::vector<std::vector<uint8_t>> songs = songsToConvert();
    std::vector<tovo::Result> alone;
    for (const auto& song : songs) alone.push_back(tovo::convert(song));

    // Both inner vectors exist before the threads start. Each thread appends only to its own, so
    // no lock is needed.
    std::vector<std::vector<tovo::Result>> together(2);
    auto work = [&](size_t t) {
        // The two threads take the songs in opposite orders.
        for (size_t k = 0; k < songs.size(); ++k) {
            // With three songs, thread 0 takes 0, 1, 2 and thread 1 takes 2, 1, 0.
            size_t s = t == 0 ? k : songs.size() - 1 - k;
            together[t].push_back(tovo::convert(songs[s]));
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    // Both joins must come before the results are read, and before the thread objects are
    // destroyed.
    first.join();
    second.join();
    for (size_t k = 0; k < songs.size(); ++k) {
        SCOPED_TRACE(k);
        const tovo::Result& a = together[0][k];
        // Undoes the reversed order: of three songs, song 0 is thread 1's result 2.
        const tovo::Result& b = together[1][songs.size() - 1 - k];
        EXPECT_EQ(a.status, alone[k].status);
        EXPECT_EQ(a.smf, alone[k].smf);
        EXPECT_EQ(b.smf, alone[k].smf);
        EXPECT_EQ(a.out, alone[k].out);
        EXPECT_EQ(b.out, alone[k].out);
    }
}

}  // namespace
