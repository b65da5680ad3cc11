#include "cli/driver.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/file_output.h"
#include "cli/load.h"
#include "cli/switches.h"
#include "cli/terminal.h"
#include "convert/convert.h"

namespace {

// The whole seconds the process has run: 0 unless start-up took a second.
uint32_t secondsSinceStart() {
    double milliseconds = static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
    return static_cast<uint32_t>(milliseconds * 0.001);
}

// What the long options ask for; every other argument is left, in order, for
// the switch parser.
struct LongOptions {
    std::vector<std::string> rest;  // the command name and the other arguments
    bool outDirGiven = false;
    std::string outDir;
};

// Read before the banner, so that --help and --version print their text
// alone. An argument that starts with "--" and holds more is a long option;
// "--" alone stays what it always was, a switch argument that is refused.
LongOptions takeLongOptions(Console& console, int argc, char** argv) {
    LongOptions options;
    options.rest.push_back(argc > 0 ? argv[0] : "tovo");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() <= 2 || arg.compare(0, 2, "--") != 0) {
            options.rest.push_back(arg);
        } else if (arg == "--help") {
            printOut(console, texts::longHelp);
            throw FatalError{0, ""};
        } else if (arg == "--version") {
            printOut(console, texts::versionText);
            throw FatalError{0, ""};
        } else if (arg == "--out-dir") {
            if (i + 1 >= argc) fatalExit(7, texts::outDirNoName);
            options.outDirGiven = true;
            options.outDir = argv[++i];
        } else if (arg.compare(0, 10, "--out-dir=") == 0) {
            options.outDirGiven = true;
            options.outDir = arg.substr(10);
        } else {
            fatalExit(7, texts::unknownLongOption, arg.substr(0, arg.find('=')).c_str());
        }
    }
    if (options.outDirGiven && options.outDir.empty()) fatalExit(7, texts::outDirNoName);
    return options;
}

std::string inDirectory(const std::string& directory, const std::string& name) {
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// One song of --out-dir, as a run of its own would convert it: the same
// options and seed, a fresh allocation account, its own remarks. Its failure
// is reported for it alone; the caller goes on with the next song.
int convertInto(CommandRun& run, const std::string& directory, const std::string& song,
                const Options& options) {
    SwitchState& state = run.switches;
    Console& console = run.console;
    state.sourceName = song;
    state.destName.clear();
    try {
        FileIdentity source;
        Zbuf image = resolveAndLoad(state, &source);
        const std::string destination = inDirectory(directory, state.destName);
        SmfChunks smf;
        tovo::Result result = convertLoaded(std::move(image), options, state.sourceName, smf);
        printOut(console, result.out);
        printErr(console, result.err);
        if (result.status != 0) throw FatalError{result.status, ""};
        writeSmfToFile(smf, destination, TemporaryFile::unnamedWhereSupported, source);
        endOpenLine(console);
        printOutF(console, texts::songWritten, song.c_str(), destination.c_str());
        return 0;
    } catch (const FatalError& failure) {
        const std::string& message = inLanguage(console, failure);
        printErr(console, message);
        // The next song's messages start a line of their own, even after a
        // message that brings no line end.
        if (!message.empty() && message.back() != '\n') printErr(console, std::string("\n"));
        endOpenLine(console);
        printOutF(console, texts::songFailed, song.c_str(), failure.status & 0xFF);
        return failure.status;
    }
}

// --out-dir: every song into the directory under its default name; the
// status is that of the first song that failed.
int convertSeveral(CommandRun& run, const std::string& directory, const Options& options) {
    const SwitchState& state = run.switches;
    if (!state.destName.empty() || state.value('c') != -1) fatalExit(7, texts::outDirConflict);
    if (state.sources.empty()) fatalExit(1, texts::sourceNotSpecified);
    const std::vector<std::string> songs = state.sources;
    int firstFailure = 0;
    for (const std::string& song : songs) {
        int status = convertInto(run, directory, song, options);
        if (status != 0 && firstFailure == 0) firstFailure = status;
    }
    return firstFailure;
}

}  // namespace

namespace {

template <typename Smf>
void writeSmfTo(const SwitchState& switches, const Smf& smf, const FileIdentity& source) {
    if (switches.value('c') != -1) {
        writeSmfToStdout(smf);
    } else {
        writeSmfToFile(smf, switches.destName, TemporaryFile::unnamedWhereSupported, source);
    }
}

}  // namespace

void writeSmf(const SwitchState& switches, const std::vector<uint8_t>& smf,
              const FileIdentity& source) {
    writeSmfTo(switches, smf, source);
}

void writeSmf(const SwitchState& switches, const SmfChunks& smf, const FileIdentity& source) {
    writeSmfTo(switches, smf, source);
}

int runConversion(CommandRun& run, int argc, char** argv) {
    SwitchState& switches = run.switches;
    Console& console = run.console;
    LongOptions longOptions = takeLongOptions(console, argc, argv);
    std::vector<char*> arguments;
    for (std::string& arg : longOptions.rest) arguments.push_back(arg.data());
    arguments.push_back(nullptr);
    int count = static_cast<int>(longOptions.rest.size());
    switches.severalSources = longOptions.outDirGiven;

    console.smfOnStdout =
        commandLineGivesSwitch(count, arguments.data(), 'c', switches.severalSources);
    printOut(console, texts::banner);
    // Taken once: with --out-dir every song gets the seed it would get alone.
    uint32_t seed = secondsSinceStart();
    parseArguments(switches, console, count, arguments.data());
    applySwitchDefaults(switches, console);
    Options options = conversionOptions(switches);
    options.randomSeed = seed;
    options.language = console.language;
    if (longOptions.outDirGiven) return convertSeveral(run, longOptions.outDir, options);
    if (switches.sourceName.empty()) fatalExit(1, texts::sourceNotSpecified);

    // The loaded image goes to the conversion as it is, and the SMF comes
    // back in its chunks, which are written without being joined: neither
    // the song nor the file is copied once more on the way.
    SmfChunks smf;
    FileIdentity source;
    tovo::Result result =
        convertLoaded(resolveAndLoad(switches, &source), options, switches.sourceName, smf);
    printOut(console, result.out);
    printErr(console, result.err);
    if (result.status != 0) return result.status;
    writeSmf(switches, smf, source);
    if (switches.value('c') == -1) {
        endOpenLine(console);
        printOutF(console, texts::fileWritten, switches.destName.c_str());
    }
    return 0;
}

Options optionsOf(CommandRun& run, const std::vector<std::string>& switches) {
    std::vector<std::string> words{"tovo"};
    words.insert(words.end(), switches.begin(), switches.end());
    words.push_back("song.zmd");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    parseArguments(run.switches, run.console, static_cast<int>(words.size()), argv.data());
    applySwitchDefaults(run.switches, run.console);
    Options options = conversionOptions(run.switches);
    options.language = run.console.language;
    return options;
}

std::vector<uint8_t> convertInMemory(const std::vector<uint8_t>& file,
                                     const std::vector<std::string>& switches,
                                     const tovo::Limits& limits, std::string& out,
                                     std::string& err, AllocationTable* memory) {
    CommandRun run;
    run.console.captureOut = &out;
    run.console.captureErr = &err;
    Options options = optionsOf(run, switches);
    options.limits = limits;
    ConversionRecord record;
    struct HandOver {
        ConversionRecord& from;
        Console& console;
        AllocationTable* memory;
        ~HandOver() {
            printOut(console, from.texts.out);
            printErr(console, from.texts.err);
            if (memory) *memory = std::move(from.memory);
        }
    } handOver{record, run.console, memory};
    return convertBytes(file, options, run.switches.sourceName, record);
}

int runMain(int argc, char** argv) {
    // A reader that goes away (a closed pipe) makes the writes fail instead
    // of ending the process without a word: the SMF on the standard output
    // then ends with the write failure and its status.
    std::signal(SIGPIPE, SIG_IGN);
    // A file that reaches the size limit (ulimit -f) makes the write fail
    // with EFBIG, reported like any failed write, instead of ending the
    // process without a word and, on the standard output, with half a file.
    std::signal(SIGXFSZ, SIG_IGN);
    CommandRun run;
    setUpTerminal(run.console);
    int status = 0;
    try {
        status = runConversion(run, argc, argv);
    } catch (const FatalError& failure) {
        printErr(run.console, inLanguage(run.console, failure));
        status = failure.status;
    }
    // A title printed without a line end would leave the shell's prompt
    // behind it on a terminal.
    if (run.console.outLineOpen && isatty(STDOUT_FILENO)) endOpenLine(run.console);
    return status;
}
