// The command as a user runs it: the statuses of the failures where they
// arise, the SMF on the standard output with -c, the track count of a song
// with a disabled track, the standard input as source, the -e file that
// destroys nothing, several songs that never write one name twice, folders
// named in UTF-8 and odd names as destinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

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
    ZmdBuilder version2;
    version2.header.version = 0x21;
    version2.header.byte0 = 0x00;
    ZmdBuilder notV3;
    notV3.header.byte0 = 0x00;
    ZmdBuilder magic;
    magic.header.magic = "ZmuSic";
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
        {"-e with an empty name", {"-e", "", "SONG"}, sound, 7, "Error: -e: failed to redirect.\n"},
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
        {"destination in a missing folder", {"-o", "nowhere/x", "SONG"}, sound, 1, ""},
        {"-o naming a folder",
         {"-o", "out/", "SONG"},
         sound,
         7,
         "Error: -o: out/ names a folder, not a file.\n"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::vector<std::string> args;
        for (const std::string& arg : c.args) {
            if (arg == "SONG")
                args.push_back("song.zmd");
            else if (arg == "OTHER")
                args.push_back("other.zmd");
            else
                args.push_back(arg);
        }
        if (!c.file.empty()) dir.write("song.zmd", c.file);
        dir.write("other.zmd", sound);
        ToolRun run = runTool(args, dir.path());
        EXPECT_EQ(run.status, c.status) << run.err;
        if (!c.message.empty()) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
        ASSERT_NE(run.err, "");
        EXPECT_EQ(run.err.back(), '\n') << "the prompt would stand behind the message";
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

struct ErrorFileCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string err;                 // the whole error stream
    bool fromStandardInput = false;  // song.zmd is the standard input
};

// -e opens its file only once the command line is read and valid, and never
// over the source, the MIDI file or a file that holds a song: the refusal goes
// to the real error stream and the directory is left as it was.
TEST(CommandLine, TheErrorFileDestroysNothing) {
    const std::vector<uint8_t> song = songWithRecords(1);
    const std::vector<ErrorFileCase> cases = {
        {"a forgotten -e name before the song",
         {"-c", "-e", "song.zmd"},
         1,
         std::string(texts::banner.ja) + "Error: source file is not specified.\n"},
        {"the source",
         {"-e", "song.zmd", "song.zmd"},
         7,
         "Error: -e: song.zmd is the source; it is not overwritten.\n"},
        {"the source found with .ZMD added",
         {"-e", "tune.ZMD", "tune"},
         7,
         "Error: -e: tune.ZMD is the source; it is not overwritten.\n"},
        {"the name the source would be found under",
         {"-e", "tune", "tune"},
         7,
         "Error: -e: tune is the source; it is not overwritten.\n"},
        {"the source by another spelling",
         {"-e", "./sub/../song.zmd", "song.zmd"},
         7,
         "Error: -e: ./sub/../song.zmd is the source; it is not overwritten.\n"},
        {"the standard input",
         {"-e", "song.zmd", "-o", "x", "-"},
         7,
         "Error: -e: song.zmd is the source; it is not overwritten.\n",
         true},
        {"the MIDI file of the run",
         {"-e", "song.MID", "song.zmd"},
         7,
         "Error: -e: song.MID is the MIDI file of this run; it is not overwritten.\n"},
        {"the MIDI file named by -o",
         {"-e", "out.MID", "-o", "out", "song.zmd"},
         7,
         "Error: -e: out.MID is the MIDI file of this run; it is not overwritten.\n"},
        {"another song",
         {"-e", "other.zmd", "song.zmd"},
         7,
         "Error: -e: other.zmd holds a ZMD or MIDI file; it is not overwritten.\n"},
        {"an older MIDI file",
         {"-e", "old.mid", "song.zmd"},
         7,
         "Error: -e: old.mid holds a ZMD or MIDI file; it is not overwritten.\n"},
        {"a switch found wrong after -e",
         {"-e", "log", "-t3", "song.zmd"},
         11,
         texts::tSwitchInvalid.ja},
        {"a second source after -e",
         {"-e", "log", "song.zmd", "other.zmd"},
         8,
         texts::tooManySources.ja},
        {"a folder of --out-dir's songs",
         {"-e", "out/song.MID", "--out-dir", "out", "song.zmd"},
         7,
         "Error: -e: out/song.MID is the MIDI file of this run; it is not overwritten.\n"},
    };
    for (const ErrorFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string songPath = dir.write("song.zmd", song);
        dir.write("tune.ZMD", song);
        dir.write("other.zmd", song);
        dir.write("old.mid", bytesOf(std::string("MThd\0\0\0\6\0\1\0\1\0\x30", 14)));
        fs::create_directory(dir.path() + "/sub");
        const std::vector<std::string> before = namesIn(dir.path());
        ToolRun run = runTool(c.args, dir.path(), c.fromStandardInput ? songPath : "");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_TRUE(readFileBytes(songPath) == std::string(song.begin(), song.end()));
    }
}

// With one dash, -help and -version are the long options, not -h -e lp and
// -v -e rsion, which printed nothing and hid their error in a new file.
TEST(CommandLine, HelpAndVersionWithOneDashPrintTheirTexts) {
    for (const auto& [arg, text] :
         {std::pair{"-help", texts::longHelp.ja}, std::pair{"-version", texts::versionText.ja}}) {
        SCOPED_TRACE(arg);
        TempDir dir;
        ToolRun run = runTool({arg}, dir.path());
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, text);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
    }
}

// The -e file receives the failures of a valid command line, and replaces a
// file that holds no song.
TEST(CommandLine, TheErrorFileReceivesTheFailuresOfTheRun) {
    TempDir dir;
    dir.write("errors.txt", bytesOf("an older log\n"));
    ToolRun run = runTool({"-e", "errors.txt", "missing.zmd"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFileBytes(dir.path() + "/errors.txt"), "missing.zmd\tError: file not found.\n");

    // What the error stream received while the line was read waits for the
    // file: with -c the banner and the notices, and a warning of the parse.
    dir.write("song.zmd", songWithRecords(1));
    ToolRun piped = runTool(
        {"-c", "-v2", "-e", "errors.txt", "-" + std::string(70, 'u'), "song.zmd"}, dir.path());
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(readFileBytes(dir.path() + "/errors.txt"),
              std::string(texts::banner.ja) + texts::tooLongSwitches.ja + texts::v2Mode.ja +
                  texts::timerBMode.ja);
    SmfFile file;
    EXPECT_EQ(readSmf(bytesOf(piped.out), file), "");
}

// Collections repeat names across folders: a song whose MIDI file's name an
// earlier song of the run wrote is not converted, its line names that song,
// and the status reports it. A name that leads to the same file (a link, or
// a file system that ignores case) counts as the same name.
TEST(CommandLine, SeveralSongsNeverWriteOneNameTwice) {
    TempDir dir;
    fs::create_directory(dir.path() + "/a");
    fs::create_directory(dir.path() + "/b");
    fs::create_directory(dir.path() + "/out");
    dir.write("a/SONG.ZMD", songWithRecords(1));
    dir.write("b/SONG.ZMD", songWithRecords(3));
    dir.write("x.zmd", songWithRecords(2));
    dir.write("x.ZMD", songWithRecords(4));
    dir.write("first.zmd", songWithRecords(1));
    dir.write("second.zmd", songWithRecords(2));
    fs::create_symlink("first.MID", dir.path() + "/out/second.MID");
    ASSERT_EQ(runTool({"-o", "alone", "a/SONG.ZMD"}, dir.path()).status, 0);
    ASSERT_EQ(runTool({"-o", "alonex", "x.zmd"}, dir.path()).status, 0);
    ASSERT_EQ(runTool({"-o", "alonefirst", "first.zmd"}, dir.path()).status, 0);

    ToolOptions options;
    options.locale = {"LANG=en_US.UTF-8"};
    ToolRun run = runTool({"--out-dir", "out", "a/SONG.ZMD", "b/SONG.ZMD", "x.zmd", "x.ZMD",
                           "first.zmd", "second.zmd"},
                          dir.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(outDirSongLines(run.out),
              "a/SONG.ZMD: wrote out/SONG.MID.\n"
              "b/SONG.ZMD: not converted: out/SONG.MID was written from a/SONG.ZMD (status 1).\n"
              "x.zmd: wrote out/x.MID.\n"
              "x.ZMD: not converted: out/x.MID was written from x.zmd (status 1).\n"
              "first.zmd: wrote out/first.MID.\n"
              "second.zmd: not converted: out/second.MID was written from first.zmd (status "
              "1).\n");
    EXPECT_EQ(run.err,
              "Error: out/SONG.MID was already written from a/SONG.ZMD in this run; b/SONG.ZMD is "
              "not converted.\n"
              "Error: out/x.MID was already written from x.zmd in this run; x.ZMD is not "
              "converted.\n"
              "Error: out/second.MID was already written from first.zmd in this run; second.zmd "
              "is not converted.\n");
    EXPECT_EQ(readFileBytes(dir.path() + "/out/SONG.MID"),
              readFileBytes(dir.path() + "/alone.MID"));
    EXPECT_EQ(readFileBytes(dir.path() + "/out/x.MID"), readFileBytes(dir.path() + "/alonex.MID"));
    EXPECT_EQ(readFileBytes(dir.path() + "/out/first.MID"),
              readFileBytes(dir.path() + "/alonefirst.MID"));
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/out/second.MID"));
}

// A missing folder of --out-dir is made, with every missing one above it; one
// that cannot be made ends the run with the system's reason.
TEST(CommandLine, TheFolderOfOutDirIsMadeOrRefusedWithTheReason) {
    TempDir dir;
    dir.write("song.zmd", songWithRecords(1));
    ToolRun made = runTool({"--out-dir", "new/deeper/", "song.zmd"}, dir.path());
    EXPECT_EQ(made.status, 0) << made.err;
    SmfFile file;
    EXPECT_EQ(readSmf(bytesOf(readFileBytes(dir.path() + "/new/deeper/song.MID")), file), "");

    ToolOptions english;
    english.locale = {"LANG=en_US.UTF-8"};
    ToolRun blocked = runTool({"--out-dir", "song.zmd/x", "song.zmd"}, dir.path(), english);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err,
              "Error: --out-dir: song.zmd/x: can't make the directory: Not a "
              "directory.\n");
    EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));
    ToolRun aFile = runTool({"--out-dir", "song.zmd", "song.zmd"}, dir.path(), english);
    EXPECT_EQ(aFile.status, 1);
    EXPECT_EQ(aFile.err, "Error: --out-dir: song.zmd: can't make the directory: File exists.\n");

    // The -e file may lie in the folder the run makes; one that is refused
    // makes no folder.
    ToolRun logged =
        runTool({"--out-dir", "logs/out", "-e", "logs/out/errors.txt", "song.zmd"}, dir.path());
    EXPECT_EQ(logged.status, 0) << logged.err;
    EXPECT_TRUE(fileExists(dir.path() + "/logs/out/errors.txt"));
    EXPECT_TRUE(fileExists(dir.path() + "/logs/out/song.MID"));
    ToolRun refused = runTool({"--out-dir", "never", "-e", "song.zmd", "song.zmd"}, dir.path());
    EXPECT_EQ(refused.status, 7);
    EXPECT_FALSE(fs::exists(dir.path() + "/never"));
}

// "あ/" in UTF-8 ends in E3 81 82 2F, where the Shift-JIS rule took 82 2F for
// one character: the slash always separates, the MIDI file lands in the
// current folder, and names reach the terminal as the bytes typed, with
// control characters made visible.
TEST(CommandLine, FolderNamesInUtf8) {
    TempDir dir;
    fs::create_directory(dir.path() + "/\xE3\x81\x82");
    dir.write("\xE3\x81\x82/TUNE.ZMD", songWithRecords(1));
    for (const std::vector<std::string>& locale :
         {std::vector<std::string>{"LANG=ja_JP.UTF-8"}, std::vector<std::string>{"LC_ALL=C"}}) {
        SCOPED_TRACE(locale[0]);
        ToolOptions options;
        options.locale = locale;
        ToolRun run = runTool({"\xE3\x81\x82/TUNE.ZMD"}, dir.path(), options);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fileExists(dir.path() + "/TUNE.MID"));
        EXPECT_FALSE(fileExists(dir.path() + "/\xE3\x81\x82/TUNE.MID"));
        fs::remove(dir.path() + "/TUNE.MID");

        ToolRun missing = runTool({"\xE3\x81\x82/none.zmd"}, dir.path(), options);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "\xE3\x81\x82/none.zmd\tError: file not found.\n");
        ToolRun control = runTool({"a\x1B]0;x\x07"
                                   "b\x7F"},
                                  dir.path(), options);
        EXPECT_EQ(control.err, "a^[]0;x^Gb^?\tError: file not found.\n");
    }
    ToolOptions english;
    english.locale = {"LANG=en_US.UTF-8"};
    ToolRun written = runTool({"-o", "\xE3\x81\x84", "\xE3\x81\x82/TUNE.ZMD"}, dir.path(), english);
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_NE(written.out.find("Wrote \xE3\x81\x84.MID.\n"), std::string::npos) << written.out;
}

// -o - is the standard output, as -c: the SMF alone on it and no file "-.MID".
TEST(CommandLine, OutputNameOfAHyphenIsTheStandardOutput) {
    TempDir dir;
    dir.write("song.zmd", songWithRecords(2));
    ToolRun reference = runTool({"-c", "song.zmd"}, dir.path());
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-o", "-", "song.zmd"},
                                                 std::vector<std::string>{"-o-", "song.zmd"}}) {
        SCOPED_TRACE(args[0]);
        ToolRun run = runTool(args, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == reference.out);
        EXPECT_EQ(run.err, reference.err);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"song.zmd"});
    }
}

}  // namespace
