// One whole conversion of a ZMD image in the benchmark process, as the
// command would run it, with the console texts captured and dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/driver.h"
#include "support/stress_song.h"
#include "support/zmd_builder.h"

// Returns the size of the SMF written.
inline size_t convertOnce(const std::vector<uint8_t>& image,
                          const std::vector<std::string>& switches = {}) {
    std::string out;
    std::string err;
    return convertInMemory(image, switches, Conversion::Limits{}, out, err).size();
}
