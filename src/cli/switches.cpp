#include "cli/switches.h"

#include <sys/stat.h>

#include <cstdint>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/load.h"

namespace {

constexpr int32_t kNotGiven = -1;
constexpr int32_t kGivenWithoutNumber = -2;
// -l's numbers of their own: the default passes, and the one that marks the
// section instead of repeating it.
constexpr int32_t kDefaultPasses = 2;
constexpr int32_t kMarkingPasses = 256;
// An argument longer than this is still read in full, after a warning.
constexpr size_t kLongArgument = 64;
constexpr int32_t kChannelsPerPort = 16;
constexpr const char* kStandardOutputName = "-";

// One reading of the command line. The real parse writes the run's switches,
// prints and ends the run where the command line is wrong; it opens no file
// (the -e file is the driver's, once the line is known to be valid). A dry
// scan writes a scratch state, prints nothing (it has no console), and stops
// quietly at the first place where the real parse would end the run.
struct ParseContext {
    SwitchState& state;
    Console* console;  // none in a dry scan
    bool dryRun;
    std::array<bool, 26> lettersRead{};  // letters fully read before any stop
};

// Thrown only in a dry scan, where the real parse would end the run.
struct ScanStopped {};

void stopIfDry(const ParseContext& context) {
    if (context.dryRun) throw ScanStopped{};
}

char lowerCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSwitchLetter(char c) {
    return c >= 'a' && c <= 'z';
}

// The switch table has one entry per letter; any other character is a slip of
// the calling code, which .at() turns into an exception instead of a wild write.
size_t letterIndex(char letter) {
    return static_cast<size_t>(lowerCase(letter) - 'a');
}

int32_t readNumber(ParseContext& context, const std::string& arg, size_t& position) {
    // A number beyond 2^31 - 1 is refused rather than wrapped: -l4294967296
    // must not quietly become -l0. The digits stop counting once the value is
    // past the limit, so no run of digits can overflow.
    constexpr uint64_t kLargest = static_cast<uint64_t>(INT32_MAX);
    uint64_t value = 0;
    while (position < arg.size() && isDigit(arg[position])) {
        if (value <= kLargest) value = value * 10u + static_cast<uint64_t>(arg[position] - '0');
        ++position;
    }
    if (value > kLargest) {
        stopIfDry(context);
        printErr(*context.console, texts::invalidNumber);
        printText(*context.console, tovo::Status::notFound, HelpText::usage);
    }
    return static_cast<int32_t>(value);
}

// One end of a channel-list item: an optional port letter a..d (either case;
// port A when missing) and an optional number.
struct ChannelEnd {
    int32_t port = 0;
    int32_t number = 0;
    bool hasNumber = false;
};

// A channel number is 1..16 within its port. Numbers 0 and above 16 would
// name entries of another port or outside the mask, so they are refused like
// an item without a number. The digits stop counting once the value is past 16,
// so no run of digits can overflow.
int32_t readChannelNumber(const std::string& arg, size_t& position) {
    int32_t value = 0;
    while (position < arg.size() && isDigit(arg[position])) {
        if (value <= kChannelsPerPort) value = value * 10 + (arg[position] - '0');
        ++position;
    }
    return value;
}

ChannelEnd readChannelEnd(const std::string& arg, size_t& position) {
    ChannelEnd end;
    if (position < arg.size()) {
        char c = lowerCase(arg[position]);
        if (c >= 'a' && c <= 'd') {
            end.port = c - 'a';
            ++position;
        }
    }
    if (position < arg.size() && isDigit(arg[position])) {
        end.number = readChannelNumber(arg, position);
        end.hasNumber = true;
    }
    return end;
}

[[noreturn]] void refuseChannelList(const ParseContext& context) {
    stopIfDry(context);
    fatalExit(tovo::Status::invalidData, texts::badChannelList);
}

int32_t maskEntryOf(const ChannelEnd& end) {
    return end.port * kChannelsPerPort + end.number - 1;
}

// Both ends lie within 0..63 once their numbers are 1..16, so the mask is
// never written outside its 64 entries. A range whose start lies after its end
// sets nothing.
void setChannelRange(SwitchState& state, const ChannelEnd& first, const ChannelEnd& last,
                     uint8_t value) {
    for (int32_t entry = maskEntryOf(first); entry <= maskEntryOf(last); ++entry) {
        state.channelMask[static_cast<size_t>(entry)] = value;
    }
}

// One item: [port] [number] [ "-" [port] [number] ].
size_t readChannelItem(ParseContext& context, const std::string& arg, size_t position,
                       uint8_t value) {
    ChannelEnd first = readChannelEnd(arg, position);
    ChannelEnd last = first;
    if (position < arg.size() && arg[position] == '-') {
        ++position;
        last = readChannelEnd(arg, position);
        if (!first.hasNumber && last.hasNumber) {
            first = ChannelEnd{last.port, 1, true};
        } else if (first.hasNumber && !last.hasNumber) {
            last = ChannelEnd{first.port, kChannelsPerPort, true};
        }
    }
    if (!first.hasNumber || !last.hasNumber) refuseChannelList(context);
    for (const ChannelEnd& end : {first, last}) {
        if (end.number < 1 || end.number > kChannelsPerPort) refuseChannelList(context);
    }
    setChannelRange(context.state, first, last, value);
    return position;
}

size_t readChannelList(ParseContext& context, const std::string& arg, size_t position,
                       uint8_t value) {
    // The first list decides the starting mask: -p starts from all muted,
    // -m from all converted; later lists edit the same mask in order.
    if (!context.state.channelMaskSet) {
        context.state.channelMask.fill(static_cast<uint8_t>(1 - value));
        context.state.channelMaskSet = true;
    }
    for (;;) {
        position = readChannelItem(context, arg, position, value);
        if (position >= arg.size() || arg[position] != ',') return position;
        ++position;
        if (position >= arg.size()) return position;
    }
}

void setSource(ParseContext& context, const std::string& name) {
    if (context.state.severalSources) {
        context.state.sources.push_back(name);
        return;
    }
    if (!context.state.sourceName.empty()) {
        stopIfDry(context);
        fatalExit(tovo::Status::tooManySources, texts::tooManySources);
    }
    context.state.sourceName = name;
}

// The name of -e or -o: the rest of the argument, kept as typed, or else the
// whole next argument. Returns the position where reading of letters goes on.
size_t takeFileName(ParseContext& context, int argc, char** argv, int& index,
                    const std::string& arg, size_t position, char letter) {
    std::string name;
    if (position < arg.size()) {
        name = arg.substr(position);
        position = arg.size();
    } else if (index + 1 < argc) {
        ++index;
        name = argv[index];
    } else {
        stopIfDry(context);
        if (letter == 'e') fatalExit(tovo::Status::badSwitch, texts::eNoOutputFile);
        fatalExit(tovo::Status::badSwitch, texts::oNoZmdFile);
    }
    if (letter == 'e') {
        // No file has an empty name; it cannot be opened, now or later.
        if (name.empty()) {
            stopIfDry(context);
            fatalExit(tovo::Status::badSwitch, texts::eFailedToRedirect);
        }
        // Opened by the driver once the command line is known to be valid:
        // -e must not create or empty a file while a forgotten name may yet
        // turn out to be the song (tovo -c -e song.ZMD).
        context.state.errorFileName = name;
        return position;
    }
    // An empty name would become ".MID" in the current directory.
    if (name.empty()) {
        stopIfDry(context);
        fatalExit(tovo::Status::badSwitch, texts::oEmptyName);
    }
    if (name == kStandardOutputName) {
        // -o - is the standard output, as the hyphen is the standard input.
        context.state.destName.clear();
        context.state.destIsStandardOutput = true;
        return position;
    }
    // A folder's name would give a hidden ".MID" inside it.
    if (namesAFolder(name)) {
        stopIfDry(context);
        fatalExit(tovo::Status::badSwitch, texts::oNamesAFolder, shownName(name).c_str());
    }
    context.state.destName = name;
    context.state.destIsStandardOutput = false;
    return position;
}

// Switch letters are read in either case; what follows -e and -o is a name
// and keeps its case.
void readSwitchLetters(ParseContext& context, int argc, char** argv, int& index,
                       const std::string& arg) {
    size_t position = 1;
    while (position < arg.size()) {
        char letter = lowerCase(arg[position]);
        if (letter == '?') {
            stopIfDry(context);
            printText(*context.console, tovo::Status::ok, HelpText::usage);
        }
        if (!isSwitchLetter(letter)) {
            stopIfDry(context);
            fatalExit(tovo::Status::badSwitch, texts::invalidSwitch, letter);
        }
        ++position;
        switch (letter) {
            case 'e':
            case 'o':
                position = takeFileName(context, argc, argv, index, arg, position, letter);
                break;
            case 'p': position = readChannelList(context, arg, position, 1); break;
            case 'm': position = readChannelList(context, arg, position, 0); break;
            default:
                if (position < arg.size() && isDigit(arg[position])) {
                    context.state.table[letterIndex(letter)] = readNumber(context, arg, position);
                } else {
                    context.state.table[letterIndex(letter)] = kGivenWithoutNumber;
                }
                break;
        }
        context.lettersRead[letterIndex(letter)] = true;
    }
}

// "/" introduces switches as "-" does, but it also starts every absolute
// path. An argument with a further "/" is a path, whether or not it exists:
// read as switches, /home/me/Music/x.mid would become -h -o me/Music/x.mid
// and write where nobody asked. A single-component argument such as /tune is
// a path only when it names an existing file (or one with ".ZMD" added);
// otherwise it stays the switches it has always been (/l3, /V2).
bool isAbsoluteSourcePath(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '/') return false;
    if (arg.find('/', 1) != std::string::npos) return true;
    struct stat info {};
    return stat(arg.c_str(), &info) == 0 || stat((arg + ".ZMD").c_str(), &info) == 0;
}

void scanArguments(ParseContext& context, int argc, char** argv) {
    context.state.sourceName.clear();
    context.state.destName.clear();
    context.state.errorFileName.clear();
    context.state.destIsStandardOutput = false;
    if (argc <= 1) {
        stopIfDry(context);
        printText(*context.console, tovo::Status::ok, HelpText::usage);
    }
    // After "--" every argument is a name, so that a song named -x.zmd can
    // be given; a lone "-" still stands for the standard input.
    bool namesOnly = false;
    for (int index = 1; index < argc; ++index) {
        std::string arg = argv[index];
        if (arg.size() > kLongArgument && !context.dryRun)
            printErr(*context.console, texts::tooLongSwitches);
        if (namesOnly) {
            setSource(context, arg);
        } else if (arg == kEndOfSwitches) {
            namesOnly = true;
        } else if (arg.empty() || (arg[0] != '-' && arg[0] != '/') || isAbsoluteSourcePath(arg)) {
            setSource(context, arg);
        } else if (arg.size() == 1) {
            setSource(context, "-");  // a lone "-" or "/": the standard input
        } else {
            readSwitchLetters(context, argc, argv, index, arg);
        }
    }
    // Known only once every argument is read: -o - -o song keeps the later.
    if (context.state.destIsStandardOutput) {
        context.state.table[letterIndex('c')] = kGivenWithoutNumber;
        context.lettersRead[letterIndex('c')] = true;
    }
}

// -l0 drops the section, -l256 marks it, -l alone plays it twice, as the
// default does; every other number is a count of passes.
void setLoopMode(Options& options, int32_t l) {
    if (l == 0) {
        options.loopMode = tovo::LoopMode::dropped;
    } else if (l == kMarkingPasses) {
        options.loopMode = tovo::LoopMode::marked;
    } else {
        options.loopMode = tovo::LoopMode::repeat;
        options.loopPasses = l == kGivenWithoutNumber ? kDefaultPasses : l;
    }
}

// -i0: the bend range alone; -i: the whole set at once; -iN: N ticks apart.
void setInitCodes(Options& options, int32_t i) {
    if (i == kNotGiven) {
        options.initCodes = tovo::InitCodes::none;
    } else if (i == 0) {
        options.initCodes = tovo::InitCodes::bendRange;
    } else {
        options.initCodes = tovo::InitCodes::all;
        options.initSpacing = i == kGivenWithoutNumber ? 0 : i;
    }
}

}  // namespace

SwitchState::SwitchState()
    : channelMaskSet(false), destIsStandardOutput(false), severalSources(false) {
    table.fill(kNotGiven);
    table['l' - 'a'] = kDefaultPasses;
    table['v' - 'a'] = 3;
    channelMask.fill(1);
}

int32_t SwitchState::value(char letter) const {
    return table.at(letterIndex(letter));
}

void SwitchState::set(char letter, int32_t value) {
    table.at(letterIndex(letter)) = value;
}

void parseArguments(SwitchState& switches, Console& console, int argc, char** argv) {
    ParseContext context{switches, &console, false};
    scanArguments(context, argc, argv);
}

void applySwitchDefaults(SwitchState& switches, Console& console) {
    int32_t version = switches.value('v');
    checkZmsVersion(version);
    if (version == 2) {
        printOut(console, texts::v2Mode);
        if (switches.value('t') == kNotGiven) switches.set('t', 1);
    } else if (switches.value('t') == kNotGiven) {
        switches.set('t', 0);
    }

    if (switches.value('f') == kNotGiven) switches.set('f', 20);

    int32_t timer = switches.value('t');
    checkTimer(timer == kGivenWithoutNumber ? 0 : timer);  // -t alone: the MIDI timer
    if (timer == 1) printOut(console, texts::timerBMode);
    if (timer == 2) printOut(console, texts::timerAMode);

    if (switches.value('h') == 1) printText(console, tovo::Status::ok, HelpText::tips);
    // -h without a number: the whole help, which -h alone gave no sign of.
    if (switches.value('h') == kGivenWithoutNumber)
        printText(console, tovo::Status::ok, HelpText::full);

    if (switches.value('x') == kNotGiven) switches.set('x', 0);
    checkExclusiveSpacing(switches.value('x'));
}

Options conversionOptions(const SwitchState& switches) {
    Options options;
    setLoopMode(options, switches.value('l'));
    options.fadeSpeed = switches.value('f');
    options.exclusiveSpacing = switches.value('x');
    int32_t timer = switches.value('t');
    // -t alone: the MIDI timer. A number beyond the enumeration stays one, for
    // the check of the options to refuse.
    options.timer = static_cast<tovo::Timer>(timer == kGivenWithoutNumber ? 0 : timer);
    options.zmsVersion = static_cast<tovo::ZmsVersion>(switches.value('v'));
    options.roundTempo = switches.value('u') != kNotGiven;
    int32_t r = switches.value('r');
    options.keyOffSuppress = r == kGivenWithoutNumber ? 1 : (r == kNotGiven ? 0 : r);
    setInitCodes(options, switches.value('i'));
    options.statusEveryMessage = switches.value('s') != kNotGiven;
    options.channelMask = switches.channelMask;
    return options;
}

void printText(Console& console, tovo::Status status, HelpText which) {
    // The run ends here, before any -e file is opened: what waits for the
    // error stream ("invalid number.") goes out ahead of the text.
    releaseErrors(console);
    if (which == HelpText::full) {
        printOut(console, texts::longHelp);
        throw FatalError{status, ""};
    }
    // helpLines holds the usage lines, an end mark, the tips lines, an end mark.
    size_t line = 0;
    if (which == HelpText::tips) {
        while (texts::helpLines[line].ja != nullptr) ++line;
        ++line;
    }
    for (; texts::helpLines[line].ja != nullptr; ++line) {
        printOut(console, std::string(inLanguage(console, texts::helpLines[line])) + "\n");
    }
    throw FatalError{status, ""};
}

bool commandLineGivesSwitch(int argc, char** argv, char letter, bool severalSources) {
    SwitchState scratch;
    scratch.severalSources = severalSources;
    ParseContext context{scratch, nullptr, true};
    try {
        scanArguments(context, argc, argv);
    } catch (const ScanStopped&) {
        // the real parse ends the run here; later letters are never read
    }
    return context.lettersRead.at(letterIndex(letter));
}
