// The command-line program: one run converts one ZMD file into one SMF.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/file_output.h"
#include "cli/switches.h"
#include "convert/conversion.h"
#include "smf/writer.h"

// One run of the program: its switches and its console. Each run has its
// own, so one process can run several (tests, the fuzz target).
struct CommandRun {
    SwitchState switches;
    Console console;
};

// The whole run: switches, loading, conversion, writing. Returns the status
// of a failed conversion, or 0; every other failure ends it through fatalExit.
int runConversion(CommandRun& run, int argc, char** argv);

// The options that the switches give, as they would stand on the command line
// before the source name, in the run's console language; the parse prints
// into the run's console, and ends as the command would (FatalError).
Options optionsOf(CommandRun& run, const std::vector<std::string>& switches);

// A whole conversion of a file's bytes held in memory, with the switches as
// optionsOf reads them and the limits given: the SMF bytes come back, the
// console texts are collected into out and err, a failure throws FatalError
// with its status and message apart. The tests' way in; memory, when given,
// receives the conversion's memory account.
std::vector<uint8_t> convertInMemory(const std::vector<uint8_t>& file,
                                     const std::vector<std::string>& switches,
                                     const tovo::Limits& limits, std::string& out, std::string& err,
                                     AllocationTable* memory = nullptr);

// Writes the file to the destination name, or to the standard output with -c;
// source is the file the song was read from, never written over.
void writeSmf(const SwitchState& switches, const std::vector<uint8_t>& smf,
              const FileIdentity& source = {});
void writeSmf(const SwitchState& switches, const SmfChunks& smf, const FileIdentity& source = {});

// The entry point's wrapper: runs the conversion, prints a fatal message on
// the error stream and turns it into the process status.
int runMain(int argc, char** argv);
