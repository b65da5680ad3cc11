// The song's FM voices as a SoundFont: every used voice a preset at its bank
// and program, its samples rendered by the chip model, tuned to the notes,
// looped where the voice sustains, bounded in work and size.
#include "voices/song_soundfont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "opm/opm.h"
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

int peakOf(const std::vector<int16_t>& p, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < p.size(); ++i) peak = std::max(peak, std::abs(int{p[i]}));
    return peak;
}

// A bright sustaining voice: connection 4 (two modulator-carrier pairs) with
// feedback, detuned pairs and a second decay that never stops.
ZmdVoiceRecord brassVoice(uint8_t d2r) {
    ZmdVoiceRecord r;
    r.af = 5 * 8 + 4;
    r.operators[0] = {
        .ar = 31, .d1r = 8, .d2r = 2, .rr = 6, .d1l = 3, .tl = 30, .mul = 1, .dt1 = 3};
    r.operators[1] = {.ar = 31, .d1r = 14, .d2r = d2r, .rr = 6, .d1l = 2, .tl = 0, .mul = 1};
    r.operators[2] = {
        .ar = 31, .d1r = 8, .d2r = 2, .rr = 6, .d1l = 3, .tl = 35, .mul = 3, .dt1 = 7};
    r.operators[3] = {.ar = 31, .d1r = 14, .d2r = d2r, .rr = 6, .d1l = 2, .tl = 4, .mul = 2};
    return r;
}

// A drum: the carrier falls to silence in a tenth of a second or so.
ZmdVoiceRecord drumVoice() {
    ZmdVoiceRecord r;
    r.af = 7 * 8 + 0;
    for (ZmdVoiceOperator& op : r.operators)
        op = {.ar = 31, .d1r = 20, .d2r = 16, .rr = 15, .d1l = 15, .tl = 10, .mul = 1, .dt2 = 3};
    r.operators[3] = {.ar = 31, .d1r = 18, .d2r = 18, .rr = 15, .d1l = 4, .tl = 0, .mul = 1};
    return r;
}

// A voice whose operators are still in their second decay changes its
// colour while it sounds: its sample plays the chip for the longest lead
// before the loop holds it, where a voice that holds after its first decay
// loops as soon as it stands still.
TEST(SongSoundFontLoop, AVoiceStillDecayingPlaysTheLongestLeadBeforeItsLoop) {
    for (uint8_t d2r : {uint8_t{0}, uint8_t{10}}) {
        ZmdVoiceRecord r = sineVoice(0);
        r.operators[3].d1r = 20;
        r.operators[3].d1l = 2;
        r.operators[3].d2r = d2r;
        const FmVoices set = readVoices({r});
        const RenderedNote note = renderNote(set.voices[0], 64);
        ASSERT_GT(note.loopEnd, note.loopStart) << "D2R " << int{d2r};
        if (d2r == 0)
            EXPECT_LT(note.loopStart, kMaxLeadPoints);
        else
            EXPECT_GE(note.loopStart, kMaxLeadPoints);
    }
}

TEST(SongSoundFontLoop, ASustainingVoiceLoopsWithoutAJumpAndItsDecayGoesOnInTheEnvelope) {
    struct Case {
        const char* name;
        uint8_t d2r;
    } cases[] = {{"holds", 0}, {"decays", 14}};
    for (const Case& c : cases) {
        const FmVoices set = readVoices({brassVoice(c.d2r)});
        for (int k : {40, 64, 90}) {
            const auto key = static_cast<uint8_t>(k);
            const RenderedNote note = renderNote(set.voices[0], key);
            ASSERT_GT(note.loopEnd, note.loopStart) << c.name;
            ASSERT_GE(note.points.size(), static_cast<size_t>(note.loopEnd));
            const auto start = static_cast<size_t>(note.loopStart);
            const auto end = static_cast<size_t>(note.loopEnd);
            // The step across the join is one the waveform takes anyway.
            int steepest = 0;
            for (size_t i = start; i + 1 < end; ++i)
                steepest = std::max(steepest, std::abs(note.points[i + 1] - note.points[i]));
            EXPECT_LE(std::abs(note.points[start] - note.points[end - 1]), steepest)
                << c.name << " key " << int{key};
            // The level stands still inside the loop (but for the beat of
            // the detuned operators): the join is no step of loudness either.
            const size_t quarter = (end - start) / 4;
            const int first = peakOf(note.points, start, start + quarter);
            const int last = peakOf(note.points, end - quarter, end);
            EXPECT_NEAR(first, last, first * 0.1) << c.name << " key " << int{key};
            EXPECT_GT(first, 1000) << c.name;
        }
        const RenderedNote note = renderNote(set.voices[0], 64);
        if (c.d2r == 0) {
            EXPECT_EQ(note.sustainCentibels, 0);
        } else {
            // The held part goes on falling to silence as the chip's output
            // falls from the loop's start on: the slope of the louder
            // carrier's second decay.
            EXPECT_GT(note.sustainCentibels, 600);
            Opm chip;
            startNote(chip, set.voices[0], 64);
            std::vector<OpmFrame> frames(62500 * 2);
            chip.generate(frames);
            auto peakAt = [&](double seconds) {
                int peak = 0;
                const auto from = static_cast<size_t>(seconds * 62500);
                for (size_t i = from; i < from + 2000; ++i)
                    peak = std::max(peak, std::abs(int{frames[i].out0}));
                return peak;
            };
            const double chipDbPerSecond = 20 * std::log10(1.0 * peakAt(0.4) / peakAt(1.4));
            const double envelopeDbPerSecond = 96 / std::pow(2.0, note.decayTimecents / 1200.0);
            EXPECT_NEAR(envelopeDbPerSecond, chipDbPerSecond, chipDbPerSecond * 0.15);
        }
    }
}

TEST(SongSoundFontLoop, APercussionVoiceHasNoLoopAndEndsInSilence) {
    const FmVoices set = readVoices({drumVoice()});
    for (int key : {36, 60}) {
        const RenderedNote note = renderNote(set.voices[0], static_cast<uint8_t>(key));
        EXPECT_EQ(note.loopStart, note.loopEnd);
        EXPECT_LT(note.points.size(), static_cast<size_t>(kMaxUnloopedPoints));
        EXPECT_GT(peakOf(note.points, 0, 1000), 2000);
        const size_t n = note.points.size();
        EXPECT_LT(peakOf(note.points, n - 64, n), 8) << "cut off while it sounds";
    }
    const std::vector<VoiceUse> uses = {{0, 0, 5, keysOf({36})}};
    const SongSoundFont made = makeSongSoundFont(set, uses, kBudget);
    ASSERT_EQ(made.fault, Fault::none);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    for (const Sf2Zone& z : file.instruments.at(0).zones)
        for (const Sf2Generator& g : z.generators)
            if (g.op == 54) {
                EXPECT_EQ(g.amount, 0) << "a loop mode set";
            }
}

// The time after key-off until the chip's output has fallen by 48 dB, half
// the envelope's range.
double chipHalfRelease(const FmVoice& voice, uint8_t key) {
    Opm chip;
    startNote(chip, voice, key);
    std::vector<OpmFrame> held(12500);
    chip.generate(held);
    int before = 0;
    for (size_t i = held.size() - 2000; i < held.size(); ++i)
        before = std::max(before, std::abs(int{held[i].out0}));
    chip.write(0x08, 0);
    std::vector<OpmFrame> after(62500 * 10);
    chip.generate(after);
    // The peak over one period of the note from each point on.
    for (size_t t = 0; t + 120 < after.size(); t += 2) {
        int peak = 0;
        for (size_t i = t; i < t + 120; ++i) peak = std::max(peak, std::abs(int{after[i].out0}));
        if (peak * 251 < before) return static_cast<double>(t) / 62500.0;
    }
    return -1;
}

TEST(SongSoundFontRelease, TheReleaseRateSetsTheReleaseAsTheChipTakesIt) {
    int16_t last = -32768;
    // The measure takes one period of the note (key 72) for each point: a
    // release of a few milliseconds (RR 13 and up) is too quick for it.
    for (int rr : {12, 9, 6, 3}) {
        ZmdVoiceRecord r = sineVoice(0);
        r.operators[3].rr = static_cast<uint8_t>(rr);
        const FmVoices set = readVoices({r});
        const RenderedNote note = renderNote(set.voices[0], 72);
        EXPECT_GT(note.releaseTimecents, last) << "RR " << int{rr};
        last = note.releaseTimecents;
        // The player's release moves over the whole range of 96 dB.
        const double chip = 2 * chipHalfRelease(set.voices[0], 72);
        ASSERT_GT(chip, 0) << "RR " << int{rr};
        EXPECT_NEAR(note.releaseTimecents, 1200 * std::log2(chip), 120) << "RR " << int{rr};
    }
}

std::bitset<128> allKeys() {
    std::bitset<128> keys;
    keys.set();
    return keys;
}

// The bank read back: every preset's every key reaches a sample.
void expectEveryKeyPlays(const Sf2File& file, const char* what) {
    for (const Sf2Preset& p : file.presets)
        for (const Sf2Zone& pz : p.zones)
            for (const Sf2Generator& g : pz.generators)
                if (g.op == 41) {
                    std::bitset<128> reached;
                    for (const Sf2Zone& iz : file.instruments.at(g.amount).zones)
                        for (const Sf2Generator& ig : iz.generators)
                            if (ig.op == 43)
                                for (int k = ig.amount & 0xFF; k <= ig.amount >> 8 && k < 128; ++k)
                                    reached.set(static_cast<size_t>(k));
                    EXPECT_TRUE(reached.all()) << what << ": preset " << p.name;
                }
}

TEST(SongSoundFontBounds, HostileRecordsGiveAValidBankOrAClearFault) {
    // Records of every field at its bottom and at its top, and loud ones at
    // the top of pitch, detune and feedback.
    ZmdBuilder b;
    b.header.tempo = 0xFFFF;
    ZmdStream& s = b.common();
    s.bytes({0x18}).bytes(std::vector<uint8_t>(kFmVoiceRecordSize, 0x00));
    s.bytes({0x18}).bytes(std::vector<uint8_t>(kFmVoiceRecordSize, 0xFF));
    ZmdVoiceRecord loud = sineVoice(7);
    loud.af = 63;
    loud.om = 15;
    loud.lfrq = 255;
    loud.pmd = 127;
    loud.amd = 127;
    loud.pms = 7;
    loud.ams = 3;
    for (ZmdVoiceOperator& op : loud.operators)
        op = {.ar = 31,
              .d1r = 0,
              .d2r = 0,
              .rr = 0,
              .d1l = 0,
              .tl = 0,
              .ks = 3,
              .mul = 15,
              .dt1 = 7,
              .dt2 = 3,
              .ame = 1};
    // A voice on neither output: the track's pan places the sample.
    ZmdVoiceRecord unpanned = sineVoice(8);
    unpanned.pan = 0;
    s.voice(loud).voice(unpanned).end();
    const FmVoices set = runMakeCommon(b.build()).c.voices;
    ASSERT_EQ(set.voices.size(), 4u);
    const std::vector<VoiceUse> uses = {{0, 0, 0, allKeys()},
                                        {0xFFFF, 128, 127, allKeys()},
                                        {7, 3, 1, allKeys()},
                                        {8, 3, 2, keysOf({60})}};
    const SongSoundFont made = makeSongSoundFont(set, uses, kBudget);
    ASSERT_EQ(made.fault, Fault::none) << faultName(made.fault);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    expectEveryKeyPlays(file, "extremes");
    EXPECT_LE(made.work, kBudget);
    const auto sample = std::find_if(file.samples.begin(), file.samples.end(),
                                     [](const Sf2Sample& x) { return x.name == "v8 k60"; });
    ASSERT_NE(sample, file.samples.end());
    const std::vector<int16_t> unpannedPoints(file.points.begin() + sample->start,
                                              file.points.begin() + sample->end);
    EXPECT_GT(peakOf(unpannedPoints, 0, unpannedPoints.size()), 4000);
}

TEST(SongSoundFontBounds, TheMostVoicesASongDefinesFitTheBound) {
    // 255 voices, each a little different, every one on every key.
    std::vector<ZmdVoiceRecord> records;
    std::vector<VoiceUse> uses;
    for (uint16_t v = 0; v < 255; ++v) {
        ZmdVoiceRecord r = brassVoice(static_cast<uint8_t>(v % 32));
        r.number = v;
        r.af = static_cast<uint8_t>(v % 64);
        r.operators[0].mul = static_cast<uint8_t>(v % 16);
        r.operators[3].d1r = static_cast<uint8_t>(v % 32);
        records.push_back(r);
        uses.push_back(
            {v, static_cast<uint16_t>(v >> 7), static_cast<uint8_t>(v & 127), allKeys()});
    }
    const FmVoices set = readVoices(records);
    const SongSoundFont made = makeSongSoundFont(set, uses, kBudget);
    ASSERT_EQ(made.fault, Fault::none) << faultName(made.fault);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    EXPECT_LE(file.samples.size(), static_cast<size_t>(kMaxNotes));
    EXPECT_GE(file.samples.size(), 255u);
    EXPECT_LT(made.bytes.size(),
              static_cast<size_t>(kMaxNotes) * (kMaxNotePoints + 46) * 2 + (size_t{1} << 20));
    expectEveryKeyPlays(file, "255 voices");
    EXPECT_LE(made.work, kBudget);

    // More voices than the bank has notes: refused before any rendering.
    std::vector<VoiceUse> tooMany;
    for (uint16_t v = 0; v <= kMaxNotes; ++v)
        tooMany.push_back({static_cast<uint16_t>(v % 255), static_cast<uint16_t>(v >> 7),
                           static_cast<uint8_t>(v & 127), allKeys()});
    // The set holds 255 voices; more places are reached by defining them again
    // under other numbers.
    std::vector<ZmdVoiceRecord> more = records;
    for (uint16_t v = 255; v <= kMaxNotes; ++v) {
        ZmdVoiceRecord r = records[v % 255];
        r.number = v;
        more.push_back(r);
        tooMany[v].voice = v;
    }
    const SongSoundFont refused = makeSongSoundFont(readVoices(more), tooMany, kBudget);
    EXPECT_EQ(refused.fault, Fault::tooLarge);
    EXPECT_TRUE(refused.bytes.empty());
    EXPECT_EQ(refused.work, 0);
}

TEST(SongSoundFontBounds, AVoiceDefinedAgainSoundsAsItsLastDefinition) {
    ZmdVoiceRecord silent = sineVoice(3);
    silent.operators[3].tl = 127;
    const ZmdVoiceRecord loud = sineVoice(3);
    for (const auto& [order, peaked] : {std::pair{std::vector{silent, loud}, true},
                                        std::pair{std::vector{loud, silent}, false}}) {
        const FmVoices set = readVoices(order);
        const SongSoundFont made = makeSongSoundFont(set, {{3, 0, 3, keysOf({60})}}, kBudget);
        ASSERT_EQ(made.fault, Fault::none);
        Sf2File file;
        ASSERT_EQ(readSf2(made.bytes, file), "");
        ASSERT_EQ(file.samples.size(), 1u);
        const Sf2Sample& sample = file.samples[0];
        const std::vector<int16_t> points(file.points.begin() + sample.start,
                                          file.points.begin() + sample.end);
        EXPECT_EQ(peakOf(points, 0, points.size()) > 4000, peaked);
    }
}

TEST(SongSoundFontBounds, UsesNoFileCanSelectAreRefused) {
    const FmVoices set = readVoices({sineVoice(0), sineVoice(1)});
    struct Case {
        const char* name;
        std::vector<VoiceUse> uses;
        Fault fault;
    } cases[] = {
        {"bank above the percussion bank", {{0, 129, 0, keysOf({60})}}, Fault::badUse},
        {"program above 127", {{0, 0, 128, keysOf({60})}}, Fault::badUse},
        {"two voices at one place",
         {{0, 0, 5, keysOf({60})}, {1, 0, 5, keysOf({62})}},
         Fault::badUse},
        {"only voices nobody defines", {{9, 0, 9, keysOf({60})}, {4, 0, 4, {}}}, Fault::noVoices},
        {"one voice at one place twice",
         {{1, 0, 5, keysOf({60})}, {1, 0, 5, keysOf({72})}},
         Fault::none},
    };
    for (const Case& c : cases) {
        const SongSoundFont made = makeSongSoundFont(set, c.uses, kBudget);
        EXPECT_EQ(made.fault, c.fault) << c.name;
        EXPECT_EQ(made.bytes.empty(), c.fault != Fault::none) << c.name;
    }
    EXPECT_EQ(makeSongSoundFont(set, cases[3].uses, kBudget).missing,
              (std::vector<uint16_t>{4, 9}));
}

TEST(SongSoundFontBounds, RenderingRefusesBeforeItExceedsTheBudget) {
    const FmVoices set = readVoices({brassVoice(3)});
    // Three notes: three key groups of one voice.
    const SongSoundFont whole = makeSongSoundFont(set, {{0, 0, 0, keysOf({40, 60, 80})}}, kBudget);
    ASSERT_EQ(whole.fault, Fault::none);
    for (const int64_t budget :
         {int64_t{0}, maxNoteWork() - 1, maxNoteWork() * 2, whole.work - 1}) {
        const SongSoundFont made =
            makeSongSoundFont(set, {{0, 0, 0, keysOf({40, 60, 80})}}, budget);
        EXPECT_EQ(made.fault, Fault::overBudget) << budget;
        EXPECT_LE(made.work, budget);
        EXPECT_TRUE(made.bytes.empty());
    }
    const SongSoundFont enough =
        makeSongSoundFont(set, {{0, 0, 0, keysOf({40, 60, 80})}}, maxNoteWork() * 3);
    EXPECT_EQ(enough.fault, Fault::none);
    EXPECT_EQ(enough.work, whole.work);
    EXPECT_EQ(enough.bytes, whole.bytes);
}

// A generator's amount in the bank's only instrument zone, or none.
std::optional<int16_t> generatorOf(const Sf2File& file, uint16_t op) {
    for (const Sf2Generator& g : file.instruments.at(0).zones.at(0).generators)
        if (g.op == op) return static_cast<int16_t>(g.amount);
    return std::nullopt;
}

TEST(SongSoundFontLfo, TheVibratoHasTheChipsDepthAndRate) {
    ZmdVoiceRecord r = sineVoice(0);
    r.lfrq = 200;
    r.wf = 2;  // triangle, the SoundFont's own shape
    r.pmd = 127;
    r.pms = 6;
    const FmVoices set = readVoices({r});
    const SongSoundFont made = makeSongSoundFont(set, {{0, 0, 0, keysOf({69})}}, kBudget);
    ASSERT_EQ(made.fault, Fault::none);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    const std::optional<int16_t> depth = generatorOf(file, 6), rate = generatorOf(file, 24);
    ASSERT_TRUE(depth && rate);

    // The chip with its LFO on: the pitch of every period of the note.
    Opm chip;
    startNote(chip, set.voices[0], 69);
    chip.write(0x18, r.lfrq);
    chip.write(0x19, static_cast<uint8_t>(0x80 | r.pmd));
    chip.write(0x1B, r.wf);
    chip.write(0x38, static_cast<uint8_t>(r.pms << 4));
    std::vector<OpmFrame> frames(62500 * 3);
    chip.generate(frames);
    std::vector<double> at, cents;
    double last = -1;
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].out0 < 0 && frames[i + 1].out0 >= 0) {
            const double t = static_cast<double>(i) + static_cast<double>(-frames[i].out0) /
                                                          (frames[i + 1].out0 - frames[i].out0);
            if (last >= 0) {
                at.push_back(t / 62500);
                cents.push_back(1200 * std::log2(62500 / (t - last) / 440));
            }
            last = t;
        }
    ASSERT_GT(cents.size(), 1000u);
    const auto [low, high] = std::minmax_element(cents.begin(), cents.end());
    const double chipDepth = (*high - *low) / 2, middle = (*high + *low) / 2;
    // Whole LFO periods between the first and the last rising pass through the middle.
    double first = -1, lastRise = -1;
    int rises = 0;
    for (size_t i = 1; i < cents.size(); ++i)
        if (cents[i - 1] < middle && cents[i] >= middle) {
            if (first < 0) first = at[i];
            lastRise = at[i];
            ++rises;
        }
    ASSERT_GT(rises, 3);
    const double chipHertz = (rises - 1) / (lastRise - first);
    EXPECT_NEAR(*depth, chipDepth, chipDepth * 0.1);
    EXPECT_NEAR(*rate, 1200 * std::log2(chipHertz / 8.176), 30);
    EXPECT_NEAR(middle, 0, 15) << "the vibrato is not about the note";
}

TEST(SongSoundFontLfo, TheTremoloSwingsOverTheChipsRange) {
    ZmdVoiceRecord r = sineVoice(0);
    r.lfrq = 200;
    r.wf = 2;
    r.amd = 127;
    r.ams = 1;
    r.operators[3].ame = 1;  // the carrier takes the AM
    const FmVoices set = readVoices({r});
    const SongSoundFont made = makeSongSoundFont(set, {{0, 0, 0, keysOf({69})}}, kBudget);
    ASSERT_EQ(made.fault, Fault::none);
    Sf2File file;
    ASSERT_EQ(readSf2(made.bytes, file), "");
    const std::optional<int16_t> swing = generatorOf(file, 13), lowered = generatorOf(file, 48);
    ASSERT_TRUE(swing && lowered);
    EXPECT_EQ(*lowered, *swing);

    Opm chip;
    startNote(chip, set.voices[0], 69);
    chip.write(0x18, r.lfrq);
    chip.write(0x19, r.amd);
    chip.write(0x1B, r.wf);
    chip.write(0x38, r.ams);
    std::vector<OpmFrame> frames(62500);
    chip.generate(frames);
    // The peak of every period of the note, loudest and quietest.
    int loudest = 0, quietest = 1 << 20;
    for (size_t p = 1000; p + 142 < frames.size(); p += 142) {
        int peak = 0;
        for (size_t i = p; i < p + 142; ++i) peak = std::max(peak, std::abs(int{frames[i].out0}));
        loudest = std::max(loudest, peak);
        quietest = std::min(quietest, peak);
    }
    const double chipCentibels = 200 * std::log10(1.0 * loudest / quietest);
    EXPECT_NEAR(2 * *swing, chipCentibels, chipCentibels * 0.1);
}

}  // namespace
