// Song material for the benchmarks and the bounds tests. The stress song:
// tracks of a given length in which every track plays notes
// under the pitch modulation, four controller modulations and its own fader,
// so that every serviced tick steps all of them. Two settings: "dense" makes
// every modulation change its value in every tick (about three events per
// track and tick), "slow" lets the same modulations change their values only
// every few ticks, so that the cost of stepping them shows apart from the
// cost of writing events. The benchmarks time it; the limits of a conversion
// are sized so that its largest form (64 tracks x 200 000 ticks) converts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "support/zmd_builder.h"

// Waits of any length as 0x81 commands of at most 0x7FFE ticks each.
inline void waitFor(ZmdStream& track, int32_t ticks) {
    while (ticks > 0) {
        int32_t part = ticks < 0x7FFE ? ticks : 0x7FFE;
        if (part < 0x80) {
            track.bytes({kCmdWait, static_cast<uint8_t>(part)});
        } else {
            track.bytes({kCmdWait, static_cast<uint8_t>(0x80 + (part >> 8)),
                         static_cast<uint8_t>(part & 0xFF)});
        }
        ticks -= part;
    }
}

// A bar of 96 ticks: a chord, single notes, a tie, a rest and a note.
inline void noteBar(ZmdStream& track) {
    track.bytes({0x3C, 0, 20, 0x60, 0x40, 0, 20, 0x60, 0x43, 24, 20, 0x60})
        .bytes({0x45, 12, 10, 0x50, 0x47, 12, 0x80, 0x00, 0x58, 0x47, 12, 10, 0x58})
        .bytes({kRestByte, 12, 0})
        .bytes({0x48, 24, 20, 0xC4});
}

namespace stress_song {

constexpr int kBarTicks = 96;

struct Setting {
    uint16_t pitchDepth;  // bend units
    uint16_t pitchSpeed;  // speed word (half steps)
    uint8_t ctrlDepths[4];
    uint16_t ctrlSpeeds[4];
    uint16_t faderSpeed;  // level change per tick x 256
};

inline constexpr Setting kDense = {512, 16, {20, 10, 30, 16}, {8, 12, 16, 6}, 0x2000};
inline constexpr Setting kSlow = {8, 64, {2, 2, 3, 2}, {64, 96, 128, 48}, 0x0100};

// Pitch modulation: a triangle in bend units, no delay. The commands stand
// one to a line with their parameters; the formatter is kept off them.
inline void pitchModulation(ZmdStream& track, const Setting& setting) {
    // clang-format off
    track.bytes({kCmdPitchLfoTarget, 0x01})                           // output in bend units
        .bytes({kCmdPitchLfoWave, 0x00, 0x02})                      // triangle
        .bytes({kCmdPitchLfoSwitch, 0x01, 0x01}).u16(setting.pitchDepth)  // mode 1, one depth
        .bytes({kCmdPitchLfoSpeed, 0x01}).u16(setting.pitchSpeed)
        .bytes({kCmdPitchLfoDelays}).u16(0x0001).u16(0)               // key delay 0
        .bytes({kCmdPitchLfoMode, 0x01});                           // mode on
    // clang-format on
}

// Four controller modulations: blocks 0 and 1 add up on expression, blocks 2
// and 3 drive controllers 74 and 71, each with another waveform and speed.
inline void controllerModulations(ZmdStream& track, const Setting& setting) {
    const uint8_t controllers[4] = {11, 11, 74, 71};
    const uint8_t origins[4] = {100, 20, 64, 64};
    const uint8_t waves[4] = {0, 1, 2, 4};  // sawtooth, square, triangle, random
    for (uint8_t b = 0; b < 4; ++b) {
        uint8_t slot = static_cast<uint8_t>(b * 2);
        // Controller, reset value, origin.
        // clang-format off
        track.bytes({kCmdCtrlLfoTarget, slot, 0xE0, controllers[b], 64, origins[b]})
            .bytes({kCmdCtrlLfoWave, slot, 0x00, waves[b]})
            .bytes({kCmdCtrlLfoSwitch, slot, 0x01, 0x01, setting.ctrlDepths[b]})      // mode 1, one depth
            .bytes({kCmdCtrlLfoSpeed, slot, 0x01}).u16(setting.ctrlSpeeds[b])
            .bytes({kCmdCtrlLfoDelays, slot}).u16(0x0001).u16(0)                     // delay 0
            .bytes({kCmdCtrlLfoMode, slot, 0x01});                                  // mode on
        // clang-format on
    }
}

// The track's own fader, set again at every bar: from full level down
// towards a target of 1, so that it never ends the track.
inline void faderBar(ZmdStream& track, const Setting& setting) {
    track.bytes({kCmdTrackFader})
        .u16(0x7FFE)
        .u16(0x0000)
        .bytes({0x07});  // this track: speed, level, target
    track.u16(setting.faderSpeed).bytes({0x80, 0x01});
}

inline void modulatedTrack(ZmdBuilder& b, int index, int32_t ticks, const Setting& setting) {
    const std::string count = "count" + std::to_string(index);
    const uint16_t passes = static_cast<uint16_t>(ticks / kBarTicks);
    // Ports A to D: every track has a channel of its own.
    ZmdStream& track = b.track({.portWord = static_cast<uint16_t>(0x8000 + index / 16),
                                .channel = static_cast<uint16_t>(index % 16)});
    track.bytes({kCmdVolume, 100});  // volume: the fader scales it
    pitchModulation(track, setting);
    controllerModulations(track, setting);
    track.bytes({kCmdRepeatStart}).label(count).u16(static_cast<uint16_t>(passes - 1)).u16(0);
    faderBar(track, setting);
    noteBar(track);
    track.bytes({kCmdRepeatEnd}).refBackward(count);
    waitFor(track, ticks - passes * kBarTicks);
    track.end();
}

inline std::vector<uint8_t> build(int tracks, int32_t ticks, const Setting& setting) {
    ZmdBuilder b;
    for (int t = 0; t < tracks; ++t) modulatedTrack(b, t, ticks, setting);
    return b.build();
}

}  // namespace stress_song
