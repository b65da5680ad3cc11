// Runs a whole conversion in the test process: a built ZMD image and switches
// in, the SMF bytes (parsed by the strict reader), the console texts and the
// status out. Failures (fatalExit) come back as a status and a message.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/smf_reader.h"

struct ConversionRun {
    int32_t status = 0;         // 0, or the status of the failure
    std::string message;        // the failure's message
    std::vector<uint8_t> smf;   // the SMF bytes of a successful run
    std::string smfError;       // what the strict reader found wrong ("" = sound)
    SmfFile file;               // the parsed SMF
    std::string out;            // standard-output texts
    std::string err;            // error-stream texts

    const SmfTrack& track(size_t index) const { return file.tracks.at(index); }
};

ConversionRun convertInProcess(const std::vector<uint8_t>& image,
                               const std::vector<std::string>& switches = {});
