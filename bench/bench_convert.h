// One whole conversion of a ZMD image in the benchmark process through the
// library's entry, with the options the switches give and the texts dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/driver.h"
#include "convert/convert.h"
#include "support/smf_reader.h"
#include "support/stress_song.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

// Runs convert with the options the switches give, whatever the command
// would print on the way captured and dropped; returns what convert returns.
template <typename Convert>
size_t withOptionsOf(const std::vector<std::string>& switches, Convert convert) {
    CommandRun run;
    std::string out;
    std::string err;
    run.console.captureOut = &out;
    run.console.captureErr = &err;
    return convert(optionsOf(run, switches));
}

// Returns the size of the SMF written.
inline size_t convertOnce(const std::vector<uint8_t>& image,
                          const std::vector<std::string>& switches = {}) {
    return withOptionsOf(switches, [&](const tovo::Options& options) {
        return tovo::convert(image, options).smf.size();
    });
}

// The same conversion as the command makes it: the image handed over as
// loaded, the SMF left in its chunks (which the command writes without
// joining them). Returns the size of the SMF.
inline size_t convertToChunks(const std::vector<uint8_t>& image,
                              const std::vector<std::string>& switches = {}) {
    return withOptionsOf(switches, [&](const tovo::Options& options) {
        Zbuf loaded;
        loaded.bytes.reserve(image.size() + 4);
        loaded.bytes = image;
        loaded.bytes.insert(loaded.bytes.end(), 4, 0xFF);
        loaded.fileSize = static_cast<int64_t>(image.size());
        SmfChunks smf;
        convertLoaded(std::move(loaded), options, "song.zmd", smf);
        return smf.size();
    });
}

// The events of the SMF the song converts to (end-of-track included), counted
// once outside the timing by the tests' strict reader, one chunk at a time.
inline double eventsOf(const std::vector<uint8_t>& image) {
    const std::vector<uint8_t> smf = tovo::convert(image).smf;
    size_t events = 0;
    for (size_t pos = 14; pos + 8 <= smf.size();) {
        SmfTrack track;
        if (!readTrackChunk(smf.data() + pos, smf.size() - pos, track).empty()) break;
        events += track.events.size();
        pos += 8 + (size_t{smf[pos + 4]} << 24 | size_t{smf[pos + 5]} << 16 |
                    size_t{smf[pos + 6]} << 8 | smf[pos + 7]);
    }
    return static_cast<double>(events);
}
