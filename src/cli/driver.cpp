#include "cli/driver.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include "base/alloc.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "cli/load.h"
#include "cli/switches.h"
#include "convert/convert.h"
#include "smf/writer.h"

namespace {

// The whole seconds the process has run: 0 unless start-up took a second.
uint32_t secondsSinceStart() {
    double milliseconds = static_cast<double>(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
    return static_cast<uint32_t>(milliseconds * 0.001);
}

}  // namespace

void resetProcessState() {
    resetConsole();
    resetSwitches();
    resetAllocationTable();
}

void writeSmf(const std::vector<uint8_t>& smf) {
    if (switchValue('c') != -1) {
        writeSmfToStdout(smf);
    } else {
        writeSmfToFile(smf, switchState().destName, TemporaryFile::unnamedWhereSupported);
    }
}

int runConversion(int argc, char** argv) {
    console().smfOnStdout = commandLineGivesSwitch(argc, argv, 'c');
    printOut(texts::banner);
    uint32_t seed = secondsSinceStart();
    parseArguments(argc, argv);
    applySwitchDefaults();
    Options options = conversionOptions();
    options.randomSeed = seed;
    if (switchState().sourceName.empty()) fatalExit(1, texts::sourceNotSpecified);

    Zbuf image = resolveAndLoad();
    image.bytes.resize(static_cast<size_t>(image.fileSize));  // the file without its guard
    tovo::Result result = tovo::convert(image.bytes, options, switchState().sourceName);
    printOut(result.out);
    printErr(result.err);
    if (result.status != 0) return result.status;
    writeSmf(result.smf);
    return 0;
}

std::vector<uint8_t> convertInMemory(const std::vector<uint8_t>& file,
                                     const std::vector<std::string>& switches,
                                     const Conversion::Limits& limits, std::string& out,
                                     std::string& err) {
    resetProcessState();
    struct Capture {
        Capture(std::string& o, std::string& e) {
            console().captureOut = &o;
            console().captureErr = &e;
        }
        ~Capture() {
            console().captureOut = nullptr;
            console().captureErr = nullptr;
        }
    } capture(out, err);

    std::vector<std::string> words{"tovo"};
    words.insert(words.end(), switches.begin(), switches.end());
    words.push_back("song.zmd");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    parseArguments(static_cast<int>(words.size()), argv.data());
    applySwitchDefaults();
    return convertBytes(file, conversionOptions(), switchState().sourceName, limits);
}

int runMain(int argc, char** argv) {
    // A reader that goes away (a closed pipe) makes the writes fail instead
    // of ending the process without a word: the SMF on the standard output
    // then ends with the write failure and its status.
    std::signal(SIGPIPE, SIG_IGN);
    resetProcessState();
    try {
        return runConversion(argc, argv);
    } catch (const FatalError& failure) {
        printErr(failure.message);
        return failure.status;
    }
}
