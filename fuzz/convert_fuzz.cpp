// Fuzz target over the whole conversion: the bytes of a ZMD image in, the SMF
// in memory out. The input's last byte chooses switches, so that the loop
// expansion, init codes, version-2 rules and running-status paths are fuzzed
// too; the rest is the image. A failure through fatalExit is a normal outcome;
// a crash, a sanitizer report, a leak or a timeout is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/console.h"
#include "frame/driver.h"
#include "frame/fatal.h"
#include "frame/switches.h"

namespace {

std::vector<std::string> switchesFor(uint8_t choice) {
    std::vector<std::string> words;
    static const char* const loop[] = {nullptr, "-l0", "-l256", "-l3"};
    if (loop[choice & 3]) words.push_back(loop[choice & 3]);
    if (choice & 0x04) words.push_back("-i");
    if ((choice & 0x0C) == 0x08) words.push_back("-i0");
    if (choice & 0x10) words.push_back("-v2");
    if (choice & 0x20) words.push_back("-s");
    if (choice & 0x40) words.push_back("-x10");
    if (choice & 0x80) words.push_back("-ru");
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string out;
    std::string err;
    resetProcessState();
    console().captureOut = &out;
    console().captureErr = &err;

    std::vector<std::string> words{"tovo"};
    for (std::string& word : switchesFor(data[size - 1])) words.push_back(word);
    words.push_back("fuzz.zmd");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    try {
        parseArguments(static_cast<int>(words.size()), argv.data());
        applySwitchDefaults();
        Conversion conversion;
        // Tighter limits than a user's run, so that every input ends quickly
        // under the sanitizers.
        conversion.limits.songTicks = 1 << 16;
        conversion.limits.work = 1 << 20;
        conversion.limits.commandsInOneTick = 1 << 16;
        conversion.zbuf.bytes.assign(data, data + size - 1);
        conversion.zbuf.fileSize = static_cast<int64_t>(size - 1);
        conversion.zbuf.bytes.insert(conversion.zbuf.bytes.end(), 4, 0xFF);
        std::vector<uint8_t> smf = convertImage(conversion);
        if (smf.size() < 14) __builtin_trap();
    } catch (const FatalError&) {
    }
    console().captureOut = nullptr;
    console().captureErr = nullptr;
    return 0;
}
