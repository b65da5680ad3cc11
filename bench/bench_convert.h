// One whole conversion of a ZMD image in the benchmark process through the
// library's entry, with the options the switches give and the texts dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli/driver.h"
#include "convert/song/convert.h"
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

// Reads the MTrk chunks of an SMF one at a time with the tests' strict
// reader, outside any timing, and hands each to f with the length its header
// gives; stops at the first chunk the reader refuses.
template <typename F>
void forEachChunk(const std::vector<uint8_t>& smf, F f) {
    for (size_t pos = 14; pos + 8 <= smf.size();) {
        size_t length = size_t{smf[pos + 4]} << 24 | size_t{smf[pos + 5]} << 16 |
                        size_t{smf[pos + 6]} << 8 | smf[pos + 7];
        SmfTrack track;
        if (!readTrackChunk(smf.data() + pos, smf.size() - pos, track).empty()) break;
        f(track, length);
        pos += 8 + length;
    }
}

// The events of the SMF the song converts to (end-of-track included).
inline double eventsOf(const std::vector<uint8_t>& image) {
    size_t events = 0;
    forEachChunk(tovo::convert(image).smf,
                 [&](const SmfTrack& track, size_t) { events += track.events.size(); });
    return static_cast<double>(events);
}
