// The modulation core that the pitch modulation and the four controller
// modulations of a track share: the walk along a wave-memory shape, the
// stage points after the note-on and the stepping state of the waveform.
// What differs between them (the depths' width, the mode byte, the
// controller block's depth change and origin) lives in their own records.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "convert/shapes.h"
#include "zmd/wave.h"
#include "zmd/zbuf.h"

// Wave pointers point into the loaded image (the samples stay there).
using WavePtr = ZPos;

// The walk along a wave-memory shape: its samples lie in [start, end).
struct WaveWalker {
    WavePtr start = kNoPosition;
    WavePtr pos = kNoPosition;
    WavePtr end = kNoPosition;
    uint8_t loop = 0;  // 0 one-shot, 1 repeat, 2 back and forth
    int8_t dir = 0;    // direction of the back-and-forth walk
};

// ModulationCore::flags. The state bits 0..2 are kept by both kinds; the
// option bits 3..7 belong to the controller blocks (the pitch modulation's
// flags command may set them, and nothing reads them there).
inline constexpr uint8_t kLfoProduced = 0x01;     // output since the last restart
inline constexpr uint8_t kLfoDepthChange = 0x02;  // the depth changes step by step
inline constexpr uint8_t kLfoRestartPending = 0x04;
inline constexpr uint8_t kLfoSendAtRests = 0x08;     // the values go out at each rest
inline constexpr uint8_t kLfoSendAtNotes = 0x10;     // ... at each note, and not per tick
inline constexpr uint8_t kLfoRestartAtRests = 0x20;  // a pending restart is taken at rests too
inline constexpr uint8_t kLfoRestartAtTies = 0x40;
inline constexpr uint8_t kLfoRestartAtNotes = 0x80;  // every note restarts the block

struct ModulationCore {
    int16_t wave = 0;                // waveform number (see shapes)
    std::array<int16_t, 9> delay{};  // stage points: ticks after the note-on
    int16_t keyDelay = 0;
    uint8_t savedMode = 0;
    uint8_t flags = 0;
    int8_t target = -1;  // negative: the stepped kind
    uint8_t depthMode = 1;
    int32_t nextTick = 0;  // tick of the next waveform step
    int16_t speedNow = 6;
    int16_t stepCount = 0;
    int32_t value = 0;      // the waveform's output, 16.16
    int32_t increment = 0;  // its change per step, 16.16
    WaveWalker shape;
    int8_t depthIndex = -1;  // the next stage
    // Set by the per-tick step for the steps after it: the next steadySteps
    // steps send what the first of them sends, end no phase and only move
    // the value by steadyIncrement. They all come before the track's next
    // commands, which may change the modulation.
    int32_t steadySteps = 0;
    int32_t steadyIncrement = 0;
};

// Whether the shape's value moves by the increment in every step (sawtooth,
// triangle, one-shot); the others hold their value until the phase ends.
inline bool movesInSteps(int16_t wave) {
    return wave == shapes::kSawtooth || wave == shapes::kTriangle || wave == shapes::kOneShot;
}

// The step count of a shape whose phase never ends.
inline constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

// How many steps after the next one may be planned: none past the step count
// at which the phase ends (end), nor into the service in which the track's
// commands run again, whose wait (counted down once per service) reaches 0
// there. 0: no plan.
inline int64_t stepsBeforeCommands(const ModulationCore& m, int64_t end, int16_t wait) {
    if (m.stepCount + 1 >= end || wait <= 1) return 0;
    // The count is 16 bits: an end beyond its range is never reached.
    return end > INT16_MAX ? wait - 1 : std::min<int64_t>(end - 1 - m.stepCount, wait - 1);
}

// The software pitch modulation, sent as pitch bends or as stepped
// modulation-wheel values.
struct PitchModulation : ModulationCore {
    PitchModulation() { wave = shapes::kTriangle; }
    int8_t mode = 0;  // 0 off, 1 on, -1 stages spread over the note
    std::array<int16_t, 8> depth{};
    // The bend of the steady steps, as the track keeps it and as it is sent.
    int16_t steadySum = 0;
    int16_t steadyBend = 0;
    int32_t steadyUnits = 0;  // the whole units of the value that gave them
};

// One of the four controller modulations: a waveform or stepped values
// around an origin, driving one controller.
struct ControllerModulation : ModulationCore {
    ControllerModulation() {
        wave = shapes::kSawtooth;
        flags = kLfoRestartAtNotes;
        depth.fill(-128);  // no depth: the block never acts
    }
    uint8_t mode = 0;  // 0 off, 1 on, 0xFF stages spread over the note
    std::array<int8_t, 8> depth{};
    int8_t depthDelta = 0;
    int32_t depthAccum = 0;
    int16_t depthPeriod = 1;
    uint8_t options = 0x80;
    uint8_t resetValue = 0x7F;
    uint8_t origin = 0x7F;
    uint8_t controller = 11;  // expression
    int16_t depthDeltaCount = 0;
    int16_t depthDeltaDone = 0;
    int16_t noteCount = 0;
    int16_t notePeriod = 1;
    uint8_t steadyValue = 0;  // the controller value of the steady steps
};

// The control changes of the last per-tick step of a track's controller
// modulations whose every value was planned (see steadySteps): the next
// step whose values are all planned too sends the same.
struct SteadyControls {
    std::array<uint8_t, 4> controller{};
    std::array<uint8_t, 4> value{};
    uint8_t used = 0;
    bool repeats = false;  // set by a step made only of planned values
    // Steps taken together: how many are left and taken, by which blocks
    // (bit b for block b), and the number of blocks switched on.
    int32_t runLeft = 0;
    int32_t runDone = 0;
    uint8_t runBlocks = 0;
    uint8_t blocksOn = 0;
    // The change count of the channel's cache row when it last held every
    // value above (sent or seen there).
    uint32_t rowSeen = 0;
};

// True when the shape has samples to walk.
inline bool hasSamples(const WaveWalker& shape) {
    return shape.start != kNoPosition && shape.end > shape.start;
}
// A sample of the shape; a position outside its data gives 0.
int16_t shapeSample(const Zbuf& zbuf, const WaveWalker& shape, WavePtr position);
// Moves the position by the loop type; true when a new sample was reached,
// false when the position stays (one-shot end, a turn, another loop type).
bool moveShape(WaveWalker& shape);
// The entry's sample pointers and loop type, the walk at its start.
void selectShape(WaveWalker& shape, const WaveMemory& waves, int32_t number);
// A start of the waveform: the first step comes delay ticks after the
// note-on, which may lie before this tick when the start happens inside a
// sounding note; the count and the walk begin again.
void scheduleFirstStep(ModulationCore& core, int32_t currentTick, int16_t ticksSinceNoteOn);
