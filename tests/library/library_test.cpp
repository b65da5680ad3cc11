// The library as others call it: options in, a result out, nothing thrown,
// and conversions in two threads at once giving the bytes they give one
// after the other.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/real_songs.h"
#include "support/stress_song.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

namespace {

// Runs tovo::convert on whole songs and compares its results with three references: an in-process
// run with command-line switches, fixed failure statuses, and its own results from one thread. The
// thread test takes its songs from this list, which holds at least two entries even when no real
// songs are found. It converts them one by one first, then again in both threads, and matches the
// results by song position.
std::vector<std::vector<uint8_t>> songsToConvert() {
    std::vector<std::vector<uint8_t>> songs;
    songs.push_back(readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd"));
    // Every modulation running, the random shape among them.
    songs.push_back(stress_song::build(4, 2000, stress_song::kDense));
    for (const auto& path : realSongs(TOVO_SHARED_ZMD_DIR)) songs.push_back(readBinaryFile(path));
    return songs;
}

TEST(Library, ConvertsAsTheCommandLineWould) {
    std::vector<uint8_t> song =
        readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    tovo::Options options;
    options.loopPasses = 3;
    options.initCodes = tovo::InitCodes::bendRange;
    tovo::Result result = tovo::convert(song, options);
    ASSERT_EQ(result.status, 0) << result.err;
    ConversionRun run = convertInProcess(song, {"-l3", "-i0"});
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(result.smf, run.smf);
    EXPECT_EQ(result.out, run.out);
}

TEST(Library, FailuresComeBackAsAStatusAndAMessage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int status;
    };
    ZmdBuilder broken;
    broken.track()
        .bytes({kCmdArmFlagIfAny})
        .u32(0x7FFFFFF0)
        .end();  // a reference far outside the file
    const Case cases[] = {
        {"not a ZMD file", {'M', 'T', 'h', 'd'}, 2},
        {"empty", {}, 2},
        {"a jump outside the file", broken.build(), 13},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        tovo::Result result = tovo::convert(test.bytes, {}, "bad.zmd");
        EXPECT_EQ(result.status, test.status);
        EXPECT_TRUE(result.smf.empty());
        EXPECT_FALSE(result.err.empty());
    }
}

// The texts come in English and UTF-8 unless the caller asks otherwise;
// cp932 gives the command's historic bytes, ascii shows the title's bytes as
// escapes. The name given passes as its bytes stand (here UTF-8), with its
// control characters made visible. The UTF-8 forms are written out here, not
// derived from the program's tables.
TEST(Library, TextsAreEnglishUtf8UnlessAskedForShiftJisOrAscii) {
    ZmdBuilder titled;
    // 曲 (8B C8) and a halfwidth カ (B6), then a bend, for the bend remark.
    titled.common().bytes({0x40}).text("\x8B\xC8\xB6").bytes({0x00}).end();
    titled.track().bytes({kCmdDetune, 0x00, 0x40, 0x3C, 4, 2, 0x64, kCmdDetune, 0x00, 0x20}).end();
    const std::vector<uint8_t> song = titled.build();
    const std::vector<uint8_t> notASong{'n', 'o', ' ', 's', 'o', 'n', 'g'};
    const std::string name = "\xE3\x81\x82\x1B.zmd";  // あ and an ESC
    const std::string shownName = "\xE3\x81\x82^[.zmd";
    const struct {
        const char* what;
        tovo::Language language;
        tovo::TextEncoding encoding;
        std::string outStart;  // the title and the bend remark's first words
        std::string refusal;   // the refusal of notASong, after the name
    } cases[] = {
        {"the defaults", tovo::Options{}.language, tovo::Options{}.textEncoding,
         "TITLE:曲ｶ\nThe pitch bends assume", ": not a ZMD file.\n"},
        {"Japanese in UTF-8", tovo::Language::japanese, tovo::TextEncoding::utf8,
         "TITLE:曲ｶ\nピッチベンド", ": ZMDファイルではありません。\n"},
        {"Japanese in cp932", tovo::Language::japanese, tovo::TextEncoding::cp932,
         "TITLE:\x8B\xC8\xB6\n\x83s\x83"
         "b\x83`",
         ": ZMD\x83t\x83@\x83"
         "C\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81"
         "B\n"},
        {"English in ASCII", tovo::Language::english, tovo::TextEncoding::ascii,
         "TITLE:\\x8B\\xC8\\xB6\nThe pitch bends assume", ": not a ZMD file.\n"},
        {"Japanese in ASCII: the tool's own characters as ?", tovo::Language::japanese,
         tovo::TextEncoding::ascii, "TITLE:\\x8B\\xC8\\xB6\n??????", ": ZMD????????????\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tovo::Options options;
        options.language = c.language;
        options.textEncoding = c.encoding;
        tovo::Result converted = tovo::convert(song, options, name);
        ASSERT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out.substr(0, c.outStart.size()), c.outStart) << converted.out;
        tovo::Result refused = tovo::convert(notASong, options, name);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, shownName + c.refusal);
    }
    EXPECT_EQ(tovo::Options{}.language, tovo::Language::english);
    EXPECT_EQ(tovo::Options{}.textEncoding, tovo::TextEncoding::utf8);
}

// Options the command's switches refuse, or can never give, end the
// conversion as the command ends: status 11 and the command's message (the
// switches beside each case give the same refusal on the command line).
TEST(Library, RefusesOptionsAsTheCommandRefusesItsSwitches) {
    std::vector<uint8_t> song =
        readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    struct Case {
        const char* name;
        void (*set)(tovo::Options&);
        std::vector<std::string>
            switches;         // the command line refused alike; empty: none can say it
        const char* message;  // a part of the message
    };
    const Case cases[] = {
        {"zmsVersion 9",
         [](tovo::Options& o) { o.zmsVersion = static_cast<tovo::ZmsVersion>(9); },
         {"-v9"},
         "-V"},
        {"zmsVersion 4",
         [](tovo::Options& o) { o.zmsVersion = static_cast<tovo::ZmsVersion>(4); },
         {"-v4"},
         "-V"},
        {"timer 7", [](tovo::Options& o) { o.timer = static_cast<tovo::Timer>(7); }, {"-t7"}, "-T"},
        {"timer 3", [](tovo::Options& o) { o.timer = static_cast<tovo::Timer>(3); }, {"-t3"}, "-T"},
        {"timer -1", [](tovo::Options& o) { o.timer = static_cast<tovo::Timer>(-1); }, {}, "-T"},
        {"exclusiveSpacing -2", [](tovo::Options& o) { o.exclusiveSpacing = -2; }, {"-x"}, "-X"},
        {"keyOffSuppress INT_MIN",
         [](tovo::Options& o) { o.keyOffSuppress = INT32_MIN; },
         {},
         "keyOffSuppress (-r)=-2147483648"},
        {"loopMode 3",
         [](tovo::Options& o) { o.loopMode = static_cast<tovo::LoopMode>(3); },
         {},
         "loopMode (-l)=3"},
        {"loopPasses 0 repeated",
         [](tovo::Options& o) { o.loopPasses = 0; },
         {},
         "loopPasses (-l)=0"},
        {"loopPasses -2 repeated",
         [](tovo::Options& o) { o.loopPasses = -2; },
         {},
         "loopPasses (-l)=-2"},
        {"fadeSpeed -3", [](tovo::Options& o) { o.fadeSpeed = -3; }, {}, "fadeSpeed (-f)=-3"},
        {"initCodes 3",
         [](tovo::Options& o) { o.initCodes = static_cast<tovo::InitCodes>(3); },
         {},
         "initCodes (-i)=3"},
        {"initCodes -1",
         [](tovo::Options& o) { o.initCodes = static_cast<tovo::InitCodes>(-1); },
         {},
         "initCodes (-i)=-1"},
        {"initSpacing -1 with all",
         [](tovo::Options& o) {
             o.initCodes = tovo::InitCodes::all;
             o.initSpacing = -1;
         },
         {},
         "initSpacing (-i)=-1"},
        {"language 7",
         [](tovo::Options& o) { o.language = static_cast<tovo::Language>(7); },
         {},
         "language=7"},
        {"textEncoding 3",
         [](tovo::Options& o) { o.textEncoding = static_cast<tovo::TextEncoding>(3); },
         {},
         "textEncoding=3"},
        {"channel mask 2", [](tovo::Options& o) { o.channelMask[5] = 2; }, {}, "channelMask=2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tovo::Options options;
        options.language = tovo::Language::english;
        k.set(options);
        tovo::Result result = tovo::convert(song, options);
        EXPECT_EQ(result.status, 11);
        EXPECT_TRUE(result.smf.empty());
        EXPECT_NE(result.err.find(k.message), std::string::npos) << result.err;
        if (!k.switches.empty()) {
            tovo::Options japanese;  // the command's historic bytes
            japanese.language = tovo::Language::japanese;
            japanese.textEncoding = tovo::TextEncoding::cp932;
            k.set(japanese);
            ConversionRun run = convertInProcess(song, k.switches);
            EXPECT_EQ(run.status, 11);
            EXPECT_EQ(tovo::convert(song, japanese).err, run.message);
        }
    }
}

// What the switches can give is taken: every loop mode and form of -i (a
// count beside a mode that does not read it left alone), -f without a
// number, -r of any number, both languages, the largest numbers.
TEST(Library, TakesEveryValueTheSwitchesGive) {
    std::vector<uint8_t> song =
        readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    const std::function<void(tovo::Options&)> sets[] = {
        [](tovo::Options& o) { o.loopPasses = INT32_MAX; },
        [](tovo::Options& o) {
            o.loopMode = tovo::LoopMode::marked;
            o.loopPasses = 0;
        },
        [](tovo::Options& o) {
            o.loopMode = tovo::LoopMode::dropped;
            o.loopPasses = -2;
        },
        [](tovo::Options& o) { o.fadeSpeed = -2; },
        [](tovo::Options& o) { o.keyOffSuppress = INT32_MAX; },
        [](tovo::Options& o) { o.initCodes = tovo::InitCodes::all; },
        [](tovo::Options& o) {
            o.initCodes = tovo::InitCodes::bendRange;
            o.initSpacing = -1;
        },
        [](tovo::Options& o) { o.initSpacing = -1; },
        [](tovo::Options& o) {
            o.zmsVersion = tovo::ZmsVersion::v2;
            o.timer = tovo::Timer::fmTimerA;
        },
        [](tovo::Options& o) {
            o.exclusiveSpacing = 0;
            o.language = tovo::Language::english;
        },
        [](tovo::Options& o) { o.channelMask.fill(0); },
    };
    for (size_t k = 0; k < std::size(sets); ++k) {
        tovo::Options options;
        sets[k](options);
        tovo::Result result = tovo::convert(song, options);
        EXPECT_EQ(result.status, 0) << k << ": " << result.err;
    }
}

// Each form of -l, -i, -t and -v as the typed options give it: the bytes and
// texts of the command with the switch, and other bytes than the defaults
// give (but for -l alone, which is the default). The song has a timer value
// (which each timer reads otherwise), a note of step 1 (a tie as version 2
// plays it) and a [do]..[loop] section.
TEST(Library, TypedOptionsGiveTheBytesOfTheirSwitches) {
    ZmdBuilder b;
    b.track()
        .bytes({kCmdTimerValue, 0x00, 200})
        .bytes({0x3C, 1, 1, 0x64, 0x3C, 4, 2, 0x64})
        .bytes({kCmdDebug, 0x01, 0x00, 0x40, 10, 2, 0x64, kCmdLoop, 0, 0, 0, 0})
        .bytes({0x43, 4, 2, 0x64})
        .end();
    const std::vector<uint8_t> song = b.build();
    struct Case {
        std::vector<std::string> switches;
        void (*set)(tovo::Options&);
        bool asTheDefaults = false;
    };
    using tovo::InitCodes;
    using tovo::LoopMode;
    const Case cases[] = {
        {{"-l0"}, [](tovo::Options& o) { o.loopMode = LoopMode::dropped; }},
        {{"-l256"}, [](tovo::Options& o) { o.loopMode = LoopMode::marked; }},
        {{"-l1"}, [](tovo::Options& o) { o.loopPasses = 1; }},
        {{"-l300"}, [](tovo::Options& o) { o.loopPasses = 300; }},
        {{"-l"}, [](tovo::Options& o) { o.loopPasses = 2; }, true},
        {{"-i0"}, [](tovo::Options& o) { o.initCodes = InitCodes::bendRange; }},
        {{"-i"}, [](tovo::Options& o) { o.initCodes = InitCodes::all; }},
        {{"-i7"},
         [](tovo::Options& o) {
             o.initCodes = InitCodes::all;
             o.initSpacing = 7;
         }},
        {{"-l256", "-i7"},
         [](tovo::Options& o) {
             o.loopMode = LoopMode::marked;
             o.initCodes = InitCodes::all;
             o.initSpacing = 7;
         }},
        {{"-t1"}, [](tovo::Options& o) { o.timer = tovo::Timer::fmTimerB; }},
        {{"-t2"}, [](tovo::Options& o) { o.timer = tovo::Timer::fmTimerA; }},
        {{"-v2"},
         [](tovo::Options& o) {
             o.zmsVersion = tovo::ZmsVersion::v2;
             o.timer = tovo::Timer::fmTimerB;
         }},
        {{"-v2", "-t0"}, [](tovo::Options& o) { o.zmsVersion = tovo::ZmsVersion::v2; }},
    };
    tovo::Options japanese;  // the texts as the command prints them
    japanese.language = tovo::Language::japanese;
    japanese.textEncoding = tovo::TextEncoding::cp932;
    tovo::Result defaults = tovo::convert(song, japanese);
    ASSERT_EQ(defaults.status, 0) << defaults.err;
    for (const Case& k : cases) {
        std::string shown;
        for (const std::string& s : k.switches) shown += s + " ";
        SCOPED_TRACE(shown);
        tovo::Options options = japanese;
        k.set(options);
        tovo::Result result = tovo::convert(song, options);
        ConversionRun run = convertInProcess(song, k.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.smf, run.smf);
        // The command prints its mode notices (-v2, -t1) before the conversion's texts.
        ASSERT_GE(run.out.size(), result.out.size());
        EXPECT_EQ(run.out.substr(run.out.size() - result.out.size()), result.out) << run.out;
        EXPECT_EQ(result.smf == defaults.smf, k.asTheDefaults);
    }
}

TEST(Library, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
    const std::vector<std::vector<uint8_t>> songs = songsToConvert();
    std::vector<tovo::Result> alone;
    for (const auto& song : songs) alone.push_back(tovo::convert(song));

    // Both inner vectors exist before the threads start. Each thread appends only to its own, so
    // no lock is needed.
    std::vector<std::vector<tovo::Result>> together(2);
    auto work = [&](size_t t) {
        // The two threads take the songs in opposite orders.
        for (size_t k = 0; k < songs.size(); ++k) {
            // With three songs, thread 0 takes 0, 1, 2 and thread 1 takes 2, 1, 0.
            size_t s = t == 0 ? k : songs.size() - 1 - k;
            together[t].push_back(tovo::convert(songs[s]));
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    // Both joins must come before the results are read, and before the thread objects are
    // destroyed.
    first.join();
    second.join();
    for (size_t k = 0; k < songs.size(); ++k) {
        SCOPED_TRACE(k);
        const tovo::Result& a = together[0][k];
        // Undoes the reversed order: of three songs, song 0 is thread 1's result 2.
        const tovo::Result& b = together[1][songs.size() - 1 - k];
        EXPECT_EQ(a.status, alone[k].status);
        EXPECT_EQ(a.smf, alone[k].smf);
        EXPECT_EQ(b.smf, alone[k].smf);
        EXPECT_EQ(a.out, alone[k].out);
        EXPECT_EQ(b.out, alone[k].out);
    }
}

}  // namespace
