// The song's wave shapes for the LFOs: numbered lists of signed 16-bit
// samples with a loop type, defined in the common section (command 0x1C).
// The samples are not copied; they stay in the loaded image, which lives
// until the tracks are converted.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/alloc.h"
#include "zmd/zbuf.h"

inline constexpr int32_t kWaveEntries = 255;     // entries 0..254
inline constexpr int32_t kWaveNumbers = 0x8000;  // wave numbers 0..0x7FFF
inline constexpr uint8_t kWaveUnregistered = 0xFF;

struct WaveEntry {
    int32_t sampleCount = 0;  // number of 16-bit samples
    uint8_t loopType = 0;
    ZPos sampleData = kNoPosition;  // first sample, inside the image
    TrackedBlock comment;           // the comment, zero-terminated
};

// The registry of one song: it holds positions into that song's image. Most
// songs define no wave; the index of the wave numbers (32 KiB) and the
// entries are made as the first definitions come, so that a song without
// any costs no memory for them.
struct WaveMemory {
    int16_t waveCount = 0;  // entries used; the next definition takes this one
    // Entry of each wave number (kWaveUnregistered: none); null before the first definition.
    std::unique_ptr<std::array<uint8_t, kWaveNumbers>> waveIndex;
    std::vector<WaveEntry> entries;  // waveCount of them
};

// Frees the comments of all entries.
void releaseWaveMemory(WaveMemory& waves);

// Registers the definition that starts at position (the byte after the
// command byte) and returns its length in bytes, padding included. A
// definition that the registry cannot hold (a number of 0x8000 or above, or
// a 256th definition) is stepped over without being registered.
int32_t defineWave(WaveMemory& waves, AllocationTable& memory, const Zbuf& z, ZPos definition);

// The entry registered for a wave number: null, 0 and 0 when there is none.
ZPos waveData(const WaveMemory& waves, int32_t number);
int32_t waveSampleCount(const WaveMemory& waves, int32_t number);
uint8_t waveLoopType(const WaveMemory& waves, int32_t number);
// Ends the conversion (status 9) when the number is not registered.
void checkWave(const WaveMemory& waves, int32_t number);
