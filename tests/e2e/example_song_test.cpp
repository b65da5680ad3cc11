// The bundled example song through the built command, the way the README's
// first command converts it: the run succeeds, and the file shows each thing
// the song is there to show (title, tempo change, volume and pan, vibrato,
// the [do]..[loop] section played twice and faded out).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

const std::string kExample = std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd";

SmfFile convertExample(const TempDir& dir) {
    ToolRun run = runTool({"-o", "hello.mid", kExample}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    std::string bytes = readFileBytes(dir.path() + "/hello.mid");  // a .mid name is kept
    SmfFile file;
    EXPECT_EQ(readSmf(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "");
    return file;
}

// A bend as the signed offset from the centre.
int bendOf(const SmfEvent& e) {
    return (e.bytes[2] << 7 | e.bytes[1]) - 8192;
}

TEST(ExampleSong, ConvertsWithEverythingItDemonstrates) {
    TempDir dir;
    SmfFile file = convertExample(dir);
    ASSERT_EQ(file.tracks.size(), 4u);
    EXPECT_EQ(file.division, 48);

    // Conductor: the title, 100 beats per minute, then 120 when the section starts.
    const SmfTrack& conductor = file.tracks[0];
    std::vector<uint8_t> title = metaEvents(conductor, 0x03).at(0).payload();
    EXPECT_EQ(std::string(title.begin(), title.end()), "Hello from tovo");
    EXPECT_EQ(formatEvents(metaEvents(conductor, 0x51)),
              (std::vector<std::string>{"0: FF 51 03 09 27 C0", "384: FF 51 03 07 A1 20"}));

    // Melody: volume 100 and centre pan at the start.
    const SmfTrack& melody = file.tracks[1];
    std::vector<SmfEvent> controls = channelEvents(melody, 0xB0);
    EXPECT_EQ(formatEvent(controls.at(0)), "0: B0 07 64");
    EXPECT_EQ(formatEvent(controls.at(1)), "0: B0 0A 40");

    // The section's first note at its start, after one pass and after two,
    // when the fade-out begins and the tracks keep playing the section.
    std::vector<int64_t> sectionStarts;
    for (const SmfEvent& e : noteEvents(melody)) {
        if (e.bytes[1] == 0x43 && e.bytes[2] != 0 && e.tick >= 384 && e.tick <= 1152)
            sectionStarts.push_back(e.tick);
    }
    EXPECT_EQ(sectionStarts, (std::vector<int64_t>{384, 768, 1152}));

    // The fade-out lowers the melody's volume step by step down to 0.
    std::vector<int> volumes;
    for (const SmfEvent& e : controls) {
        if (e.bytes[1] == 7 && e.tick > 1152) volumes.push_back(e.bytes[2]);
    }
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front(), 99);
    EXPECT_EQ(volumes.back(), 0);
    for (size_t k = 1; k < volumes.size(); ++k) EXPECT_LT(volumes[k], volumes[k - 1]);

    // Vibrato: a triangle of depth 200 in steps of 50, one step per tick from
    // 24 ticks after the section's first note-on.
    std::vector<SmfEvent> bends = channelEvents(melody, 0xE0);
    ASSERT_GE(bends.size(), 9u);
    std::vector<int> firstWave;
    for (size_t k = 0; k < 9; ++k) firstWave.push_back(bendOf(bends[k]));
    EXPECT_EQ(firstWave, (std::vector<int>{50, 100, 150, 200, 150, 100, 50, 0, -50}));
    EXPECT_EQ(bends.front().tick, 408);
    for (const SmfEvent& e : bends) EXPECT_GE(e.tick, 384) << "no vibrato in the introduction";

    // Every performance track ends when the fade-out has run down: the level
    // falls by 20 a tick from 32768 and runs out 32768 / 20 + 1 ticks after
    // the fade began.
    std::vector<int64_t> ends;
    for (size_t t = 1; t < file.tracks.size(); ++t)
        ends.push_back(file.tracks[t].events.back().tick);
    EXPECT_EQ(ends, (std::vector<int64_t>(3, 1152 + 32768 / 20 + 1)));
}

}  // namespace
