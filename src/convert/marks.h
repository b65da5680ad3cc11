// The [!] and [@] marks recorded while the tracks are converted; the cutting
// of marked passages reads them after the conversion.
#pragma once
#include <cstdint>

struct DebugMark {
    int32_t tick = 0;   // absolute tick of the mark
    int32_t track = 0;  // SMF track number 1..n of the track that gave it
    uint8_t kind = 0;   // 1 = [!], 2 = [@]; 0 once used by the cutting
};
