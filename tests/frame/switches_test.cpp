// The command line as the user types it: switch letters in either case, the
// channel lists of -p and -m, the names of -e and -o, the help texts and every
// refusal with its status and message.
#include "cli/switches.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"

namespace {

// What one parse leaves behind. The defaults describe a run that returned normally; status and
// message are filled only when a FatalError is caught. Usage and tips also end with status 0 and
// an empty message, so ended is what tells them from a normal return.
struct Outcome {
    bool ended = false;  // the run ended (usage, tips or a failure)
    int32_t status = 0;
    std::string message;  // the fatal message
    std::string out;
    std::string err;
};

// Builds a main-style argument vector with writable strings. The pointers aim into this object's
// own storage, so storage must not change after construction, and a copied Argv would still point
// at the strings of the one it was copied from.
struct Argv {
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    // The program name fills slot 0, so Argv({"-c"}) has an argc of 2 and the switches start at
    // index 1.
    explicit Argv(const std::vector<std::string>& args) : storage{"tovo"} {
        storage.insert(storage.end(), args.begin(), args.end());
        // Pointers are taken only after the insert, because growing the vector can move its
        // strings.
        for (std::string& arg : storage) pointers.push_back(arg.data());
        // The closing null follows the C convention that argv[argc] is null. argc() counts
        // storage, so the null is not included.
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
};

class Switches : public ::testing::Test {
  protected:
    // run() never clears the state itself, so values, names and channel masks from one command
    // line stay for the next. Loops over cases call this first to keep them independent.
    void resetSwitches() { switches = SwitchState{}; }
    // A fresh console, an -e file of the last one closed.
    void resetConsole() { console = std::make_unique<Console>(); }

    // Parses the command line and, when asked, applies the defaults, as the
    // driver does; the console texts are captured.
    Outcome run(const std::vector<std::string>& args, bool withDefaults = true) {
        Outcome outcome;
        // The console holds pointers to strings local to this call. They are set back to null
        // before the return, on the path of a normal parse as well as that of a caught FatalError.
        console->captureOut = &outcome.out;
        console->captureErr = &outcome.err;
        Argv line(args);
        try {
            // The parse writes straight into the fixture's state, so whatever was read before a
            // refusal can still be checked afterwards.
            parseArguments(switches, *console, line.argc(), line.argv());
            // The channel list tests pass false to look at the parse alone, before any default is
            // filled in.
            if (withDefaults) applySwitchDefaults(switches, *console);
        } catch (const FatalError& failure) {
            outcome.ended = true;
            outcome.status = failure.status;
            outcome.message = failure.message;
        }
        console->captureOut = nullptr;
        console->captureErr = nullptr;
        return outcome;
    }

    // Gives the mask as a set of indexes from 0 to 63. An index is 16 times the port plus the
    // channel less one, with port a as 0: b2 is 16 + 1 = 17 and d16 is 48 + 15 = 63.
    std::set<int> enabledChannels() const {
        std::set<int> enabled;
        for (int i = 0; i < 64; ++i) {
            if (switches.channelMask[static_cast<size_t>(i)] == 1) enabled.insert(i);
        }
        return enabled;
    }

    // GoogleTest builds a new fixture for each test, so a test starts with fresh switches and a
    // fresh console. Within one test both last across calls of run().
    SwitchState switches;
    std::unique_ptr<Console> console = std::make_unique<Console>();
};

// Builds the expected help from the program's own table. It holds the usage lines, an entry with a
// null ja, the tips lines and another such entry. The Japanese form is used, as in the other
// expected messages here.
std::string helpText(HelpText which) {
    size_t line = 0;
    if (which == HelpText::tips) {
        while (texts::helpLines[line].ja != nullptr) ++line;
        // Steps over the mark that closes the usage block; without this the loop below would stop
        // at once and the tips would be empty.
        ++line;
    }
    std::string text;
    for (; texts::helpLines[line].ja != nullptr; ++line)
        text += std::string(texts::helpLines[line].ja) + "\n";
    return text;
}

// The expected mask after -m. The arguments are indexes, not typed channel numbers: muting channel
// 3 is written as 2.
std::set<int> allChannelsExcept(std::initializer_list<int> muted) {
    std::set<int> enabled;
    for (int i = 0; i < 64; ++i) enabled.insert(i);
    for (int m : muted) enabled.erase(m);
    return enabled;
}

TEST_F(Switches, InitialTable) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        // -1 stands for a switch that was not given. Only l and v start with a real value, 2 and
        // 3.
        int32_t expected = letter == 'l' ? 2 : letter == 'v' ? 3 : -1;
        EXPECT_EQ(switches.value(letter), expected) << letter;
    }
    EXPECT_FALSE(switches.channelMaskSet);
    EXPECT_EQ(enabledChannels().size(), 64u);
    // Both set and value fold the letter's case, so a value stored under X is read back under x.
    switches.set('X', 7);
    EXPECT_EQ(switches.value('x'), 7);
}

TEST_F(Switches, UsageTextEndsWithStatusZero) {
    const std::string usage = helpText(HelpText::usage);
    // The expected text comes from the same table the program prints, so comparing the two would
    // not notice lost lines. The fixed count of 12 does.
    ASSERT_EQ(std::count(usage.begin(), usage.end(), '\n'), 12);
    // An empty command line asks for the usage too, and a question mark does so even in the middle
    // of a group, as in -u?x.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"-?"}, {"/?"}, {"-u?x"}}) {
        Outcome o = run(args);
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.message, "");
        EXPECT_EQ(o.out, usage);
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(Switches, LettersInEitherCaseAndSharedArguments) {
    // Letters can share one argument, and a number belongs to the letter just before it: in -uri0
    // the 0 goes to i, while u and r get -2, the mark for a switch given without a number.
    Outcome o = run({"-L3", "/V2", "-uri0", "song"});
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(switches.value('l'), 3);
    EXPECT_EQ(switches.value('v'), 2);
    EXPECT_EQ(switches.value('u'), -2);
    EXPECT_EQ(switches.value('r'), -2);
    EXPECT_EQ(switches.value('i'), 0);
    EXPECT_EQ(switches.sourceName, "song");

    resetSwitches();
    // The digits of l end at the x, giving 3 and 10. The second argument then replaces l alone and
    // leaves x as it was.
    o = run({"-l3x10", "-l5"});
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(switches.value('l'), 5);  // the later value wins
    EXPECT_EQ(switches.value('x'), 10);
}

TEST_F(Switches, DefaultsAndModeNotices) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int32_t t;
    };
    const std::string v2 = texts::v2Mode.ja, timerB = texts::timerBMode.ja,
                      timerA = texts::timerAMode.ja;
    // With -v2 and no t, the timer default becomes 1 and its notice follows that of the version.
    // An explicit -t0 prevents both, whether it stands before or after -v2, so the default has to
    // wait until the whole line is read.
    for (const Case& c : {Case{{"-v2"}, v2 + timerB, 1}, Case{{"-v2", "-t0"}, v2, 0},
                          Case{{"-t0", "-v2"}, v2, 0}, Case{{"-t2"}, timerA, 2}}) {
        resetSwitches();
        Outcome o = run(c.args);
        ASSERT_FALSE(o.ended) << o.message;
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(switches.value('t'), c.t);
        // f and x start at -1 in the table; the step that applies the defaults turns them into 20
        // and 0.
        EXPECT_EQ(switches.value('f'), 20);
        EXPECT_EQ(switches.value('x'), 0);
    }
    resetSwitches();
    // A typed 0 is a value and not the same as -1, so the default of 20 must not replace it.
    ASSERT_FALSE(run({"-f0", "-x0", "a"}).ended);
    EXPECT_EQ(switches.value('f'), 0);
    EXPECT_EQ(switches.value('x'), 0);
}

// The switches whose numbers have meanings of their own, as the typed
// options of the conversion; a count beside a mode that does not read it
// keeps its default.
TEST_F(Switches, LoopInitTimerAndVersionAsTypedOptions) {
    using tovo::InitCodes;
    using tovo::LoopMode;
    struct Case {
        std::vector<std::string> args;
        LoopMode loop;
        int32_t passes;
        InitCodes init;
        int32_t spacing;
        tovo::Timer timer;
        tovo::ZmsVersion version;
    };
    const auto midi = tovo::Timer::midi;
    const auto v3 = tovo::ZmsVersion::v3;
    // Among the loop counts, 0 and 256 select a mode and leave the passes at 2, while 1 and 257
    // are plain counts. For i the bare letter and 0 differ: -i gives all codes with no spacing,
    // -i0 only the bend range, and -I12 all codes with a spacing of 12.
    const Case cases[] = {
        {{}, LoopMode::repeat, 2, InitCodes::none, 0, midi, v3},
        {{"-l"}, LoopMode::repeat, 2, InitCodes::none, 0, midi, v3},
        {{"-l1"}, LoopMode::repeat, 1, InitCodes::none, 0, midi, v3},
        {{"-l257"}, LoopMode::repeat, 257, InitCodes::none, 0, midi, v3},
        {{"-l0"}, LoopMode::dropped, 2, InitCodes::none, 0, midi, v3},
        {{"-l256"}, LoopMode::marked, 2, InitCodes::none, 0, midi, v3},
        {{"-i0"}, LoopMode::repeat, 2, InitCodes::bendRange, 0, midi, v3},
        {{"-i"}, LoopMode::repeat, 2, InitCodes::all, 0, midi, v3},
        {{"-I12"}, LoopMode::repeat, 2, InitCodes::all, 12, midi, v3},
        {{"-t"}, LoopMode::repeat, 2, InitCodes::none, 0, midi, v3},
        {{"-t1"}, LoopMode::repeat, 2, InitCodes::none, 0, tovo::Timer::fmTimerB, v3},
        {{"-t2"}, LoopMode::repeat, 2, InitCodes::none, 0, tovo::Timer::fmTimerA, v3},
        {{"-v2"},
         LoopMode::repeat,
         2,
         InitCodes::none,
         0,
         tovo::Timer::fmTimerB,
         tovo::ZmsVersion::v2},
        {{"-v2", "-t0"}, LoopMode::repeat, 2, InitCodes::none, 0, midi, tovo::ZmsVersion::v2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no switch" : c.args[0]);
        resetSwitches();
        std::vector<std::string> line = c.args;
        // The first case has no switches, and an empty command line would end with the usage text.
        // The added source name lets every case reach the options.
        line.push_back("song");
        Outcome o = run(line);
        ASSERT_FALSE(o.ended) << o.message;
        // The options are taken after run() has applied the defaults. The plain -v2 case depends
        // on that: its FM timer B comes from the default t of 1, not from anything typed.
        Options options = conversionOptions(switches);
        EXPECT_EQ(options.loopMode, c.loop);
        EXPECT_EQ(options.loopPasses, c.passes);
        EXPECT_EQ(options.initCodes, c.init);
        EXPECT_EQ(options.initSpacing, c.spacing);
        EXPECT_EQ(options.timer, c.timer);
        EXPECT_EQ(options.zmsVersion, c.version);
    }
}

TEST_F(Switches, TipsAfterTheModeNotices) {
    Outcome o = run({"-v2", "-h1"});
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.status, 0);
    // The expected order is part of the check: both notices come out before the tips, although -h1
    // ends the run.
    EXPECT_EQ(o.out,
              std::string(texts::v2Mode.ja) + texts::timerBMode.ja + helpText(HelpText::tips));
    resetSwitches();
    o = run({"-h2", "a"});  // other values of h do nothing
    EXPECT_FALSE(o.ended);
}

TEST_F(Switches, RefusedSwitchValues) {
    struct Case {
        std::vector<std::string> args;
        int32_t status;
        std::string message;
    };
    // Status 11 marks a bad or missing number, 7 an unknown switch or an output name that is
    // absent or empty, 8 a second source. A lone "-" or "/" counts as a source name, so beside "a"
    // it is one too many. In -ue the e ends the last argument, so no name is left for it.
    for (const Case& c : {
             Case{{"-x"}, 11, texts::xSwitchNeedsDelta.ja},
             Case{{"-v4"}, 11, texts::vSwitchInvalid.ja},
             Case{{"-v"}, 11, texts::vSwitchInvalid.ja},
             Case{{"-t3"}, 11, texts::tSwitchInvalid.ja},
             Case{{"-1"}, 7, "Error: 1: it's a invalid switch.\n"},
             Case{{"-u!"}, 7, "Error: !: it's a invalid switch.\n"},
             Case{{"a", "b"}, 8, texts::tooManySources.ja},
             Case{{"a", "-"}, 8, texts::tooManySources.ja},
             Case{{"/", "a"}, 8, texts::tooManySources.ja},
             Case{{"-o"}, 7, texts::oNoZmdFile.ja},
             Case{{"-o", "", "a"}, 7, texts::oEmptyName.ja},
             Case{{"a", "-o"}, 7, texts::oNoZmdFile.ja},
             Case{{"a", "-ue"}, 7, texts::eNoOutputFile.ja},
         }) {
        resetSwitches();
        Outcome o = run(c.args);
        EXPECT_TRUE(o.ended) << *c.args.begin();
        EXPECT_EQ(o.status, c.status) << *c.args.begin();
        EXPECT_EQ(o.message, c.message) << *c.args.begin();
    }
}

TEST_F(Switches, SwitchNumbersBeyondThirtyOneBitsAreRefusedNotWrapped) {
    // The largest 32-bit signed value is still accepted; the first entry of the list below is one
    // more than that.
    ASSERT_FALSE(run({"-l2147483647"}).ended);
    EXPECT_EQ(switches.value('l'), 2147483647);
    // Cut to 32 bits, 4294967296 would become 0, which drops the loop, and 4294967298 would become
    // 2, the same as the initial value. For the latter the value check alone would show nothing,
    // so the ended flag and the status matter. The last entry hides the same overflow behind
    // leading zeros.
    for (const char* tooLarge : {"-l2147483648", "-l4294967296", "-l4294967298",
                                 "-x99999999999999999999999", "-l00000000004294967296"}) {
        SCOPED_TRACE(tooLarge);
        resetSwitches();
        Outcome o = run({tooLarge});
        EXPECT_TRUE(o.ended);
        EXPECT_EQ(o.status, 1);
        // Unlike the refusals above, this one writes its message to the error output and the usage
        // text to the standard output, and ends with status 1.
        EXPECT_EQ(o.err, texts::invalidNumber.ja);
        EXPECT_EQ(o.out, helpText(HelpText::usage));
        EXPECT_EQ(switches.value('l'), 2);  // the refused number is not stored
    }
    resetSwitches();
    ASSERT_FALSE(run({"-l0000000000002"}).ended);  // leading zeros are no overflow
    EXPECT_EQ(switches.value('l'), 2);
}

TEST_F(Switches, SourceNames) {
    run({"-"});
    EXPECT_EQ(switches.sourceName, "-");
    EXPECT_EQ(switches.destName, "");

    // A name of 70 characters draws the warning, yet it must be stored whole and not cut.
    std::string longName(70, 'n');
    Outcome o = run({longName});
    EXPECT_FALSE(o.ended);
    EXPECT_EQ(o.err, texts::tooLongSwitches.ja);  // a warning only
    EXPECT_EQ(switches.sourceName, longName);
}

// After "--" every argument is a name; the switches before it still count,
// and a lone "-" is still the standard input. The dry scan that looks for -c
// before the banner reads the line the same way.
TEST_F(Switches, DoubleDashEndsTheSwitches) {
    struct Case {
        std::vector<std::string> args;
        std::string source;
        int32_t l;
        int32_t c;
    };
    // Here c is -2 when -c stands before the "--" and -1 when it stands after it, where it is the
    // source name. A second "--" is a name as well.
    for (const Case& c :
         {Case{{"--", "-x.zmd"}, "-x.zmd", 2, -1}, Case{{"-l3", "--", "-c"}, "-c", 3, -1},
          Case{{"-c", "--", "/l5"}, "/l5", 2, -2}, Case{{"--", "-"}, "-", 2, -1},
          Case{{"--", "--"}, "--", 2, -1}}) {
        SCOPED_TRACE(c.args.back());
        resetSwitches();
        Outcome o = run(c.args);
        ASSERT_FALSE(o.ended) << o.message;
        EXPECT_EQ(switches.sourceName, c.source);
        EXPECT_EQ(switches.value('l'), c.l);
        EXPECT_EQ(switches.value('c'), c.c);
        Argv line(c.args);
        // The scan has to agree with the parse on every line: it reports the letter exactly when
        // the parse has moved c away from -1.
        EXPECT_EQ(commandLineGivesSwitch(line.argc(), line.argv(), 'c', false), c.c != -1);
    }
    resetSwitches();
    // Status 8 shows that -o was taken as a second source name. Read as a switch it would have
    // lacked its file name and given 7.
    Outcome second = run({"--", "a", "-o"});
    EXPECT_TRUE(second.ended);
    EXPECT_EQ(second.status, 8);
}

TEST_F(Switches, OutputNameKeepsItsCase) {
    struct Case {
        std::vector<std::string> args;
        std::string dest;
        int32_t c;
    };
    // When text follows o in the same argument, all of it is the name, so -ocd gives "cd" and sets
    // no c. When o comes last, as in -Co, the next argument is the name, even if it looks like a
    // switch: -o -c writes to a file called "-c".
    for (const Case& c : {Case{{"-oOut", "a"}, "Out", -1}, Case{{"-o", "Out", "a"}, "Out", -1},
                          Case{{"-ocd", "a"}, "cd", -1}, Case{{"-Co", "X.mid", "a"}, "X.mid", -2},
                          Case{{"-o", "-c", "a"}, "-c", -1}}) {
        resetSwitches();
        Outcome o = run(c.args);
        ASSERT_FALSE(o.ended) << o.message;
        EXPECT_EQ(switches.destName, c.dest);
        EXPECT_EQ(switches.sourceName, "a");
        EXPECT_EQ(switches.value('c'), c.c);
    }
}

// The parse only takes the name of the -e file; the driver opens it once the
// whole command line is known to be valid, so that a name read here never
// empties a file.
TEST_F(Switches, ErrorStreamFileIsNamedButNotOpened) {
    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovo_switches_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path file = dir / "Err.LOG";
    // A file left by an earlier run would make the check that nothing was created fail for the
    // wrong reason.
    std::filesystem::remove(file);

    Outcome o = run({("-E" + file.string()), "a"});
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(switches.errorFileName, file.string());  // the attached name kept its capitals
    EXPECT_FALSE(console->errIsFile);
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(dir);

    resetSwitches();
    // These are relative names, so the checks below look in the current directory. Neither the
    // replaced name nor the one that counts may be created.
    o = run({"-e", "first.log", "-e", "second.log", "a"});
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(switches.errorFileName, "second.log");
    EXPECT_FALSE(std::filesystem::exists("first.log"));
    EXPECT_FALSE(std::filesystem::exists("second.log"));
}

// -o - is the standard output, whichever -o comes last counts; a name that
// ends in a separator names a folder and is refused.
TEST_F(Switches, OutputNamesTheStandardOutputOrAFileNeverAFolder) {
    struct Case {
        std::vector<std::string> args;
        bool standardOutput;
        std::string destName;
    };
    // A "-" as the name sets c and leaves destName empty. A later -o with a real name takes that
    // back, so the fourth case ends with c unset and the name x. A separate -c is not taken back:
    // the last case has both c set and the name x.
    for (const Case& c : {Case{{"-o", "-", "a"}, true, ""}, Case{{"-o-", "a"}, true, ""},
                          Case{{"-o", "x", "-o", "-", "a"}, true, ""},
                          Case{{"-o", "-", "-o", "x", "a"}, false, "x"},
                          Case{{"-o", "-", "-c", "-o", "x", "a"}, true, "x"}}) {
        resetSwitches();
        Outcome o = run(c.args);
        ASSERT_FALSE(o.ended) << o.message;
        EXPECT_EQ(switches.value('c') != -1, c.standardOutput) << c.args.size();
        EXPECT_EQ(switches.destName, c.destName);
        Argv line(c.args);
        // The scan must also follow a withdrawn "-o -", so it cannot answer yes at the first one
        // it meets.
        EXPECT_EQ(commandLineGivesSwitch(line.argc(), line.argv(), 'c', false), c.standardOutput);
    }
    // Both kinds of slash count as a closing separator, and a bare "/" is refused as well.
    for (const char* name : {"dir/", "a/b/", "/", "dir\\"}) {
        resetSwitches();
        Outcome o = run({"-o", name, "a"});
        EXPECT_TRUE(o.ended) << name;
        EXPECT_EQ(o.status, 7) << name;
        EXPECT_EQ(o.message, formatText(texts::oNamesAFolder.ja, shownName(name).c_str()));
    }
}

// A port letter belongs to the one number it precedes and does not carry over to the end of a
// range. In -pb1-16 the range runs from index 16 to a16, index 15, so it is empty but accepted. In
// -pc15-D1 it crosses ports, from 46 to 48.
TEST_F(Switches, ChannelLists) {
    struct Case {
        std::vector<std::string> args;
        std::set<int> enabled;
    };
    // The first list decides the starting mask: -p begins with all channels off, -m with all on.
    // Later lists change what is there, so -m1 -p1 ends with all 64 on. A missing range start
    // means channel 1 and a missing end channel 16; -pb-c3 starts at c1. One trailing comma is
    // allowed.
    const Case cases[] = {
        {{"-pa1-a4"}, {0, 1, 2, 3}},
        {{"-pa1-a4", "-pb2"}, {0, 1, 2, 3, 17}},
        {{"-pa1-a4", "-m2"}, {0, 2, 3}},
        {{"-m3"}, allChannelsExcept({2})},
        {{"-m1", "-p1"}, allChannelsExcept({})},
        {{"-p5-"}, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {{"-p-3"}, {0, 1, 2}},
        {{"-pb-c3"}, {32, 33, 34}},
        {{"-pb1-16"}, {}},
        {{"-pD16"}, {63}},
        {{"-pc15-D1"}, {46, 47, 48}},
        {{"-p1,"}, {0}},
        {{"-p16,b1,C1,d1"}, {15, 16, 32, 48}},
    };
    for (const Case& c : cases) {
        resetSwitches();
        Outcome o = run(c.args, false);
        ASSERT_FALSE(o.ended) << *c.args.begin() << ": " << o.message;
        // The flag records that a list was given, even when the list selects nothing, as with
        // -pb1-16.
        EXPECT_TRUE(switches.channelMaskSet);
        EXPECT_EQ(enabledChannels(), c.enabled) << *c.args.begin();
    }
    // With the letter on both ends the range covers the whole port, indexes 16 to 31, in contrast
    // to the empty -pb1-16 above.
    std::set<int> portB;
    for (int i = 16; i < 32; ++i) portB.insert(i);
    resetSwitches();
    run({"-pb1-b16"}, false);
    EXPECT_EQ(enabledChannels(), portB);
}

TEST_F(Switches, ChannelListEndsAtTheNextSwitchLetter) {
    // x is no port letter, so it ends the list and the 5 after it is its number, not a channel.
    Outcome o = run({"-p1,2x5"}, false);
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(enabledChannels(), (std::set<int>{0, 1}));
    EXPECT_EQ(switches.value('x'), 5);

    resetSwitches();
    // The range 3-5 mutes indexes 2 to 4, and the u after it is read as a switch without a number.
    o = run({"-m3-5u"}, false);
    ASSERT_FALSE(o.ended) << o.message;
    EXPECT_EQ(enabledChannels(), allChannelsExcept({2, 3, 4}));
    EXPECT_EQ(switches.value('u'), -2);
}

TEST_F(Switches, RefusedChannelLists) {
    // After p, a c is a port letter and not the switch, so -pc is a list without a channel.
    // Channels run from 1 to 16 on every port, which rules out 0, 17 and b17. A number too large
    // for 32 bits gets the list message here, not the one for switch numbers.
    for (std::string arg : {"-pc", "-p", "-p-", "-pa-b", "-p1,,2", "-p0", "-p17", "-pa1-b17",
                            "-m99999999999", "-pu"}) {
        resetSwitches();
        Outcome o = run({arg}, false);
        EXPECT_TRUE(o.ended) << arg;
        EXPECT_EQ(o.status, tovo::Status::invalidData) << arg;
        EXPECT_EQ(o.message, texts::badChannelList.ja) << arg;
    }
}

TEST_F(Switches, ScanForALetterIsFreeOfSideEffects) {
    // The folder is not created by this test, so a scan that tried to open the -e name could not
    // succeed. The scan has to step over the name and still find the -c behind it.
    std::string missingDir =
        (std::filesystem::temp_directory_path() / "tovo_no_such_dir" / "e.log").string();
    struct Case {
        std::vector<std::string> args;
        bool givesC;
    };
    // The scan stops where the parse would refuse the line or show the usage. So -c! finds c
    // before the bad character while -!c does not, and a second source, a bad list or an
    // overflowing number hides a later c. Names are skipped whole, as in -ocx. In -p1c the c
    // follows a finished channel number, so it is the switch.
    for (const Case& c : {
             Case{{"-c", "a"}, true},
             Case{{"a", "/C"}, true},
             Case{{"-uc5"}, true},
             Case{{"-p1c"}, true},
             Case{{"-c!"}, true},
             Case{{"-o", "-c"}, false},
             Case{{"-ocx"}, false},
             Case{{"-!c"}, false},
             Case{{"-?c"}, false},
             Case{{"a", "b", "-c"}, false},
             Case{{"-pc", "-c"}, false},
             Case{{"-l2147483648c"}, false},
             Case{{}, false},
             Case{{"-e", missingDir, "-c"}, true},
             Case{{"-e" + missingDir + "c"}, false},
         }) {
        Argv line(c.args);
        EXPECT_EQ(commandLineGivesSwitch(line.argc(), line.argv(), 'c', false), c.givesC)
            << (c.args.size() ? *c.args.begin() : "(none)");
    }
    Argv withC({"-c"});
    // The letter asked for may be given in either case.
    EXPECT_TRUE(commandLineGivesSwitch(withC.argc(), withC.argv(), 'C', false));
    EXPECT_FALSE(commandLineGivesSwitch(withC.argc(), withC.argv(), 'u', false));
}

}  // namespace

namespace {

// An absolute path begins with "/", which also introduces switches: an
// argument that names an existing file is the source; anything else stays a
// switch argument.
TEST_F(Switches, AbsolutePathOfAnExistingFileIsTheSource) {
    std::string folder = std::filesystem::temp_directory_path() / "tovo-abs-XXXXXX";
    // mkdtemp writes the unique name over the six X characters in place, so folder holds the real
    // path from here on.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string song = folder + "/tune.zmd";
    std::ofstream(song) << "x";
    Outcome plain = run({song});
    EXPECT_FALSE(plain.ended);
    EXPECT_EQ(switches.sourceName, song);
    resetSwitches();
    std::string withoutExtension = folder + "/tune";
    // The file now has a capital extension that the argument leaves out. The source name must stay
    // as typed, with no extension added.
    std::filesystem::rename(song, withoutExtension + ".ZMD");
    Outcome completed = run({"-l3", withoutExtension});
    EXPECT_FALSE(completed.ended);
    EXPECT_EQ(switches.sourceName, withoutExtension);
    EXPECT_EQ(switches.value('l'), 3);
    resetSwitches();
    Outcome letters = run({"/V2", "song"});
    EXPECT_FALSE(letters.ended);
    EXPECT_EQ(switches.value('v'), 2);
    EXPECT_EQ(switches.sourceName, "song");
    std::filesystem::remove_all(folder);
}

// With a further "/" the argument is a path even when nothing of that name
// exists: the loader then reports it as not found.
TEST_F(Switches, AnArgumentWithAFurtherSlashIsAPathNeverSwitches) {
    struct Case {
        std::vector<std::string> args;
        std::string source;
        bool ended;
        int32_t status;
    };
    // One further slash is enough, as "//" shows. In the fourth case the path counts as a second
    // source, hence status 8, and the first name stays stored.
    for (const Case& c : {
             Case{{"-c", "/tmp/no-such-song.zmd"}, "/tmp/no-such-song.zmd", false, 0},
             Case{{"/no/such/dir/"}, "/no/such/dir/", false, 0}, Case{{"//"}, "//", false, 0},
             Case{{"f.ZMD", "/home/user/Music/osb.mid"}, "f.ZMD", true, 8},
             Case{{"/l3", "song"}, "song", false, 0},  // one component: still switches
         }) {
        SCOPED_TRACE(c.args.back());
        resetSwitches();
        Outcome o = run(c.args);
        EXPECT_EQ(o.ended, c.ended);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(switches.sourceName, c.source);
        // A path misread as switches could leave a name here: in /home/user/Music/osb.mid the o
        // after the h would take the rest of the argument as its output name.
        EXPECT_EQ(switches.destName, "");
    }
    // This reads what the last case left behind, since the loop resets the switches before each
    // case and not after. The /l3 case has to stay at the end of the list.
    EXPECT_EQ(switches.value('l'), 3);
}

}  // namespace
