// The end of a song: every note still sounding on a track gets its note-off
// at the track's final tick, in front of its end-of-track event, whatever
// left it on (a direct note-on, @R under -r, a port change); and a song that
// bends without the bend range set up hears about -i0.
#include <gtest/gtest.h>

#include <string>

#include "base/texts.h"
#include "convert/commands/command_bytes.h"
#include "engine_support.h"

using namespace engine_test;

namespace {

// 0xF4 without a label: its count and the bytes of the MIDI stream.
Bytes stream(const Bytes& bytes) {
    Bytes command{kCmdMidiStream, 0x00, 0, 0, 0, static_cast<uint8_t>(bytes.size())};
    command.insert(command.end(), bytes.begin(), bytes.end());
    return command;
}

// The events of track 1 as text, running status marked, with the end-of-track
// tick written as "E".
std::vector<std::string> linesWithEnd(const SmfTrack& track) {
    std::vector<std::string> lines = formatEvents(track.events, true);
    std::string end = std::to_string(track.events.back().tick) + ":";
    for (std::string& line : lines)
        if (line.compare(0, end.size(), end) == 0) line = "E:" + line.substr(end.size());
    return lines;
}

TEST(SongEnd, NotesStillSoundingEndAtTheFinalTick) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> switches;
        std::vector<std::string> expected;
        ZmdTrackRecord record{};
    };
    const Bytes portB{kCmdPortChannel, 0x80, 0x01, 0x00, 0x00};
    const Case cases[] = {
        {"a direct note-on",
         {kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 10},
         {},
         {"0: 90 3C 64", "E: (90) 3C 00", "E: FF 2F 00"}},
        {"a direct note-on with a status byte on every message",
         {kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 10},
         {"-s"},
         {"0: 90 3C 64", "E: 90 3C 00", "E: FF 2F 00"}},
        {"@R notes under -r, keys in ascending order",
         {0x40, 4, 2, 0x64, 0x3C, 4, 2, 0x64, 0x40, 4, 2, 0x64},
         {"-r"},
         {"0: 90 40 64", "4: (90) 3C 64", "8: (90) 40 64", "E: (90) 3C 00", "E: (90) 40 00",
          "E: FF 2F 00"},
         {.noKeyOff = 1}},
        {"@R notes without -r end by their gates",
         {0x3C, 4, 2, 0x64},
         {},
         {"0: 90 3C 64", "2: (90) 3C 00", "E: FF 2F 00"},
         {.noKeyOff = 1}},
        {"notes of two ports: the port in force first",
         cat({{kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 2},
              portB,
              {kCmdDirectNoteOn, 0x3E, 0x64, kCmdWait, 2}}),
         {},
         {"0: 90 3C 64", "2: FF 21 01 01", "2: 90 3E 64", "E: (90) 3E 00", "E: FF 21 01 00",
          "E: 90 3C 00", "E: FF 2F 00"}},
        {"all notes off ends them already",
         {kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 2, kCmdControlChange, 123, 0, kCmdWait, 2},
         {},
         {"0: 90 3C 64", "2: B0 7B 00", "E: FF 2F 00"}},
        {"a note-on of a MIDI stream, and one that its note-off ended",
         cat({stream({0x90, 0x3C, 0x64, 0x3E, 0x64}),
              {kCmdWait, 2},
              stream({0x80, 0x3E, 0x40}),
              {kCmdWait, 2}}),
         {},
         {"0: 90 3C 64", "0: (90) 3E 64", "2: 80 3E 40", "E: 90 3C 00", "E: FF 2F 00"}},
        {"behind a text event the note-off carries its status byte",
         {kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 2, kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 'a',
          'b', kCmdWait, 2},
         {},
         {"0: 90 3C 64", "2: FF 01 02 61 62", "E: 90 3C 00", "E: FF 2F 00"}},
        {"a note-on that -l0 dropped with its section is not ended",
         {kCmdDirectNoteOn,
          0x3C,
          0x64,
          kCmdWait,
          2,
          kCmdDebug,
          0x01,
          0x00,
          kCmdDirectNoteOn,
          0x3E,
          0x64,
          kCmdWait,
          3,
          kCmdLoop,
          0,
          0,
          0,
          0,
          kCmdWait,
          2},
         {"-l0"},
         {"0: 90 3C 64", "E: (90) 3C 00", "E: FF 2F 00"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZmdBuilder b;
        b.track(test.record).bytes(test.bytes).end();
        ConversionRun run = convertInProcess(b.build(), test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(linesWithEnd(run.track(1)), test.expected);
    }
}

// Every performance track ends at the song's last tick, also where a track
// lost time after the tick loop: -l0 drops a [do]..[loop] section with its
// time, a [!] passage is cut out of its own track. Track 1 sounds a direct
// note-on from tick 0, then waits 2, holds the section or passage of 10
// ticks, and waits 3 more; track 2 waits 15 ticks, and the tick loop ends in
// tick 16. A note still on at the end of the track that lost time ends at
// the song's last tick, with the end-of-track.
TEST(SongEnd, EveryTrackEndsAtTheSongsLastTick) {
    struct Case {
        const char* name;
        Bytes section;  // the 10 ticks, opened and closed by their marks
        std::vector<std::string> switches;
    };
    const Bytes wait10{kCmdWait, 10};
    const Case cases[] = {
        {"a section that -l0 drops",
         cat({{kCmdDebug, 0x01, 0x00}, wait10, {kCmdLoop, 0, 0, 0, 0}}),
         {"-l0"}},
        {"a [!] passage cut out of its track",
         cat({{kCmdDebug, 0x02, 0x00}, wait10, {kCmdDebug, 0x02, 0x00}}),
         {}},
        {"nothing taken out", wait10, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZmdBuilder b;
        b.track()
            .bytes(cat({{kCmdDirectNoteOn, 0x3C, 0x64, kCmdWait, 2}, test.section, {kCmdWait, 3}}))
            .end();
        b.track({.channel = 1}).bytes({kCmdWait, 15}).end();
        ConversionRun run = convertInProcess(b.build(), test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        int64_t last = endOfTrackTick(run.track(2));
        EXPECT_EQ(last, 16);
        EXPECT_EQ(endOfTrackTick(run.track(1)), last);
        std::vector<std::string> notes = formatEvents(noteEvents(run.track(1)));
        EXPECT_EQ(notes,
                  (std::vector<std::string>{"0: 90 3C 64", std::to_string(last) + ": 90 3C 00"}));
    }
}

// A fade-out ends the tracks with their notes on; the note-offs follow at the
// tick the song level ran out, and only there.
TEST(SongEnd, FadeOutEndsTheNotesItCut) {
    ZmdBuilder b;
    b.track().bytes({kCmdDebug, 0x01, 0x00, 0x3C, 10, 10, 0x64, kCmdLoop, 0, 0, 0, 0}).end();
    ConversionRun run = convertInProcess(b.build(), {"-l1"});
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    std::vector<SmfEvent> notes = noteEvents(run.track(1));
    int64_t end = run.track(1).events.back().tick;
    ASSERT_GE(notes.size(), 2u);
    const SmfEvent& last = notes.back();
    EXPECT_EQ(last.tick, end);
    EXPECT_EQ(last.bytes, (std::vector<uint8_t>{0x90, 0x3C, 0x00}));
    EXPECT_EQ(notes[notes.size() - 2].bytes[2], 0x64);  // the note the fade cut
}

// One remark after the conversion, on the stream of the other remarks, when
// the song bends and neither -i nor -i0 sets the range.
TEST(SongEnd, BendsWithoutTheRangeSetUpAreRemarkedOnce) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::vector<std::string> switches;
        bool remark;
    };
    const Case cases[] = {
        {"bends", {kCmdDetune, 0x00, 0x40, 0x3C, 4, 2, 0x64, kCmdDetune, 0x00, 0x20}, {}, true},
        {"bends with -i0", {kCmdDetune, 0x00, 0x40, 0x3C, 4, 2, 0x64}, {"-i0"}, false},
        {"bends with -i", {kCmdDetune, 0x00, 0x40, 0x3C, 4, 2, 0x64}, {"-i"}, false},
        {"no bend", {0x3C, 4, 2, 0x64}, {}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ZmdBuilder b;
        b.track().bytes(test.bytes).end();
        ConversionRun run = convertInProcess(b.build(), test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        const std::string remark = texts::bendRangeNotSet.ja;
        size_t at = run.out.find(remark);
        EXPECT_EQ(at != std::string::npos, test.remark) << run.out;
        if (at != std::string::npos) {
            EXPECT_EQ(run.out.find(remark, at + 1), std::string::npos);
            EXPECT_EQ(at + remark.size(), run.out.size());  // after everything else
        }
    }
}

}  // namespace
