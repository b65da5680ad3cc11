// The habits of Unix tools, as a user meets them: -c refuses a terminal as a
// compressor does, "--" ends the switches, -h is the whole help, the usage
// text points to --help and a second name to -o and --out-dir, --out-dir
// without a song is a usage error, and --out-dir on a terminal shows its
// progress and sums up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEnglish = {"LC_ALL=en_US.UTF-8"};
const std::vector<std::string> kShiftJis = {"LC_ALL=ja_JP.SJIS"};

std::vector<uint8_t> song(int notes = 1) {
    ZmdBuilder b;
    ZmdTrackRecord record;
    ZmdStream& track = b.track(record);
    for (int i = 0; i < notes; ++i) track.bytes({static_cast<uint8_t>(0x3C + i), 24, 20, 0x80});
    track.end();
    return b.build();
}

ToolRun runWith(const std::vector<std::string>& args, const TempDir& dir,
                const std::vector<std::string>& locale, bool outOnTerminal = false,
                bool errOnTerminal = false) {
    ToolOptions options;
    options.locale = locale;
    options.standardOutputIsTerminal = outOnTerminal;
    options.errorStreamIsTerminal = errOnTerminal;
    return runTool(args, dir.path(), options);
}

bool holdsSoundSmf(const std::string& path) {
    const std::string bytes = readFileBytes(path);
    SmfFile file;
    return !bytes.empty() && readSmf(std::vector<uint8_t>(bytes.begin(), bytes.end()), file) == "";
}

#define SKIP_WITHOUT_TERMINAL()                  \
    do {                                         \
        const std::string why = whyNoTerminal(); \
        if (!why.empty()) GTEST_SKIP() << why;   \
    } while (false)

// MIDI bytes on a terminal only garble it: -c and -o - are refused there,
// with the reason, before the song is read; into a file or a pipe they go.
TEST(UnixHabits, MidiDataIsNotWrittenToATerminal) {
    SKIP_WITHOUT_TERMINAL();
    TempDir dir;
    dir.write("song.zmd", song());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-c", "song.zmd"}, {"-o", "-", "song.zmd"}, {"-c", "-"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        ToolRun refused = runWith(args, dir, kEnglish, true);
        EXPECT_EQ(refused.status, 7);
        EXPECT_NE(refused.err.find("Error: -c: MIDI data is not written to a terminal; send the "
                                   "standard output to a file or a pipe, or use -o NAME.\n"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(refused.out.find("MThd"), std::string::npos);
        EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));
        EXPECT_FALSE(fileExists(dir.path() + "/-.MID"));
    }
    ToolRun japanese = runWith({"-c", "song.zmd"}, dir, kShiftJis, true);
    EXPECT_EQ(japanese.status, 7);
    EXPECT_NE(japanese.err.find(texts::smfToTerminal.ja), std::string::npos) << japanese.err;

    ToolRun intoAFile = runWith({"-c", "song.zmd"}, dir, kEnglish);
    EXPECT_EQ(intoAFile.status, 0) << intoAFile.err;
    EXPECT_EQ(intoAFile.out.rfind("MThd", 0), 0u);
}

// After "--" every argument is a name: songs whose names start with "-"
// convert, a name like a long option too, and -o there is a second name.
TEST(UnixHabits, DoubleDashEndsTheSwitches) {
    TempDir dir;
    dir.write("-x.zmd", song(1));
    dir.write("-y.ZMD", song(2));
    dir.write("--help", song(3));
    dir.write("plain.zmd", song(1));

    ToolRun before = runWith({"-x.zmd"}, dir, kEnglish);
    EXPECT_EQ(before.status, 7) << "read as the switches -x and -., as it always was";

    ToolRun dashed = runWith({"-l3", "--", "-x.zmd"}, dir, kEnglish);
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/-x.MID"));
    ASSERT_EQ(runWith({"-l3", "-o", "plain.mid", "plain.zmd"}, dir, kEnglish).status, 0);
    EXPECT_EQ(readFileBytes(dir.path() + "/-x.MID"), readFileBytes(dir.path() + "/plain.mid"))
        << "the switches before -- still count";

    ToolRun completed = runWith({"--", "-y"}, dir, kEnglish);
    EXPECT_EQ(completed.status, 0) << completed.err;
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/-y.MID"));

    ToolRun longName = runWith({"--", "--help"}, dir, kEnglish);
    EXPECT_EQ(longName.status, 0) << longName.err;
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/--help.MID"));

    ToolRun secondName = runWith({"--", "-x.zmd", "-o", "out.mid"}, dir, kEnglish);
    EXPECT_EQ(secondName.status, 8);
    EXPECT_FALSE(fileExists(dir.path() + "/out.mid"));

    ToolRun several = runWith({"--out-dir", "midi", "--", "-x.zmd", "-y.ZMD"}, dir, kEnglish);
    EXPECT_EQ(several.status, 0) << several.err;
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/midi/-x.MID"));
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/midi/-y.MID"));
}

// -h without a number is the whole help, as --help; -h1 keeps the tips.
TEST(UnixHabits, HelpSwitchWithoutANumberPrintsTheWholeHelp) {
    TempDir dir;
    dir.write("song.zmd", song());
    const ToolRun help = runWith({"--help"}, dir, kEnglish);
    ASSERT_EQ(help.status, 0);
    ASSERT_NE(help.out.find("--out-dir=DIR"), std::string::npos);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-h"}, {"-H"}, {"/h"}, {"-h", "song.zmd"}}) {
        SCOPED_TRACE(args[0]);
        ToolRun run = runWith(args, dir, kEnglish);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, help.out);
        EXPECT_EQ(run.err, "");
        EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));
    }
    // Among other letters -h comes after the banner, as -h1 does.
    ToolRun combined = runWith({"-uh", "song.zmd"}, dir, kEnglish);
    EXPECT_EQ(combined.status, 0);
    ASSERT_GE(combined.out.size(), help.out.size());
    EXPECT_EQ(combined.out.substr(combined.out.size() - help.out.size()), help.out);
    EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));

    ToolRun tips = runWith({"-h1"}, dir, kEnglish);
    EXPECT_EQ(tips.status, 0);
    EXPECT_NE(tips.out.find("tovo tips\n"), std::string::npos);
    EXPECT_EQ(tips.out.find("--out-dir=DIR"), std::string::npos);
}

// The usage text keeps its lines, names the MIDI file where it is given (-o)
// and points to --help; a second name says where it belongs.
TEST(UnixHabits, UsageTextPointsToTheHelpAndASecondNameToOutputOrOutDir) {
    TempDir dir;
    dir.write("a.zmd", song());
    dir.write("b.zmd", song());
    std::string usage;
    for (const texts::Text* line = texts::helpLines; line->ja != nullptr; ++line)
        usage += std::string(line->en) + "\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-?"}}) {
        SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
        ToolRun run = runWith(args, dir, kEnglish);
        EXPECT_EQ(run.status, 0);
        ASSERT_GE(run.out.size(), usage.size());
        EXPECT_EQ(run.out.substr(run.out.size() - usage.size()), usage);
        EXPECT_NE(run.out.find("Usage: tovo [-switches] infile[.ZMD] [-o outfile[.MID]]\n"),
                  std::string::npos);
        EXPECT_NE(run.out.find("tovo -h1 prints the tips."), std::string::npos);
        EXPECT_TRUE(run.out.size() > 1 &&
                    run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1) ==
                        "tovo --help prints every switch and examples.\n");
    }
    ToolRun japanese = runWith({"-?"}, dir, kShiftJis);
    EXPECT_NE(japanese.out.find(std::string(texts::helpLines[0].ja) + "\n"), std::string::npos);
    EXPECT_NE(japanese.out.find(" infile[.ZMD] [-o outfile[.MID]]\n"), std::string::npos);

    ToolRun second = runWith({"a.zmd", "b.zmd"}, dir, kEnglish);
    EXPECT_EQ(second.status, 8);
    EXPECT_NE(second.err.find("Error: too many sources are specified.\nName the MIDI file with -o "
                              "NAME; convert several songs with --out-dir.\n"),
              std::string::npos)
        << second.err;
    EXPECT_FALSE(fileExists(dir.path() + "/a.MID"));
    EXPECT_FALSE(fileExists(dir.path() + "/b.MID"));
}

// --out-dir with nothing to convert is no request for the usage text.
TEST(UnixHabits, OutDirWithoutASongIsAUsageError) {
    TempDir dir;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--out-dir=midi"},
                                                 {"--out-dir", "midi"},
                                                 {"--out-dir=midi", "-l3"},
                                                 {"--out-dir=midi", "--"}}) {
        SCOPED_TRACE(args.back());
        ToolRun run = runWith(args, dir, kEnglish);
        EXPECT_EQ(run.status, 7);
        EXPECT_NE(run.err.find("Error: --out-dir: no song given.\n"), std::string::npos) << run.err;
        EXPECT_FALSE(fileExists(dir.path() + "/midi"));
    }
    ToolRun japanese = runWith({"--out-dir=midi"}, dir, kShiftJis);
    EXPECT_EQ(japanese.status, 7);
    EXPECT_NE(japanese.err.find(texts::outDirNoSong.ja), std::string::npos);
}

// On a terminal, --out-dir says which song it converts and sums up at the
// end; where the error stream is a file, its texts stay as they were.
TEST(UnixHabits, OutDirOnATerminalShowsItsProgressAndSumsUp) {
    SKIP_WITHOUT_TERMINAL();
    TempDir dir;
    dir.write("a.zmd", song(1));
    dir.write("b.zmd", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g'});
    dir.write("c.zmd", song(2));
    const std::vector<std::string> args = {"--out-dir", "midi", "a.zmd", "b.zmd", "c.zmd"};

    ToolRun watched = runWith(args, dir, kEnglish, false, true);
    EXPECT_EQ(watched.status, 2);
    const size_t first = watched.err.find("Song 1 of 3: a.zmd\n");
    const size_t second = watched.err.find("Song 2 of 3: b.zmd\n");
    const size_t refusal = watched.err.find("b.zmd: not a ZMD file.\n");
    const size_t third = watched.err.find("Song 3 of 3: c.zmd\n");
    EXPECT_NE(first, std::string::npos) << watched.err;
    EXPECT_LT(first, second);
    EXPECT_LT(second, refusal);
    EXPECT_LT(refusal, third);
    EXPECT_NE(third, std::string::npos) << watched.err;
    const std::string sum = "Converted 2 of 3 songs; 1 failed.\n";
    ASSERT_GE(watched.err.size(), sum.size());
    EXPECT_EQ(watched.err.substr(watched.err.size() - sum.size()), sum) << watched.err;
    EXPECT_NE(watched.out.find("a.zmd: wrote midi/a.MID.\n"), std::string::npos) << watched.out;
    EXPECT_TRUE(holdsSoundSmf(dir.path() + "/midi/c.MID"));

    ToolRun japanese = runWith(args, dir, kShiftJis, false, true);
    EXPECT_NE(japanese.err.find(formatText(texts::songProgress.ja, 3, 3, "c.zmd")),
              std::string::npos);
    EXPECT_NE(japanese.err.find(formatText(texts::songsSummary.ja, 2, 3, 1)), std::string::npos);

    ToolRun logged = runWith(args, dir, kEnglish);
    EXPECT_EQ(logged.status, 2);
    EXPECT_EQ(logged.err, "b.zmd: not a ZMD file.\n");
    EXPECT_EQ(logged.out, watched.out);
}

}  // namespace
