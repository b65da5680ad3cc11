// The four controller modulations of a track: waveforms or stepped values
// around an origin, summed per controller and tick and sent as one control
// change.
#pragma once
#include <array>
#include <cstdint>

#include "engine/conversion.h"

struct ControllerSums {
    struct Entry {
        int8_t controller = -1;  // -1 = free
        int16_t total = 0;
    };
    std::array<Entry, 4> entry{};
};

void clearControllerSums(ControllerSums& sums);
// Adds a value to the entry of the controller (the first free or matching entry).
void addControllerValue(ControllerSums& sums, int8_t controller, int32_t value);
void sendControllerSums(Conversion& c, int32_t track, ControllerSums& sums);

void restartCtrlLfo(Conversion& c, int32_t track, int block);
void startCtrlLfoWave(Conversion& c, int32_t track, int block);
void ctrlLfoOutput(Conversion& c, int32_t track, int block, ControllerSums& sums);
void advanceCtrlLfoWave(Conversion& c, int32_t track, int block);
// The per-tick step of one block, adding into the tick's sums.
void stepCtrlLfo(Conversion& c, int32_t track, int block, ControllerSums& sums);
