/*
 * Checks what the machine or the build offers and words the reason for a skip. An empty string
 * means that the need is met; otherwise the text names what is lacking and which tests skip for
 * it. The functions share no state and can be called in any order.
 */
#include "support/test_environment.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/real_songs.h"
#include "support/run_tool.h"

std::string whyNoRealSongs() {
    if (!realSongs(TOVO_SHARED_ZMD_DIR).empty()) return "";
    return std::string("no real songs (*.ZMD) in ") + TOVO_SHARED_ZMD_DIR +
           ", so the tests of real songs skip";
}

std::string whyNoTimedBuild() {
#ifdef TOVO_TIMED_BUILD
    return "";
#else
    return "time and memory are measured in optimised builds without sanitizers only, so the "
           "measuring tests skip";
#endif
}

std::string whyNoTerminal() {
    std::string why;
    // The cause is filled in by canOpenTerminal and only completed here.
    if (canOpenTerminal(why)) return "";
    return why + ", so the tests of what the command does on a terminal skip";
}

std::string whyNotRoot() {
    if (geteuid() == 0) return "";
    return "the tests do not run as root, so the tests that plant another user's files skip";
}

std::string whyNoChipVectors() {
    const std::filesystem::path folder = TOVO_SHARED_OPM_VECTORS_DIR;
    // Both files must exist; one alone counts as missing.
    if (std::filesystem::exists(folder / "cases_synthetic.txt") &&
        std::filesystem::exists(folder / "cases_voices.txt"))
        return "";
    return "no FM chip reference vectors (cases_*.txt) in " + folder.string() +
           ", so the test of the chip model against them skips";
}

std::string whyNoPlayer(const std::string& program) {
    // The lookup is left to the shell, whose exit status is 0 when it finds the program.
    if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0) return "";
    return program + " is not installed (tools/install-deps ci), so the tests that play our " +
           "SoundFonts in it skip";
}
