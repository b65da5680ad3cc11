#include "support/random_songs.h"

#include <string>

#include "support/stress_song.h"
#include "support/zmd_builder.h"

namespace {

uint8_t byteOf(int32_t value) {
    return static_cast<uint8_t>(value & 0xFF);
}
uint16_t wordOf(int32_t value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}

// A step or gate length: one byte below 128, otherwise two bytes, the first
// 0x80 plus the high bits (0x80 0x00 is a tie, 0xFF 0xFF a held gate).
void length(ZmdStream& s, int32_t ticks) {
    if (ticks < 0x80) {
        s.bytes({byteOf(ticks)});
    } else {
        s.bytes({byteOf(0x80 | ticks >> 8), byteOf(ticks)});
    }
}

void tieGate(ZmdStream& s) {
    s.bytes({0x80, 0x00});
}
void heldGate(ZmdStream& s) {
    s.bytes({0xFF, 0xFF});
}

// A signed value that is small, medium or near the end of its range.
int32_t signedAmount(Dice& dice, int32_t small, int32_t medium, int32_t large) {
    int32_t size = 0;
    switch (dice.below(3)) {
        case 0: size = dice.between(1, small); break;
        case 1: size = dice.between(small + 1, medium); break;
        default: size = dice.between(medium + 1, large); break;
    }
    return dice.chance(50) ? size : -size;
}

// A speed word (half steps): mostly slow to moderate, sometimes 0 (one
// step) or very slow.
uint16_t speedWord(Dice& dice) {
    switch (dice.below(8)) {
        case 0: return 0;
        case 1: return wordOf(dice.between(1, 3));
        case 2: return wordOf(dice.between(1000, 0xFFFE));
        default: return wordOf(dice.between(4, 400));
    }
}

uint16_t delayWord(Dice& dice) {
    switch (dice.below(6)) {
        case 0:
        case 1: return 0;
        case 2: return wordOf(dice.between(200, 3000));
        default: return wordOf(dice.between(1, 96));
    }
}

// The shapes 0 sawtooth, 1 square, 2 triangle, 3 one-shot, 4 random.
uint16_t shapeWord(Dice& dice) {
    return wordOf(dice.between(0, 4));
}

// A mode byte: on (1) mostly, sometimes 0xFF, 2 (the last mode) or off.
uint8_t modeByte(Dice& dice) {
    switch (dice.below(10)) {
        case 0: return 0xFF;
        case 1: return 2;
        case 2: return 0;
        default: return 1;
    }
}

void pitchModulation(ZmdStream& t, Dice& dice) {
    const uint8_t outputs[] = {0x00, 0x01, 0x01, 0xFF};  // 1/64 semitone, bend units, controller 1
    t.bytes({0x95, dice.pick(outputs)});
    t.bytes({0xB0}).u16(shapeWord(dice));
    uint8_t mode = dice.chance(85) ? uint8_t{1} : uint8_t{0xFF};
    if (dice.chance(80)) {
        t.bytes({0xE2, mode, 0x01}).u16(wordOf(signedAmount(dice, 16, 800, 8191)));
    } else {
        // The stage form: a word for every set bit of the mask.
        uint8_t mask = byteOf(dice.between(2, 255));
        t.bytes({0xE2, mode, mask});
        for (int e = 0; e < 8; ++e) {
            if ((mask >> e & 1) != 0) t.u16(wordOf(signedAmount(dice, 16, 800, 8191)));
        }
    }
    t.bytes({0xE3, 0x01}).u16(speedWord(dice));
    t.bytes({0xE4}).u16(0x0001).u16(delayWord(dice));
    t.bytes({0x96, dice.chance(90) ? uint8_t{1} : modeByte(dice)});
}

// Bank select, modulation, data entry, volume, pan, expression, damper,
// resonance, release, cutoff, effects, the parameter selects and all sound off.
const uint8_t kControllers[] = {0, 1, 6, 7, 10, 11, 64, 71, 72, 74, 91, 93, 98, 99, 100, 101, 120};

void controllerModulation(ZmdStream& t, Dice& dice, uint8_t slot) {
    uint8_t flags = 0xE0;                // controller, reset value, origin
    if (dice.chance(25)) flags |= 0x10;  // and the inversion
    t.bytes({0xF7, slot, flags, dice.pick(kControllers), byteOf(dice.between(0, 127)),
             byteOf(dice.chance(80) ? dice.between(0, 127) : dice.between(128, 255))});
    if ((flags & 0x10) != 0) t.bytes({byteOf(dice.below(2))});
    t.bytes({0xC9, slot}).u16(shapeWord(dice));
    uint8_t mode = dice.chance(85) ? uint8_t{1} : uint8_t{0xFF};
    if (dice.chance(80)) {
        t.bytes({0xE5, slot, mode, 0x01, byteOf(signedAmount(dice, 4, 40, 127))});
    } else {
        uint8_t mask = byteOf(dice.between(2, 255));
        t.bytes({0xE5, slot, mode, mask});
        for (int e = 0; e < 8; ++e) {
            if ((mask >> e & 1) != 0) t.bytes({byteOf(signedAmount(dice, 4, 40, 127))});
        }
    }
    t.bytes({0xE6, slot, 0x01}).u16(speedWord(dice));
    if (dice.chance(80)) {
        t.bytes({0xE7, slot}).u16(0x0001).u16(delayWord(dice));
    } else {
        uint16_t mask = wordOf(dice.between(2, 0x1FF));
        t.bytes({0xE7, slot}).u16(mask);
        for (int e = 0; e < 9; ++e) {
            if ((mask >> e & 1) != 0) t.u16(delayWord(dice));
        }
    }
    if (dice.chance(20)) {
        // Restart and output options, with a note period.
        t.bytes({0xB5, slot, byteOf(dice.between(0, 255))}).u16(wordOf(dice.between(0, 4)));
    }
    t.bytes({0xB3, slot, dice.chance(90) ? uint8_t{1} : modeByte(dice)});
}

// The fader: this track, all tracks, one track by number or every track.
void fader(ZmdStream& t, Dice& dice, int tracks) {
    switch (dice.below(4)) {
        case 0: t.bytes({0xD6}).u16(0x7FFE).u16(0x0000); break;
        case 1: t.bytes({0xD6}).u16(0x7FFE).u16(0xFFFF); break;
        case 2: t.bytes({0xD6}).u16(0x7FFF).u16(wordOf(dice.between(1, tracks))); break;
        default: t.bytes({0xD6}).u16(0xFFFF).u16(0x0000); break;
    }
    uint8_t flags = byteOf(dice.between(1, 7));
    t.bytes({flags});
    if ((flags & 0x01) != 0) t.u16(wordOf(signedAmount(dice, 0x100, 0x2000, 0x7FFF)));
    if ((flags & 0x02) != 0) t.bytes({byteOf(dice.between(0, 127))});
    if ((flags & 0x04) != 0) t.bytes({byteOf(dice.chance(20) ? 0 : dice.between(1, 127))});
}

uint8_t velocityByte(Dice& dice) {
    switch (dice.below(6)) {
        case 0: return 0x80;                                  // the track's velocity
        case 1: return byteOf(0xC0 + dice.between(-40, 40));  // relative to it
        default: return byteOf(dice.between(1, 127));
    }
}

// A change inside the bar: a modulation switched, given new depths or
// speeds, or a controller modulation pointed at another controller.
void changeInBar(ZmdStream& t, Dice& dice, const std::vector<uint8_t>& slots) {
    uint32_t kind = dice.below(slots.empty() ? 2 : 6);
    if (kind == 0) {
        t.bytes({0x96, modeByte(dice)});
    } else if (kind == 1) {
        t.bytes({0xE2, 0x01, 0x01}).u16(wordOf(signedAmount(dice, 16, 800, 8191)));
    } else {
        uint8_t slot = slots[dice.below(static_cast<uint32_t>(slots.size()))];
        switch (kind) {
            case 2: t.bytes({0xB3, slot, modeByte(dice)}); break;
            case 3:
                t.bytes({0xE5, slot, 0x01, 0x01, byteOf(signedAmount(dice, 4, 40, 127))});
                break;
            case 4: t.bytes({0xE6, slot, 0x01}).u16(speedWord(dice)); break;
            default: t.bytes({0xF7, slot, 0x80, dice.pick(kControllers)}); break;
        }
    }
}

// One bar of barTicks: the steps of its notes, chords, rests and waits add
// up to it.
void bar(ZmdStream& t, Dice& dice, int32_t barTicks, const std::vector<uint8_t>& slots) {
    const int32_t units[] = {1, 3, 6, 12, 24, 48};
    int32_t left = barTicks;
    while (left > 0) {
        int32_t step =
            dice.chance(85) ? dice.pick(units) * dice.between(1, 4) : dice.between(1, 200);
        if (step > left) step = left;
        uint32_t kind = dice.below(20);
        if (kind < 10) {
            // A note with a gate up to its step, a tie or a held gate.
            t.bytes({byteOf(dice.between(24, 108))});
            length(t, step);
            uint32_t gate = dice.below(10);
            if (gate == 0) {
                tieGate(t);
            } else if (gate == 1) {
                heldGate(t);
            } else {
                length(t, dice.between(step > 1 ? 1 : 0, step + (dice.chance(10) ? 40 : 0)));
            }
            t.bytes({velocityByte(dice)});
        } else if (kind < 13) {
            // A chord: its members with step 0, the last with the chord's step.
            int members = dice.between(2, 5);
            int32_t gate = dice.between(1, step);
            for (int m = 0; m < members; ++m) {
                t.bytes({byteOf(dice.between(36, 96))});
                length(t, m + 1 == members ? step : 0);
                length(t, gate);
                t.bytes({velocityByte(dice)});
            }
        } else if (kind < 16) {
            // A rest; with a gate of 0 it ends the tied and held notes.
            t.bytes({0x80});
            length(t, step);
            if (dice.chance(20)) {
                tieGate(t);
            } else {
                length(t, dice.chance(50) ? 0 : step);
            }
        } else if (kind < 18) {
            waitFor(t, step);
        } else {
            changeInBar(t, dice, slots);
            continue;
        }
        left -= step;
    }
}

void randomTrack(ZmdBuilder& b, Dice& dice, int index, int tracks, uint16_t portWord,
                 uint16_t channel, int32_t songTicks) {
    ZmdStream& t = b.track({.portWord = portWord, .channel = channel});
    t.bytes({0x90, byteOf(dice.between(40, 127))});
    if (dice.chance(85)) pitchModulation(t, dice);
    std::vector<uint8_t> slots;
    int blocks = dice.between(0, 4);
    bool used[4] = {false, false, false, false};
    for (int n = 0; n < blocks; ++n) {
        uint32_t block = dice.below(4);
        while (used[block]) block = (block + 1) % 4;
        used[block] = true;
        slots.push_back(byteOf(static_cast<int32_t>(block) * 2));
        controllerModulation(t, dice, slots.back());
    }
    const int32_t barChoices[] = {24, 48, 96, 96, 192, 192, 384};
    int32_t barTicks = dice.chance(80) ? dice.pick(barChoices) : dice.between(7, 500);
    int32_t passes = songTicks / barTicks;
    if (passes < 1) passes = 1;
    if (passes > 0x7FFF) passes = 0x7FFF;
    bool faderInBar = dice.chance(30);
    if (dice.chance(20)) fader(t, dice, tracks);
    const std::string count = "count" + std::to_string(index);
    t.bytes({0xCD}).label(count).u16(wordOf(passes - 1)).u16(0);
    if (faderInBar) fader(t, dice, tracks);
    bar(t, dice, barTicks, slots);
    t.bytes({0xCE}).refBackward(count);
    if (dice.chance(50)) {
        // The tail: notes as long as the rest of the song.
        int32_t tail = songTicks - passes * barTicks;
        if (tail > 0) bar(t, dice, tail, slots);
    }
    if (dice.chance(30)) waitFor(t, dice.between(1, 400));
    t.end();
}

}  // namespace

std::vector<uint8_t> randomSong(Dice& dice) {
    ZmdBuilder b;
    b.header.tempo = wordOf(dice.between(40, 250));
    const int tracks = dice.between(1, 6);
    const int32_t songTicks = dice.between(200, 3000);
    // Up to three tracks share a channel: a track joins a channel already
    // taken (with fewer than three tracks) or takes a new one.
    std::vector<uint16_t> channels;
    std::vector<int> users;
    for (int n = 0; n < tracks; ++n) {
        std::vector<size_t> open;
        for (size_t k = 0; k < channels.size(); ++k) {
            if (users[k] < 3) open.push_back(k);
        }
        size_t k = 0;
        if (!open.empty() && dice.chance(45)) {
            k = open[dice.below(static_cast<uint32_t>(open.size()))];
        } else {
            uint16_t fresh = wordOf(dice.between(0, 15));
            bool taken = true;
            while (taken) {
                taken = false;
                for (uint16_t c : channels) taken = taken || c == fresh;
                if (taken) fresh = wordOf((fresh + 1) % 16);
            }
            channels.push_back(fresh);
            users.push_back(0);
            k = channels.size() - 1;
        }
        ++users[k];
        randomTrack(b, dice, n, tracks, 0x8000, channels[k], songTicks);
    }
    return b.build();
}

std::vector<uint8_t> damaged(std::vector<uint8_t> image, Dice& dice) {
    constexpr size_t kHeaderBytes = 80;
    if (image.size() <= kHeaderBytes) return image;
    int changes = dice.between(1, 4);
    for (int n = 0; n < changes; ++n) {
        size_t at = kHeaderBytes + dice.below(static_cast<uint32_t>(image.size() - kHeaderBytes));
        image[at] = static_cast<uint8_t>(image[at] ^ dice.between(1, 255));
    }
    return image;
}
