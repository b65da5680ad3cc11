// The command line: one source name and switches of one letter each, every
// letter optionally followed by a decimal number. The program reads its
// switch table once into the options of the conversion; the channel lists of
// -p and -m fill the channel mask that decides which tracks are converted.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/options.h"

struct Console;

struct SwitchState {
    // Every letter -1 except l = 2 and v = 3; every channel converted.
    SwitchState();
    // The letter may be given in either case.
    int32_t value(char letter) const;
    void set(char letter, int32_t value);

    std::array<int32_t, 26> table;        // a..z; -1 not given, -2 given without number
    std::array<uint8_t, 64> channelMask;  // 1 = converted, 0 = muted
    bool channelMaskSet;
    std::string sourceName;     // "-" = standard input
    std::string destName;       // empty = none given
    bool destIsStandardOutput;  // -o -, which sets -c once the line is read
    // -e: the error-stream file, opened only once the whole command line
    // has been read and found valid (see the driver). Empty = none given.
    std::string errorFileName;
    // --out-dir: every source name is collected into sources instead of the
    // second one being refused.
    bool severalSources;
    std::vector<std::string> sources;
};

// Fills the switch table, the channel mask, the two names and the name of
// the -e file, which is not opened here. -o - names the standard output, as
// -c does. Usage texts and errors end the run.
void parseArguments(SwitchState& switches, Console& console, int argc, char** argv);
// Checks and completes the table after parsing and prints the mode notices.
void applySwitchDefaults(SwitchState& switches, Console& console);
// The options of the conversion, from the completed table and channel mask.
Options conversionOptions(const SwitchState& switches);

// "--": every later argument is a name, never a switch or a long option.
inline constexpr const char* kEndOfSwitches = "--";

// usage and tips: the historic texts (-?, -h1); full: every switch, as --help.
enum class HelpText { usage, tips, full };
// Prints the text on the standard output, each line followed by a line end,
// and ends the run with the status.
[[noreturn]] void printText(Console& console, tovo::Status status, HelpText which);

// Side-effect-free scan with the same letter-reading rules as parseArguments
// (skipping -e/-o names and -p/-m lists, stopping silently where parsing would
// fail): true when the command line gives the switch letter. The driver asks
// for -c before the banner is printed (-o - counts as -c). severalSources: as
// in the switches parsed.
bool commandLineGivesSwitch(int argc, char** argv, char letter, bool severalSources);
