// tovo --soundfont and --voices as a user runs them: the SoundFont beside
// the MIDI file under the same base name (also with -o and --out-dir), or
// under its own name with -c; its presets where the MIDI file's program
// changes on the FM tracks select them; the voices of a voice file for the
// songs that define none; the songs without FM tracks or without defined
// voices; the combinations that make no sense refused before anything is
// written; and the bend-range set-up in the MIDI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/texts.h"
#include "support/real_songs.h"
#include "support/run_tool.h"
#include "support/sf2_reader.h"
#include "support/smf_reader.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEnglish = {"LC_ALL=C"};
const fs::path kShared = TOVO_SHARED_ZMD_DIR;

std::vector<uint8_t> bytesOf(const std::string& path) {
    std::string text = readFileBytes(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

using Presets = std::set<std::pair<int, int>>;

// Bank and program of every program change on the FM tracks of the file, as
// FluidSynth's default bank-select style reads them: the controller 0 value
// before it (the drum bank 128 on MIDI channel 10). The FM tracks are those
// the look inside the song finds; the k-th track that is played is the
// file's chunk k + 1.
Presets fmSelections(const std::vector<uint8_t>& song, const std::vector<uint8_t>& smf) {
    tovo::SongInfo info = tovo::inspect(song);
    EXPECT_EQ(info.status, 0) << info.err;
    SmfFile file = parseSmf(smf);
    Presets selected;
    size_t chunk = 1;
    for (const tovo::TrackFacts& track : info.tracks) {
        if (track.source == tovo::SoundSource::disabled) continue;
        if (chunk >= file.tracks.size()) break;
        const SmfTrack& events = file.tracks[chunk++];
        if (track.source != tovo::SoundSource::fm) continue;
        int msb[16] = {};
        for (const SmfEvent& event : events.events) {
            if (event.kind != SmfEventKind::channel) continue;
            if (event.statusKind() == 0xB0 && event.bytes[1] == 0)
                msb[event.channel()] = event.bytes[2];
            if (event.statusKind() == 0xC0)
                selected.insert(
                    {event.channel() == 9 ? 128 : msb[event.channel()], event.bytes[1]});
        }
    }
    return selected;
}

// Besides the voices' presets the bank holds one at program 0 of bank 0 and
// of the drum bank 128, which a player selects on every channel before the
// file's first program change.
Presets withFirstPresets(Presets presets) {
    presets.insert({0, 0});
    presets.insert({128, 0});
    return presets;
}

Presets presetsOf(const std::string& path) {
    Sf2File file;
    EXPECT_EQ(readSf2(bytesOf(path), file), "") << path;
    Presets presets;
    for (const Sf2Preset& preset : file.presets) presets.insert({preset.bank, preset.program});
    return presets;
}

std::vector<std::string> filesUnder(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

class SoundFontCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(kShared / "OSB.ZMD") || !fs::exists(kShared / "VIP.ZMD") ||
            !fs::exists(kShared / "KX68K.ZMD"))
            GTEST_SKIP() << whyNoRealSongs();
    }
};

// OSB defines its voices: every voice its FM tracks select has a preset
// where the file selects it, wherever the files go.
TEST_F(SoundFontCommand, BesideTheMidiFileUnderEveryDestination) {
    const std::string song = (kShared / "OSB.ZMD").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string midiFile;  // empty: the standard output
        std::string soundFont;
    };
    const std::vector<Case> cases = {
        {"beside", {"--soundfont", song}, "OSB.MID", "OSB.sf2"},
        {"-o", {"--soundfont", "-o", "out/tune.mid", song}, "out/tune.mid", "out/tune.sf2"},
        {"-o without extension",
         {"-o", "out/tune", "--soundfont", song},
         "out/tune.MID",
         "out/tune.sf2"},
        {"--out-dir",
         {"--out-dir", "songs", "--soundfont", song},
         "songs/OSB.MID",
         "songs/OSB.sf2"},
        {"-c", {"-c", "--soundfont=voices/osb.sf2", song}, "", "voices/osb.sf2"},
    };
    const std::vector<uint8_t> songBytes = bytesOf(song);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.path() + "/out");
        fs::create_directory(dir.path() + "/voices");
        ToolOptions options;
        options.locale = kEnglish;
        ToolRun run = runTool(c.args, dir.path(), options);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<uint8_t> smf = c.midiFile.empty()
                                       ? std::vector<uint8_t>(run.out.begin(), run.out.end())
                                       : bytesOf(dir.path() + "/" + c.midiFile);
        SmfFile file;
        ASSERT_EQ(readSmf(smf, file), "");
        std::vector<std::string> expected = {c.soundFont};
        if (!c.midiFile.empty()) expected.push_back(c.midiFile);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesUnder(dir.path()), expected);
        const Presets selected = fmSelections(songBytes, smf);
        EXPECT_GE(selected.size(), 10u);
        EXPECT_EQ(presetsOf(dir.path() + "/" + c.soundFont), withFirstPresets(selected));
        if (!c.midiFile.empty()) {
            EXPECT_NE(run.out.find("rote " + c.soundFont + "."), std::string::npos) << run.out;
        }
    }
}

// KX68K defines no voice: alone it gets none and says which are missing;
// with the voice library VIP.ZMD every voice it uses has a preset.
TEST_F(SoundFontCommand, TheVoicesOfAVoiceFile) {
    const std::string song = (kShared / "KX68K.ZMD").string();
    const std::string library = (kShared / "VIP.ZMD").string();
    TempDir dir;
    ToolOptions english;
    english.locale = kEnglish;
    ToolRun alone = runTool({"--soundfont", song}, dir.path(), english);
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"KX68K.MID"});
    EXPECT_NE(alone.out.find("SoundFont: the FM voices @"), std::string::npos) << alone.out;
    EXPECT_NE(alone.out.find(texts::soundFontNoVoice.en), std::string::npos) << alone.out;

    ToolRun withLibrary = runTool({"--soundfont", "--voices", library, song}, dir.path(), english);
    ASSERT_EQ(withLibrary.status, 0) << withLibrary.err;
    EXPECT_EQ(withLibrary.out.find("defined neither"), std::string::npos) << withLibrary.out;
    const Presets selected = fmSelections(bytesOf(song), bytesOf(dir.path() + "/KX68K.MID"));
    EXPECT_FALSE(selected.empty());
    EXPECT_EQ(presetsOf(dir.path() + "/KX68K.sf2"), withFirstPresets(selected));

    // The same under the second spelling, and in the historic bytes.
    fs::remove(dir.path() + "/KX68K.sf2");
    ToolRun sjis = runTool({"--soundfont", "--voices=" + library, song}, dir.path());
    ASSERT_EQ(sjis.status, 0) << sjis.err;
    EXPECT_TRUE(fileExists(dir.path() + "/KX68K.sf2"));
}

// The MIDI file written for the SoundFont is the one -i0 writes: the bend
// range of 12 semitones is set on every channel before the song plays.
TEST_F(SoundFontCommand, TheMidiFileSetsUpTheBendRange) {
    const std::string song = (kShared / "OSB.ZMD").string();
    TempDir dir;
    ASSERT_EQ(runTool({"--soundfont", "-o", "with.mid", song}, dir.path()).status, 0);
    ASSERT_EQ(runTool({"-i0", "-o", "minus_i0.mid", song}, dir.path()).status, 0);
    ASSERT_EQ(runTool({"-o", "plain.mid", song}, dir.path()).status, 0);
    const std::vector<uint8_t> with = bytesOf(dir.path() + "/with.mid");
    EXPECT_EQ(with, bytesOf(dir.path() + "/minus_i0.mid"));
    EXPECT_NE(with, bytesOf(dir.path() + "/plain.mid"));
    // Pitch-bend sensitivity (RPN 0) data entry 12 on the FM channels.
    std::set<int> rangeSet;
    for (const SmfTrack& track : parseSmf(with).tracks) {
        bool rpn0 = false;
        for (const SmfEvent& event : track.events) {
            if (event.kind != SmfEventKind::channel || event.statusKind() != 0xB0) continue;
            if (event.bytes[1] == 100) rpn0 = event.bytes[2] == 0;
            if (event.bytes[1] == 6 && rpn0 && event.bytes[2] == 12)
                rangeSet.insert(event.channel());
        }
    }
    for (int channel = 0; channel < 8; ++channel) EXPECT_EQ(rangeSet.count(channel), 1u) << channel;
}

// A song of the builder: FM voice @1 on an FM track, or a MIDI track alone.
std::vector<uint8_t> builtSong(bool fm) {
    ZmdBuilder b;
    b.common().voice(ZmdVoiceRecord{.number = 0, .name = "One"}).end();
    b.track({.portWord = static_cast<uint16_t>(fm ? 0x0000 : 0x8000), .channel = 0})
        .bytes({0xC7, 0x00, 0x00, 60, 24, 24, 0x64})
        .end();
    return b.build();
}

TEST(SoundFontCommandBuilt, NoFmTrackNoFileAndOneRemark) {
    TempDir dir;
    dir.write("midi.zmd", builtSong(false));
    ToolRun run = runTool({"--soundfont", "midi.zmd"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fileExists(dir.path() + "/midi.MID"));
    EXPECT_FALSE(fileExists(dir.path() + "/midi.sf2"));
    EXPECT_NE(run.out.find(texts::soundFontNoFmTrack.ja), std::string::npos) << run.out;

    dir.write("fm.zmd", builtSong(true));
    run = runTool({"--soundfont", "fm.zmd"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(presetsOf(dir.path() + "/fm.sf2"), (Presets{{0, 0}, {128, 0}}));
}

// Refused before anything is written, with the status of a refused switch
// (or of a voice file that cannot be opened).
TEST(SoundFontCommandBuilt, RefusedCombinationsWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"-c without a name", {"-c", "--soundfont", "fm.zmd"}, 7, texts::soundFontWithStdout.en},
        {"empty name", {"--soundfont=", "fm.zmd"}, 7, texts::soundFontNoName.en},
        {"--voices alone", {"--voices", "lib.zmd", "fm.zmd"}, 7, texts::voicesWithoutSoundFont.en},
        {"--voices without a name",
         {"--soundfont", "fm.zmd", "--voices"},
         7,
         texts::voicesNoName.en},
        {"--info", {"--info", "--soundfont", "fm.zmd"}, 7, texts::soundFontWithInfo.en},
        {"one name for several songs",
         {"--out-dir", "d", "--soundfont=all.sf2", "fm.zmd"},
         7,
         texts::soundFontNamedWithOutDir.en},
        {"no voice file",
         {"--soundfont", "--voices", "none.zmd", "fm.zmd"},
         1,
         "the voice file can't be opened"},
        {"the MIDI file's name",
         {"--soundfont=fm.MID", "fm.zmd"},
         7,
         "the SoundFont would take the MIDI file's place"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("fm.zmd", builtSong(true));
        ToolOptions options;
        options.locale = kEnglish;
        ToolRun run = runTool(c.args, dir.path(), options);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"fm.zmd"});
    }
}

// With --out-dir each song gets its SoundFont or its remark, as a run of
// its own would; the -e file is never one of the SoundFonts.
TEST(SoundFontCommandBuilt, SeveralSongsEachWithItsOwn) {
    TempDir dir;
    dir.write("fm.zmd", builtSong(true));
    dir.write("midi.zmd", builtSong(false));
    ToolOptions options;
    options.locale = kEnglish;
    ToolRun run =
        runTool({"--soundfont", "--out-dir", "d", "fm.zmd", "midi.zmd"}, dir.path(), options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(filesUnder(dir.path() + "/d"),
              (std::vector<std::string>{"fm.MID", "fm.sf2", "midi.MID"}));
    EXPECT_NE(run.out.find("fm.zmd: wrote d/fm.sf2."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(texts::soundFontNoFmTrack.en), std::string::npos) << run.out;

    run = runTool({"--soundfont", "-e", "fm.sf2", "fm.zmd"}, dir.path(), options);
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_NE(run.err.find("fm.sf2 is the MIDI file of this run"), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(dir.path() + "/fm.sf2"));
}

// The source is never replaced by its SoundFont.
TEST(SoundFontCommandBuilt, NeverOverTheSource) {
    TempDir dir;
    const std::vector<uint8_t> song = builtSong(true);
    dir.write("fm.zmd", song);
    ToolOptions options;
    options.locale = kEnglish;
    ToolRun run = runTool({"--soundfont=fm.zmd", "fm.zmd"}, dir.path(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("fm.zmd"), std::string::npos) << run.err;
    EXPECT_EQ(bytesOf(dir.path() + "/fm.zmd"), song);
    EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{"fm.zmd"});
}

}  // namespace
