// The planned steady steps of the modulations against the plain step-by-step
// rules: songs whose tracks run the pitch modulation and the controller
// modulations with every waveform and mode, on notes of many lengths, give
// the same file and status with the conversion's shortcuts on and off.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine_support.h"
#include "tovo/tovo.h"

using namespace engine_test;

namespace {

// A step or gate length: one byte below 0x80, two bytes from there on.
Bytes length(uint16_t value) {
    if (value < 0x80) return {static_cast<uint8_t>(value)};
    return {static_cast<uint8_t>(0x80 | value >> 8), lo(value)};
}
Bytes words(const std::vector<uint16_t>& values) {
    Bytes out;
    for (uint16_t w : values) out.insert(out.end(), {hi(w), lo(w)});
    return out;
}
uint8_t slot(int block) {
    return static_cast<uint8_t>(2 * block);
}

// The pitch modulation's commands.
Bytes pitchTarget(uint8_t value) {
    return {0x95, value};
}
Bytes pitchWave(uint16_t word) {
    return {0xB0, hi(word), lo(word)};
}
Bytes pitchSpeed(uint16_t word) {
    return {0xE3, 0x01, hi(word), lo(word)};
}
Bytes pitchDelays(const std::vector<uint16_t>& stages) {
    uint16_t mask = stages.size() == 1 ? 1 : 0x1FF;
    return cat({{0xE4, hi(mask), lo(mask)}, words(stages)});
}
Bytes pitchDepths(uint8_t mode, const std::vector<uint16_t>& depths) {
    uint8_t mask = depths.size() == 1 ? 1 : 0xFF;
    return cat({{0xE2, mode, mask}, words(depths)});
}

// A controller modulation's commands (block 0..3).
Bytes ctrlWave(int block, uint16_t word) {
    return {0xC9, slot(block), hi(word), lo(word)};
}
Bytes ctrlStyle(int block, uint8_t style) {
    return {0xB4, slot(block), style};
}
Bytes ctrlOptions(int block, uint8_t flags, uint16_t period) {
    return {0xB5, slot(block), flags, hi(period), lo(period)};
}
Bytes ctrlSpeed(int block, uint16_t word) {
    return {0xE6, slot(block), 0x01, hi(word), lo(word)};
}
Bytes ctrlDelays(int block, const std::vector<uint16_t>& stages) {
    return cat({{0xE7, slot(block), 0x01, 0xFF}, words(stages)});
}
Bytes ctrlTarget(int block, uint8_t controller, uint8_t reset, uint8_t origin, uint8_t invert) {
    return {0xF7, slot(block), 0xF0, controller, reset, origin, invert};
}
Bytes ctrlDepths(int block, uint8_t mode, const std::vector<uint8_t>& depths) {
    uint8_t mask = depths.size() == 1 ? 1 : 0xFF;
    return cat({{0xE5, slot(block), mode, mask}, Bytes(depths.begin(), depths.end())});
}
Bytes ctrlDepthChange(int block, uint8_t period, uint8_t delta, uint8_t count) {
    return {0xDB, slot(block), 0xF0, period, delta, count};
}

Bytes note(uint8_t key, uint16_t step, uint16_t gate) {
    return cat({{key}, length(step), length(gate), {0x64}});
}
Bytes rest(uint16_t step) {
    return cat({{0x80}, length(step), {1}});
}
Bytes wait(uint8_t ticks) {
    return {0x81, ticks};
}
Bytes setBend(int16_t bend) {
    return {0xB8, hi(static_cast<uint16_t>(bend)), lo(static_cast<uint16_t>(bend))};
}
Bytes control(uint8_t number, uint8_t value) {
    return {0xBC, number, value};
}

// A wave definition of the common section; numbers from 8, named from a
// waveform word by 0x8000 + number - 8.
void addWave(ZmdBuilder& b, uint16_t number, uint8_t loop, const std::vector<int16_t>& samples) {
    ZmdStream& common = b.common();
    common.bytes({0x1C}).u16(number).u32(static_cast<uint32_t>(2 * samples.size())).bytes({loop});
    common.bytes(Bytes(16, 0)).bytes({1}).text("w");
    for (int16_t s : samples) common.u16(static_cast<uint16_t>(s));
}

struct BothWays {
    tovo::Result fast;
    tovo::Result plain;
};

BothWays convertBothWays(const std::vector<uint8_t>& image, int32_t zmsVersion, uint32_t seed) {
    tovo::Options options;
    options.zmsVersion = static_cast<tovo::ZmsVersion>(zmsVersion);
    options.randomSeed = seed;
    BothWays both;
    both.fast = tovo::convert(image, options);
    options.limits.shortcuts = false;
    both.plain = tovo::convert(image, options);
    return both;
}

void expectAlike(const BothWays& both, const std::string& name) {
    EXPECT_EQ(both.fast.status, both.plain.status) << name;
    EXPECT_TRUE(both.fast.smf == both.plain.smf) << name << ": the files differ";
    EXPECT_EQ(both.fast.out, both.plain.out) << name;
    EXPECT_EQ(both.fast.err, both.plain.err) << name;
}

// How many events of the kind (0xE0 bends, 0xB0 control changes) the file's
// performance tracks hold.
size_t eventsOfKind(const tovo::Result& result, uint8_t statusKind) {
    if (result.status != 0) return 0;
    SmfFile file = parseSmf(result.smf);
    size_t count = 0;
    for (size_t t = 1; t < file.tracks.size(); ++t)
        count += channelEvents(file.tracks[t], statusKind).size();
    return count;
}

// Notes of lengths from one tick to several hundred, with ties, rests and
// waits among them: plans end at every command, and a long note lets a
// plan run long.
Bytes notesOfManyLengths() {
    return cat({note(60, 1, 1), note(62, 3, 2), note(64, 17, 17), note(65, 40, 0x8000),
                note(65, 96, 90), rest(7), note(67, 250, 250), wait(30), note(69, 600, 300),
                rest(2), note(71, 33, 33)});
}

// The waveform words of the shapes: the five built-in ones, one without a
// shape, and a wave-memory entry of each loop type (waves 8, 9, 10).
const uint16_t kWaveWords[] = {0, 1, 2, 3, 4, 6, 0x8000, 0x8001, 0x8002};
const std::vector<int16_t> kSamples = {40, 90, -30, -120, 7, 0, 64};

void addTheWaves(ZmdBuilder& b) {
    for (uint8_t loop = 0; loop < 3; ++loop)
        addWave(b, static_cast<uint16_t>(8 + loop), loop, kSamples);
    b.common().end();
}

struct KindCase {
    const char* name;
    uint8_t statusKind;  // of the events the modulation sends
    Bytes (*setUp)(uint16_t wave, uint8_t mode);
};

const KindCase kKinds[] = {
    {"PitchInBendUnits", 0xE0,
     [](uint16_t wave, uint8_t mode) {
         return cat({pitchWave(wave), pitchTarget(1), pitchSpeed(13), pitchDelays({5}),
                     pitchDepths(mode, {300, 200, 100, 50, 400, 30, 20, 700})});
     }},
    {"PitchInSixtyFourths", 0xE0,
     [](uint16_t wave, uint8_t mode) {
         return cat({pitchWave(wave), pitchTarget(0), pitchSpeed(7), pitchDepths(mode, {45})});
     }},
    {"PitchStepped", 0xB0,
     [](uint16_t wave, uint8_t mode) {
         (void)wave;  // a waveform would make it drive the bend
         return cat({pitchTarget(0xFF), pitchDelays({0, 3, 9, 20, 40, 80, 120, 200, 300}),
                     pitchDepths(mode, {10, 20, 30, 40, 50, 60, 70, 80})});
     }},
    // Block 1 moves by less than an eighth of a unit per step.
    {"ControllerWave", 0xB0,
     [](uint16_t wave, uint8_t mode) {
         return cat({ctrlWave(0, wave), ctrlSpeed(0, 9), ctrlTarget(0, 11, 100, 64, 0),
                     ctrlDepths(0, mode, {40}), ctrlWave(1, wave), ctrlSpeed(1, 400),
                     ctrlTarget(1, 7, 90, 90, 1),
                     ctrlDepths(1, mode, {static_cast<uint8_t>(-20)})});
     }},
    {"ControllerStepped", 0xB0,
     [](uint16_t wave, uint8_t mode) {
         (void)wave;  // a waveform would make it run the waveform
         return cat({ctrlStyle(0, 0x80), ctrlTarget(0, 10, 64, 64, 0),
                     ctrlDelays(0, {0, 2, 5, 11, 30, 60, 90, 150, 400}),
                     ctrlDepths(0, mode, {1, 20, 40, 60, 80, 100, 120, 127})});
     }},
};

TEST(ModulationShortcuts, EveryShapeModeAndKindConvertsAlikeBothWays) {
    for (const KindCase& kind : kKinds) {
        for (uint16_t wave : kWaveWords) {
            for (uint8_t mode : {uint8_t{1}, uint8_t{0xFF}}) {
                for (int32_t version : {2, 3}) {
                    ZmdBuilder b;
                    addTheWaves(b);
                    b.track().bytes(cat({kind.setUp(wave, mode), notesOfManyLengths()})).end();
                    std::string name = std::string(kind.name) + " wave " + std::to_string(wave) +
                                       " mode " + std::to_string(mode) + " version " +
                                       std::to_string(version);
                    BothWays both = convertBothWays(b.build(), version, 7);
                    ASSERT_EQ(both.fast.status, 0) << name << ": " << both.fast.err;
                    expectAlike(both, name);
                    // Every case sends what its modulation drives, or the
                    // comparison would look at nothing; a waveform without a
                    // shape leaves the bend where it is.
                    if (wave != 6 || kind.statusKind == 0xB0) {
                        EXPECT_GT(eventsOfKind(both.plain, kind.statusKind), 0u) << name;
                    }
                }
            }
        }
    }
}

// Random set-ups of both kinds on up to three tracks, two of which may share
// a channel (one bends or sets a controller that another's modulation
// drives), with commands among notes of random lengths that change the
// speed, the depths and the modes while they run.
class RandomSong {
  public:
    explicit RandomSong(uint32_t seed) : dice(seed) {}

    std::vector<uint8_t> build() {
        ZmdBuilder b;
        waveCount = pick(0, 3);
        for (int w = 0; w < waveCount; ++w) {
            std::vector<int16_t> samples(static_cast<size_t>(pick(1, 12)));
            int32_t size = chance(4) ? 30000 : 300;
            for (int16_t& s : samples) s = static_cast<int16_t>(pick(-size, size));
            addWave(b, static_cast<uint16_t>(8 + w), static_cast<uint8_t>(pick(0, 2)), samples);
        }
        b.common().end();
        int tracks = pick(1, 3);
        for (int t = 0; t < tracks; ++t) {
            ZmdTrackRecord record;
            record.channel = static_cast<uint16_t>(pick(0, 1));
            b.track(record).bytes(track()).end();
        }
        return b.build();
    }

  private:
    int32_t pick(int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(dice);
    }
    bool chance(int32_t oneIn) { return pick(1, oneIn) == 1; }
    template <typename T>
    T oneOf(std::initializer_list<T> values) {
        return values.begin()[pick(0, static_cast<int32_t>(values.size()) - 1)];
    }

    uint16_t waveWord() {
        if (waveCount > 0 && chance(3))
            return static_cast<uint16_t>(0x8000 + pick(0, waveCount - 1));
        return static_cast<uint16_t>(pick(0, 7));
    }
    uint16_t speedWord() { return static_cast<uint16_t>(chance(5) ? pick(0, 400) : pick(0, 40)); }
    std::vector<uint16_t> stages(size_t count) {
        std::vector<uint16_t> out(count);
        for (uint16_t& s : out) s = static_cast<uint16_t>(pick(0, 120));
        return out;
    }
    std::vector<uint16_t> pitchDepthList() {
        std::vector<uint16_t> out(chance(2) ? 1 : 8);
        int32_t size = oneOf({3, 64, 900, 8000});
        for (uint16_t& d : out) d = static_cast<uint16_t>(pick(-size, size));
        return out;
    }
    std::vector<uint8_t> ctrlDepthList() {
        std::vector<uint8_t> out(chance(2) ? 1 : 8);
        int32_t size = oneOf({2, 20, 127});
        for (uint8_t& d : out) d = static_cast<uint8_t>(pick(-size, size));
        return out;
    }
    uint8_t mode() { return oneOf<uint8_t>({1, 1, 0xFF, 0xFF, 2, 0}); }

    Bytes pitchSetUp() {
        Bytes out = pitchTarget(oneOf<uint8_t>({0xFF, 0x80, 0, 1, 1, 5}));
        if (chance(4) == false) out = cat({out, pitchWave(waveWord())});
        return cat({out, pitchSpeed(speedWord()), pitchDelays(stages(chance(2) ? 1 : 9)),
                    pitchDepths(mode(), pitchDepthList())});
    }
    Bytes ctrlSetUp(int block) {
        Bytes out =
            cat({ctrlTarget(block, oneOf<uint8_t>({11, 7, 10, 1, 6, 0x62, 74}),
                            static_cast<uint8_t>(pick(0, 127)), static_cast<uint8_t>(pick(0, 127)),
                            static_cast<uint8_t>(pick(0, 1))),
                 ctrlSpeed(block, speedWord()), ctrlDelays(block, stages(9))});
        if (chance(3)) out = cat({out, ctrlStyle(block, oneOf<uint8_t>({0x80, 0xFF, 0, 5}))});
        if (chance(4) == false) out = cat({out, ctrlWave(block, waveWord())});
        if (chance(3))
            out = cat({out, ctrlOptions(block, static_cast<uint8_t>(pick(0, 255) & 0xF8),
                                        static_cast<uint16_t>(pick(0, 4)))});
        if (chance(4))
            out = cat({out, ctrlDepthChange(block, static_cast<uint8_t>(pick(0, 20)),
                                            static_cast<uint8_t>(pick(-8, 8)),
                                            static_cast<uint8_t>(pick(0, 30)))});
        return cat({out, ctrlDepths(block, mode(), ctrlDepthList())});
    }
    // A change while the modulations run.
    Bytes change() {
        int block = pick(0, 3);
        switch (pick(0, 9)) {
            case 0: return pitchSpeed(speedWord());
            case 1: return pitchDepths(mode(), pitchDepthList());
            case 2: return ctrlSpeed(block, speedWord());
            case 3: return ctrlDepths(block, mode(), ctrlDepthList());
            case 4: return setBend(static_cast<int16_t>(pick(-3000, 3000)));
            case 5:
                return control(oneOf<uint8_t>({11, 7, 10, 1}), static_cast<uint8_t>(pick(0, 127)));
            case 6: return pitchWave(waveWord());
            case 7: return ctrlWave(block, waveWord());
            case 8: return pitchSetUp();
            default: return ctrlSetUp(block);
        }
    }
    uint16_t stepLength() {
        return static_cast<uint16_t>(oneOf({pick(1, 8), pick(1, 60), pick(60, 700)}));
    }

    Bytes track() {
        Bytes out;
        if (chance(4) == false) out = pitchSetUp();
        for (int block = 0; block < 4; ++block) {
            if (chance(2)) out = cat({out, ctrlSetUp(block)});
        }
        int events = pick(4, 24);
        for (int e = 0; e < events; ++e) {
            uint16_t step = stepLength();
            switch (pick(0, 9)) {
                case 0: out = cat({out, rest(step)}); break;
                case 1: out = cat({out, wait(static_cast<uint8_t>(pick(1, 100)))}); break;
                case 2:
                case 3: out = cat({out, change()}); break;
                case 4:
                    out = cat({out, note(static_cast<uint8_t>(pick(40, 80)), step, 0x8000)});
                    break;
                default: {
                    uint16_t gate = static_cast<uint16_t>(pick(0, step));
                    out = cat({out, note(static_cast<uint8_t>(pick(40, 80)), step, gate)});
                }
            }
        }
        return out;
    }

    std::mt19937 dice;
    int waveCount = 0;
};

TEST(ModulationShortcuts, RandomModulationsConvertAlikeBothWays) {
    constexpr uint32_t kSongs = 400;
    size_t converted = 0;
    size_t withBends = 0;
    size_t withControls = 0;
    for (uint32_t song = 0; song < kSongs; ++song) {
        std::vector<uint8_t> image = RandomSong(20270103 + song).build();
        BothWays both = convertBothWays(image, song % 3 == 0 ? 2 : 3, song);
        expectAlike(both, "song " + std::to_string(song));
        if (both.plain.status != 0) continue;
        ++converted;
        if (eventsOfKind(both.plain, 0xE0) >= 20) ++withBends;
        if (eventsOfKind(both.plain, 0xB0) >= 20) ++withControls;
    }
    // The songs mostly convert, and the modulations send plenty in many.
    EXPECT_GT(converted, kSongs * 9 / 10);
    EXPECT_GT(withBends, kSongs / 4);
    EXPECT_GT(withControls, kSongs / 4);
}

}  // namespace
