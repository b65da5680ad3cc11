// tovo --info: a look inside songs without converting them. The report as a
// reader sees it in English, Japanese UTF-8 and the historic Shift-JIS bytes;
// --json as JSON Lines that a JSON parser reads, with nothing else on the
// standard output; failures of single songs as the run's status; and the
// combinations that make no sense refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/real_songs.h"
#include "support/run_tool.h"
#include "support/track_commands.h"
#include "support/zmd_builder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEnglish = {"LC_ALL=en_US.UTF-8"};

using namespace track_commands;

// A titled song with two FM voices, @5 "Bell" (connection 4) and @201
// without a name: an FM track with @5 and a [do]..[loop] section, a MIDI
// track on port A channel 10 with a name.
std::vector<uint8_t> titledSong(const std::string& title) {
    ZmdBuilder b;
    ZmdVoiceRecord bell{.number = 4, .af = 2 * 8 + 4, .name = "Bell"};
    ZmdVoiceRecord organ{.number = 200, .af = 7};
    b.common().bytes({0x40}).text(title).bytes({0x00}).voice(bell).voice(organ).end();
    b.track({.portWord = 0x0000, .channel = 0})
        .bytes(cat({program(4),
                    note(60, 48, 48),
                    {kCmdDebug, 0x01, 0x00},  // [do]
                    note(62, 48, 48),
                    note(64, 48, 48),
                    {kCmdLoop, 0, 0, 0, 0}}))
        .end();
    b.track({.portWord = 0x8000, .channel = 9, .comment = std::string("Kit")})
        .bytes(cat({note(36, 48, 48), note(38, 48, 48), note(36, 48, 48)}))
        .end();
    return b.build();
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

ToolRun runWith(const std::vector<std::string>& locale, const std::vector<std::string>& args,
                const std::string& dir) {
    ToolOptions options;
    options.locale = locale;
    return runTool(args, dir, options);
}

TEST(InfoCommand, DescribesTheSongWithoutWritingAFile) {
    TempDir dir;
    dir.write("song.zmd", titledSong("Tune\x1B[2J"));
    ToolRun run = runWith(kEnglish, {"--info", "song.zmd"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The default conversion plays the section twice and fades out; one pass
    // is 144 ticks at 120 BPM and the tick in which the song ends. The
    // title's escape is shown, never sent.
    const std::string expectedStart =
        "song.zmd\n"
        "  Title: Tune^[[2J\n";
    EXPECT_EQ(run.out.substr(0, expectedStart.size()), expectedStart) << run.out;
    EXPECT_NE(run.out.find("  One pass: 1.51 s (145 ticks)\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  Tempo: 120.00 BPM\n"), std::string::npos);
    EXPECT_NE(run.out.find("  Loop: 0.50 s to 1.50 s (ticks 48 to 144 of one pass)\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("  Tracks: 2\n"), std::string::npos);
    EXPECT_NE(run.out.find("  @5  loop 48-144\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      2  MIDI A10        3 notes  \"Kit\"\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  FM voices: 2\n"
                           "    @5     program     4  connection 4  \"Bell\"\n"
                           "    @201   program   200  connection 7\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("tovo v1.01"), std::string::npos) << "no banner";
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"song.zmd"});
}

TEST(InfoCommand, JapaneseInUtf8AndTheHistoricShiftJisBytes) {
    TempDir dir;
    // "曲" in cp932.
    dir.write("song.zmd", titledSong("\x8B\xC8"));
    ToolRun utf8 = runWith({"LC_ALL=ja_JP.UTF-8"}, {"--info", "song.zmd"}, dir.path());
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_NE(utf8.out.find("  タイトル: 曲\n"), std::string::npos) << utf8.out;
    EXPECT_NE(utf8.out.find("  トラック: 2\n"), std::string::npos);
    EXPECT_NE(utf8.out.find("  FM音色: 2\n"
                            "    @5     プログラム     4  接続 4  \"Bell\"\n"),
              std::string::npos)
        << utf8.out;
    ToolRun sjis = runWith({"LC_ALL=ja_JP.SJIS"}, {"--info", "song.zmd"}, dir.path());
    ASSERT_EQ(sjis.status, 0) << sjis.err;
    // タイトル: 曲, トラック: 2, as cp932 bytes.
    EXPECT_NE(sjis.out.find("  \x83^\x83"
                            "C\x83g\x83\x8B: \x8B\xC8\n"),
              std::string::npos)
        << sjis.out;
    EXPECT_NE(sjis.out.find("  \x83g\x83\x89\x83"
                            "b\x83N: 2\n"),
              std::string::npos);
    // FM音色: 2
    EXPECT_NE(sjis.out.find("  FM\x89\xB9\x90\x46: 2\n"), std::string::npos) << sjis.out;
}

bool havePython() {
    return std::system("python3 -c '' >/dev/null 2>&1") == 0;
}

// Runs a Python script over the file of JSON lines and returns what it printed.
std::string python(const TempDir& dir, const std::string& script, const std::string& lines) {
    const std::string data = dir.write("lines.json", {lines.begin(), lines.end()});
    const std::string code = dir.write("check.py", {script.begin(), script.end()});
    const std::string out = dir.path() + "/python.out";
    int status = std::system(("python3 " + code + " " + data + " > " + out + " 2>&1").c_str());
    std::string printed = readFileBytes(out);
    return status == 0 ? printed : "python failed: " + printed;
}

TEST(InfoCommand, JsonLinesHoldEverySongAndNothingElse) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed: no JSON parser to check with";
    TempDir dir;
    // "曲" and a bell in the title; a broken file; a name that is no file.
    dir.write("good.zmd", titledSong("\x8B\xC8\x07\"q\""));
    dir.write("broken.zmd", {0x1A, 'N', 'o', 't', 'Z', 'm', 'd'});
    // -v2 prints a notice for the standard output: with --json it goes to
    // the error stream.
    ToolRun run = runWith(
        kEnglish, {"-v2", "--info", "--json", "good.zmd", "missing", "broken.zmd"}, dir.path());
    EXPECT_EQ(run.status, 1) << "the status of the first song that failed";
    EXPECT_NE(run.err.find("V2"), std::string::npos) << run.err;
    const std::string script =
        "import json, sys\n"
        "songs = [json.loads(line) for line in open(sys.argv[1], encoding='utf-8')]\n"
        "print(len(songs))\n"
        "s = songs[0]\n"
        "print(s['song'], s['status'], repr(s['title']), s['division'], s['onePass'])\n"
        "print(s['tempo'], s['loop'])\n"
        "for t in s['tracks']:\n"
        "    notes = t['notes'] if t['source'] != 'FM' else t['notes'] > 3\n"
        "    print(t['track'], t['source'], t['port'], t['channel'], t['name'], notes,\n"
        "          t['programs'], t['loop'] and (t['loop']['startTick'], t['loop']['endTick']))\n"
        "print(s['voices'], s['voiceRecords'])\n"
        "print(s['remarks'])\n"
        "for s in songs[1:]:\n"
        "    print(s['song'], s['status'], 'error' in s and bool(s['error']))\n";
    const std::string printed = python(dir, script, run.out);
    EXPECT_EQ(printed,
              "3\n"
              "good.zmd 0 '曲\\x07\"q\"' 48 {'ticks': 145, 'seconds': 1.51}\n"
              "{'lowest': 120.0, 'highest': 120.0} {'startTick': 48, 'endTick': 144, "
              "'startSeconds': 0.5, 'endSeconds': 1.5}\n"
              "1 FM None 1 None True [{'program': 5, 'bankMsb': None, 'bankLsb': None}] (48, 144)\n"
              "2 MIDI A 10 Kit 3 [] None\n"
              "[{'number': 5, 'program': 4, 'name': 'Bell', 'connection': 4}, "
              "{'number': 201, 'program': 200, 'name': None, 'connection': 7}] 2\n"
              "[]\n"
              "missing 1 True\n"
              "broken.zmd 2 True\n")
        << run.out;
}

TEST(InfoCommand, ReadsTheStandardInputWithoutADestination) {
    TempDir dir;
    const std::string song = dir.write("song.zmd", titledSong("Tune"));
    ToolOptions options;
    options.locale = kEnglish;
    options.standardInputFile = song;
    ToolRun run = runTool({"--info", "-"}, dir.path(), options);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 18), "-\n  Title: Tune\n  ") << run.out;
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"song.zmd"});
}

TEST(InfoCommand, RefusesWhatCannotGoWithIt) {
    TempDir dir;
    dir.write("song.zmd", titledSong("Tune"));
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--json", "song.zmd"}, 7},
        {{"--info", "-o", "x.mid", "song.zmd"}, 7},
        {{"--info", "-c", "song.zmd"}, 7},
        {{"--info", "--out-dir=d", "song.zmd"}, 7},
        {{"--info"}, 1},
    };
    for (const Case& c : cases) {
        ToolRun run = runWith(kEnglish, c.args, dir.path());
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << c.args.back() << ": " << run.err;
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"song.zmd"});
    }
}

TEST(InfoCommand, EveryRealSongAsJson) {
    const auto songs = realSongs(TOVO_SHARED_ZMD_DIR);
    if (songs.empty()) GTEST_SKIP() << "no real songs in " << TOVO_SHARED_ZMD_DIR;
    if (!havePython()) GTEST_SKIP() << "python3 is not installed: no JSON parser to check with";
    TempDir dir;
    std::vector<std::string> args = {"--info", "--json"};
    for (const auto& song : songs) args.push_back(song.string());
    ToolRun run = runWith(kEnglish, args, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string script =
        "import json, sys\n"
        "for line in open(sys.argv[1], encoding='utf-8'):\n"
        "    s = json.loads(line)\n"
        "    print(s['song'].split('/')[-1], s['status'], len(s['tracks']),\n"
        "          round(s['onePass']['seconds']), len(s['voices']))\n";
    const std::string printed = python(dir, script, run.out);
    // One line per song, in the order given; the lengths of one pass are
    // those the collection's notes give (OSB ~98 s, KPT032 ~70 s).
    EXPECT_EQ(static_cast<size_t>(std::count(printed.begin(), printed.end(), '\n')), songs.size())
        << printed;
    // The voices: OSB defines 13, KPT032 10, the library VIP 200, CEL00 none.
    EXPECT_NE(printed.find("OSB.ZMD 0 8 99 13\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("KPT032.ZMD 0 8 71 10\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("VIP.ZMD 0 0 0 200\n"), std::string::npos) << printed;
    const size_t cel = printed.find("CEL00.ZMD 0 3 ");
    ASSERT_NE(cel, std::string::npos) << printed;
    const std::string celLine = printed.substr(cel, printed.find('\n', cel) - cel);
    EXPECT_EQ(celLine.substr(celLine.rfind(' ')), " 0") << celLine;
}

}  // namespace
