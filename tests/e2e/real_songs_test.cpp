// Every real song of the shared collection, converted with the switch sets a
// user would try: each SMF is sound for a strict reader, every chunk ends with
// its end-of-track event, no channel message carries a data byte above 127,
// no text ends with a line end, and no note is left sounding when the file
// ends. Before the end, notes stay on only where the driver's own rules keep
// them sounding:
// - the song fade-out of a [do]..[loop] expansion ends every track without
//   releasing the notes that sound when the song level runs out;
// - a direct note-on (0xB2) has no gate and is never released;
// - with -r, a track whose @R value is not 0 writes no note-off at all;
// - tied and held notes still sounding at the end of a track's data stay on.
// The end of the song then releases them all at its last tick. Which of these
// applies to each song was found by reading its source (.ZMS) and the
// converted events, and is written down in the table below.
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
#include "support/test_environment.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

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
    // third track of CEL40 is silent then, and CEL30's third track has an
    // empty section. CEL10 fades out in its main loop, where only its second
    // track sounds at that tick.
    {"CEL00.ZMD", true, 3, {}, {}},
    {"CEL10.ZMD", true, 1, {}, {}},
    {"CEL20.ZMD", true, 3, {}, {}},
    {"CEL30.ZMD", true, 2, {}, {}},
    {"CEL40.ZMD", true, 2, {}, {}},
    // No [do]..[loop]: every track ends at its end command.
    {"KPT001.ZMD", false, 0, {}, {}},
    // Eight FM tracks; five sound a note at the fade's end, which the longest
    // loop decides.
    {"KPT032.ZMD", true, 5, {}, {}},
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
    {"OPN.ZMD", true, 7, {}, {}},
    {"OPT033.ZMD", true, 8, {}, {}},
    {"OPT042.ZMD", true, 8, {}, {}},
    {"OPT045.ZMD", true, 7, {}, {}},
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

// The checks every converted song passes, whatever the switches. Every
// performance track ends at the same tick.
void expectSoundFile(const SmfFile& file, const std::string& what) {
    ASSERT_EQ(file.tracks.size(), file.trackCount) << what;
    for (size_t t = 2; t < file.tracks.size(); ++t) {
        ASSERT_FALSE(file.tracks[t].events.empty() || file.tracks[1].events.empty()) << what;
        EXPECT_EQ(file.tracks[t].events.back().tick, file.tracks[1].events.back().tick)
            << what << " track " << t << " ends at another tick than track 1";
    }
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        const std::vector<SmfEvent>& events = file.tracks[t].events;
        ASSERT_FALSE(events.empty()) << what << " track " << t;
        EXPECT_TRUE(events.back().isMeta(0x2F))
            << what << " track " << t << " does not end with end-of-track";
        EXPECT_EQ(metaEvents(file.tracks[t], 0x2F).size(), 1u) << what << " track " << t;
        for (const SmfEvent& event : events) {
            if (event.kind == SmfEventKind::meta && event.bytes[1] >= 0x01 &&
                event.bytes[1] <= 0x07) {
                std::vector<uint8_t> text = event.payload();
                EXPECT_TRUE(text.empty() || (text.back() != '\r' && text.back() != '\n'))
                    << what << " track " << t << ": a text ends with a line end";
            }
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
        if (songs_.empty()) GTEST_SKIP() << whyNoRealSongs();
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

// The notes whose last message in their track is a note-on: they would sound
// for ever after the file ends.
std::vector<Note> soundingAtEnd(const SmfFile& file) {
    std::vector<Note> sounding;
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        std::map<std::pair<uint8_t, uint8_t>, int64_t> on;
        for (const SmfEvent& event : noteEvents(file.tracks[t])) {
            auto key = std::make_pair(event.channel(), event.bytes[1]);
            if (isNoteOff(event))
                on.erase(key);
            else
                on[key] = event.tick;
        }
        for (const auto& [key, tick] : on) sounding.push_back({t, key.first, key.second, tick});
    }
    return sounding;
}

// Only the note events before a tick.
SmfFile notesBefore(const SmfFile& file, int64_t tick) {
    SmfFile cut = file;
    for (SmfTrack& track : cut.tracks)
        std::erase_if(track.events, [&](const SmfEvent& e) { return e.tick >= tick; });
    return cut;
}

// The song's length in seconds, from the tempo map of the conductor track.
double secondsOf(const SmfFile& file) {
    double seconds = 0;
    int64_t tick = 0;
    double perTick = 500000.0 / file.division;  // microseconds, 120 beats per minute
    int64_t end = endTick(file);
    for (const SmfEvent& tempo : metaEvents(file.tracks[0], 0x51)) {
        if (tempo.tick >= end) break;
        std::vector<uint8_t> data = tempo.payload();
        seconds += static_cast<double>(tempo.tick - tick) * perTick / 1e6;
        tick = tempo.tick;
        perTick = static_cast<double>(data[0] << 16 | data[1] << 8 | data[2]) / file.division;
    }
    return seconds + static_cast<double>(end - tick) * perTick / 1e6;
}

// Whatever the switches, nothing is left sounding when the file ends, and
// every note-off ends a sounding note.
TEST_F(RealSongs, NoNoteSoundsAtTheEnd) {
    const std::vector<std::vector<std::string>> switchSets = {
        {}, {"-l1"}, {"-l256"}, {"-l0"}, {"-f0"}, {"-i"}, {"-i0"}, {"-r"}, {"-v2"}, {"-s"}};
    for (const fs::path& song : songs_) {
        for (const std::vector<std::string>& switches : switchSets) {
            std::string what = song.filename().string() + " [" + joined(switches) + "]";
            ConversionRun run;
            if (!convert(song, switches, run)) continue;
            std::vector<Note> sounding = soundingAtEnd(run.file);
            EXPECT_TRUE(sounding.empty()) << what << ": sounding at the end:" << describe(sounding);
            if (switches != std::vector<std::string>{"-r"}) {
                NotePairs pairs = pairNotes(run.file);
                EXPECT_TRUE(pairs.stray.empty())
                    << what << ": note-offs without a note:" << describe(pairs.stray);
            }
        }
    }
}

// With loop expansion (-l2 -f20 by default) the notes still on when the song
// level runs out are the notes the fade cut and the direct note-ons; the end
// of the song releases each of them at that tick, and nothing else happens
// there. One pass more (-l3) plays the same notes up to that tick and
// releases the cut notes by their gates. The switches -i, -i0, -v2 and -s
// change no note of these songs.
TEST_F(RealSongs, TheFadeEndCutsNotesThatOnePassMoreReleases) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr || !expected->loops) continue;
        std::string name = song.filename().string();
        ConversionRun threePasses;
        if (!convert(song, {"-l3"}, threePasses)) continue;
        for (const std::vector<std::string>& switches :
             std::vector<std::vector<std::string>>{{}, {"-i"}, {"-i0"}, {"-v2"}, {"-s"}}) {
            std::string what = name + " [" + joined(switches) + "]";
            ConversionRun twoPasses;
            if (!convert(song, switches, twoPasses)) continue;
            int64_t fadeEnd = endTick(twoPasses.file);
            ASSERT_GT(endTick(threePasses.file), fadeEnd) << what;

            NotePairs cut = pairNotes(notesBefore(twoPasses.file, fadeEnd));
            NotePairs longer = pairNotes(notesBefore(threePasses.file, fadeEnd));
            EXPECT_EQ(cut.events, longer.events)
                << what << ": the notes before tick " << fadeEnd << " differ";
            int direct = countDirect(*expected, cut.unreleased);
            EXPECT_EQ(static_cast<int>(cut.unreleased.size()) - direct, expected->heldAtFadeEnd)
                << what << ": sounding when the fade ran out:" << describe(cut.unreleased);
            if (expected->directNoteOns.empty())
                EXPECT_EQ(direct, 0) << what;
            else
                EXPECT_GT(direct, 0) << what;

            // At the fade end: one note-off per sounding key, nothing else.
            std::set<std::tuple<size_t, uint8_t, uint8_t>> keys;
            for (const Note& n : cut.unreleased) keys.insert({n.track, n.channel, n.key});
            size_t atEnd = 0;
            for (size_t t = 0; t < twoPasses.file.tracks.size(); ++t) {
                for (const SmfEvent& e : twoPasses.file.tracks[t].events) {
                    if (e.tick != fadeEnd || e.isMeta(0x2F)) continue;
                    ASSERT_TRUE(e.kind == SmfEventKind::channel && isNoteOff(e))
                        << what << " track " << t << ": " << formatEvent(e);
                    EXPECT_TRUE(keys.count({t, e.channel(), e.bytes[1]}))
                        << what << ": " << formatEvent(e);
                    ++atEnd;
                }
            }
            EXPECT_EQ(atEnd, keys.size()) << what;
        }

        // The cut notes other than direct note-ons end by their gates in the
        // longer run, before its own end.
        ConversionRun twoPasses;
        if (!convert(song, {}, twoPasses)) continue;
        int64_t fadeEnd = endTick(twoPasses.file);
        int64_t longerEnd = endTick(threePasses.file);
        for (const Note& note : pairNotes(notesBefore(twoPasses.file, fadeEnd)).unreleased) {
            if (isDirect(*expected, note)) continue;
            std::vector<SmfEvent> offs = noteEvents(threePasses.file.tracks[note.track]);
            bool released = std::any_of(offs.begin(), offs.end(), [&](const SmfEvent& e) {
                return isNoteOff(e) && e.channel() == note.channel && e.bytes[1] == note.key &&
                       e.tick >= fadeEnd && e.tick < longerEnd;
            });
            EXPECT_TRUE(released) << name << ": a note the fade cut is not released with -l3:"
                                  << describe({note});
        }
    }
}

// Without expansion every track ends at its end command: -l0 drops the
// section (and with it the direct note-ons), -l256 plays it once between
// its marks. Only the direct note-ons wait for the end of the song.
TEST_F(RealSongs, WithoutExpansionOnlyDirectNoteOnsWaitForTheEnd) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr) continue;
        for (const std::string passes : {"-l0", "-l256"}) {
            std::string what = song.filename().string() + " [" + passes + "]";
            ConversionRun run;
            if (!convert(song, {passes}, run)) continue;
            int64_t end = endTick(run.file);
            NotePairs pairs = pairNotes(notesBefore(run.file, end));
            int direct = countDirect(*expected, pairs.unreleased);
            EXPECT_EQ(static_cast<int>(pairs.unreleased.size()), direct)
                << what << ": still sounding at the end:" << describe(pairs.unreleased);
            int onePass = passes == "-l256" ? static_cast<int>(expected->directNoteOns.size()) : 0;
            EXPECT_EQ(direct, onePass) << what;
        }
    }
}

// -r: the tracks with @R lose every note-off before the end of the song and
// keep their note-ons; the other tracks do not change.
TEST_F(RealSongs, KeyOffSuppressionRemovesTheNoteOffsOfTracksWithR) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr) continue;
        std::string name = song.filename().string();
        ConversionRun plain;
        ConversionRun suppressed;
        if (!convert(song, {}, plain) || !convert(song, {"-r"}, suppressed)) continue;
        ASSERT_EQ(plain.file.tracks.size(), suppressed.file.tracks.size()) << name;
        int64_t end = endTick(suppressed.file);
        ASSERT_EQ(endTick(plain.file), end) << name;
        for (size_t t = 0; t < plain.file.tracks.size(); ++t) {
            std::vector<SmfEvent> before = noteEvents(plain.file.tracks[t]);
            std::vector<SmfEvent> after = noteEvents(suppressed.file.tracks[t]);
            bool withR =
                std::find(expected->keyOffSuppressed.begin(), expected->keyOffSuppressed.end(),
                          t) != expected->keyOffSuppressed.end();
            if (withR) {
                std::erase_if(before, isNoteOff);
                EXPECT_FALSE(before.empty()) << name << " track " << t;
                std::erase_if(after,
                              [&](const SmfEvent& e) { return e.tick == end && isNoteOff(e); });
                EXPECT_TRUE(std::none_of(after.begin(), after.end(), isNoteOff))
                    << name << " track " << t;
            }
            EXPECT_EQ(formatEvents(after), formatEvents(before)) << name << " track " << t;
        }
    }
}

// Two passes of the [do]..[loop] section and the fade-out last longer than
// the one pass that -l256 writes between its marks: every track plays its
// own loop through, however short another track's loop is.
TEST_F(RealSongs, LoopingSongsLastLongerWithTwoPassesThanWithOne) {
    for (const fs::path& song : songs_) {
        const SongNotes* expected = notesOf(song.filename().string());
        if (expected == nullptr || !expected->loops) continue;
        std::string name = song.filename().string();
        ConversionRun twoPasses;
        ConversionRun onePass;
        if (!convert(song, {}, twoPasses) || !convert(song, {"-l256"}, onePass)) continue;
        EXPECT_GT(secondsOf(twoPasses.file), secondsOf(onePass.file)) << name;
    }
}

// The built command writes the same notes into a file as the in-process
// conversion, and the file passes the same checks; it writes the chunks
// straight from its track buffers, and they are the library's bytes.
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
        // The library, given the source under the name the command opened it by.
        tovo::Result library = tovo::convert(readBinaryFile(song), {}, song.string());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), library.smf) << name;
    }
}

// One process converting every song (twice over, with a switch set that
// expands loops and writes the set-up) writes each file byte for byte as a
// process of its own writes it: nothing of one song reaches the next. The
// second pass reads each song through a link of another name, since a run
// never writes one MIDI file's name twice.
TEST_F(RealSongs, OneRunOfSeveralSongsWritesWhatSeparateRunsWrite) {
    TempDir alone;
    TempDir together;
    TempDir links;
    const std::vector<std::string> switches{"-l3", "-i"};
    std::vector<std::string> args = switches;
    args.push_back("--out-dir=" + together.path());
    for (const fs::path& song : songs_) args.push_back(song.string());
    for (const fs::path& song : songs_) {
        const std::string link = links.path() + "/again-" + song.filename().string();
        fs::create_symlink(fs::absolute(song), link);
        args.push_back(link);
    }
    ToolRun several = runTool(args, together.path());
    ASSERT_EQ(several.status, 0) << several.err;
    for (const fs::path& song : songs_) {
        std::string name = song.filename().string();
        std::vector<std::string> one = switches;
        one.push_back(song.string());
        ToolRun run = runTool(one, alone.path());
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        std::string midi = song.stem().string() + ".MID";
        std::string expected = readFileBytes(alone.path() + "/" + midi);
        EXPECT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(readFileBytes(together.path() + "/" + midi) == expected) << name;
        EXPECT_TRUE(readFileBytes(together.path() + "/again-" + midi) == expected) << name;
    }
}

}  // namespace
