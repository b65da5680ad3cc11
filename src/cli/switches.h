// The command line: one source name and switches of one letter each, every
// letter optionally followed by a decimal number. The switch table is read by
// every stage through switchValue; the channel lists of -p and -m fill the
// channel mask that decides which tracks are converted.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/options.h"

struct SwitchState {
    std::array<int32_t, 26> table;        // a..z; -1 not given, -2 given without number
    std::array<uint8_t, 64> channelMask;  // 1 = converted, 0 = muted
    bool channelMaskSet;
    std::string sourceName;  // "-" = standard input
    std::string destName;    // empty = none given
    // --out-dir: every source name is collected into sources instead of the
    // second one being refused.
    bool severalSources;
    std::vector<std::string> sources;
};

SwitchState& switchState();
// Initial values: every letter -1 except l = 2 and v = 3; every channel converted.
void resetSwitches();
// The letter may be given in either case.
int32_t switchValue(char letter);
void setSwitchValue(char letter, int32_t value);

// Fills the switch table, the channel mask and the two names; -e redirects
// the error stream at once. Usage texts and errors end the run.
void parseArguments(int argc, char** argv);
// Checks and completes the table after parsing and prints the mode notices.
void applySwitchDefaults();
// The options of the conversion, from the completed table and channel mask.
Options conversionOptions();

enum class HelpText { usage, tips };
// Prints the text on the standard output, each line followed by a line end,
// and ends the run with the status.
[[noreturn]] void printText(int32_t status, HelpText which);

// Side-effect-free scan with the same letter-reading rules as parseArguments
// (skipping -e/-o names and -p/-m lists, stopping silently where parsing would
// fail): true when the command line gives the switch letter. The driver asks
// for -c before the banner is printed. The -e file is not opened, so the scan
// takes the redirection as done.
bool commandLineGivesSwitch(int argc, char** argv, char letter);
