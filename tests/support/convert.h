// Runs a whole conversion in the test process: a built ZMD image and switches
// in, the SMF bytes (parsed by the strict reader), the console texts and the
// status out. Failures (fatalExit) come back as a status and a message.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "convert/conversion.h"
#include "convert/song/common_section.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

struct ConversionRun {
    int32_t status = 0;        // 0, or the status of the failure
    std::string message;       // the failure's message
    std::vector<uint8_t> smf;  // the SMF bytes of a successful run
    std::string smfError;      // what the strict reader found wrong ("" = sound)
    SmfFile file;              // the parsed SMF
    std::string out;           // standard-output texts
    std::string err;           // error-stream texts
    AllocationTable memory;    // the conversion's memory account

    const SmfTrack& track(size_t index) const { return file.tracks.at(index); }
};

ConversionRun convertInProcess(const std::vector<uint8_t>& image,
                               const std::vector<std::string>& switches = {});

// A song of one track (with that record) holding the bytes, then the end
// command, converted in process.
ConversionRun runOneTrack(const std::vector<uint8_t>& bytes,
                          const std::vector<std::string>& switches = {},
                          const ZmdTrackRecord& record = {});

// A table for the blocks a test makes outside any conversion.
AllocationTable& scratchMemory();

// The failure the action ends with; a test failure when it does not fail.
FatalError failureOf(const std::function<void()>& action);

using Switches = std::vector<std::pair<char, int32_t>>;

// The common section of a built image converted on its own (makeCommon), with
// the switches given; the conversion keeps what the section set up.
struct CommonRun {
    Conversion c;
    CommonResult result;
    std::string out;
    std::vector<std::string> events;  // the conductor's events so far
};

// english: the conversion's texts in English.
CommonRun runMakeCommon(const std::vector<uint8_t>& image, const Switches& switches = {},
                        bool english = false);
