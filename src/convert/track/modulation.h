// The modulation core that the pitch modulation and the four controller
// modulations of a track share: the walk along a wave-memory shape, the
// stage points after the note-on and the stepping state of the waveform.
// What differs between them in their records is the depths' width and the
// controller block's depth change and origin; how their shapes differ is
// described in modulation_engine.h.
#pragma once
#include <array>
#include <cstdint>
#include <limits>

#include "convert/track/shapes.h"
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

// ModulationCore::mode, one encoding for both kinds as their mode commands
// give it (a mode byte of 2 there returns to the mode given before it).
inline constexpr uint8_t kModulationOff = 0;
inline constexpr uint8_t kModulationOn = 1;
inline constexpr uint8_t kModulationSpread = 0xFF;  // stages spread over the note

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
    uint8_t mode = kModulationOff;
};

// The step count of a shape whose phase never ends.
inline constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

// The software pitch modulation, sent as pitch bends or as stepped
// modulation-wheel values.
struct PitchModulation : ModulationCore {
    PitchModulation() { wave = shapes::kTriangle; }
    std::array<int16_t, 8> depth{};
};

// One of the four controller modulations: a waveform or stepped values
// around an origin, driving one controller.
struct ControllerModulation : ModulationCore {
    ControllerModulation() {
        wave = shapes::kSawtooth;
        flags = kLfoRestartAtNotes;
        depth.fill(-128);  // no depth: the block never acts
    }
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
