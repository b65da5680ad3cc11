// Whole conversions of a 32-track song of 100 000 ticks: the cost of the tick
// loop when most tracks only wait, and when half of them play notes.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVO_BENCH=ON
//   cmake --build build/bench -j1 --target tovo_bench && ./build/bench/tovo_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "frame/console.h"
#include "frame/driver.h"
#include "frame/switches.h"
#include "support/zmd_builder.h"

namespace {

constexpr int32_t kSongTicks = 100000;
constexpr int kTracks = 32;

// Waits of any length as 0x81 commands of at most 0x7FFE ticks each.
void waitFor(ZmdStream& track, int32_t ticks) {
    while (ticks > 0) {
        int32_t part = ticks < 0x7FFE ? ticks : 0x7FFE;
        if (part < 0x80) {
            track.bytes({0x81, static_cast<uint8_t>(part)});
        } else {
            track.bytes({0x81, static_cast<uint8_t>(0x80 + (part >> 8)), static_cast<uint8_t>(part & 0xFF)});
        }
        ticks -= part;
    }
}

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
    track.bytes({0x3C, 0, 20, 0x60, 0x40, 0, 20, 0x60, 0x43, 24, 20, 0x60})
        .bytes({0x45, 12, 10, 0x50, 0x47, 12, 0x80, 0x00, 0x58, 0x47, 12, 10, 0x58})
        .bytes({0x80, 12, 0})
        .bytes({0x48, 24, 20, 0xC4});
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

size_t convertOnce(const std::vector<uint8_t>& image) {
    resetProcessState();
    std::string out;
    std::string err;
    console().captureOut = &out;
    console().captureErr = &err;
    std::vector<std::string> words{"tovo", "song.zmd"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    parseArguments(static_cast<int>(words.size()), argv.data());
    applySwitchDefaults();
    Conversion conversion;
    conversion.zbuf = zbufOf(image);
    size_t size = convertImage(conversion).size();
    console().captureOut = nullptr;
    console().captureErr = nullptr;
    return size;
}

void convertSong(benchmark::State& state) {
    const std::vector<uint8_t> image = buildSong(static_cast<int>(state.range(0)));
    size_t smfSize = 0;
    for (auto _ : state) {
        smfSize = convertOnce(image);
        benchmark::DoNotOptimize(smfSize);
    }
    state.counters["smfBytes"] = static_cast<double>(smfSize);
    state.counters["trackTicks/s"] = benchmark::Counter(
        static_cast<double>(kSongTicks) * kTracks, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// The argument is the number of tracks that play notes; the others wait.
BENCHMARK(convertSong)->ArgName("noteTracks")->Arg(0)->Arg(16)->Unit(benchmark::kMillisecond);
