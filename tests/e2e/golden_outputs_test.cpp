// The converted real songs stay byte for byte what they were: every song of
// the shared collection under nine switch sets, against the SHA-256 table in
// golden_hashes.tsv. A change that is meant to change the output regenerates
// the table with tools/update_golden.sh and says so in its commit message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/sha256.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;

struct GoldenRow {
    std::string song;
    std::string switches;  // as one word or empty
    std::string expected;  // the hash, or "status N"
};

std::vector<GoldenRow> goldenTable() {
    std::ifstream in(std::string(TOVO_SOURCE_DIR) + "/tests/e2e/golden_hashes.tsv");
    std::vector<GoldenRow> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        GoldenRow row;
        std::getline(fields, row.song, '\t');
        std::getline(fields, row.switches, '\t');
        std::getline(fields, row.expected);
        rows.push_back(row);
    }
    return rows;
}

TEST(GoldenOutputs, EveryRealSongConvertsToTheSameBytes) {
    std::vector<fs::path> songs = realSongs(TOVO_SHARED_ZMD_DIR);
    if (songs.empty()) GTEST_SKIP() << whyNoRealSongs();
    std::vector<GoldenRow> rows = goldenTable();
    ASSERT_FALSE(rows.empty()) << "tests/e2e/golden_hashes.tsv is missing or empty";

    std::map<std::string, fs::path> byName;
    for (const fs::path& song : songs) byName[song.filename().string()] = song;
    std::set<std::string> covered;
    for (const GoldenRow& row : rows) {
        auto found = byName.find(row.song);
        if (found == byName.end()) {
            ADD_FAILURE() << row.song << " is in the table but not in " << TOVO_SHARED_ZMD_DIR;
            continue;
        }
        covered.insert(row.song);
        std::vector<std::string> switches;
        if (!row.switches.empty()) switches.push_back(row.switches);
        ConversionRun run = convertInProcess(readBinaryFile(found->second), switches);
        std::string actual =
            run.status == 0 ? sha256Hex(run.smf) : "status " + std::to_string(run.status & 0xFF);
        EXPECT_EQ(actual, row.expected)
            << row.song << " [" << row.switches << "] converts differently; if that is meant, "
            << "run tools/update_golden.sh and say why in the commit message";
    }
    for (const auto& [name, path] : byName)
        EXPECT_TRUE(covered.count(name)) << name << " has no row: run tools/update_golden.sh";
}

// The hash itself, on the standard's own examples.
TEST(GoldenOutputs, Sha256OfKnownTexts) {
    auto bytes = [](const std::string& text) {
        return std::vector<uint8_t>(text.begin(), text.end());
    };
    EXPECT_EQ(sha256Hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(bytes("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Hex(bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
