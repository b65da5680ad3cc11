/*
 * Compares a track's kept controller values with the channel's cache row and writes those that
 * differ, unless the row's change count has not moved.
 */
#include "convert/shortcuts/steady_steps.h"

#include <algorithm>

#include "base/arith.h"
#include "convert/track/modulation_engine.h"
#include "smf/encode.h"

void sendSteadyControls(TrackRef t, SteadyControls& kept) {
    uint8_t channelId = static_cast<uint8_t>(t.work().channelId);
    const uint32_t& changes = t.c.encoder.rowChanges[channelId & 63];
    if (changes == kept.rowSeen) return;
    const auto& held = t.c.encoder.controllerCache[channelId & 63];
    for (size_t k = 0; k < kept.used; ++k) {
        if (held[kept.controller[k]] == kept.value[k]) continue;
        putControl(t.events(), t.c.currentTick, kept.controller[k], kept.value[k]);
    }
    // Read through the reference after the loop, so the count includes any change these sends
    // made.
    kept.rowSeen = changes;
}
