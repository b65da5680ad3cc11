// What a track keeps only for the planned steady steps of its modulations:
// none of it is a field of the driver, and none of the driver's rules reads
// it. With the shortcuts switched off (tovo::Limits::shortcuts) it stays as
// it starts, and every step of a modulation runs the plain rule.
#pragma once
#include <array>
#include <cstdint>

// A plan made after a full waveform step: the next `steps` steps end no
// phase and only move the value by `increment`. They all come before the
// track's next commands, which may change the modulation.
struct SteadyPlan {
    int32_t steps = 0;
    int32_t increment = 0;
};

// The pitch modulation's plan, with the bend of its steps as the track
// keeps it (sum) and as it is sent (bend), for the whole units of the value
// that gave them.
struct SteadyBend : SteadyPlan {
    int16_t sum = 0;
    int16_t bend = 0;
    int32_t units = 0;
};

// A controller modulation's plan: its steps all give one controller value.
struct SteadyValue : SteadyPlan {
    uint8_t value = 0;
};

// The control changes of the last per-tick step of a track's controller
// modulations whose every value was planned: the next step whose values are
// all planned too sends the same.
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

struct SteadySteps {
    SteadyBend pitch;
    std::array<SteadyValue, 4> controller{};
    SteadyControls sent;
};
