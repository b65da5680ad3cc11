// Whole conversions of a 32-track song of 100 000 ticks: the cost of the tick
// loop when most tracks only wait, and when half of them play notes.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVO_BENCH=ON -DTOVO_TESTS=OFF
//   cmake --build build/bench -j1 --target tovo_bench && ./build/bench/tovo_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_convert.h"

namespace {

constexpr int32_t kSongTicks = 100000;
constexpr int kTracks = 32;

// One note, then silence to the end of the song.
void waitingTrack(ZmdBuilder& b, int index) {
    ZmdStream& track = b.track({.channel = static_cast<uint16_t>(index % 16)});
    track.bytes({static_cast<uint8_t>(0x30 + index), 48, 40, 0x64});
    waitFor(track, kSongTicks - 48);
    track.end();
}

// A repeated bar of a chord, single notes, a tie and a rest (96 ticks).
void noteTrack(ZmdBuilder& b, int index) {
    const std::string count = "count" + std::to_string(index);
    const uint16_t passes = kSongTicks / 96;
    ZmdStream& track = b.track({.channel = static_cast<uint16_t>(index % 16)});
    track.bytes({0xCD}).label(count).u16(static_cast<uint16_t>(passes - 1)).u16(0);
    noteBar(track);
    track.bytes({0xCE}).refBackward(count);
    waitFor(track, kSongTicks - passes * 96);
    track.end();
}

std::vector<uint8_t> buildSong(int noteTracks) {
    ZmdBuilder b;
    for (int t = 0; t < kTracks; ++t) {
        if (t < noteTracks) {
            noteTrack(b, t);
        } else {
            waitingTrack(b, t);
        }
    }
    return b.build();
}

void convertSong(benchmark::State& state) {
    const std::vector<uint8_t> image = buildSong(static_cast<int>(state.range(0)));
    size_t smfSize = 0;
    for (auto _ : state) {
        smfSize = convertOnce(image);
        benchmark::DoNotOptimize(smfSize);
    }
    state.counters["smfBytes"] = static_cast<double>(smfSize);
    state.counters["perTrackTick"] = benchmark::Counter(
        static_cast<double>(kSongTicks) * kTracks,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// The argument is the number of tracks that play notes; the others wait.
BENCHMARK(convertSong)->ArgName("noteTracks")->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
