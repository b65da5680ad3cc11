// The command as users on different terminals see it: the texts in the
// language and encoding of their locale (none of the locales named here needs
// to be installed), --help and --version, long options that do not exist,
// several songs in one run, and the name a -o ending in .mid keeps.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// A song with a title in Japanese (曲, cp932 8B C8) and a bend, so that the
// run prints the title and the bend-range remark.
std::vector<uint8_t> titledSong() {
    ZmdBuilder b;
    b.common().bytes({0x40}).text("\x8B\xC8").bytes({0x00}).end();
    b.track()
        .bytes({kCmdDetune, 0x00, 0x40, 0x3C, 4, 2, 0x64, kCmdDetune, 0x00, 0x20})
        .end();  // bends around a note
    return b.build();
}

// One note with no title and no bend, for the tests that only need a song that converts: key 0x3C,
// step 48, gate 40, velocity 100.
std::vector<uint8_t> soundSong() {
    ZmdBuilder b;
    b.track().bytes({0x3C, 48, 40, 100}).end();
    return b.build();
}

// Joins the table's lines in one language without the banner, which the callers put in front. The
// table's lines carry no line end, so one is added to each.
std::string joinedUsage(bool english) {
    std::string text;
    for (const texts::Text& line : texts::helpLines) {
        // An entry with a null ja ends the table. The check has to come before the line is made
        // into a std::string, which must not be built from a null pointer.
        if (line.ja == nullptr) break;
        text += std::string(english ? line.en : line.ja) + "\n";
    }
    return text;
}

// Runs the command with the given NAME=value locale settings, in the test's own directory, so that
// tests can name songs and outputs without a path. An empty list suits runs whose messages are not
// compared.
ToolRun runIn(const std::vector<std::string>& locale, const std::vector<std::string>& args,
              const TempDir& dir) {
    ToolOptions options;
    options.locale = locale;
    return runTool(args, dir.path(), options);
}

// No locale variable at all, as on a fresh server or under cron.
ToolRun runWithoutLocale(const std::vector<std::string>& args, const TempDir& dir) {
    ToolOptions options;
    options.noLocaleVariables = true;
    return runTool(args, dir.path(), options);
}

struct LocaleCase {
    const char* what;
    std::vector<std::string> locale;  // empty: no locale variable at all
    // The expected texts, as the terminal receives them.
    std::string usageFirstLine;
    // The whole error stream, its line end included, since it is compared for equality.
    std::string vSwitchError;
    // Includes the "TITLE:" label. In the Latin-1 case the two-byte kanji becomes a single
    // question mark.
    std::string title;
    // Only the beginning of the remark. It starts with a line feed because the title's line is
    // still open when the remark is printed.
    std::string bendRemarkStart;
};

const char* const kEnglishUsage = "Usage: tovo [-switches] infile[.ZMD] [-o outfile[.MID]]";
const char* const kEnglishVError = "The -V switch is invalid (2 or 3).\n";
const char* const kEnglishBend = "\nThe pitch bends assume a bend range of 12";

// The texts by the gettext convention: C, POSIX and no locale mean English
// in ASCII (the title's kanji then as the escapes of its bytes); LANGUAGE
// counts unless the locale is C or POSIX; ja* means Japanese; the codeset
// of the character-type locale decides the bytes. The UTF-8 forms are
// written out here, not derived from the program's tables, so that a wrong
// conversion cannot agree with itself.
const std::vector<LocaleCase>& localeCases() {
    static const std::string historicBend =
        "\n\x83s\x83"
        "b\x83`";
    static const std::vector<LocaleCase> cases = {
        {"C: English in ASCII",
         {"LC_ALL=C"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:\\x8B\\xC8",
         kEnglishBend},
        {"no locale variables: as C",
         {},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:\\x8B\\xC8",
         kEnglishBend},
        {"POSIX: as C",
         {"LANG=POSIX"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:\\x8B\\xC8",
         kEnglishBend},
        {"C with LANGUAGE=ja: LANGUAGE is ignored",
         {"LC_ALL=C", "LANGUAGE=ja"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:\\x8B\\xC8",
         kEnglishBend},
        {"C.UTF-8: English in UTF-8",
         {"LC_ALL=C.UTF-8"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:曲",
         kEnglishBend},
        {"C.UTF-8 with LANGUAGE=ja: Japanese in UTF-8",
         {"LANG=C.UTF-8", "LANGUAGE=ja"},
         "使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]",
         "-Vスイッチの指定がおかしいです。\n",
         "TITLE:曲",
         "\nピッチベンド"},
        {"ja_JP.UTF-8: Japanese in UTF-8",
         {"LANG=ja_JP.UTF-8"},
         "使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]",
         "-Vスイッチの指定がおかしいです。\n",
         "TITLE:曲",
         "\nピッチベンド"},
        {"ja_JP.SJIS: Japanese in its own bytes",
         {"LC_ALL=ja_JP.SJIS"},
         texts::helpLines[0].ja,
         texts::vSwitchInvalid.ja,
         "TITLE:\x8B\xC8",
         historicBend},
        {"ja_JP.CP932: the same bytes",
         {"LANG=ja_JP.CP932"},
         texts::helpLines[0].ja,
         texts::vSwitchInvalid.ja,
         "TITLE:\x8B\xC8",
         historicBend},
        {"ja_JP.Shift_JIS: the same bytes",
         {"LC_ALL=ja_JP.Shift_JIS"},
         texts::helpLines[0].ja,
         texts::vSwitchInvalid.ja,
         "TITLE:\x8B\xC8",
         historicBend},
        {"en_US.UTF-8: English in UTF-8",
         {"LC_ALL=en_US.UTF-8"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:曲",
         kEnglishBend},
        {"LANGUAGE before LANG: English",
         {"LANG=ja_JP.UTF-8", "LANGUAGE=en_GB:ja"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:曲",
         kEnglishBend},
        {"LANGUAGE: entries without texts are passed over",
         {"LANG=en_US.UTF-8", "LANGUAGE=fr:de_DE:ja_JP"},
         "使用法：tovo [-switches] infile[.ZMD] [-o outfile[.MID]]",
         "-Vスイッチの指定がおかしいです。\n",
         "TITLE:曲",
         "\nピッチベンド"},
        {"LC_MESSAGES English, LC_CTYPE Latin-1: English, the title's kanji unrepresentable",
         {"LC_MESSAGES=de_DE.ISO-8859-1", "LC_CTYPE=de_DE.ISO-8859-1"},
         kEnglishUsage,
         kEnglishVError,
         "TITLE:?",
         kEnglishBend},
    };
    return cases;
}

ToolRun runCase(const LocaleCase& c, const std::vector<std::string>& args, const TempDir& dir) {
    return c.locale.empty() ? runWithoutLocale(args, dir) : runIn(c.locale, args, dir);
}

TEST(TerminalTexts, UsageErrorAndRemarksFollowTheLocale) {
    TempDir dir;
    dir.write("song.zmd", titledSong());
    for (const LocaleCase& c : localeCases()) {
        SCOPED_TRACE(c.what);
        ToolRun usage = runCase(c, {}, dir);
        EXPECT_EQ(usage.status, 0);
        size_t lineStart = usage.out.find('\n') + 1;  // after the banner
        EXPECT_EQ(usage.out.substr(lineStart, usage.out.find('\n', lineStart) - lineStart),
                  c.usageFirstLine);

        ToolRun refused = runCase(c, {"-v4", "song.zmd"}, dir);
        EXPECT_EQ(refused.status, 11);
        EXPECT_EQ(refused.err, c.vSwitchError);

        ToolRun converted = runCase(c, {"song.zmd"}, dir);
        ASSERT_EQ(converted.status, 0) << converted.err;
        size_t title = converted.out.find("TITLE:");
        ASSERT_NE(title, std::string::npos) << converted.out;
        EXPECT_EQ(converted.out.compare(title, c.title.size() + c.bendRemarkStart.size(),
                                        c.title + c.bendRemarkStart),
                  0)
            << converted.out;

        // A file name keeps the bytes typed (here UTF-8) in every encoding.
        ToolRun missing = runCase(c, {"\xE3\x81\x82.zmd"}, dir);
        EXPECT_EQ(missing.status, 1);
        EXPECT_EQ(missing.err, "\xE3\x81\x82.zmd\tError: file not found.\n");
    }
}

// Under a Shift-JIS locale the whole usage text is the historic bytes; under
// English the whole translation, with the banner's β in UTF-8, and spelt out
// in ASCII under C.
TEST(TerminalTexts, TheWholeUsageTextIsTheHistoricOneOrItsTranslation) {
    TempDir dir;
    ToolRun historic = runIn({"LC_ALL=ja_JP.SJIS"}, {"-?"}, dir);
    EXPECT_EQ(historic.status, 0);
    EXPECT_EQ(historic.out, std::string(texts::banner.ja) + joinedUsage(false));
    ToolRun english = runIn({"LANG=en_US.UTF-8"}, {}, dir);
    EXPECT_EQ(english.status, 0);
    EXPECT_EQ(english.out, "tovo v1.01 (Ovil v3β), by Q.Ximt.\n" + joinedUsage(true));
    ToolRun ascii = runIn({"LC_ALL=C"}, {}, dir);
    EXPECT_EQ(ascii.status, 0);
    EXPECT_EQ(ascii.out, "tovo v1.01 (Ovil v3beta), by Q.Ximt.\n" + joinedUsage(true));
}

TEST(TerminalTexts, TheErrorFileFollowsTheConsolesEncoding) {
    TempDir dir;
    dir.write("song.zmd", {'n', 'o', ' ', 's', 'o', 'n', 'g', '\n'});
    ToolRun run = runIn({"LC_ALL=ja_JP.UTF-8"}, {"-e", "errors.txt", "song.zmd"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFileBytes(dir.path() + "/errors.txt"), "song.zmd: ZMDファイルではありません。\n");
}

TEST(TerminalTexts, HelpAndVersionPrintOnTheStandardOutputAndEndWithZero) {
    TempDir dir;
    ToolRun help = runIn({"LANG=en_US.UTF-8"}, {"--help"}, dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, texts::longHelp.en);  // ASCII: the same bytes in UTF-8
    for (const char* item :
         {"-lN",       "-fN",       "-xN",        "-tN",     "-vN",           "-u ",
          "-r ",       "-i, -iN",   "-s ",        "-pLIST",  "-mLIST",        "-o NAME",
          "-c ",       "-e NAME",   "-h1",        "-?",      "--out-dir=DIR", "--help",
          "--version", "default 2", "default 20", "-pa1-a4", ".MID",          "Examples:"}) {
        EXPECT_NE(help.out.find(item), std::string::npos) << item;
    }
    ToolRun historic = runIn({"LC_ALL=ja_JP.SJIS"}, {"-l3", "--help", "song.zmd"}, dir);
    EXPECT_EQ(historic.status, 0);
    EXPECT_EQ(historic.out, texts::longHelp.ja);

    ToolRun version = runIn({"LC_ALL=en_US.UTF-8"}, {"--version"}, dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(version.out.rfind("tovo 1.01 (Ovil v3β), by Q.Ximt.\n", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("Standard MIDI Files"), std::string::npos);
}

// The song exists in the directory, so the missing song.MID at the end is due to the refusal and
// not to a lack of input.
TEST(TerminalTexts, OtherLongOptionsAreRefusedByName) {
    TempDir dir;
    dir.write("song.zmd", soundSong());
    // The message names the option without its value: --loops=3 is reported as --loops. An
    // --out-dir= with nothing after the sign is refused too, and does not take the next word,
    // song.zmd, as its directory.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--frobnicate", "song.zmd"}, "Error: --frobnicate: no such option (see tovo --help).\n"},
        {{"song.zmd", "--loops=3"}, "Error: --loops: no such option (see tovo --help).\n"},
        {{"--out-dir"}, "Error: --out-dir: no directory specified.\n"},
        {{"--out-dir=", "song.zmd"}, "Error: --out-dir: no directory specified.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ToolRun run = runIn({"LANG=en_US.UTF-8"}, c.args, dir);
        EXPECT_EQ(run.status, 7);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fileExists(dir.path() + "/song.MID"));
    }
}

// Each song comes out as a run of its own would write it; a failing one is
// reported for itself and the others go on; the status is the first failure's.
TEST(TerminalTexts, OutDirConvertsEverySongAsIfAloneAndGoesOnPastAFailure) {
    TempDir dir;
    dir.write("a.zmd", titledSong());
    ZmdBuilder other;
    other.header.magic = "ZmuSic";
    dir.write("broken.zmd", other.build());
    dir.write("c.ZMD", soundSong());  // found as "c", with the extension added
    ASSERT_EQ(runIn({}, {"-l3", "-i0", "a.zmd"}, dir).status, 0);
    ASSERT_EQ(runIn({}, {"-l3", "-i0", "c"}, dir).status, 0);
    TempDir out;

    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"--out-dir=" + out.path()},
          std::vector<std::string>{"--out-dir", out.path()}}) {
        std::vector<std::string> args{"-l3", "-i0"};
        args.insert(args.end(), form.begin(), form.end());
        for (const char* song : {"a.zmd", "broken.zmd", "missing", "c"}) args.push_back(song);
        ToolRun run = runIn({"LANG=en_US.UTF-8"}, args, dir);
        EXPECT_EQ(run.status, 2);  // broken.zmd's, the first failure
        EXPECT_EQ(outDirSongLines(run.out), "a.zmd: wrote " + out.path() + "/a.MID.\n" +
                                                "broken.zmd: not converted (status 2).\n" +
                                                "missing: not converted (status 1).\n" +
                                                "c: wrote " + out.path() + "/c.MID.\n");
        EXPECT_EQ(run.err, "broken.zmd: not a ZMD file.\nmissing\tError: file not found.\n");
        EXPECT_EQ(readFileBytes(out.path() + "/a.MID"), readFileBytes(dir.path() + "/a.MID"));
        EXPECT_EQ(readFileBytes(out.path() + "/c.MID"), readFileBytes(dir.path() + "/c.MID"));
        EXPECT_FALSE(fileExists(out.path() + "/broken.MID"));
    }

    ToolRun allGood = runIn({}, {"--out-dir", out.path(), "c", "a.zmd"}, dir);
    EXPECT_EQ(allGood.status, 0);
    ToolRun withO = runIn({"LANG=en_US.UTF-8"}, {"--out-dir", out.path(), "-o", "x", "c"}, dir);
    EXPECT_EQ(withO.status, 7);
    EXPECT_EQ(withO.err, "Error: --out-dir cannot be used with -o or -c.\n");
}

TEST(TerminalTexts, AnOutputNameEndingInMidIsKeptAndTheWrittenFileIsNamed) {
    const struct {
        std::string given;
        std::string written;
    } cases[] = {
        {"x.mid", "x.mid"}, {"Tune.MiD", "Tune.MiD"}, {"x.smf", "x.MID"},
        {"x", "x.MID"},     {"x.midi", "x.MID"},      {"mid", "mid.MID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TempDir dir;
        dir.write("song.zmd", soundSong());
        ToolRun run = runIn({"LC_ALL=en_US.UTF-8"}, {"-o", c.given, "song.zmd"}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        SmfFile file;
        std::string bytes = readFileBytes(dir.path() + "/" + c.written);
        EXPECT_EQ(readSmf(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "");
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
                  "Wrote " + c.written + ".\n");
    }
    TempDir dir;
    dir.write("song.zmd", soundSong());
    ToolRun piped = runIn({"LC_ALL=en_US.UTF-8"}, {"-c", "song.zmd"}, dir);
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err.find("Wrote"), std::string::npos);
    ToolRun historic = runIn({"LC_ALL=ja_JP.SJIS"}, {"song.zmd"}, dir);
    EXPECT_EQ(historic.out.substr(historic.out.rfind('\n', historic.out.size() - 2) + 1),
              "song.MID \x82\xF0\x8F\x91\x82\xAB\x8Fo\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n");
}

// Which of the command's streams are the terminal; another goes nowhere.
enum class OnTerminal { standardOutput, errorStream, both };

// Runs the command with one stream on a terminal (a pseudo-terminal) and
// returns what the terminal received.
std::string terminalOutput(const std::vector<std::string>& args, const std::string& directory,
                           OnTerminal which = OnTerminal::standardOutput) {
    std::vector<std::string> environment = toolEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string binary = TOVO_BINARY;
    std::vector<std::string> words = args;
    std::vector<char*> argv{binary.data()};
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child == 0) {
        int none = open("/dev/null", O_WRONLY);
        if (chdir(directory.c_str()) != 0 || none < 0) _exit(126);
        if (which != OnTerminal::both) dup2(none, which == OnTerminal::standardOutput ? 2 : 1);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (child < 0) return "<no pseudo-terminal>";
    std::string received;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) break;  // EIO once the command has ended
        received.append(buffer, static_cast<size_t>(got));
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    return received;
}

// A run that fails after the title leaves the title's line open; on a
// terminal the line is ended before the program exits, elsewhere the bytes
// stay as they always were.
TEST(TerminalTexts, ALineLeftOpenIsEndedOnATerminalOnly) {
    ZmdBuilder b;
    b.common().bytes({0x40}).text("Open").bytes({0x00}).end();
    b.track().bytes({0x3C, 48, 40, 100, 0x3C, 48, 40, 100}).end();
    std::vector<uint8_t> image = b.build();
    image.resize(image.size() - 4);  // the track's last bytes lie beyond the end
    TempDir dir;
    dir.write("song.zmd", image);

    ToolRun piped = runTool({"song.zmd"}, dir.path());
    EXPECT_EQ(piped.status, 13) << piped.err;
    ASSERT_GE(piped.out.size(), 10u);
    EXPECT_EQ(piped.out.substr(piped.out.size() - 10), "TITLE:Open");

    std::string onTerminal = terminalOutput({"song.zmd"}, dir.path());
    // The terminal turns each line end into CR LF.
    ASSERT_GE(onTerminal.size(), 12u) << onTerminal;
    EXPECT_EQ(onTerminal.substr(onTerminal.size() - 12), "TITLE:Open\r\n");
    // With the error stream on the terminal too, the failure starts a line.
    std::string both = terminalOutput({"song.zmd"}, dir.path(), OnTerminal::both);
    EXPECT_NE(both.find("TITLE:Open\r\nError: "), std::string::npos) << both;
    EXPECT_EQ(both.substr(both.size() - 2), "\r\n");
}

// With -c the title and remarks go to the error stream: there too a line
// left open is ended on a terminal, after a conversion and before a failure.
TEST(TerminalTexts, WithSwitchCALineLeftOpenOnTheErrorStreamIsEnded) {
    ZmdBuilder b;
    b.common().bytes({0x40}).text("Open").bytes({0x00}).end();
    b.track().bytes({0x3C, 48, 40, 100}).end();
    std::vector<uint8_t> whole = b.build();
    std::vector<uint8_t> cut = whole;
    cut.resize(cut.size() - 4);  // the track's last bytes lie beyond the end
    TempDir dir;
    dir.write("whole.zmd", whole);
    dir.write("cut.zmd", cut);

    ToolRun piped = runTool({"-c", "whole.zmd"}, dir.path());
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, std::string(texts::banner.ja) + "TITLE:Open");

    std::string converted =
        terminalOutput({"-c", "whole.zmd"}, dir.path(), OnTerminal::errorStream);
    ASSERT_GE(converted.size(), 12u) << converted;
    EXPECT_EQ(converted.substr(converted.size() - 12), "TITLE:Open\r\n");
    std::string failed = terminalOutput({"-c", "cut.zmd"}, dir.path(), OnTerminal::errorStream);
    EXPECT_NE(failed.find("TITLE:Open\r\nError: "), std::string::npos) << failed;
    EXPECT_EQ(failed.substr(failed.size() - 2), "\r\n");
}

// Text of the song reaches the terminal as text: a title that would set the
// window title, clear the screen and rewrite the line shows those bytes
// escaped, in the historic bytes (C), in Shift-JIS and in UTF-8 alike, and a
// title of megabytes prints 256 characters; the MIDI file keeps the bytes.
TEST(TerminalTexts, SongTextCannotSteerTheTerminal) {
    const std::string hostile = "\x1B]0;owned\x07\x1B[2J\rX\b\x7F";
    const std::string shown = "TITLE:^[]0;owned^G^[[2J^MX^H^?";
    std::string huge(4 << 20, 'a');
    ZmdBuilder first;
    first.common().bytes({0x40}).text(hostile).bytes({0x00}).end();
    first.track().bytes({0x3C, 48, 40, 100}).end();
    ZmdBuilder second;
    second.common().bytes({0x40}).text(huge).bytes({0x00}).end();
    second.track().bytes({0x3C, 48, 40, 100}).end();
    TempDir dir;
    dir.write("hostile.zmd", first.build());
    dir.write("huge.zmd", second.build());
    for (const std::vector<std::string>& locale :
         {std::vector<std::string>{"LC_ALL=C"}, std::vector<std::string>{"LC_ALL=ja_JP.SJIS"},
          std::vector<std::string>{"LC_ALL=en_US.UTF-8"}}) {
        SCOPED_TRACE(locale[0]);
        ToolRun run = runIn(locale, {"hostile.zmd"}, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(shown), std::string::npos) << run.out;
        for (char byte : run.out + run.err) {
            auto code = static_cast<unsigned char>(byte);
            EXPECT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7F)) << static_cast<int>(code);
        }
        std::string smf = readFileBytes(dir.path() + "/hostile.MID");
        SmfFile file = parseSmf(std::vector<uint8_t>(smf.begin(), smf.end()));
        std::vector<uint8_t> title = metaEvents(file.tracks[0], 0x03).at(0).payload();
        EXPECT_EQ(std::string(title.begin(), title.end()), hostile);

        ToolRun large = runIn(locale, {"huge.zmd"}, dir);
        ASSERT_EQ(large.status, 0) << large.err;
        EXPECT_NE(large.out.find("TITLE:" + std::string(256, 'a')), std::string::npos);
        EXPECT_EQ(large.out.find(std::string(257, 'a')), std::string::npos);
        EXPECT_LT(large.out.size(), 1024u);
    }
}

}  // namespace
