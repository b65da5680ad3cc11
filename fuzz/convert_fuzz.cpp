// Fuzz target over the whole conversion through the library's entry
// (tovo::convert): the bytes of a ZMD image in, the SMF in memory out. The
// input's last byte chooses switches, so that the loop expansion, init codes,
// version-2 rules and running-status paths are fuzzed too; the rest is the
// image. A failure with its status is a normal outcome; a crash, a sanitizer
// report, a leak or a timeout is a fault, and so is a finished conversion
// whose file the strict SMF reader refuses (a data byte above 7F, a broken
// chunk, a missing end-of-track, a meta event of the wrong length, a key
// signature that names no key), and so is a run whose console text passes
// the cap on remarks. Every input is converted twice, with the conversion's
// shortcuts and with the plain tick-by-tick model; a difference in the
// status, the file or the texts between the two is a fault too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/driver.h"
#include "convert/conversion_texts.h"
#include "support/smf_reader.h"
#include "tovo/tovo.h"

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
    CommandRun run;
    std::string out;
    std::string err;
    run.console.captureOut = &out;
    run.console.captureErr = &err;
    tovo::Options options;
    try {
        options = optionsOf(run, switchesFor(data[size - 1]));
    } catch (const FatalError&) {
        __builtin_trap();  // every choice of switches is a valid command line
    }
    // Tighter limits than a user's run, so that every input ends quickly
    // under the sanitizers.
    options.limits.songTicks = 1 << 16;
    options.limits.work = 1 << 24;
    options.limits.commandsInOneTick = 1 << 16;
    options.limits.heap = 1 << 25;
    const std::vector<uint8_t> image(data, data + size - 1);
    tovo::Result result = tovo::convert(image, options);
    options.limits.shortcuts = false;
    tovo::Result plain = tovo::convert(image, options);
    if (plain.status != result.status || plain.smf != result.smf || plain.out != result.out ||
        plain.err != result.err)
        __builtin_trap();
    if (result.status == 0) {
        SmfFile file;
        if (!readSmf(result.smf, file).empty()) __builtin_trap();
    } else if (!result.smf.empty()) {
        __builtin_trap();  // a failed conversion gives no file
    }
    // Remarks are capped: what a run prints is the song's own texts (its
    // titles, at most its size) and a bounded number of short lines. The
    // library's texts are UTF-8, which takes up to three bytes for one byte
    // of cp932 (a halfwidth katakana).
    const size_t bound = size + kConsoleAllowance;
    if (out.size() + err.size() > bound || result.out.size() + result.err.size() > 3 * bound)
        __builtin_trap();
    return 0;
}
