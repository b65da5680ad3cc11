/*
 * Selects, rewinds and walks the wave-memory shapes of the modulations. selectShape sets the
 * bounds and loop type, scheduleFirstStep puts the walk at its start, and moveShape then advances
 * the position that shapeSample reads. A shape without samples never moves and reads as 0.
 */
#include "convert/track/modulation.h"

#include "base/arith.h"

using shapes::kSampleBytes;

int16_t shapeSample(const Zbuf& zbuf, const WaveWalker& shape, WavePtr position) {
    if (!hasSamples(shape) || position < shape.start || position + kSampleBytes > shape.end)
        return 0;
    return static_cast<int16_t>(readU16(zbuf, position));
}

bool moveShape(WaveWalker& shape) {
    if (!hasSamples(shape)) return false;
    WavePtr& p = shape.pos;
    WavePtr last = shape.end - kSampleBytes;
    switch (shape.loop) {
        case 0:
            p += kSampleBytes;
            if (p >= shape.end) {
                // Holds the last sample; every further call ends here again.
                p = last;
                return false;
            }
            return true;
        case 1:
            p += kSampleBytes;
            if (p >= shape.end) p = shape.start;
            return true;
        case 2:
            // A turn uses up one call without moving, so the end samples are held twice: A B C C B
            // A A B.
            if (shape.dir >= 0) {
                if (p >= last) {
                    shape.dir = -1;
                    return false;
                }
                p += kSampleBytes;
                return true;
            }
            if (p <= shape.start) {
                shape.dir = 1;
                return false;
            }
            p -= kSampleBytes;
            return true;
        default: return false;
    }
}

void selectShape(WaveWalker& shape, const WaveMemory& waves, int32_t number) {
    WavePtr start = waveData(waves, number);
    shape.start = start;
    shape.pos = start;
    shape.end = start == kNoPosition
                    ? kNoPosition
                    : start + kSampleBytes * int64_t{waveSampleCount(waves, number)};
    shape.loop = waveLoopType(waves, number);
}

void scheduleFirstStep(ModulationCore& core, int32_t currentTick, int16_t ticksSinceNoteOn) {
    // At tick 500, 10 ticks into the note, a delay of 24 gives 514. The delay counts as unsigned,
    // and the 64-bit sum cannot wrap before it is clamped.
    int64_t first = int64_t{currentTick} + static_cast<uint16_t>(core.delay[0]) - ticksSinceNoteOn;
    core.nextTick = clampToInt32(first);
    core.stepCount = 0;
    core.shape.pos = core.shape.start;
    core.shape.dir = 1;
}
