// The cutting of marked passages over a whole song: the first [@] pair
// leaves every track, the first [!] passage its own track, the keys of later
// marks follow the cut, unpaired [@] marks are reported, and a chunk the walk
// cannot read stops the cutting.
#include "convert/song/cutting.h"
#include "convert/commands/command_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "convert/song/cut_section.h"
#include "debugcmd/chunk_writer.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

using Events = std::vector<std::string>;

const std::string kAt = "FF 07 03 5B 40 5D";
const std::string kBang = "FF 07 03 5B 21 5D";
const std::string kUnpairedWarning =
    "[@]\x82\xAA"
    "1\x8C\xC2\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x82\xA9"
    "\x91\xBD\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "B\n";

Events eventsOf(const TrackedBlock& chunk) {
    return formatEvents(parseChunk(chunk).events);
}

std::vector<uint8_t> chunkBytes(const TrackedBlock& chunk) {
    uint32_t length = getU32(chunk, 4);
    return {chunk.bytes.begin(), chunk.bytes.begin() + 8 + length};
}

// Chunk 0 is the conductor's, 1..n the tracks'.
void setUp(Conversion& c, std::vector<TrackedBlock> chunks, std::vector<DebugMark> marks) {
    c.trackCount = static_cast<int32_t>(chunks.size()) - 1;
    c.conductor.chunk = std::move(chunks[0]);
    c.tracks.resize(chunks.size() - 1);
    for (size_t k = 1; k < chunks.size(); ++k) {
        c.tracks[k - 1].number = static_cast<int32_t>(k);
        c.tracks[k - 1].chunk = std::move(chunks[k]);
    }
    c.debug = std::move(marks);
}

size_t chunkCount(const Conversion& c) {
    return c.tracks.size() + 1;
}

TrackedBlock& chunkAt(Conversion& c, size_t k) {
    return chunkOf(c, static_cast<int32_t>(k));
}

// The song of the pair case: the conductor with two tempos, track 1 giving
// [@] at 480 and 960, track 2 with controller-7 changes at 600, 700 and 800,
// a note from 720 to 760 and a note from 1000 on.
std::vector<TrackedBlock> pairSong() {
    std::vector<TrackedBlock> chunks;
    chunks.push_back(ChunkWriter().tempo(0, 500000).tempo(600, 400000).close(600));
    chunks.push_back(ChunkWriter()
                         .note(0, 60, 100)
                         .note(400, 60, 0)
                         .cue(480, '@')
                         .note(480, 62, 100)
                         .note(900, 62, 0)
                         .cue(960, '@')
                         .note(960, 64, 100)
                         .note(1100, 64, 0)
                         .close(1200));
    chunks.push_back(ChunkWriter()
                         .control(0, 7, 100)
                         .control(600, 7, 10)
                         .control(700, 7, 20)
                         .note(720, 60, 100)
                         .note(760, 60, 0)
                         .control(800, 7, 30)
                         .note(1000, 62, 100)
                         .note(1100, 62, 0)
                         .close(1200));
    return chunks;
}

TEST(Cutting, FirstAtPairLeavesEveryTrack) {
    Conversion c;
    setUp(c, pairSong(), {{480, 1, 2}, {960, 1, 2}});
    abstimesort(c);
    EXPECT_EQ(eventsOf(chunkAt(c, 0)),
              (Events{"0: FF 51 03 07 A1 20", "480: FF 51 03 06 1A 80", "480: FF 2F 00"}));
    // The marking track keeps its own two cue points and receives no other.
    EXPECT_EQ(eventsOf(chunkAt(c, 1)),
              (Events{"0: 90 3C 64", "400: 90 3C 00", "480: " + kAt, "480: " + kAt, "480: 90 40 64",
                      "620: 90 40 00", "720: FF 2F 00"}));
    EXPECT_EQ(eventsOf(chunkAt(c, 2)), (Events{"0: B0 07 64", "480: B0 07 0A", "480: B0 07 1E",
                                               "520: 90 3E 64", "620: 90 3E 00", "720: FF 2F 00"}));
    for (const DebugMark& mark : c.debug) EXPECT_EQ(mark.kind, 0);
    for (size_t k = 0; k < chunkCount(c); ++k)
        EXPECT_EQ(writePosOf(c, static_cast<int32_t>(k)),
                  8 + static_cast<int32_t>(getU32(chunkAt(c, k), 4)));
    EXPECT_EQ(c.texts.err, "");
    // The sort keys of the two marks, four bytes each, are charged to the
    // song's memory.
    const auto& entries = c.memory->entries;
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const AllocationEntry& e) { return e.size == 2 * 4; }),
              1);

    // Marks recorded out of order are sorted first: the same cut.
    Conversion reversed;
    setUp(reversed, pairSong(), {{960, 1, 2}, {480, 1, 2}});
    abstimesort(reversed);
    for (size_t k = 0; k < chunkCount(c); ++k)
        EXPECT_EQ(eventsOf(chunkAt(reversed, k)), eventsOf(chunkAt(c, k))) << "chunk " << k;
}

TEST(Cutting, SingleAtMarkCutsEveryTrackToItsEnd) {
    std::vector<TrackedBlock> chunks;
    chunks.push_back(ChunkWriter().tempo(0, 500000).close(0));
    chunks.push_back(ChunkWriter()
                         .note(0, 60, 100)
                         .cue(480, '@')
                         .note(600, 62, 100)
                         .control(700, 7, 5)
                         .close(1200));
    chunks.push_back(ChunkWriter()
                         .control(100, 7, 1)
                         .note(500, 60, 100)
                         .control(800, 10, 3)
                         .note(900, 60, 0)
                         .close(1200));
    Conversion c;
    setUp(c, std::move(chunks), {{480, 1, 2}});
    std::vector<uint8_t> conductor = chunkBytes(chunkAt(c, 0));
    abstimesort(c);
    EXPECT_EQ(chunkBytes(chunkAt(c, 0)), conductor);
    EXPECT_EQ(eventsOf(chunkAt(c, 1)),
              (Events{"0: 90 3C 64", "480: " + kAt, "480: B0 07 05", "480: FF 2F 00"}));
    EXPECT_EQ(eventsOf(chunkAt(c, 2)),
              (Events{"100: B0 07 01", "480: 90 3C 64", "480: B0 0A 03", "480: FF 2F 00"}));
    EXPECT_EQ(c.texts.err, kUnpairedWarning);
}

TEST(Cutting, UnpairedWarningForAnOddNumberOfAtMarks) {
    struct Case {
        std::vector<DebugMark> marks;
        bool warned;
    };
    const Case cases[] = {
        {{{100, 1, 1}}, false},
        {{{100, 1, 2}}, true},
        {{{100, 1, 2}, {200, 1, 2}}, false},
        {{{100, 1, 2}, {200, 1, 2}, {300, 1, 2}}, true},
        {{{100, 1, 2}, {150, 1, 1}, {200, 1, 2}, {300, 1, 2}, {400, 1, 2}}, false},
    };
    for (const Case& k : cases) {
        std::vector<TrackedBlock> chunks;
        chunks.push_back(ChunkWriter().close(0));
        chunks.push_back(ChunkWriter().note(0, 60, 100).close(500));
        Conversion c;
        setUp(c, std::move(chunks), k.marks);
        abstimesort(c);
        EXPECT_EQ(c.texts.err, k.warned ? kUnpairedWarning : "") << k.marks.size() << " marks";
    }
}

TEST(Cutting, BangPassageLeavesOnlyItsTrack) {
    std::vector<TrackedBlock> chunks = pairSong();
    chunks[2] = ChunkWriter()
                    .control(0, 7, 1)
                    .cue(480, '!')
                    .note(500, 60, 100)
                    .control(600, 7, 2)
                    .cue(960, '!')
                    .note(1000, 60, 0)
                    .close(1200);
    Conversion c;
    setUp(c, std::move(chunks), {{480, 2, 1}, {960, 2, 1}});
    std::vector<uint8_t> conductor = chunkBytes(chunkAt(c, 0));
    std::vector<uint8_t> track1 = chunkBytes(chunkAt(c, 1));
    abstimesort(c);
    EXPECT_EQ(chunkBytes(chunkAt(c, 0)), conductor);
    EXPECT_EQ(chunkBytes(chunkAt(c, 1)), track1);
    EXPECT_EQ(eventsOf(chunkAt(c, 2)), (Events{"0: B0 07 01", "480: " + kBang, "480: B0 07 02",
                                               "480: " + kBang, "520: 90 3C 00", "720: FF 2F 00"}));
    EXPECT_EQ(c.debug[0].kind, 0);
    EXPECT_EQ(c.debug[1].kind, 0);
}

// Marks of equal tick keep their order of recording: the [!] of track 2,
// recorded first, opens the passage; the [!] of track 1 does not close it.
TEST(Cutting, EqualTicksKeepTheirOrder) {
    std::vector<TrackedBlock> chunks;
    chunks.push_back(ChunkWriter().close(0));
    chunks.push_back(ChunkWriter().cue(480, '!').note(600, 60, 100).close(1000));
    chunks.push_back(ChunkWriter().cue(480, '!').note(600, 60, 100).close(1000));
    Conversion c;
    setUp(c, std::move(chunks), {{480, 2, 1}, {480, 1, 1}});
    std::vector<uint8_t> track1 = chunkBytes(chunkAt(c, 1));
    abstimesort(c);
    EXPECT_EQ(chunkBytes(chunkAt(c, 1)), track1);
    EXPECT_EQ(eventsOf(chunkAt(c, 2)), (Events{"480: " + kBang, "480: FF 2F 00"}));
    EXPECT_EQ(c.debug[0].track, 2);
    EXPECT_EQ(c.debug[0].kind, 0);
    EXPECT_EQ(c.debug[1].kind, 1);
}

// A [!] mark inside the [@] pair takes the pair's start as its key, which is
// where its cue point stands once the pair is cut; the [!] passage then
// runs to the next mark of its track, moved back by the pair's length.
TEST(Cutting, KeysInsideThePairBecomeItsStart) {
    std::vector<TrackedBlock> chunks;
    chunks.push_back(ChunkWriter().close(0));
    chunks.push_back(
        ChunkWriter().cue(480, '@').note(600, 60, 100).note(700, 60, 0).cue(960, '@').close(1500));
    chunks.push_back(ChunkWriter()
                         .control(0, 7, 1)
                         .control(480, 7, 2)
                         .cue(600, '!')
                         .note(700, 60, 100)
                         .note(800, 60, 0)
                         .note(1000, 62, 100)
                         .note(1100, 62, 0)
                         .cue(1200, '!')
                         .note(1300, 64, 100)
                         .note(1400, 64, 0)
                         .close(1500));
    Conversion c;
    setUp(c, std::move(chunks), {{480, 1, 2}, {600, 2, 1}, {960, 1, 2}, {1200, 2, 1}});
    abstimesort(c);
    EXPECT_EQ(eventsOf(chunkAt(c, 1)), (Events{"480: " + kAt, "480: " + kAt, "1020: FF 2F 00"}));
    EXPECT_EQ(eventsOf(chunkAt(c, 2)),
              (Events{"0: B0 07 01", "480: " + kAt, "480: B0 07 02", "480: " + kBang,
                      "480: " + kBang, "580: 90 40 64", "680: 90 40 00", "780: FF 2F 00"}));
    for (const DebugMark& mark : c.debug) EXPECT_EQ(mark.kind, 0);
}

// The [!] passage ends at the next [@] mark that the pair left unused,
// whichever track gave it.
TEST(Cutting, BangPassageEndsAtAnUnusedAtMark) {
    std::vector<TrackedBlock> chunks;
    chunks.push_back(ChunkWriter().close(0));
    chunks.push_back(ChunkWriter()
                         .cue(100, '@')
                         .note(150, 60, 100)
                         .note(180, 60, 0)
                         .cue(200, '@')
                         .cue(960, '@')
                         .close(1200));
    chunks.push_back(ChunkWriter()
                         .control(0, 7, 1)
                         .cue(480, '!')
                         .note(600, 60, 100)
                         .note(700, 60, 0)
                         .control(900, 7, 2)
                         .note(1000, 62, 100)
                         .close(1200));
    Conversion c;
    setUp(c, std::move(chunks), {{100, 1, 2}, {200, 1, 2}, {480, 2, 1}, {960, 1, 2}});
    abstimesort(c);
    EXPECT_EQ(eventsOf(chunkAt(c, 1)),
              (Events{"100: " + kAt, "100: " + kAt, "860: " + kAt, "1100: FF 2F 00"}));
    EXPECT_EQ(eventsOf(chunkAt(c, 2)), (Events{"0: B0 07 01", "380: " + kBang, "380: B0 07 02",
                                               "420: 90 3E 64", "620: FF 2F 00"}));
    EXPECT_EQ(c.debug[3].kind, 0);
    EXPECT_EQ(c.texts.err, kUnpairedWarning);
}

TEST(Cutting, UnreadableChunkStopsAllCutting) {
    std::vector<TrackedBlock> chunks = pairSong();
    chunks[2] = ChunkWriter().control(0, 7, 1).raw(1100, {0xF4}).close(1200);
    Conversion c;
    setUp(c, std::move(chunks), {{480, 1, 2}, {960, 1, 2}, {500, 1, 1}});
    std::vector<std::vector<uint8_t>> before;
    for (size_t k = 0; k < chunkCount(c); ++k) before.push_back(chunkBytes(chunkAt(c, k)));
    abstimesort(c);
    for (size_t k = 0; k < chunkCount(c); ++k) EXPECT_EQ(chunkBytes(chunkAt(c, k)), before[k]) << k;
    EXPECT_EQ(c.texts.err, "F?(f4): error!\n");
}

// Marks that no conversion records (a negative tick, a track that does not
// exist, an unknown kind) leave every chunk sound.
TEST(Cutting, MarksOutsideTheSongLeaveSoundChunks) {
    Conversion c;
    setUp(c, pairSong(), {{-10, 1, 2}, {300, 99, 1}, {400, 0, 1}, {500, 1, 7}});
    abstimesort(c);
    for (size_t k = 0; k < chunkCount(c); ++k) {
        SmfTrack track = parseChunk(chunkAt(c, k));
        for (const SmfEvent& event : track.events)
            EXPECT_EQ(event.tick, 0) << "chunk " << k << ": " << formatEvent(event);
    }
    EXPECT_EQ(c.debug[3].kind, 7);
    EXPECT_EQ(c.texts.err, kUnpairedWarning);
}

// A whole conversion: track 1 gives [@] at 48 and 144 with the debug
// command; both tracks lose the time between, the conductor is untouched.
TEST(Cutting, MarkedConversionLosesThePassage) {
    auto song = [](std::vector<uint8_t> mark) {
        ZmdBuilder b;
        b.track()
            .bytes({0x3C, 48, 40, 0x64})
            .bytes(mark)
            .bytes({0x3E, 48, 40, 0x64, 0x40, 48, 40, 0x64})
            .bytes(mark)
            .bytes({0x41, 48, 40, 0x64})
            .end();
        b.track({.channel = 1}).bytes({0x43, 96, 90, 0x64, 0x45, 96, 90, 0x64}).end();
        return b.build();
    };
    ConversionRun plain = convertInProcess(song({}));
    ConversionRun run = convertInProcess(song({0xC5, 0x03, 0x00}));
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    ASSERT_EQ(plain.smfError, "");
    EXPECT_EQ(formatEvents(noteEvents(run.track(1))),
              (Events{"0: 90 3C 64", "40: 90 3C 00", "48: 90 41 64", "88: 90 41 00"}));
    EXPECT_EQ(formatEvents(metaEvents(run.track(1), 0x07)), (Events{"48: " + kAt, "48: " + kAt}));
    // The first event behind the start, the note-off at 90, moves to 48 and
    // stays; the note-on at 96 is gone, its note-off keeps its distance from 144.
    EXPECT_EQ(formatEvents(noteEvents(run.track(2))),
              (Events{"0: 91 43 64", "48: 91 43 00", "90: 91 45 00"}));
    for (size_t k = 1; k <= 2; ++k)
        EXPECT_EQ(run.track(k).events.back().tick, plain.track(k).events.back().tick - 96);
    EXPECT_EQ(formatEvents(run.track(0).events), formatEvents(plain.track(0).events));
    EXPECT_EQ(run.err, "");
}

// Controllers given again inside a marked passage, under running status:
// only the last value of each stays, and the file stays sound.
TEST(Cutting, ControllersGivenAgainInsideThePassageLeaveASoundFile) {
    ZmdBuilder b;
    b.track({.channel = 1})
        .bytes({0x3C, 24, 20, 0x64, kCmdDebug, 0x03, 0x00})
        .bytes({kCmdControlChange, 2, 2, kCmdControlChange, 1, 1, kCmdWait, 1, kCmdControlChange, 2,
                3, kCmdControlChange, 1, 3, kCmdWait, 1})
        .bytes({kCmdDebug, 0x03, 0x00, 0x3E, 24, 20, 0x64})
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xB0)),
              (Events{"24: B1 02 03", "24: B1 01 03"}));
}

}  // namespace
