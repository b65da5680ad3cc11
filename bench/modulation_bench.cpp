// The per-tick effects at full load: the stress song (support/stress_song.h) of 32
// tracks x 100 000 ticks, dense and slow, and its largest form of 64 tracks x
// 200 000 ticks with every modulation changing every tick.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_convert.h"
#include "support/stress_song.h"

namespace {

// The conversion as the library's caller gets it (tovo::convert: the file
// joined into one vector) or as the command makes it (the chunks it writes).
template <bool kToChunks>
void convertModulatedSong(benchmark::State& state) {
    const int tracks = static_cast<int>(state.range(1));
    const int32_t ticks = static_cast<int32_t>(state.range(2));
    const std::vector<uint8_t> image = stress_song::build(
        tracks, ticks, state.range(0) == 0 ? stress_song::kDense : stress_song::kSlow);
    size_t smfSize = 0;
    for (auto _ : state) {
        smfSize = kToChunks ? convertToChunks(image) : convertOnce(image);
        benchmark::DoNotOptimize(smfSize);
    }
    state.counters["smfBytes"] = static_cast<double>(smfSize);
    const double events = eventsOf(image);
    state.counters["events"] = events;
    state.counters["perEvent"] = benchmark::Counter(
        events, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["perTrackTick"] = benchmark::Counter(
        static_cast<double>(ticks) * tracks,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Arguments: 0 dense or 1 slow, tracks, ticks.
BENCHMARK_TEMPLATE(convertModulatedSong, false)
    ->Name("convertModulatedSong")
    ->ArgNames({"slow", "tracks", "ticks"})
    ->Args({0, 32, 100000})
    ->Args({1, 32, 100000})
    ->Args({0, 64, 200000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(convertModulatedSong, true)
    ->Name("convertModulatedSongToChunks")
    ->ArgNames({"slow", "tracks", "ticks"})
    ->Args({0, 32, 100000})
    ->Args({1, 32, 100000})
    ->Unit(benchmark::kMillisecond);
