// Every real song of the shared collection, converted with the switch sets a
// user would try: each SMF is sound for a strict reader, every chunk ends with
// its end-of-track event, no channel message carries a data byte above 127,
// and every note-on is released by a note-off unless the driver's own rules
// keep it sounding:
// - the song fade-out of a [do]..[loop] expansion ends every track without
//   releasing the notes that sound when the song level runs out;
// - a direct note-on (0xB2) has no gate and is never released;
// - with -r, a track whose @R value is not 0 writes no note-off at all;
// - tied and held notes still sounding at the end of a track's data stay on.
// Which of these applies to each song was found by reading its source (.ZMS)
// and the converted events, and is written down in the table below.
#include "support/real_songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/convert.h"
#include "support/run_tool.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

namespace fs = std::filesystem;

struct DirectNoteOn {
    size_t track;  // SMF track
    uint8_t key;
};

struct SongNotes {
    const char* song;
    // The tracks repeat a [do]..[loop] section, so that by default the song
    // fade-out ends the conversion.
    bool loops;
    // Notes sounding when the song level runs out (default -l2 -f20).
    int heldAtFadeEnd;
    // Direct note-ons inside the [do]..[loop] section.
    std::vector<DirectNoteOn> directNoteOns;
    // SMF tracks whose @R value is not 0.
    std::vector<size_t> keyOffSuppressed;
};

// No song leaves a tied (gate 0x8000) or held (gate 0xFFFF) note sounding at
// the end of its data: with -l0 and -l256, where every track ends at its end
// command, every note other than a direct note-on is released.
const std::vector<SongNotes> kSongs = {
    // CELESTE: one note per sounding FM track when the fade runs out; the
    // third track of CEL10 and CEL40 is silent then, and CEL30's third track
    // has an empty section.
    {"CEL00.ZMD", true, 3, {}, {}},
    {"CEL10.ZMD", true, 2, {}, {}},
    {"CEL20.ZMD", true, 3, {}, {}},
    {"CEL30.ZMD", true, 2, {}, {}},
    {"CEL40.ZMD", true, 2, {}, {}},
    // No [do]..[loop]: every track ends at its end command.
    {"KPT001.ZMD", false, 0, {}, {}},
    // Eight FM tracks, each sounding a note at the fade's end.
    {"KPT032.ZMD", true, 8, {}, {}},
    // Tracks 2..4 rest at the fade's end.
    {"KX68K.ZMD", true, 2, {}, {}},
    {"M3EMB.ZMD", false, 0, {}, {}},
    {"M3JMP.ZMD", false, 0, {}, {}},
    {"M3PAT.ZMD", false, 0, {}, {}},
    {"M3SE1.ZMD", false, 0, {}, {}},
    {"M3SE2.ZMD", false, 0, {}, {}},
    {"M3SLOT.ZMD", false, 0, {}, {}},
    {"OEY11.ZMD", false, 0, {}, {}},
    // Guitar and strings hold three-note chords ('e-a-<d-' L1), bass, both
    // melodies and three drum tracks sound at the fade's end: 3 + 1 + 3 + 1 +
    // 1 + 3. The drum track of "<c+*0" plays a direct note-on (0xB2, key 49)
    // at the start of each pass. The five drum tracks set @r1.
    {"OLDPIC.ZMD", true, 12, {{8, 49}}, {6, 7, 8, 9, 10}},
    {"OPN.ZMD", true, 6, {}, {}},
    {"OPT033.ZMD", true, 8, {}, {}},
    {"OPT042.ZMD", true, 8, {}, {}},
    {"OPT045.ZMD", true, 6, {}, {}},
    {"OSB.ZMD", true, 8, {}, {}},
    // Voice definitions only: no track.
    {"VIP.ZMD", false, 0, {}, {}},
};

const SongNotes* notesOf(const std::string& song) {
    for (const SongNotes& entry : kSongs)
        if (song == entry.song) return &entry;
    return nullptr;
}

struct Note {
    size_t track;
    uint8_t channel;
    uint8_t key;
    int64_t tick;
};

struct NotePairs {
    std::vector<Note> unreleased;  // note-ons without a later note-off
    std::vector<Note> stray;       // note-offs without a sounding note
    // Every note-on and note-off, as (track, tick, status, key, velocity).
    std::vector<std::tuple<size_t, int64_t, uint8_t, uint8_t, uint8_t>> events;
};

bool isNoteOff(const SmfEvent& event) {
    return event.statusKind() == 0x80 || (event.statusKind() == 0x90 && event.bytes[2] == 0);
}

// Pairs the note-offs of each track with its sounding notes of the same
// channel and key, the latest first (the driver releases slots, not orders).
NotePairs pairNotes(const SmfFile& file) {
    NotePairs pairs;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        std::map<std::pair<uint8_t, uint8_t>, std::vector<int64_t>> sounding;
        for (const SmfEvent& event : noteEvents(file.tracks[t])) {
            pairs.events.emplace_back(t, event.tick, event.status(), event.bytes[1],
                                      event.bytes[2]);
            auto key = std::make_pair(event.channel(), event.bytes[1]);
            if (!isNoteOff(event)) {
                sounding[key].push_back(event.tick);
            } else if (!sounding[key].empty()) {
                sounding[key].pop_back();
            } else {
                pairs.stray.push_back({t, key.first, key.second, event.tick});
            }
        }
        for (const auto& [key, ticks] : sounding)
            for (int64_t tick : ticks) pairs.unreleased.push_back({t, key.first, key.second, tick});
    }
    return pairs;
}

bool isDirect(const SongNotes& song, const Note& note) {
    return std::any_of(
        song.directNoteOns.begin(), song.directNoteOns.end(),
        [&](const DirectNoteOn& d) { return d.track == note.track && d.key == note.key; });
}

int countDirect(const SongNotes& song, const std::vector<Note>& notes) {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(),
                                          [&](const Note& n) { return isDirect(song, n); }));
}

std::string describe(const std::vector<Note>& notes) {
    std::string text;
    for (const Note& n : notes)
        text += " trk" + std::to_string(n.track) + " ch" + std::to_string(n.channel) + " key" +
                std::to_string(n.key) + "@" + std::to_string(n.tick);
    return text;
}

// The checks every converted song passes, whatever the switches.
void expectSoundFile(const SmfFile& file, const std::string& what) {
    ASSERT_EQ(file.tracks.size(), file.trackCount) << what;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        const std::vector<SmfEvent>& events = file.tracks[t].events;
        ASSERT_FALSE(events.empty()) << what << " track " << t;
        EXPECT_TRUE(events.back().isMeta(0x2F))
            << what << " track " << t << " does not end with end-of-track";
        EXPECT_EQ(metaEvents(file.tracks[t], 0x2F).size(), 1u) << what << " track " << t;
        for (const SmfEvent& event : events) {
            if (event.kind != SmfEventKind::channel) continue;
            for (size_t b = 1; b < event.bytes.size(); ++b)
                EXPECT_LE(event.bytes[b], 0x7F)
                    << what << " track " << t << ": " << formatEvent(event);
        }
    }
}

// The end-of-track tick of the performance tracks: the tick in which the
// conversion ended (the song fade ran out, or the last track ended).
int64_t endTick(const SmfFile& file) {
    int64_t end = 0;
    for (size_t t = 1; t < file.tracks.size(); ++t)
        end = std::max(end, file.tracks[t].events.back().tick);
    return end;
}

class RealSongs : public ::testing::Test {
  protected:
    void SetUp() override {
        songs_ = realSongs(TOVO_SHARED_ZMD_DIR);
        if (songs_.empty()) GTEST_SKIP() << "no real songs in " << TOVO_SHARED_ZMD_DIR;
    }

    // Converts in-process and checks the file; status and reader errors fail the song.
    static bool convert(const fs::path& song, const std::vector<std::string>& switches,
                        ConversionRun& run) {
        std::string what = song.filename().string() + " [" + joined(switches) + "]";
        run = convertInProcess(readBinaryFile(song), switches);
        EXPECT_EQ(run.status, 0) << what << ": " << run.message;
        EXPECT_EQ(run.smfError, "") << what;
        if (run.status != 0 || !run.smfError.empty()) return false;
        expectSoundFile(run.file, what);
        return true;
    }

    static std::string joined(const std::vector<std::string>& switches) {
        std::string text;
        for (const std::string& s : switches) text += (text.empty() ? "" : " ") + s;
        return text;
    }

    std::vector<fs::path> songs_;
};

TEST_F(RealSongs, EverySongIsInTheTableOfHeldNotes) {
    for (const fs::path& song : songs_)
        EXPECT_NE(notesOf(song.filename().string()), nullptr)
            << song.filename() << " is new: find out which notes it leaves sounding and add it";
}

// With loop expansion (-l2 -f20 by default) the notes that stay on are the
// notes sounding when the song level runs out, and the direct note-ons. The
// switches -i, -i0, -v2 and -s change no note of these songs.
TEST_F(RealSongs, NotesStayOnOnlyAtTheFadeEndAndForDirectNoteOns) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr) continue;
        for (const std::vector<std::string>& switches :
             std::vector<std::vector<std::string>>{{}, {"-i"}, {"-i0"}, {"-v2"}, {"-s"}}) {
            std::string what = song.filename().string() + " [" + joined(switches) + "]";
            ConversionRun run;
            if (!convert(song, switches, run)) continue;
            NotePairs pairs = pairNotes(run.file);
            EXPECT_TRUE(pairs.stray.empty())
                << what << ": note-offs without a note:" << describe(pairs.stray);
            int direct = countDirect(*expected, pairs.unreleased);
            EXPECT_EQ(static_cast<int>(pairs.unreleased.size()) - direct, expected->heldAtFadeEnd)
                << what << ": still sounding at the end:" << describe(pairs.unreleased);
            if (expected->directNoteOns.empty())
                EXPECT_EQ(direct, 0) << what;
            else
                EXPECT_GT(direct, 0) << what;
        }
    }
}

// The fade-out cuts the notes, nothing else: one pass more (-l3) plays the
// same notes up to the tick in which the -l2 fade ran out, and there every
// note still sounding in the -l2 file is released later, unless it is a
// direct note-on.
TEST_F(RealSongs, TheFadeEndCutsNotesThatOnePassMoreReleases) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr || !expected->loops) continue;
        std::string name = song.filename().string();
        ConversionRun twoPasses;
        ConversionRun threePasses;
        if (!convert(song, {}, twoPasses) || !convert(song, {"-l3"}, threePasses)) continue;
        int64_t fadeEnd = endTick(twoPasses.file);
        ASSERT_GT(endTick(threePasses.file), fadeEnd) << name;

        NotePairs cut = pairNotes(twoPasses.file);
        NotePairs longer = pairNotes(threePasses.file);
        auto before = longer.events;
        std::erase_if(before, [&](const auto& e) { return std::get<1>(e) >= fadeEnd; });
        EXPECT_EQ(cut.events, before) << name << ": the notes before tick " << fadeEnd << " differ";

        for (const Note& note : cut.unreleased) {
            if (isDirect(*expected, note)) continue;
            // Released in the longer run: no longer among its unreleased notes at that tick.
            bool stillOn =
                std::any_of(longer.unreleased.begin(), longer.unreleased.end(), [&](const Note& n) {
                    return n.track == note.track && n.channel == note.channel &&
                           n.key == note.key && n.tick == note.tick;
                });
            EXPECT_FALSE(stillOn) << name
                                  << ": a note the fade cut stays on with -l3:" << describe({note});
            EXPECT_LT(note.tick, fadeEnd) << name;
        }
        // The direct note-ons are the same in both runs up to the fade end.
        EXPECT_EQ(countDirect(*expected, cut.unreleased),
                  static_cast<int>(std::count_if(
                      longer.unreleased.begin(), longer.unreleased.end(),
                      [&](const Note& n) { return isDirect(*expected, n) && n.tick < fadeEnd; })))
            << name;
    }
}

// Without expansion every track ends at its end command: -l0 drops the
// section (and with it the direct note-ons), -l256 plays it once between
// its marks.
TEST_F(RealSongs, WithoutExpansionOnlyDirectNoteOnsStayOn) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr) continue;
        for (const std::string passes : {"-l0", "-l256"}) {
            std::string what = song.filename().string() + " [" + passes + "]";
            ConversionRun run;
            if (!convert(song, {passes}, run)) continue;
            NotePairs pairs = pairNotes(run.file);
            EXPECT_TRUE(pairs.stray.empty())
                << what << ": note-offs without a note:" << describe(pairs.stray);
            int direct = countDirect(*expected, pairs.unreleased);
            EXPECT_EQ(static_cast<int>(pairs.unreleased.size()), direct)
                << what << ": still sounding at the end:" << describe(pairs.unreleased);
            int onePass = passes == "-l256" ? static_cast<int>(expected->directNoteOns.size()) : 0;
            EXPECT_EQ(direct, onePass) << what;
        }
    }
}

// -r: the tracks with @R lose every note-off and keep their note-ons; the
// other tracks do not change.
TEST_F(RealSongs, KeyOffSuppressionRemovesTheNoteOffsOfTracksWithR) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr) continue;
        std::string name = song.filename().string();
        ConversionRun plain;
        ConversionRun suppressed;
        if (!convert(song, {}, plain) || !convert(song, {"-r"}, suppressed)) continue;
        ASSERT_EQ(plain.file.tracks.size(), suppressed.file.tracks.size()) << name;
        for (size_t t = 0; t < plain.file.tracks.size(); ++t) {
            std::vector<SmfEvent> before = noteEvents(plain.file.tracks[t]);
            std::vector<SmfEvent> after = noteEvents(suppressed.file.tracks[t]);
            bool withR =
                std::find(expected->keyOffSuppressed.begin(), expected->keyOffSuppressed.end(),
                          t) != expected->keyOffSuppressed.end();
            if (withR) {
                std::erase_if(before, isNoteOff);
                EXPECT_FALSE(before.empty()) << name << " track " << t;
                EXPECT_TRUE(std::none_of(after.begin(), after.end(), isNoteOff))
                    << name << " track " << t;
            }
            EXPECT_EQ(formatEvents(after), formatEvents(before)) << name << " track " << t;
        }
    }
}

// The built command writes the same notes into a file as the in-process
// conversion, and the file passes the same checks.
TEST_F(RealSongs, TheCommandWritesTheSameNotes) {
    TempDir dir;
    for (const fs::path& song : songs_) {
        std::string name = song.filename().string();
        // The command gives the destination the extension ".MID".
        ToolRun tool = runTool({"-o", "out", song.string()}, dir.path());
        ASSERT_EQ(tool.status, 0) << name << ": " << tool.err;
        std::string bytes = readFileBytes(dir.path() + "/out.MID");
        SmfFile file;
        ASSERT_EQ(readSmf(std::vector<uint8_t>(bytes.begin(), bytes.end()), file), "") << name;
        expectSoundFile(file, name + " (command)");
        ConversionRun run;
        if (!convert(song, {}, run)) continue;
        EXPECT_EQ(pairNotes(file).events, pairNotes(run.file).events) << name;
    }
}

}  // namespace
