// The song's FM voices as a SoundFont: every used voice a preset at its bank
// and program, its samples rendered by the chip model, tuned to the notes,
// looped where the voice sustains, bounded in work and size.
#include "voices/song_soundfont.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/convert.h"
#include "support/sf2_reader.h"
#include "support/zmd_builder.h"
#include "voices/render.h"

using namespace voices;

namespace {

constexpr int64_t kBudget = int64_t{1} << 31;

// A song's common section with these voices, read as the conversion reads it.
FmVoices readVoices(const std::vector<ZmdVoiceRecord>& records) {
    ZmdBuilder b;
    b.header.tempo = 0xFFFF;
    ZmdStream& s = b.common();
    for (const ZmdVoiceRecord& r : records) s.voice(r);
    s.end();
    CommonRun run = runMakeCommon(b.build());
    return run.c.voices;
}

// One carrier alone (C2 of connection 0, the others not keyed): a sine at
// the voice's base frequency that holds its level.
ZmdVoiceRecord sineVoice(uint16_t number) {
    ZmdVoiceRecord r;
    r.number = number;
    r.af = 0;
    r.om = 8;
    for (ZmdVoiceOperator& op : r.operators) op.tl = 127;
    r.operators[3] = {.ar = 31, .d1r = 0, .d2r = 0, .rr = 8, .d1l = 0, .tl = 0};
    return r;
}

std::bitset<128> keysOf(std::initializer_list<int> keys) {
    std::bitset<128> b;
    for (int k : keys) b.set(static_cast<size_t>(k));
    return b;
}

// The frequency of the points between the first and the last rising zero
// crossing, each placed between its two points.
double measuredHertz(const std::vector<int16_t>& p, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from; i + 1 < to; ++i)
        if (p[i] < 0 && p[i + 1] >= 0) {
            const double at =
                static_cast<double>(i) + static_cast<double>(-p[i]) / (p[i + 1] - p[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    if (crossings < 2) return 0;
    return (crossings - 1) * 62500.0 / (last - first);
}

// The points as a player reads them: through the loop again and again.
std::vector<int16_t> played(const RenderedNote& note, size_t count) {
    std::vector<int16_t> out;
    for (size_t i = 0; out.size() < count; ++i) {
        size_t at = i;
        if (note.loopEnd > note.loopStart && at >= static_cast<size_t>(note.loopEnd))
            at = static_cast<size_t>(note.loopStart) +
                 (at - static_cast<size_t>(note.loopStart)) %
                     static_cast<size_t>(note.loopEnd - note.loopStart);
        if (at >= note.points.size()) break;
        out.push_back(note.points[at]);
    }
    return out;
}

TEST(SongSoundFontTuning, EveryKeySoundsAtItsEqualTemperedPitch) {
    for (int key : {69, 21, 33, 57, 81, 100, 10, 120}) {
        const FmVoices set = readVoices({sineVoice(0)});
        const RenderedNote note = renderNote(set.voices[0], static_cast<uint8_t>(key));
        ASSERT_GT(note.loopEnd, note.loopStart) << key;
        const std::vector<int16_t> heard = played(note, 40000);
        const double sample = measuredHertz(heard, 0, heard.size());
        // What a player makes of the sample at the key.
        const double atKey =
            sample * std::pow(2.0, (key - note.rootKey) / 12.0 + note.pitchCorrection / 1200.0);
        const double wanted = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        EXPECT_NEAR(1200 * std::log2(atKey / wanted), 0.0, 2.0)
            << "key " << key << " root " << int{note.rootKey} << " sample " << sample;
    }
}

TEST(SongSoundFontBank, EveryUsedVoiceIsAPresetAtItsBankAndProgram) {
    ZmdVoiceRecord bell = sineVoice(4);
    bell.name = "Bell";
    const FmVoices set = readVoices({sineVoice(0), bell});
    const std::vector<VoiceUse> uses = {{0, 0, 0, keysOf({60, 64, 67})},
                                        {4, 1, 4, keysOf({72})},
                                        {4, 2, 9, keysOf({40})},
                                        {7, 0, 7, keysOf({60})}};
    const SongSoundFont made = makeSongSoundFont(set, uses, kBudget);
    ASSERT_EQ(made.fault, Fault::none) << faultName(made.fault);
    EXPECT_EQ(made.missing, std::vector<uint16_t>{7});
    EXPECT_GT(made.work, 0);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    std::vector<std::tuple<int, int, std::string>> presets;
    for (const Sf2Preset& p : file.presets) presets.emplace_back(p.bank, p.program, p.name);
    std::sort(presets.begin(), presets.end());
    const std::vector<std::tuple<int, int, std::string>> wanted = {
        {0, 0, "0"}, {1, 4, "4 Bell"}, {2, 9, "4 Bell"}, {128, 0, "Default 128"}};
    EXPECT_EQ(presets, wanted);
    // The bell's two presets share one instrument of two key zones.
    EXPECT_EQ(file.instruments.size(), 2u);
}

}  // namespace
