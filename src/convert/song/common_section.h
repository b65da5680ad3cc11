// The common command section: it becomes the conductor track (tempo, titles,
// exclusive messages, signatures) and registers wave shapes; it decides the
// tick at which the performance begins.
#pragma once
#include <cstdint>

#include "convert/conversion.h"

struct CommonResult {
    int32_t startTick = 0;     // absolute tick at which the tracks begin
    int32_t pendingDelta = 0;  // delta not yet consumed by a conductor event
};

// Converts the common section into buffer 0 and leaves it a complete chunk
// (without its end), through the conductor's event writer, whose
// lastEventTick is then the absolute tick of the last event written, the sum
// of the deltas in the chunk, from which the tempo events of the tracks count
// their deltas. Exclusive messages stand
// exclusiveSpacing ticks (switch -x) after the event before them.
CommonResult makeCommon(Conversion& c, int32_t exclusiveSpacing);
