// Fuzz target over the whole conversion: the bytes of a ZMD image in, the SMF
// in memory out. The input's last byte chooses switches, so that the loop
// expansion, init codes, version-2 rules and running-status paths are fuzzed
// too; the rest is the image. A failure through fatalExit is a normal outcome;
// a crash, a sanitizer report, a leak or a timeout is a fault, and so is a
// finished conversion whose file the strict SMF reader refuses (a data byte
// above 7F, a broken chunk, a missing end-of-track), and so is a run whose
// console text passes the cap on remarks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/driver.h"
#include "convert/conversion_texts.h"
#include "support/smf_reader.h"

namespace {

constexpr size_t kConsoleAllowance = (kRemarkLimit + 20) * 256;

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
    // Tighter limits than a user's run, so that every input ends quickly
    // under the sanitizers.
    Conversion::Limits limits;
    limits.songTicks = 1 << 16;
    limits.work = 1 << 24;
    limits.commandsInOneTick = 1 << 16;
    limits.heap = 1 << 25;
    std::string out;
    std::string err;
    try {
        std::vector<uint8_t> image(data, data + size - 1);
        std::vector<uint8_t> smf = convertInMemory(image, switchesFor(data[size - 1]), limits, out, err);
        SmfFile file;
        if (!readSmf(smf, file).empty()) __builtin_trap();
    } catch (const FatalError&) {
    }
    // Remarks are capped: what a run prints is the song's own texts (its
    // titles, at most its size) and a bounded number of short lines.
    if (out.size() + err.size() > size + kConsoleAllowance) __builtin_trap();
    return 0;
}
