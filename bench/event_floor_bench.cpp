// The floor under the per-event cost of a conversion: the events of the
// stress song's SMF, read once outside the timing, written again into a fresh
// buffer per track the way the converter writes them (a variable-length
// delta with a one-byte fast path, the status byte unless running status
// carries it, the data bytes), with nothing worked out. What a conversion
// costs per event beyond this is the model of the driver.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_convert.h"

namespace {

struct StoredEvent {
    int32_t tick;
    uint32_t offset;  // of its bytes (status resolved) in StoredTrack::bytes
    uint16_t length;
    bool channel;  // a channel message: its status byte may be left to running status
};

struct StoredTrack {
    std::vector<StoredEvent> events;
    std::vector<uint8_t> bytes;
    size_t written = 0;  // the chunk's size in the converter's output
};

std::vector<StoredTrack> eventsOfSong(const std::vector<uint8_t>& smf) {
    std::vector<StoredTrack> tracks;
    forEachChunk(smf, [&](const SmfTrack& chunk, size_t length) {
        StoredTrack& track = tracks.emplace_back();
        track.written = length;
        for (const SmfEvent& event : chunk.events) {
            track.events.push_back(
                {static_cast<int32_t>(event.tick), static_cast<uint32_t>(track.bytes.size()),
                 static_cast<uint16_t>(event.bytes.size()), event.kind == SmfEventKind::channel});
            track.bytes.insert(track.bytes.end(), event.bytes.begin(), event.bytes.end());
        }
    });
    return tracks;
}

size_t writeTrack(const StoredTrack& track, uint8_t* out) {
    size_t pos = 0;
    int32_t last = 0;
    uint8_t running = 0;
    for (const StoredEvent& event : track.events) {
        uint32_t delta = static_cast<uint32_t>(event.tick - last);
        last = event.tick;
        if (delta < 0x80) {
            out[pos++] = static_cast<uint8_t>(delta);
        } else {
            uint8_t groups[5];
            int n = 0;
            do {
                groups[n++] = static_cast<uint8_t>(delta & 0x7F);
                delta >>= 7;
            } while (delta != 0);
            while (n > 1) out[pos++] = static_cast<uint8_t>(groups[--n] | 0x80);
            out[pos++] = groups[0];
        }
        const uint8_t* bytes = track.bytes.data() + event.offset;
        size_t skip = 0;
        if (event.channel) {
            if (bytes[0] == running) skip = 1;
            running = bytes[0];
        } else {
            running = 0;
        }
        for (size_t k = skip; k < event.length; ++k) out[pos++] = bytes[k];
    }
    return pos;
}

void writeEventsOnly(benchmark::State& state) {
    const std::vector<uint8_t> image =
        stress_song::build(static_cast<int>(state.range(1)), static_cast<int32_t>(state.range(2)),
                           state.range(0) == 0 ? stress_song::kDense : stress_song::kSlow);
    const std::vector<StoredTrack> tracks = eventsOfSong(tovo::convert(image).smf);
    double events = 0;
    size_t expected = 0;
    for (const StoredTrack& track : tracks) {
        events += static_cast<double>(track.events.size());
        expected += track.written;
    }
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const StoredTrack& track : tracks) {
            // Room for the longest form of every event, not zero-filled.
            std::unique_ptr<uint8_t[]> out(
                new uint8_t[track.bytes.size() + 4 * track.events.size()]);
            total += writeTrack(track, out.get());
            benchmark::DoNotOptimize(out.get());
            benchmark::ClobberMemory();
        }
    }
    // The same bytes as the converter's chunks, or the floor measures something else.
    if (total != expected)
        state.SkipWithError("the events came out at another size than the SMF's chunks");
    state.counters["events"] = events;
    state.counters["bytes"] = static_cast<double>(total);
    state.counters["perEvent"] = benchmark::Counter(
        events, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// Arguments as those of convertModulatedSong: 0 dense or 1 slow, tracks, ticks.
BENCHMARK(writeEventsOnly)
    ->ArgNames({"slow", "tracks", "ticks"})
    ->Args({0, 32, 100000})
    ->Args({1, 32, 100000})
    ->Unit(benchmark::kMillisecond);
