#include "convert/shortcuts/steady_steps.h"

#include <algorithm>

#include "base/arith.h"
#include "convert/track/modulation_engine.h"
#include "smf/encode.h"

void keepSteadyBend(TrackWork& track, int32_t value) {
    SteadyBend& plan = track.steady.pitch;
    plan.units = value >> 16;
    int32_t sum = bendSum(track, value);
    plan.sum = static_cast<int16_t>(sum);
    plan.bend = bendInRange(sum);
}

bool keepSteadyControls(SteadyControls& kept, const ControllerSums& sums) {
    kept.used = 0;
    for (size_t k = 0; k < sums.used; ++k) {
        const ControllerSums::Entry& entry = sums.entry[k];
        if (entry.controller == -1) continue;
        if (!plainController(static_cast<uint8_t>(entry.controller))) return false;
        kept.controller[kept.used] = static_cast<uint8_t>(entry.controller);
        kept.value[kept.used] = static_cast<uint8_t>(std::clamp<int32_t>(entry.total, 0, 127));
        ++kept.used;
    }
    return true;
}

void sendSteadyControls(Conversion& c, int32_t track, SteadyControls& kept) {
    uint8_t channelId = static_cast<uint8_t>(workOf(c, track).channelId);
    const uint32_t& changes = c.encoder.rowChanges[channelId & 63];
    if (changes == kept.rowSeen) return;
    const auto& held = c.encoder.controllerCache[channelId & 63];
    for (size_t k = 0; k < kept.used; ++k) {
        if (held[kept.controller[k]] == kept.value[k]) continue;
        putControl(eventsOf(c, track), c.currentTick, kept.controller[k], kept.value[k]);
    }
    kept.rowSeen = changes;
}
