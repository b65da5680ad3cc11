// Each real song of the shared collection as a benchmark of its own, when the
// collection is beside the project: the whole conversion with the default
// switches, from the loaded image to the SMF bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_convert.h"
#include "support/real_songs.h"

namespace {

void convertRealSong(benchmark::State& state, const std::vector<uint8_t>& image) {
    size_t smfSize = 0;
    for (auto _ : state) {
        smfSize = convertOnce(image);
        benchmark::DoNotOptimize(smfSize);
    }
    state.counters["zmdBytes"] = static_cast<double>(image.size());
    state.counters["smfBytes"] = static_cast<double>(smfSize);
    state.counters["perEvent"] =
        benchmark::Counter(eventsOf(image), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

const int registered = [] {
    for (const auto& song : realSongs(TOVO_SHARED_ZMD_DIR)) {
        benchmark::RegisterBenchmark(("realSong/" + song.filename().string()).c_str(),
                                     convertRealSong, readBinaryFile(song))
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

}  // namespace
