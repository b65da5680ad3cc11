// The SMF frame in memory: MThd bytes, the closing of chunks, and the
// assembly that leaves disabled tracks out.
#include "smf/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/sample_chunks.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

// Checks the frame that the writer puts around events: the header, the opening and closing of a
// chunk, and the joining of chunks into a file. A chunk is opened, filled and then closed, which
// writes its end-of-track and its length; assembleSmf and takeChunks rely on that length and
// refuse one that the block cannot hold. Track info is one entry shorter than the chunk list,
// because the conductor in front has none.
TEST(SmfWriter, MThdChunkBytes) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 3, 96 / 4);
    EXPECT_EQ(mthd.bytes,
              (std::vector<uint8_t>{0x4D, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, 3, 0x00, 0x18}));
}

TEST(SmfWriter, ClosedChunkCountsExactlyItsEvents) {
    TrackedBlock empty = trackedAlloc(scratchMemory(), 32, "test chunk");
    // 300 is 82 2C as a variable-length delta, two bytes, and FF 2F 00 adds three. The stated
    // length is those 5, while the returned end, 13, also counts the 8-byte chunk header.
    int32_t end = closeChunk(empty, openChunk(empty), 300);
    EXPECT_EQ(end, 8 + 2 + 3);
    EXPECT_EQ(getU32(empty, 4), 5u);
    EXPECT_EQ(formatEvents(parseChunk(empty).events), std::vector<std::string>{"300: FF 2F 00"});

    TrackedBlock note = noteChunk(0x40, 0);
    EXPECT_EQ(formatEvents(parseChunk(note).events),
              (std::vector<std::string>{"0: 90 40 64", "0: FF 2F 00"}));
}

TEST(SmfWriter, AssemblyLeavesDisabledTracksOutWithoutAGap) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    // The header states the three tracks that remain, not the four chunks passed in; parseSmf
    // refuses a count that does not match.
    writeMThd(mthd, 3, 48);
    std::vector<TrackedBlock> chunks{noteChunk(0x10, 0), noteChunk(0x11, 5), noteChunk(0x12, 6),
                                     noteChunk(0x13, 7)};
    // Bytes past a chunk's end are capacity, never part of the file.
    for (TrackedBlock& chunk : chunks) chunk.bytes.back() = 0x99;
    std::vector<TrackInfo> ti(3);
    // Entry 1 belongs to chunks[2], the one with note 0x12, which is the note absent below.
    ti[1].portWord = kDisabledPortWord;
    SmfFile file = parseSmf(assembleSmf(mthd, chunks, ti));
    EXPECT_EQ(file.format, 1);
    EXPECT_EQ(file.division, 48);
    ASSERT_EQ(file.tracks.size(), 3u);
    std::vector<std::string> firstNotes;
    for (const SmfTrack& track : file.tracks) firstNotes.push_back(formatEvent(track.events[0]));
    EXPECT_EQ(firstNotes, (std::vector<std::string>{"0: 90 10 64", "0: 90 11 64", "0: 90 13 64"}));
}

TEST(SmfWriter, AssemblyRefusesAChunkThatWasNeverClosed) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 1, 48);
    TrackedBlock open = trackedAlloc(scratchMemory(), 16, "test chunk");
    openChunk(open);
    putU32(open, 4, 100);  // a length the buffer cannot hold
    std::vector<TrackedBlock> chunks{open};
    // The only chunk is the conductor, so the track info is empty.
    FatalError failure = failureOf([&] { assembleSmf(mthd, chunks, {}); });
    EXPECT_EQ(failure.status, 14);
    EXPECT_EQ(failure.message, formatText(texts::chunkIncomplete.ja, 0));
}

// Taking the chunks checks them as joining did, and takes every chunk's
// bytes out of the conversion's account: they leave with the SMF.
TEST(SmfWriter, TakenChunksAreCheckedAndLeaveTheAccount) {
    TrackedBlock mthd;
    std::vector<TrackInfo> ti;
    std::vector<TrackedBlock> chunks = manyChunks(mthd, ti);
    // Must be worked out before takeChunks empties the blocks: the account as it stands, less the
    // bytes of every chunk.
    const int64_t withMThdOnly = scratchMemory().heapBytes - [&] {
        int64_t bytes = 0;
        for (const TrackedBlock& chunk : chunks) bytes += static_cast<int64_t>(chunk.bytes.size());
        return bytes;
    }();
    SmfChunks taken = takeChunks(mthd, chunks, ti);
    // 1100 chunks less the disabled one, plus the header.
    EXPECT_EQ(taken.count(), 1100u);  // MThd and the tracks kept
    EXPECT_TRUE(std::all_of(chunks.begin(), chunks.end(),
                            [](const TrackedBlock& chunk) { return chunk.bytes.empty(); }));
    EXPECT_EQ(scratchMemory().heapBytes, withMThdOnly);
    const size_t fileSize = taken.size();
    EXPECT_EQ(taken.join().size(), fileSize);

    TrackedBlock unclosed = trackedAlloc(scratchMemory(), 64, "test chunk");
    putU32(unclosed, 4, 100);
    std::vector<TrackedBlock> broken = manyChunks(mthd, ti);
    broken[900] = unclosed;
    FatalError failure = failureOf([&] { takeChunks(mthd, broken, ti); });
    EXPECT_EQ(failure.status, 14);
    // The number is the position in the list passed in, conductor at 0; the disabled track at
    // position 8 still counts.
    EXPECT_EQ(failure.message, formatText(texts::chunkIncomplete.ja, 900));
}

}  // namespace
