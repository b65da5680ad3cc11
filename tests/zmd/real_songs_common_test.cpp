// Every real song converts, and its conductor track carries the tempo of its
// header and the title its source gives with ".comment".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/smf_reader.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;

// The text of the source's ".comment" line (cp932 bytes), or "" when none.
std::string sourceTitle(const fs::path& source) {
    std::ifstream file(source, std::ios::binary);
    std::string line;
    const std::string directive = ".comment ";
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(directive, 0) == 0) return line.substr(directive.size());
    }
    return "";
}

TEST(CommonSectionRealSongs, ConductorCarriesTempoAndTitle) {
    const fs::path folder = TOVO_SHARED_ZMD_DIR;
    std::vector<fs::path> paths = realSongs(folder);
    if (paths.empty()) GTEST_SKIP() << whyNoRealSongs();
    int songs = 0;
    int titled = 0;
    for (const fs::path& path : paths) {
        ++songs;
        const std::string name = path.filename().string();
        std::vector<uint8_t> image = readBinaryFile(path);
        ASSERT_GE(image.size(), 80u) << name;
        ConversionRun run = convertInProcess(image);
        ASSERT_EQ(run.status, 0) << name << ": " << run.message;
        ASSERT_EQ(run.smfError, "") << name;

        const SmfTrack& conductor = run.track(0);
        int32_t tempo = image[56] << 8 | image[57];
        std::vector<SmfEvent> tempos = metaEvents(conductor, 0x51);
        ASSERT_FALSE(tempos.empty()) << name;
        EXPECT_EQ(tempos[0].tick, 0) << name;
        std::vector<uint8_t> microseconds = tempos[0].payload();
        int32_t written = microseconds[0] << 16 | microseconds[1] << 8 | microseconds[2];
        // A header tempo of 0 is written as the slowest tempo an SMF can state.
        EXPECT_EQ(written, tempo > 0 ? 60000000 / tempo : 0xFFFFFF) << name;

        std::string title = sourceTitle(fs::path(path).replace_extension(".ZMS"));
        std::vector<SmfEvent> names = metaEvents(conductor, 0x03);
        if (title.empty()) {
            EXPECT_TRUE(names.empty()) << name;
            EXPECT_EQ(run.out.find("TITLE:"), std::string::npos) << name;
            continue;
        }
        ++titled;
        ASSERT_EQ(names.size(), 1u) << name;
        std::vector<uint8_t> text = names[0].payload();
        EXPECT_EQ(std::string(text.begin(), text.end()).rfind(title, 0), 0u) << name;
        EXPECT_NE(run.out.find("TITLE:" + title), std::string::npos) << name;
    }
    EXPECT_GT(songs, 0);
    EXPECT_GT(titled, 0);
}

}  // namespace
