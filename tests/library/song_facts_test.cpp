// A look inside a song (tovo::inspect): the facts agree with the MIDI file
// that tovo::convert writes, as the strict reader reads it; lengths follow
// the tempo changes; the loop sections are those the loop markers of one
// pass show; the title stands apart from the remarks; a failure comes back
// as the status and message of the conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/real_songs.h"
#include "support/smf_reader.h"
#include "support/track_commands.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

namespace {

using namespace track_commands;

const Bytes kDoMark = {kCmdDebug, 0x01, 0x00};  // the [do] mark
const Bytes kLoop = {kCmdLoop, 0, 0, 0, 0};

// Note-ons that sound, per chunk of the file, as the strict reader finds them.
std::vector<int64_t> notesPerChunk(const std::vector<uint8_t>& smf) {
    SmfFile file = parseSmf(smf);
    std::vector<int64_t> notes;
    for (const SmfTrack& track : file.tracks) {
        int64_t count = 0;
        for (const SmfEvent& event : track.events) {
            if (event.kind == SmfEventKind::channel && (event.bytes[0] & 0xF0) == 0x90 &&
                event.bytes[2] != 0)
                ++count;
        }
        notes.push_back(count);
    }
    return notes;
}

TEST(Inspect, TracksGiveTheirSourceNotesAndProgramsAsTheFileHoldsThem) {
    ZmdBuilder b;
    // FM channel 3: @5, three notes.
    b.track({.portWord = 0x0000, .channel = 2})
        .bytes(cat({program(4), note(60, 48, 48), note(62, 48, 48), note(64, 48, 48)}))
        .end();
    // MIDI port B channel 10, named: bank 81:0 then @2; @2 again is one use.
    b.track({.portWord = 0x8001, .channel = 9, .comment = std::string("Drums")})
        .bytes(cat({bankSelect(81, 0), program(1), note(36, 48, 48), program(1), note(38, 48, 48)}))
        .end();
    b.track({.portWord = 0x7FFF}).bytes(note(60, 48, 48)).end();
    b.track({.portWord = 0x0001, .channel = 0}).bytes(note(60, 24, 24)).end();

    const std::vector<uint8_t> song = b.build();
    tovo::SongInfo info = tovo::inspect(song);
    ASSERT_EQ(info.status, 0) << info.err;
    ASSERT_EQ(info.tracks.size(), 4u);

    const tovo::TrackFacts& fm = info.tracks[0];
    EXPECT_EQ(fm.number, 1);
    EXPECT_EQ(fm.source, tovo::SoundSource::fm);
    EXPECT_EQ(fm.channel, 3);
    EXPECT_EQ(fm.port, -1);
    EXPECT_EQ(fm.notes, 3);
    EXPECT_EQ(fm.programs, (std::vector<tovo::ProgramUse>{{5, -1, -1}}));

    const tovo::TrackFacts& midi = info.tracks[1];
    EXPECT_EQ(midi.source, tovo::SoundSource::midi);
    EXPECT_EQ(midi.port, 1);
    EXPECT_EQ(midi.channel, 10);
    EXPECT_EQ(midi.name, "Drums");
    EXPECT_EQ(midi.notes, 2);
    EXPECT_EQ(midi.programs, (std::vector<tovo::ProgramUse>{{2, 81, 0}}));

    EXPECT_EQ(info.tracks[2].source, tovo::SoundSource::disabled);
    EXPECT_EQ(info.tracks[2].notes, 0);
    EXPECT_EQ(info.tracks[3].source, tovo::SoundSource::adpcm);
    EXPECT_EQ(info.tracks[3].channel, 1);
    EXPECT_EQ(info.tracks[3].notes, 1);

    // The disabled track has no chunk: the counts of the others are those
    // of the chunks after the conductor, in order.
    tovo::Result result = tovo::convert(song);
    ASSERT_EQ(result.status, 0);
    std::vector<int64_t> notes = notesPerChunk(result.smf);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1], fm.notes);
    EXPECT_EQ(notes[2], midi.notes);
    EXPECT_EQ(notes[3], info.tracks[3].notes);
}

TEST(Inspect, VoicesOfTheCommonSectionWithTheirNumbersNamesAndConnection) {
    ZmdBuilder b;
    // @3 defined twice (the later, connection 6, counts), @1 named in
    // cp932 ("曲" and trailing spaces), @300 beyond the first bank.
    b.common()
        .voice({.number = 2, .af = 1})
        .voice({.number = 0, .af = 7 * 8 + 5, .name = "\x8B\xC8 Low  "})
        .voice({.number = 2, .af = 6})
        .voice({.number = 299, .af = 0})
        .end();
    b.track({.portWord = 0x0000}).bytes(cat({program(2), note(60, 48, 48)})).end();
    const std::vector<uint8_t> song = b.build();

    tovo::SongInfo info = tovo::inspect(song);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.voiceRecords, 4);
    ASSERT_EQ(info.voices.size(), 3u);
    const tovo::VoiceFacts& third = info.voices[0];
    EXPECT_EQ(third.number, 3);
    EXPECT_EQ(third.program, 2);
    EXPECT_EQ(third.name, "");
    EXPECT_EQ(third.connection, 6);
    EXPECT_EQ(info.voices[1].number, 1);
    EXPECT_EQ(info.voices[1].name, "\x8B\xC8 Low");
    EXPECT_EQ(info.voices[1].connection, 5);
    EXPECT_EQ(info.voices[2].number, 300);
    EXPECT_EQ(info.voices[2].program, 299);
    // The voice the track selects is the one of its program number.
    EXPECT_EQ(info.tracks[0].programs, (std::vector<tovo::ProgramUse>{{third.number, -1, -1}}));

    // The voices leave the MIDI file as it was without them.
    ZmdBuilder plain;
    plain.track({.portWord = 0x0000}).bytes(cat({program(2), note(60, 48, 48)})).end();
    EXPECT_EQ(tovo::convert(song).smf, tovo::convert(plain.build()).smf);
    EXPECT_TRUE(tovo::inspect(plain.build()).voices.empty());
}

TEST(Inspect, LengthsInSecondsFollowTheTempoChanges) {
    // 192 ticks a whole note: 48 to a quarter note. Four quarters at 120 BPM
    // (2 s), a tempo command to 60 BPM, four quarters more (4 s). The file
    // ends one tick later, on the tick in which the tick loop found every
    // track ended.
    ZmdBuilder b;
    b.header.tempo = 120;
    b.track()
        .bytes(cat(
            {note(60, 96, 96), note(62, 96, 96), tempo(60), note(64, 96, 96), note(65, 96, 96)}))
        .end();
    tovo::SongInfo info = tovo::inspect(b.build());
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.division, 48);
    EXPECT_EQ(info.ticks, 385);
    EXPECT_NEAR(info.seconds, 6.0 + 1.0 / 48, 1e-9);
    EXPECT_DOUBLE_EQ(info.tempoLowest, 60.0);
    EXPECT_DOUBLE_EQ(info.tempoHighest, 120.0);
    // No [do]..[loop]: one pass is the whole song.
    EXPECT_TRUE(info.onePassKnown);
    EXPECT_EQ(info.onePassTicks, info.ticks);
    EXPECT_FALSE(info.loop.present());

    // A tempo that another replaces at the same tick never sounds.
    ZmdBuilder c;
    c.header.tempo = 200;
    c.common().bytes({0x08, 0x00, 90});
    c.track().bytes(note(60, 96, 96)).end();
    tovo::SongInfo replaced = tovo::inspect(c.build());
    ASSERT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_NEAR(replaced.tempoLowest, 90.0, 0.01);
    EXPECT_NEAR(replaced.tempoHighest, 90.0, 0.01);
}

TEST(Inspect, LoopSectionsAreThoseOfOnePass) {
    // Quarter notes at 120 BPM (0.5 s each). Tracks 1 and 2 loop over ticks
    // 48..240, track 3 over 0..192 (as long, shared by one track only) and
    // track 4 over 48..96 (shorter): the song's section is 48..240.
    ZmdBuilder b;
    for (int t = 0; t < 2; ++t)
        b.track()
            .bytes(cat({note(60, 48, 48), kDoMark, note(62, 96, 96), note(64, 96, 96), kLoop}))
            .end();
    b.track()
        .bytes(cat({kDoMark, note(60, 96, 96), note(62, 96, 96), kLoop, note(60, 48, 48)}))
        .end();
    b.track()
        .bytes(cat({note(60, 48, 48), kDoMark, note(62, 48, 48), kLoop, note(64, 48, 48)}))
        .end();
    b.track().bytes(note(60, 48, 48)).end();  // no loop at all
    tovo::SongInfo info = tovo::inspect(b.build());
    ASSERT_EQ(info.status, 0) << info.err;
    ASSERT_EQ(info.tracks.size(), 5u);
    EXPECT_EQ(info.tracks[0].loop.startTick, 48);
    EXPECT_EQ(info.tracks[0].loop.endTick, 240);
    EXPECT_EQ(info.tracks[2].loop.startTick, 0);
    EXPECT_EQ(info.tracks[2].loop.endTick, 192);
    EXPECT_EQ(info.tracks[3].loop.endTick, 96);
    EXPECT_FALSE(info.tracks[4].loop.present());
    EXPECT_EQ(info.loop.startTick, 48);
    EXPECT_EQ(info.loop.endTick, 240);
    EXPECT_NEAR(info.loop.startSeconds, 0.5, 1e-9);
    EXPECT_NEAR(info.loop.endSeconds, 2.5, 1e-9);
    // One pass ends with the longest track (240 ticks, 2.5 s, and the tick
    // in which the tick loop finds it ended); the default conversion plays
    // the sections twice and fades out, and is longer.
    EXPECT_EQ(info.onePassTicks, 241);
    EXPECT_NEAR(info.onePassSeconds, 2.5, 0.02);
    EXPECT_GT(info.seconds, 2 * info.onePassSeconds);
    // The notes are those of the default conversion, repeats included.
    EXPECT_GT(info.tracks[0].notes, 3);
}

TEST(Inspect, TheTitleStandsApartFromTheRemarks) {
    // "曲名" in cp932, then a measure jump (0xCB), which the track reports.
    const std::string title = "\x8B\xC8\x96\xBC";
    ZmdBuilder b;
    b.common().bytes({0x40}).text(title).bytes({0x00}).end();
    b.track().bytes(cat({{kCmdMeasureJump, 0, 0, 0, 1}, note(60, 48, 48)})).end();
    tovo::Options options;
    options.language = tovo::Language::english;
    tovo::SongInfo info = tovo::inspect(b.build(), options);
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.title, title);
    ASSERT_EQ(info.remarks.size(), 1u);
    EXPECT_EQ(info.remarks[0], "(err trk1 [CB])");

    ZmdBuilder untitled;
    untitled.track().bytes(note(60, 48, 48)).end();
    tovo::SongInfo none = tovo::inspect(untitled.build());
    EXPECT_TRUE(none.title.empty());
    EXPECT_TRUE(none.remarks.empty());
}

TEST(Inspect, AFailureComesBackAsTheConversionsStatusAndMessage) {
    ZmdBuilder b;
    b.header.magic = "ZmuSiX";
    b.track().bytes(note(60, 48, 48)).end();
    const std::vector<uint8_t> song = b.build();
    tovo::SongInfo info = tovo::inspect(song, {}, "bad.zmd");
    tovo::Result result = tovo::convert(song, {}, "bad.zmd");
    ASSERT_NE(result.status, 0);
    EXPECT_EQ(info.status, result.status);
    EXPECT_EQ(info.err, result.err);
    EXPECT_TRUE(info.tracks.empty());

    // In Japanese the message comes in the encoding asked for, as convert's.
    for (tovo::TextEncoding encoding : {tovo::TextEncoding::utf8, tovo::TextEncoding::cp932}) {
        tovo::Options japanese;
        japanese.language = tovo::Language::japanese;
        japanese.textEncoding = encoding;
        tovo::SongInfo inJapanese = tovo::inspect(song, japanese, "bad.zmd");
        tovo::Result converted = tovo::convert(song, japanese, "bad.zmd");
        EXPECT_EQ(inJapanese.err, converted.err);
        EXPECT_NE(inJapanese.err, info.err);
    }

    // A song that never ends stops at its bound, as its conversion does.
    ZmdBuilder endless;
    endless.track().label("top").bytes(cat({wait(1), {kCmdCall, 0xFF, 0xFF, 0, 0, 0, 0}})).end();
    tovo::Options bounded;
    bounded.limits.songTicks = 1000;
    EXPECT_EQ(tovo::inspect(endless.build(), bounded).status,
              tovo::convert(endless.build(), bounded).status);
}

// Every cut of a song and every byte of it changed ends as its conversion
// does: the same status, and facts only where the conversion succeeds.
TEST(Inspect, DamagedSongsEndAsTheirConversionsEnd) {
    const std::vector<uint8_t> song =
        readBinaryFile(std::string(TOVO_SOURCE_DIR) + "/examples/hello.zmd");
    ASSERT_FALSE(song.empty());
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t size = 0; size < song.size(); ++size)
        damaged.emplace_back(song.begin(), song.begin() + static_cast<std::ptrdiff_t>(size));
    for (size_t at = 0; at < song.size(); ++at) {
        std::vector<uint8_t> changed = song;
        changed[at] = static_cast<uint8_t>(changed[at] ^ 0xA5);
        damaged.push_back(std::move(changed));
    }
    tovo::Options options;
    options.limits.songTicks = 1 << 16;
    for (size_t i = 0; i < damaged.size(); ++i) {
        tovo::SongInfo info = tovo::inspect(damaged[i], options);
        tovo::Result result = tovo::convert(damaged[i], options);
        ASSERT_EQ(info.status, result.status) << "case " << i << ": " << info.err;
        if (info.status != 0) {
            EXPECT_TRUE(info.tracks.empty()) << "case " << i;
            EXPECT_FALSE(info.err.empty()) << "case " << i;
        }
    }
}

// The real songs: every count is the file's, lengths agree with what the
// collection's notes say of the songs, and the tracks are those of the table.
TEST(Inspect, RealSongsAgreeWithTheirConversions) {
    const auto songs = realSongs(TOVO_SHARED_ZMD_DIR);
    if (songs.empty()) GTEST_SKIP() << "no real songs in " << TOVO_SHARED_ZMD_DIR;
    for (const auto& path : songs) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> song = readBinaryFile(path);
        tovo::SongInfo info = tovo::inspect(song);
        ASSERT_EQ(info.status, 0) << info.err;
        tovo::Result result = tovo::convert(song);
        std::vector<int64_t> notes = notesPerChunk(result.smf);
        size_t chunk = 1;
        for (const tovo::TrackFacts& track : info.tracks) {
            if (track.source == tovo::SoundSource::disabled) continue;
            ASSERT_LT(chunk, notes.size());
            EXPECT_EQ(track.notes, notes[chunk++]) << "track " << track.number;
        }
        EXPECT_EQ(chunk, notes.size());
        EXPECT_TRUE(info.onePassKnown);
        EXPECT_LE(info.onePassSeconds, info.seconds);
        if (info.loop.present()) {
            EXPECT_LE(info.loop.endSeconds, info.onePassSeconds);
            EXPECT_LT(info.onePassSeconds, info.seconds);
        }
    }
    // What the collection's notes and the sources say.
    struct Expected {
        const char* song;
        size_t tracks;
        tovo::SoundSource source;
        double onePassLow, onePassHigh;  // seconds
        double tempo;                    // the highest
        bool titled;
    };
    const Expected expected[] = {
        {"OSB.ZMD", 8, tovo::SoundSource::fm, 95, 100, 195, true},
        {"KPT032.ZMD", 8, tovo::SoundSource::fm, 68, 72, 136, true},
        {"CEL00.ZMD", 3, tovo::SoundSource::fm, 44, 50, 112, false},
        {"OLDPIC.ZMD", 10, tovo::SoundSource::midi, 40, 60, 125, true},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.song);
        const auto path = std::filesystem::path(TOVO_SHARED_ZMD_DIR) / e.song;
        if (!std::filesystem::exists(path)) continue;
        tovo::SongInfo info = tovo::inspect(readBinaryFile(path));
        ASSERT_EQ(info.tracks.size(), e.tracks);
        for (const tovo::TrackFacts& track : info.tracks) EXPECT_EQ(track.source, e.source);
        EXPECT_GE(info.onePassSeconds, e.onePassLow);
        EXPECT_LE(info.onePassSeconds, e.onePassHigh);
        EXPECT_NEAR(info.tempoHighest, e.tempo, 0.01);
        EXPECT_EQ(!info.title.empty(), e.titled);
    }
    // OLDPIC: the drums on channel 10, @30 first on track 1 (its source
    // begins "(t1)... @30"); VIP holds voices only: no track at all.
    const auto oldpic = std::filesystem::path(TOVO_SHARED_ZMD_DIR) / "OLDPIC.ZMD";
    if (std::filesystem::exists(oldpic)) {
        tovo::SongInfo info = tovo::inspect(readBinaryFile(oldpic));
        ASSERT_EQ(info.tracks.size(), 10u);
        EXPECT_EQ(info.tracks[0].programs.at(0).program, 30);
        for (size_t t = 5; t < 10; ++t) EXPECT_EQ(info.tracks[t].channel, 10);
    }
    const auto vip = std::filesystem::path(TOVO_SHARED_ZMD_DIR) / "VIP.ZMD";
    if (std::filesystem::exists(vip)) {
        tovo::SongInfo info = tovo::inspect(readBinaryFile(vip));
        EXPECT_EQ(info.status, 0);
        EXPECT_TRUE(info.tracks.empty());
        EXPECT_FALSE(info.loop.present());
    }
}

}  // namespace
