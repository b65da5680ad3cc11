// The command as a user runs it: the statuses of the failures where they
// arise, the SMF on the standard output with -c, the track count of a song
// with a disabled track, and the standard input as source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// readSmf takes bytes while the captured output and the files read back are strings. Copying by
// range keeps zero bytes, which an SMF is full of.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Gives each record its own channel and one short command stream. A portWord of 0x7FFF disables a
// track; the default index -1 matches no record, so all tracks stay enabled.
std::vector<uint8_t> songWithRecords(int records, int disabledIndex = -1) {
    ZmdBuilder b;
    for (int i = 0; i < records; ++i) {
        ZmdTrackRecord record;
        record.channel = static_cast<uint16_t>(i);
        if (i == disabledIndex) record.portWord = 0x7FFF;
        b.track(record).bytes({0x3C, 24, 20, 0x80}).end();
    }
    return b.build();
}

// An empty file means that song.zmd is not written at all, and the message needs to be only a part
// of the error output.
struct StatusCase {
    const char* what;
    std::vector<std::string> args;  // "SONG" stands for a sound song, "OTHER" for a second one
    std::vector<uint8_t> file;      // written as SONG when not empty
    int status;
    std::string message;
};

TEST(CommandLine, FailuresEndWithTheirStatusAndMessageAndWriteNoFile) {
    std::vector<uint8_t> sound = songWithRecords(1);
    // Each header differs from a sound one only in the fields set here. Version 0x21 with byte 0
    // cleared and byte 0 cleared alone both end with status 3, so only the message tells them
    // apart.
    ZmdBuilder version2;
    version2.header.version = 0x21;
    version2.header.byte0 = 0x00;
    ZmdBuilder notV3;
    notV3.header.byte0 = 0x00;
    ZmdBuilder magic;
    magic.header.magic = "ZmuSic";
    // Several failures share a status, 1, 3, 7 and 11 among them, so each case also names its
    // message. The number 2147483648 is one more than a signed 32-bit integer can hold.
    const std::vector<StatusCase> cases = {
        {"no source", {"-l3"}, {}, 1, "Error: source file is not specified.\n"},
        {"missing source", {"nothing"}, {}, 1, "nothing\tError: file not found.\n"},
        {"negative number", {"-l2147483648", "SONG"}, sound, 1, "invalid number.\n"},
        {"not a ZMD file",
         {"SONG"},
         magic.build(),
         2,
         formatText(texts::notZmdFile.ja, "song.zmd")},
        {"version 2 data",
         {"SONG"},
         version2.build(),
         3,
         formatText(texts::olderVersionData.ja, "song.zmd", 2)},
        {"byte 0 wrong",
         {"SONG"},
         notV3.build(),
         3,
         formatText(texts::probablyNotV3.ja, "song.zmd")},
        {"invalid switch", {"-1", "SONG"}, sound, 7, "Error: 1: it's a invalid switch.\n"},
        {"-o without name", {"SONG", "-o"}, sound, 7, "Error: -o: no ZMD file specidied.\n"},
        {"-e without name", {"SONG", "-e"}, sound, 7, "Error: -e: no output file specified.\n"},
        {"two sources", {"SONG", "OTHER"}, sound, 8, "Error: too many sources are specified.\n"},
        {"-v4", {"-v4", "SONG"}, sound, 11, texts::vSwitchInvalid.ja},
        {"-t3", {"-t3", "SONG"}, sound, 11, texts::tSwitchInvalid.ja},
        {"-x alone", {"-x", "SONG"}, sound, 11, texts::xSwitchNeedsDelta.ja},
        {"standard input without a destination",
         {"-"},
         {},
         11,
         "Error: destination file is not specified.\n"},
        {"channel list without a number", {"-pc", "SONG"}, sound, 255, texts::badChannelList.ja},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that no .MID file left by an earlier run can disturb
        // the checks at the end.
        TempDir dir;
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            if (arg == "SONG") args.push_back("song.zmd");
            else if (arg == "OTHER") args.push_back("other.zmd");
            else args.push_back(arg);
        }
        if (!c.file.empty()) dir.write("song.zmd", c.file);
        // Written in every case, so that the run with two sources fails because of their number
        // and not because the second is missing.
        dir.write("other.zmd", sound);
        ToolRun run = runTool(args, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        EXPECT_NE(run.err, "");
        // The destination is named after the source when no -o is given, so these are the files a
        // failed run could have left behind.
        EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));
        EXPECT_FALSE(fileExists(dir.path() + "/other.MID"));
    }
}

TEST(CommandLine, ASourceThatYieldsFewerBytesThanItsSizeIsAReadError) {
    // sysfs files state a size of a page but deliver a few bytes.
    const std::string shortFile = "/sys/devices/system/cpu/online";
    // The file exists only where sysfs is mounted; elsewhere the test is skipped instead of
    // failing.
    if (!fileExists(shortFile)) GTEST_SKIP() << "no sysfs file to read on this machine";
    TempDir dir;
    ToolRun run = runTool({shortFile}, dir.path());
    EXPECT_EQ(run.status, 4);
    // Compares the whole error output, so nothing may be printed besides this one line.
    EXPECT_EQ(run.err, shortFile + "\tError: read error.\n");
}

TEST(CommandLine, WithoutArgumentsTheBannerAndTheUsageTextEndWithZero) {
    TempDir dir;
    ToolRun run = runTool({}, dir.path());
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 looks only at the start of the text, so this asks whether the output
    // begins with the banner.
    EXPECT_EQ(run.out.rfind(texts::banner.ja, 0), 0u);
    EXPECT_NE(run.out.find("tovo -h1"), std::string::npos);
}

TEST(CommandLine, WithSwitchCTheStandardOutputHoldsExactlyTheSmf) {
    TempDir dir;
    dir.write("song.zmd", songWithRecords(2));
    // The conversion to a file supplies the reference bytes. Only the run without -v2 can be
    // compared with it, as it uses the same settings.
    ToolRun toFile = runTool({"song.zmd"}, dir.path());
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    std::string written = readFileBytes(dir.path() + "/song.MID");
    ToolRun piped = runTool({"-v2", "-c", "song.zmd"}, dir.path());
    ToolRun pipedV3 = runTool({"-c", "song.zmd"}, dir.path());
    ASSERT_EQ(pipedV3.status, 0);
    EXPECT_EQ(pipedV3.out, written);
    // With the SMF on the standard output the banner has to move to the error output.
    EXPECT_EQ(pipedV3.err.rfind(texts::banner.ja, 0), 0u);
    SmfFile file;
    // The -v2 run has no reference file, so its output only has to read as an SMF, with the banner
    // and the mode message kept out of it.
    EXPECT_EQ(readSmf(bytesOf(piped.out), file), "");
    EXPECT_NE(piped.err.find(texts::v2Mode.ja), std::string::npos);
    EXPECT_EQ(piped.out.find(texts::banner.ja), std::string::npos);
}

TEST(CommandLine, TrackCountLeavesDisabledTracksOutAndAnEmptyTableGivesTheConductorAlone) {
    TempDir dir;
    // Of three records the middle one is disabled, which leaves two tracks and the conductor:
    // three chunks.
    dir.write("three.zmd", songWithRecords(3, 1));
    ZmdBuilder empty;
    // With this count word the song has no tracks; the result is still a format 1 file that holds
    // the conductor.
    empty.countWord(0xFFFF);
    dir.write("empty.zmd", empty.build());
    ASSERT_EQ(runTool({"three.zmd"}, dir.path()).status, 0);
    ASSERT_EQ(runTool({"empty.zmd"}, dir.path()).status, 0);
    SmfFile three;
    ASSERT_EQ(readSmf(bytesOf(readFileBytes(dir.path() + "/three.MID")), three), "");
    // The count stated in the header and the chunks really present are checked separately, because
    // a disabled track could be left out of one and not the other.
    EXPECT_EQ(three.trackCount, 3);
    EXPECT_EQ(three.tracks.size(), 3u);
    SmfFile alone;
    ASSERT_EQ(readSmf(bytesOf(readFileBytes(dir.path() + "/empty.MID")), alone), "");
    EXPECT_EQ(alone.trackCount, 1);
    EXPECT_EQ(alone.format, 1);
}

TEST(CommandLine, TheStandardInputAsSourceWritesTheNamedDestination) {
    TempDir dir;
    std::string song = dir.write("song.zmd", songWithRecords(1));
    // The third argument names the file fed to the tool's standard input. That input has no name
    // to derive a destination from, so -o is required here; without it the run ends with status
    // 11, as in the table above.
    ToolRun run = runTool({"-o", "piped", "-"}, dir.path(), song);
    ASSERT_EQ(run.status, 0) << run.err;
    ToolRun reference = runTool({"-o", "direct", "song.zmd"}, dir.path());
    ASSERT_EQ(reference.status, 0);
    // Both runs convert the same song, so the way it was read must not change a single byte.
    EXPECT_EQ(readFileBytes(dir.path() + "/piped.MID"), readFileBytes(dir.path() + "/direct.MID"));
}

}  // namespace
