// Every real song of the shared collection converts with the default
// switches: no failure status, a sound SMF, and no second-bank code that
// the converter does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/test_environment.h"

namespace {

TEST(SecondBankRealSongs, EverySongConvertsWithTheSecondBank) {
    const std::filesystem::path folder(TOVO_SHARED_ZMD_DIR);
    std::vector<std::filesystem::path> songs = realSongs(folder);
    if (songs.empty()) GTEST_SKIP() << whyNoRealSongs();

    const std::regex unknownSecondBank(R"(\(err trk\d+ \[[D-F][0-9A-F]\]\))");
    for (const auto& song : songs) {
        ConversionRun run = convertInProcess(readBinaryFile(song));
        EXPECT_EQ(run.status, 0) << song.filename() << ": " << run.message;
        EXPECT_EQ(run.smfError, "") << song.filename();
        EXPECT_FALSE(std::regex_search(run.out, unknownSecondBank))
            << song.filename() << ": " << run.out;
    }
}

}  // namespace
