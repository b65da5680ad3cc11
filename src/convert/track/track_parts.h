// The smaller parts of a track: its note slots, its fader and the parser of
// the MIDI streams it sends.
#pragma once
#include <array>
#include <cstdint>

// Sixteen slots of sounding notes. A key with bit 7 set marks a free slot;
// the gate counts the ticks to the note-off (0x8000: tied, -1: held, -2: a
// chord member).
struct NoteSlots {
    NoteSlots() {
        key.fill(0xFF);
        velocity.fill(0xFF);
        gate.fill(-1);
    }
    std::array<uint8_t, 16> key;
    std::array<uint8_t, 16> velocity;
    std::array<int16_t, 16> gate;
};

// A fade of a track's volume or of the whole song: the level falls by
// speed / 256 per step (a negative speed raises it) towards the target.
struct Fader {
    int16_t speed = 0;
    uint16_t level = 0x8000;  // 0x8000: full
    uint8_t target = 0x80;    // 0: what fades out ends when the fade completes
};

enum class FadeStep { going, done, silent };
// One step of the fade: a fade-out stops only when the level passes 0, a
// fade-in only at full level. silent: a fade-out with target 0 completed.
// A running fader steps in every tick of its track.
inline FadeStep stepFade(Fader& fader) {
    constexpr uint16_t kFullLevel = 0x8000;
    fader.level = static_cast<uint16_t>(fader.level - fader.speed / 256);
    if (fader.speed > 0 && fader.level > kFullLevel) {
        fader.level = 0;
        fader.speed = 0;
        return fader.target == 0 ? FadeStep::silent : FadeStep::done;
    }
    if (fader.speed < 0 && fader.level > kFullLevel) {
        fader.level = kFullLevel;
        fader.speed = 0;
        return FadeStep::done;
    }
    return FadeStep::going;
}

// A MIDI byte stream being parsed into messages: the status in force and the
// data bytes collected for it.
struct StreamParser {
    uint8_t status = 0;
    uint8_t length = 0;
    std::array<uint8_t, 512> buffer{};
};
