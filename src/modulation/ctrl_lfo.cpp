/*
 * Gathers the values that controller modulations add within a tick and sends one control change
 * per controller. The sums are to be cleared before a tick's values are added, and sent after the
 * last one.
 */
#include "modulation/ctrl_lfo.h"

#include <algorithm>

#include "engine/emitters.h"

void clearControllerSums(ControllerSums& sums) {
    for (ControllerSums::Entry& entry : sums.entry) entry = ControllerSums::Entry{};
}

void addControllerValue(ControllerSums& sums, int8_t controller, int32_t value) {
    for (ControllerSums::Entry& entry : sums.entry) {
        // Entries fill from the front, so a free one is reached only after the used ones failed to
        // match. With four other controllers entered, the value is dropped.
        if (entry.controller == -1 || entry.controller == controller) {
            entry.controller = controller;
            entry.total = static_cast<int16_t>(entry.total + value);
            return;
        }
    }
}

void sendControllerSums(Conversion& c, int32_t track, ControllerSums& sums) {
    size_t index = static_cast<size_t>(track);
    for (const ControllerSums::Entry& entry : sums.entry) {
        if (entry.controller == -1) continue;
        // Clamped only here, not while adding: 100 + 50 - 40 sends 110, while a final 150 sends
        // 127.
        uint8_t value = static_cast<uint8_t>(std::clamp<int32_t>(entry.total, 0, 127));
        putControl(c.MTrk[index], c.writePos[index], c.currentTick, c.tracks[index],
                   static_cast<uint8_t>(entry.controller), value);
    }
}

// The waveform bodies of the controller modulations come with the modulation engine.
void restartCtrlLfo(Conversion&, int32_t, int) {}
void startCtrlLfoWave(Conversion&, int32_t, int) {}
void ctrlLfoOutput(Conversion&, int32_t, int, ControllerSums&) {}
void advanceCtrlLfoWave(Conversion&, int32_t, int) {}
void stepCtrlLfo(Conversion&, int32_t, int, ControllerSums&) {}
