// The SoundFont of a song's FM voices as the library gives it: the voices
// the FM tracks select, by the bank and program of the file's program
// changes, with the keys as the file plays them; the voice library filling
// in what the song leaves out; the missing voices and the songs without FM
// tracks as remarks; the bend range set up as -i0 sets it; and the presets
// of the .sf2 at the bank and program the file selects.
#include "convert/song/song_voices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/texts.h"
#include "support/sf2_reader.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"
#include "voices/render.h"

namespace {

constexpr uint8_t kProgram = 0xC7;    // C7 hi lo: the program word
constexpr uint8_t kTranspose = 0xAB;  // AB n: transpose by n semitones
constexpr uint16_t kFmPortWord = 0x0000;
constexpr uint16_t kMidiPortA = 0x8000;

std::vector<uint8_t> note(uint8_t key, uint8_t step) {
    return {key, step, step, 0x64};
}

std::vector<uint8_t> program(uint16_t word) {
    return {kProgram, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
}

std::vector<uint8_t> cat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

ZmdVoiceRecord voiceRecord(uint16_t number, const std::string& name) {
    return ZmdVoiceRecord{.number = number, .af = 7, .name = name};
}

// Voices 4 (@5) and 200 (@201) defined; voice 9 (@10) used but not defined.
// FM track 1: @5 on keys 60 and 62 + 12 (transposed), then @201 on 64,
// then @5 again on 65;
// FM track 2: @5 on 72; FM track 3: @10 on 50; FM track 4, on MIDI channel
// 10: @5 on 40; a MIDI track: program 5 on 36, which is no FM voice.
struct Fixture {
    static constexpr size_t kTracks = 5;
    std::vector<uint16_t> portWords{kFmPortWord, kFmPortWord, kFmPortWord, kFmPortWord, kMidiPortA};
    std::vector<uint8_t> song;

    Fixture() {
        ZmdBuilder b;
        b.common().voice(voiceRecord(4, "Five")).voice(voiceRecord(200, "TwoHundredOne")).end();
        b.track({.portWord = kFmPortWord, .channel = 0})
            .bytes(cat({program(4),
                        note(60, 24),
                        {kTranspose, 12},
                        note(62, 24),
                        {kTranspose, 0},
                        program(200),
                        note(64, 24),
                        program(4),
                        note(65, 24)}))
            .end();
        b.track({.portWord = kFmPortWord, .channel = 1})
            .bytes(cat({program(4), note(72, 24)}))
            .end();
        b.track({.portWord = kFmPortWord, .channel = 2})
            .bytes(cat({program(9), note(50, 24)}))
            .end();
        b.track({.portWord = kFmPortWord, .channel = 9})
            .bytes(cat({program(4), note(40, 24)}))
            .end();
        b.track({.portWord = kMidiPortA, .channel = 0})
            .bytes(cat({program(5), note(36, 24)}))
            .end();
        song = b.build();
    }
};

// The MTrk chunks of a file as the gathering reads them, the conductor first.
std::vector<TrackedBlock> chunksOf(const std::vector<uint8_t>& smf) {
    std::vector<TrackedBlock> chunks;
    size_t position = 14;
    while (position + 8 <= smf.size()) {
        size_t length = static_cast<size_t>(smf[position + 4]) << 24 |
                        static_cast<size_t>(smf[position + 5]) << 16 |
                        static_cast<size_t>(smf[position + 6]) << 8 | smf[position + 7];
        TrackedBlock chunk;
        chunk.bytes =
            std::vector<uint8_t>(smf.begin() + static_cast<std::ptrdiff_t>(position),
                                 smf.begin() + static_cast<std::ptrdiff_t>(position + 8 + length));
        chunks.push_back(std::move(chunk));
        position += 8 + length;
    }
    return chunks;
}

std::vector<TrackInfo> tableOf(const std::vector<uint16_t>& portWords) {
    std::vector<TrackInfo> table;
    for (uint16_t word : portWords) table.push_back(TrackInfo{.portWord = word});
    return table;
}

std::set<int> keysOf(const voices::VoiceUse& use) {
    std::set<int> keys;
    for (int key = 0; key < 128; ++key)
        if (use.keys.test(static_cast<size_t>(key))) keys.insert(key);
    return keys;
}

TEST(SongVoices, UsesAreTheFileProgramChangesAndKeys) {
    Fixture fixture;
    tovo::Options options;
    options.soundFont = true;
    tovo::Result result = tovo::convert(fixture.song, options);
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<TrackedBlock> chunks = chunksOf(result.smf);
    ASSERT_EQ(chunks.size(), Fixture::kTracks + 1);
    std::vector<voices::VoiceUse> uses = fmVoiceUses(chunks, tableOf(fixture.portWords));

    struct Expected {
        uint16_t voice, bank;
        uint8_t program;
        std::set<int> keys;
    };
    // Voice 200 is program word 0x00C8: bank select 0/1 and program 72, of
    // which FluidSynth's default style reads the controller 0 value alone.
    // MIDI channel 10 plays from the drum bank 128 whatever the bank select.
    const std::vector<Expected> expected = {
        {4, 0, 4, {60, 74, 72, 65}}, {200, 0, 72, {64}}, {9, 0, 9, {50}}, {4, 128, 4, {40}}};
    ASSERT_EQ(uses.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("use " + std::to_string(i));
        EXPECT_EQ(uses[i].voice, expected[i].voice);
        EXPECT_EQ(uses[i].bank, expected[i].bank);
        EXPECT_EQ(uses[i].program, expected[i].program);
        EXPECT_EQ(keysOf(uses[i]), expected[i].keys);
    }

    // The file selects voice 200 by bank select MSB 0, LSB 1 and program
    // 72; voice 4 after it by bank 0/0 again, which the default file leaves
    // out, so that a player that reads both bytes would take it for 132.
    using Selects = std::vector<std::vector<uint8_t>>;
    auto selectsOf = [](const std::vector<uint8_t>& smf) {
        Selects selects;
        const SmfFile file = parseSmf(smf);
        for (const SmfEvent& event : file.tracks[1].events) {
            if (event.kind != SmfEventKind::channel) continue;
            if (event.statusKind() == 0xB0 && (event.bytes[1] == 0 || event.bytes[1] == 32))
                selects.push_back(event.bytes);
            if (event.statusKind() == 0xC0) selects.push_back(event.bytes);
        }
        return selects;
    };
    EXPECT_EQ(selectsOf(result.smf), (Selects{{0xC0, 4},
                                              {0xB0, 0, 0},
                                              {0xB0, 32, 1},
                                              {0xC0, 72},
                                              {0xB0, 0, 0},
                                              {0xB0, 32, 0},
                                              {0xC0, 4}}));
    EXPECT_EQ(selectsOf(tovo::convert(fixture.song).smf),
              (Selects{{0xC0, 4}, {0xB0, 0, 0}, {0xB0, 32, 1}, {0xC0, 72}, {0xC0, 4}}));
}

TEST(SongVoices, NoteOffsAndVoicesNeverPlayedAddNothing) {
    ZmdBuilder b;
    b.common().voice(voiceRecord(1, "")).voice(voiceRecord(2, "")).end();
    // Voice 2 is selected last and never played.
    b.track({.portWord = kFmPortWord, .channel = 0})
        .bytes(cat({program(1), note(61, 24), program(2)}))
        .end();
    tovo::Result result = tovo::convert(b.build());
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<voices::VoiceUse> uses = fmVoiceUses(chunksOf(result.smf), tableOf({kFmPortWord}));
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].voice, 1);
    EXPECT_EQ(keysOf(uses[0]), (std::set<int>{61}));
}

TEST(SongVoices, TheSongsOwnDefinitionsWinOverTheLibrarys) {
    FmVoices song;
    FmVoices library;
    FmVoice own;
    own.number = 4;
    own.connection = 1;
    keepFmVoice(song, own);
    FmVoice other = own;
    other.connection = 5;
    keepFmVoice(library, other);
    FmVoice extra;
    extra.number = 30;
    keepFmVoice(library, extra);

    FmVoices voices = withLibraryVoices(song, library);
    ASSERT_NE(findFmVoice(voices, 4), nullptr);
    EXPECT_EQ(findFmVoice(voices, 4)->connection, 1);
    ASSERT_NE(findFmVoice(voices, 30), nullptr);
    EXPECT_EQ(voices.voices.size(), 2u);
}

// Besides the voices' presets the bank holds one at program 0 of bank 0 and
// of the drum bank 128, which a player selects on every channel before the
// file's first program change.
const std::set<std::pair<int, int>> kFirstPresets = {{0, 0}, {128, 0}};

std::set<std::pair<int, int>> withFirstPresets(std::set<std::pair<int, int>> presets) {
    presets.insert(kFirstPresets.begin(), kFirstPresets.end());
    return presets;
}

std::set<std::pair<int, int>> presetsOf(const std::vector<uint8_t>& sf2) {
    Sf2File file;
    std::string fault = readSf2(sf2, file);
    EXPECT_EQ(fault, "");
    std::set<std::pair<int, int>> presets;
    for (const Sf2Preset& preset : file.presets) presets.insert({preset.bank, preset.program});
    return presets;
}

TEST(SongSoundFont, PresetsStandWhereTheFileSelectsThem) {
    Fixture fixture;
    tovo::Options options;
    options.soundFont = true;
    tovo::Result result = tovo::convert(fixture.song, options);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_FALSE(result.soundFont.empty()) << result.out;
    EXPECT_EQ(presetsOf(result.soundFont), withFirstPresets({{0, 4}, {0, 72}, {128, 4}}));
    EXPECT_EQ(result.missingVoices, std::vector<int32_t>{10});
    EXPECT_NE(result.out.find("the FM voices @10 are defined neither"), std::string::npos)
        << result.out;

    // The library defines @10 and its own @5; the song's @5 stays.
    ZmdBuilder library;
    library.common().voice(voiceRecord(9, "Ten")).voice(voiceRecord(4, "Other")).end();
    options.voiceLibrary = library.build();
    result = tovo::convert(fixture.song, options);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(presetsOf(result.soundFont), withFirstPresets({{0, 4}, {0, 72}, {0, 9}, {128, 4}}));
    EXPECT_TRUE(result.missingVoices.empty());
    EXPECT_EQ(result.out.find("defined neither"), std::string::npos) << result.out;
}

TEST(SongSoundFont, WithoutUsableVoicesNoFileAndOneRemark) {
    struct Case {
        const char* name;
        std::vector<uint8_t> song;
        const char* remark;
        std::vector<int32_t> missing;
    };
    ZmdBuilder midiOnly;
    midiOnly.common().end();
    midiOnly.track({.portWord = kMidiPortA, .channel = 0})
        .bytes(cat({program(3), note(60, 24)}))
        .end();
    ZmdBuilder undefined;
    undefined.common().end();
    undefined.track({.portWord = kFmPortWord, .channel = 0})
        .bytes(cat({program(3), note(60, 24), program(130), note(61, 24)}))
        .end();
    ZmdBuilder noProgram;
    noProgram.common().voice(voiceRecord(0, "")).end();
    noProgram.track({.portWord = kFmPortWord, .channel = 0}).bytes(note(60, 24)).end();
    const std::vector<Case> cases = {
        {"no FM track", midiOnly.build(), texts::soundFontNoFmTrack.en, {}},
        {"every voice missing", undefined.build(), texts::soundFontNoVoice.en, {4, 131}},
        {"no voice selected", noProgram.build(), texts::soundFontNoVoice.en, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tovo::Options options;
        options.soundFont = true;
        tovo::Result result = tovo::convert(c.song, options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_FALSE(result.smf.empty());
        EXPECT_TRUE(result.soundFont.empty());
        EXPECT_EQ(result.missingVoices, c.missing);
        EXPECT_NE(result.out.find(c.remark), std::string::npos) << result.out;
    }
}

// Voices 5 and 133 are bank select 0/0 and 0/1 with program 5: a player
// that reads controller 0 alone finds both at bank 0, program 5, where the
// first one the song selects keeps the preset; one that is not defined
// leaves the place to one that is.
TEST(SongSoundFont, VoicesThatMeetAtOnePresetKeepTheFirstDefined) {
    ZmdBuilder b;
    b.common()
        .voice(voiceRecord(5, ""))
        .voice(voiceRecord(133, ""))
        .voice(voiceRecord(134, ""))
        .end();
    b.track({.portWord = kFmPortWord, .channel = 0})
        .bytes(cat({program(5), note(60, 24), program(133), note(61, 24), program(6), note(62, 24),
                    program(134), note(63, 24)}))
        .end();
    tovo::Options options;
    options.soundFont = true;
    tovo::Result result = tovo::convert(b.build(), options);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(presetsOf(result.soundFont), withFirstPresets({{0, 5}, {0, 6}}));
    EXPECT_NE(result.out.find("plays the FM voice @134 with the preset of @6 at bank 0, program 5"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("@135 with"), std::string::npos) << result.out;
    EXPECT_EQ(result.missingVoices, std::vector<int32_t>{7}) << result.out;
}

// The file for the SoundFont is the file -i0 writes (or -i, where asked):
// its bends sound at the driver's range of 12 semitones.
TEST(SongSoundFont, TheMidiFileCarriesTheBendRangeSetUp) {
    // Voices below 128 alone: nothing of the bank select differs.
    ZmdBuilder b;
    b.common().voice(voiceRecord(4, "")).end();
    for (uint16_t channel : {uint16_t{0}, uint16_t{1}})
        b.track({.portWord = kFmPortWord, .channel = channel})
            .bytes(cat({program(4), note(60, 24), note(67, 24)}))
            .end();
    const std::vector<uint8_t> song = b.build();
    struct Asked {
        tovo::InitCodes codes;
        int32_t spacing;
    };
    for (Asked initCodes : {Asked{tovo::InitCodes::none, 0}, Asked{tovo::InitCodes::bendRange, 0},
                            Asked{tovo::InitCodes::all, 0}, Asked{tovo::InitCodes::all, 4}}) {
        SCOPED_TRACE("initCodes " + std::to_string(static_cast<int>(initCodes.codes)) +
                     " spacing " + std::to_string(initCodes.spacing));
        tovo::Options asked;
        asked.initCodes = initCodes.codes;
        asked.initSpacing = initCodes.spacing;
        asked.soundFont = true;
        tovo::Options plain;
        plain.initCodes =
            initCodes.codes == tovo::InitCodes::none ? tovo::InitCodes::bendRange : initCodes.codes;
        plain.initSpacing = initCodes.spacing;
        tovo::Result withSoundFont = tovo::convert(song, asked);
        tovo::Result without = tovo::convert(song, plain);
        ASSERT_EQ(withSoundFont.status, 0) << withSoundFont.err;
        EXPECT_EQ(withSoundFont.smf, without.smf);
    }
    // And without the option, nothing of it: the default file has no set-up.
    tovo::Result plain = tovo::convert(song);
    tovo::Options minusI0;
    minusI0.initCodes = tovo::InitCodes::bendRange;
    EXPECT_NE(plain.smf, tovo::convert(song, minusI0).smf);
    EXPECT_TRUE(plain.soundFont.empty());
}

// The rendering counts against the conversion's work limit: a budget that
// holds the song but not one rendered note ends the run with status 14 and
// no file at all.
TEST(SongSoundFont, RenderingBeyondTheWorkLimitEndsTheConversion) {
    Fixture fixture;
    tovo::Options options;
    options.soundFont = true;
    options.limits.work = voices::maxNoteWork() / 2;
    tovo::Options plain;
    plain.limits = options.limits;
    ASSERT_EQ(tovo::convert(fixture.song, plain).status, 0);
    tovo::Result result = tovo::convert(fixture.song, options);
    EXPECT_EQ(result.status, tovo::Status::doesNotEnd);
    EXPECT_NE(result.err.find(texts::soundFontOverWork.en), std::string::npos) << result.err;
    EXPECT_TRUE(result.smf.empty());
    EXPECT_TRUE(result.soundFont.empty());
}

TEST(SongSoundFont, AVoiceLibraryThatIsNoZmdFileFailsNamingIt) {
    Fixture fixture;
    tovo::Options options;
    options.soundFont = true;
    options.voiceLibrary = std::vector<uint8_t>(64, 0x41);
    options.voiceLibraryName = "lib.bin";
    tovo::Result result = tovo::convert(fixture.song, options);
    EXPECT_EQ(result.status, tovo::Status::notZmd);
    EXPECT_NE(result.err.find("lib.bin"), std::string::npos) << result.err;
    EXPECT_TRUE(result.smf.empty());
    EXPECT_TRUE(result.soundFont.empty());
}

}  // namespace
