// Cutting one passage out of one chunk: where the passage starts (an event
// exactly at a, the first event behind a, the track's own cue point), what
// the collapse keeps, running status across removed events, the re-timing
// behind the passage, growth of a full buffer, and chunks the walk cannot read.
#include "convert/song/cut_section.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugcmd/chunk_writer.h"
#include "smf/encode.h"
#include "support/smf_reader.h"

namespace {

using Events = std::vector<std::string>;

// Cue points as formatEvent prints them, without the leading tick: meta type 07, three data bytes,
// and 5B 40 5D spelling [@]. The expectations put "480: " or another tick in front.
// ChunkWriter::cue writes the same bytes into the test chunks.
const std::string kAtCue = "FF 07 03 5B 40 5D";
const std::string kBangCue = "FF 07 03 5B 21 5D";

// With markRunning a status byte that is absent from the chunk is printed in parentheses, as in
// "480: (B0) 0A 40". Tests that care about running status pass true; the others compare only ticks
// and contents.
Events eventsOf(const TrackedBlock& chunk, bool markRunning = false) {
    return formatEvents(parseChunk(chunk).events, markRunning);
}

// The header is eight bytes, and the length at offset 4 counts what follows it. The buffer is
// usually larger than the chunk, so the unused room behind it is cut off here. The length must lie
// inside the buffer, or the range would run past its end.
std::vector<uint8_t> chunkBytes(const TrackedBlock& chunk) {
    uint32_t length = getU32(chunk, 4);
    return {chunk.bytes.begin(), chunk.bytes.begin() + 8 + length};
}

// GoogleTest builds a new fixture for each test, so the texts start empty. err is an alias for
// warnings.err, which lets a test read or clear what cutSection reported.
class CutSection : public ::testing::Test {
  protected:
    ConversionTexts warnings;
    std::string& err = warnings.err;
};

// The mark is a meta event and ends running status, so the controller behind it can no longer lean
// on the B0 of tick 400. The notes at 600 and 700 vanish, and what lies behind 960 moves by 480:
// 1000 becomes 520 and the end 1100 becomes 620.
TEST_F(CutSection, EventAtTheStartGetsTheMarkAndItsStatusWrittenOut) {
    // cutSection changes the chunk in place, so the second cut needs a chunk built anew.
    auto build = [] {
        return ChunkWriter()
            .control(400, 7, 100)
            .control(480, 10, 64)  // running status
            .note(600, 60, 100)
            .note(700, 60, 0)
            .control(1000, 10, 30)
            .close(1100);
    };
    TrackedBlock chunk = build();
    // Checks the set-up: if this controller already carried its own status byte, the expectation
    // after the cut would prove nothing.
    ASSERT_EQ(eventsOf(chunk, true)[1], "480: (B0) 0A 40");
    cutSection(chunk, 480, 960, false, warnings);
    EXPECT_EQ(eventsOf(chunk, true), (Events{"400: B0 07 64", "480: " + kAtCue, "480: B0 0A 40",
                                             "520: B0 0A 1E", "620: FF 2F 00"}));

    // A passage of no length only marks its place.
    TrackedBlock same = build();
    // With a equal to b the shift is 0, so the ticks stay as they were. Even so the mark is
    // inserted and the status of the event behind it is written out.
    cutSection(same, 480, 480, false, warnings);
    EXPECT_EQ(eventsOf(same, true),
              (Events{"400: B0 07 64", "480: " + kAtCue, "480: B0 0A 40", "600: 90 3C 64",
                      "700: (90) 3C 00", "1000: B0 0A 1E", "1100: FF 2F 00"}));
    EXPECT_EQ(err, "");
}

// None of the cases has an event exactly at a, which is why no expected list contains a mark.
TEST_F(CutSection, FirstEventBehindTheStartMovesThereAndIsKept) {
    struct Case {
        int32_t a, b;
        Events expected;
    };
    // In the first case the note-on of 500 moves to 480, although notes further inside a passage
    // are removed. In the second, 500 lies behind b = 400 already and takes the plain shift of
    // 200, to 300. In the third the shift is 150, so 500 becomes 350 and the end 1100 becomes 950.
    const Case cases[] = {
        // a note-on inside the passage stands at a; its note-off is gone
        {480, 960, {"100: B0 07 0A", "480: 90 3C 64", "520: 90 3C 00", "620: FF 2F 00"}},
        // nothing between a and b: the first event behind b moves earlier by b - a
        {200,
         400,
         {"100: B0 07 0A", "300: 90 3C 64", "350: 90 3C 00", "800: 90 3C 00", "900: FF 2F 00"}},
        // a = 0 with the first event behind it: moved to 0, no mark
        {0,
         150,
         {"0: B0 07 0A", "350: 90 3C 64", "400: 90 3C 00", "850: 90 3C 00", "950: FF 2F 00"}},
    };
    for (const Case& c : cases) {
        TrackedBlock chunk = ChunkWriter()
                                 .control(100, 7, 10)
                                 .note(500, 60, 100)
                                 .note(550, 60, 0)
                                 .note(1000, 60, 0)
                                 .close(1100);
        cutSection(chunk, c.a, c.b, false, warnings);
        EXPECT_EQ(eventsOf(chunk), c.expected) << c.a << ".." << c.b;
    }
}

TEST_F(CutSection, CollapseKeepsTheLastOfEachControllerProgramAndBend) {
    TrackedBlock chunk = ChunkWriter()
                             .note(0, 60, 100)
                             .control(480, 7, 10)
                             .control(500, 7, 20)
                             .control(510, 10, 30)
                             .control(520, 7, 40, 1)
                             .program(530, 5)
                             .program(540, 6)
                             .bend(550, 0, 0x40)
                             .pressure(560, 9)
                             .exclusive(570, {0x41, 0x10, 0xF7})
                             .bend(580, 0, 0x50)
                             .note(590, 62, 100)
                             .tempo(595, 500000)
                             .control(600, 7, 50)
                             .note(1000, 60, 0)
                             .close(1100);
    // Channel and controller number together make a kind: controller 7 on channel 1 survives
    // beside controller 7 on channel 0. The survivor keeps the place of its last occurrence, so B0
    // 07 32 comes after the tempo. The event at the start has no privilege here, its value 10
    // gives way to 50. Exclusive and tempo events stay, the note of 590 does not.
    cutSection(chunk, 480, 960, false, warnings);
    EXPECT_EQ(
        eventsOf(chunk),
        (Events{"0: 90 3C 64", "480: " + kAtCue, "480: B0 0A 1E", "480: B1 07 28", "480: C0 06",
                "480: D0 09", "480: F0 03 41 10 F7", "480: E0 00 50", "480: FF 51 03 07 A1 20",
                "480: B0 07 32", "520: 90 3C 00", "620: FF 2F 00"}));
}

TEST_F(CutSection, EventsRelyingOnARemovedStatusGetItWrittenOut) {
    // The note-off behind the passage used the status of the removed note-on.
    TrackedBlock behind =
        ChunkWriter().control(480, 7, 10).note(600, 60, 100).note(1000, 60, 0).close(1100);
    // The last status left in front of the note-off is B0. Without a written 90 its bytes 3C 00
    // would be read as a value for controller 3C.
    cutSection(behind, 480, 960, false, warnings);
    EXPECT_EQ(eventsOf(behind, true),
              (Events{"480: " + kAtCue, "480: B0 07 0A", "520: 90 3C 00", "620: FF 2F 00"}));

    // The first event at b still belongs to the passage, the others at b do not.
    TrackedBlock atEnd = ChunkWriter()
                             .control(480, 7, 10)
                             .note(960, 60, 100)
                             .note(960, 62, 100)
                             .note(1000, 62, 0)
                             .close(1100);
    // Key 60 at 960 is dropped with the passage, while key 62 at 960 moves to 480 and needs its 90
    // written out. The note-off that follows can still use running status, hence (90) at 520.
    cutSection(atEnd, 480, 960, false, warnings);
    EXPECT_EQ(eventsOf(atEnd, true), (Events{"480: " + kAtCue, "480: B0 07 0A", "480: 90 3E 64",
                                             "520: (90) 3E 00", "620: FF 2F 00"}));
}

// Controllers replaced inside the passage under running status: only the
// last of each stays, and the chunk stays readable (each kept event carries
// the status byte it needs).
TEST_F(CutSection, ReplacedControllersUnderRunningStatusLeaveASoundChunk) {
    // The one status byte of these four events sits on the first, which the value of tick 481
    // replaces. The next event that is kept therefore has to bring B1 itself.
    TrackedBlock chunk = ChunkWriter()
                             .control(480, 2, 2, 1)
                             .control(480, 1, 1, 1)  // running status
                             .control(481, 2, 3, 1)
                             .control(481, 1, 3, 1)
                             .close(1100);
    cutSection(chunk, 480, 960, false, warnings);
    SmfTrack track;
    ASSERT_EQ(readTrackChunk(chunk.bytes.data(), chunk.bytes.size(), track), "");
    EXPECT_EQ(formatEvents(track.events),
              (Events{"480: " + kAtCue, "480: B1 02 03", "480: B1 01 03", "620: FF 2F 00"}));
}

// Thousands of events of a couple of thousand kinds in one passage: each
// is read once and the last of each kind written once.
TEST_F(CutSection, LongPassageOfManyKindsCollapsesToTheLastOfEach) {
    // Four passes over 16 channels and 89 controllers give 5696 events of at least three bytes
    // each, about 17 KB, far more than the default capacity of 1024.
    ChunkWriter writer(1 << 16);
    // The value is pass + 1, so it differs from the one sent in the pass before. A repeated value
    // could be dropped by the controller cache, and ChunkWriter would report that as a failure.
    for (int pass = 0; pass < 4; ++pass) {
        for (uint8_t channel = 0; channel < 16; ++channel) {
            for (uint8_t controller = 1; controller < 90; ++controller)
                writer.control(480 + pass, controller, static_cast<uint8_t>(pass + 1), channel);
        }
    }
    TrackedBlock chunk = writer.close(1100);
    cutSection(chunk, 480, 960, false, warnings);
    SmfTrack track;
    ASSERT_EQ(readTrackChunk(chunk.bytes.data(), chunk.bytes.size(), track), "");
    // One mark, 16 * 89 = 1424 controllers and the end-of-track make 1426 events. Index 1 is then
    // controller 1 on channel 0 and index 1424 controller 89 (59) on channel 15, both with the
    // value 4 of the last pass.
    ASSERT_EQ(track.events.size(), 1u + 16 * 89 + 1);
    EXPECT_EQ(formatEvent(track.events[1]), "480: B0 01 04");
    EXPECT_EQ(formatEvent(track.events[16 * 89]), "480: BF 59 04");
}

// Ticks alone could not separate the events at 480, where a note-off stands in front of the cue
// and a note-on behind it. The result holds just the two [@] the track had before. The closing one
// moves from 960 to 480 along with the note-on behind it.
TEST_F(CutSection, AnchoredTrackIsCutBetweenItsOwnCuePoints) {
    auto build = [] {
        return ChunkWriter()
            .note(0, 60, 100)
            .note(480, 60, 0)  // before the mark in the same tick: stays
            .cue(480, '@')
            .note(480, 62, 100)
            .cue(600, '!')  // another mark inside the passage does not end it
            .control(700, 7, 20)
            .note(900, 62, 0)
            .cue(960, '@')
            .note(960, 64, 100)  // behind the closing mark: stays
            .note(1000, 64, 0)
            .close(1100);
    };
    TrackedBlock chunk = build();
    cutSection(chunk, 480, 960, true, warnings);
    EXPECT_EQ(eventsOf(chunk), (Events{"0: 90 3C 64", "480: 90 3C 00", "480: " + kAtCue,
                                       "480: " + kBangCue, "480: B0 07 14", "480: " + kAtCue,
                                       "480: 90 40 64", "520: 90 40 00", "620: FF 2F 00"}));
}

// A [!] does not open a passage, and here it is not at the start tick either.
TEST_F(CutSection, AnchoredWithoutCueAtTheStartIsCutByTicks) {
    auto build = [] {
        return ChunkWriter()
            .cue(100, '!')
            .control(480, 7, 10)
            .note(600, 60, 100)
            .note(1000, 60, 0)
            .close(1100);
    };
    TrackedBlock anchored = build();
    TrackedBlock byTicks = build();
    cutSection(anchored, 480, 960, true, warnings);
    cutSection(byTicks, 480, 960, false, warnings);
    // Equality alone would also hold if both cuts went wrong in the same way, so the next check
    // pins the contents.
    EXPECT_EQ(eventsOf(anchored), eventsOf(byTicks));
    EXPECT_EQ(eventsOf(anchored), (Events{"100: " + kBangCue, "480: " + kAtCue, "480: B0 07 0A",
                                          "520: 90 3C 00", "620: FF 2F 00"}));
}

// An end-of-track does not count as an event of the passage, neither at a nor behind it, so it is
// not pulled forward to a. In the last two cases the note at 500 could be moved, and it is the
// ticks that rule the cut out. None of this is reported as an error.
TEST_F(CutSection, ChunksThatEndBeforeThePassageOrBadTicksAreLeftAlone) {
    struct Case {
        const char* name;
        TrackedBlock chunk;
        int32_t a, b;
        bool anchored;
    };
    std::vector<Case> cases;
    cases.push_back({"only end-of-track", ChunkWriter().close(0), 0, 100, false});
    cases.push_back({"events before a, end behind it",
                     ChunkWriter().note(0, 60, 100).note(100, 60, 0).close(2000), 480, 960, false});
    cases.push_back(
        {"end-of-track at a", ChunkWriter().note(0, 60, 100).close(480), 480, 960, false});
    cases.push_back(
        {"anchored, end before a", ChunkWriter().cue(0, '@').close(100), 480, kOpenEnd, true});
    cases.push_back({"b before a", ChunkWriter().note(500, 60, 100).close(600), 480, 400, false});
    cases.push_back({"a below 0", ChunkWriter().note(500, 60, 100).close(600), -1, 400, false});
    for (Case& c : cases) {
        std::vector<uint8_t> before = chunkBytes(c.chunk);
        cutSection(c.chunk, c.a, c.b, c.anchored, warnings);
        EXPECT_EQ(chunkBytes(c.chunk), before) << c.name;
    }
    EXPECT_EQ(err, "");
}

TEST_F(CutSection, FullBufferGrowsForTheInsertedMark) {
    TrackedBlock chunk = ChunkWriter().control(400, 7, 1).control(480, 10, 2).close(600);
    uint32_t length = getU32(chunk, 4);
    chunk.bytes.resize(8 + length);  // not one byte of room
    cutSection(chunk, 480, 500, false, warnings);
    // The mark takes 6 bytes, the delta behind it 1 and the status 1. The delta of the end shrinks
    // from 120 to 100 but stays one byte long, so it does not alter the sum.
    EXPECT_EQ(getU32(chunk, 4), length + 8);  // the mark, its zero delta and a status byte
    EXPECT_EQ(eventsOf(chunk, true),
              (Events{"400: B0 07 01", "480: " + kAtCue, "480: B0 0A 02", "580: FF 2F 00"}));
}

// The two digits in the first three messages are the byte the walk stopped at: F1, or the data
// byte 3C that has no status to belong to.
TEST_F(CutSection, UnreadableChunksAreReportedAndLeftUnchanged) {
    struct Case {
        const char* name;
        TrackedBlock chunk;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"system status", ChunkWriter().note(0, 60, 100).raw(700, {0xF1}).close(800),
                     "F?(f1): error!\n"});
    cases.push_back({"no status before the start", ChunkWriter().raw(100, {0x3C, 0x40}).close(800),
                     "[@3C]err\n"});
    // The cue is a meta event and leaves no running status behind, so the bare data bytes at 600
    // have nothing to rely on.
    cases.push_back({"no status in the passage",
                     ChunkWriter().cue(100, '@').raw(600, {0x3C, 0x40}).close(800), "err_[3C]\n"});
    TrackedBlock noEnd = ChunkWriter().note(0, 60, 100).close(800);
    putU32(noEnd, 4, getU32(noEnd, 4) - 4);  // the end-of-track falls outside the length
    cases.push_back({"no end-of-track", std::move(noEnd),
                     "Warning: a track chunk does not end with its end-of-track event; no "
                     "passage is cut.\n"});
    // The length field claims 1000 bytes in a buffer created with 64, so the walk has to be
    // bounded by the buffer as well as by the length.
    TrackedBlock pastBuffer = ChunkWriter(64).note(0, 60, 100).close(800);
    putU32(pastBuffer, 4, 1000);
    cases.push_back({"length past the buffer", std::move(pastBuffer),
                     "Warning: a track chunk does not end with its end-of-track event; no "
                     "passage is cut.\n"});
    for (Case& c : cases) {
        // The cases share one fixture, and the text of one case must not run into the next
        // comparison.
        err.clear();
        // The whole buffer is compared rather than chunkBytes, which trusts the length field and
        // would read past the buffer in the last case.
        std::vector<uint8_t> before = c.chunk.bytes;
        cutSection(c.chunk, 480, 960, false, warnings);
        EXPECT_EQ(c.chunk.bytes, before) << c.name;
        EXPECT_EQ(err, c.message) << c.name;
    }
}

// Whatever the passage: the chunk stays sound, everything before a is
// untouched, everything behind b keeps its bytes and moves earlier by b - a,
// and what is left of the passage stands at a.
TEST_F(CutSection, EveryPassageLeavesTheOutsideIntact) {
    // Several ticks hold two events, among them 240, 480 and 960, so a boundary placed on them
    // also tests the order within a tick.
    auto build = [] {
        return ChunkWriter()
            .control(100, 7, 10)
            .note(240, 60, 100)
            .control(240, 10, 20)
            .program(300, 4)
            .exclusive(300, {0x41, 0xF7})
            .note(480, 60, 0)
            .bend(480, 0, 0x30)
            .note(500, 62, 100)
            .control(700, 7, 30)
            .tempo(700, 400000)
            .note(960, 62, 0)
            .note(960, 64, 100)
            .pressure(1000, 5)
            .note(1000, 64, 0)
            .close(1200);
    };
    const SmfTrack original = parseChunk(build());
    // The starts lie on events, one tick in front of one (479), in the gap behind the last note
    // (1100) and on the end-of-track (1200).
    const int32_t ticks[] = {0, 100, 240, 300, 479, 480, 960, 1000, 1100, 1200};
    for (int32_t a : ticks) {
        std::vector<int32_t> ends(std::begin(ticks), std::end(ticks));
        ends.push_back(kOpenEnd);
        for (int32_t b : ends) {
            if (b < a) continue;
            SCOPED_TRACE(std::to_string(a) + ".." + std::to_string(b));
            TrackedBlock chunk = build();
            cutSection(chunk, a, b, false, warnings);
            SmfTrack cut;
            ASSERT_EQ(readTrackChunk(chunk.bytes.data(), chunk.bytes.size(), cut), "");
            bool anythingBehind = false;
            for (const SmfEvent& e : original.events)
                anythingBehind = anythingBehind || (e.tick >= a && !e.isMeta(0x2F));
            // From a = 1100 on, only the end-of-track is left, and the chunk must come back
            // unchanged, without a mark.
            if (!anythingBehind) {
                EXPECT_EQ(formatEvents(cut.events), formatEvents(original.events));
                continue;
            }
            Events before, behind, cutBefore, cutBehind;
            // Events exactly at b go into neither list: whatever stays of them lands on a and is
            // checked with the middle. For 240..480 one event lies before and eight lie behind,
            // moved by 240, so the note of 500 is expected at 260 and the end at 960.
            for (const SmfEvent& e : original.events) {
                if (e.tick < a) before.push_back(formatEvent(e));
                if (e.tick > b) {
                    SmfEvent moved = e;
                    moved.tick -= static_cast<int64_t>(b) - a;
                    behind.push_back(formatEvent(moved));
                }
            }
            // Without this check the unsigned subtraction below would wrap round when the cut lost
            // events it should have kept.
            ASSERT_LE(before.size() + behind.size(), cut.events.size());
            // The middle holds the inserted mark, if there is one, and what the collapse kept. Its
            // size is not checked here, just that each of its events stands at a.
            size_t middle = cut.events.size() - before.size() - behind.size();
            for (size_t i = 0; i < cut.events.size(); ++i) {
                const SmfEvent& e = cut.events[i];
                if (i < before.size())
                    cutBefore.push_back(formatEvent(e));
                else if (i < before.size() + middle)
                    EXPECT_EQ(e.tick, a) << formatEvent(e);
                else
                    cutBehind.push_back(formatEvent(e));
            }
            EXPECT_EQ(cutBefore, before);
            EXPECT_EQ(cutBehind, behind);
        }
    }
    EXPECT_EQ(err, "");
}

}  // namespace
