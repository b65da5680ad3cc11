// Every real song of the shared collection converts with the default
// switches: no failure status, a sound SMF, and no second-bank code that
// the converter does not know.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/convert.h"

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

TEST(SecondBankRealSongs, EverySongConvertsWithTheSecondBank) {
    const std::filesystem::path folder(TOVO_SHARED_ZMD_DIR);
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no song folder " << folder;
    std::vector<std::filesystem::path> songs;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".ZMD") songs.push_back(entry.path());
    if (songs.empty()) GTEST_SKIP() << "no songs in " << folder;

    const std::regex unknownSecondBank(R"(\(err trk\d+ \[[D-F][0-9A-F]\]\))");
    for (const auto& song : songs) {
        ConversionRun run = convertInProcess(readFile(song));
        EXPECT_EQ(run.status, 0) << song.filename() << ": " << run.message;
        EXPECT_EQ(run.smfError, "") << song.filename();
        EXPECT_FALSE(std::regex_search(run.out, unknownSecondBank)) << song.filename() << ": " << run.out;
    }
}

}  // namespace
