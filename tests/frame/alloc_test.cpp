// The allocation table keeps one entry per block with every tag it was given;
// a block that the table does not hold is a consistency failure.
#include "base/alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "support/convert.h"

namespace {

class TrackedAlloc : public ::testing::Test {
  protected:
    AllocationTable table;
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(TrackedAlloc, ReallocationAppendsItsTag) {
    TrackedBlock block = trackedAlloc(table, 16, "a");
    trackedRealloc(block, 32, "b");
    EXPECT_GE(block.bytes.size(), 32u);

    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entries[0].size, 32);
    EXPECT_EQ(table.entries[0].tag, "ab");

    std::string err = allocationReport(table, tovo::Language::japanese);
    EXPECT_TRUE(endsWith(err, " 32 ab\n1 memory blocks are still allocated.\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

TEST_F(TrackedAlloc, ReallocOfAnUnknownBlockReportsAndEndsWithTwelve) {
    TrackedBlock first = trackedAlloc(table, 8, "first tovo");
    TrackedBlock second = trackedAlloc(table, 4, "second tovo");
    TrackedBlock stranger;  // names the table, which never gave it
    stranger.table = &table;
    std::string err;
    try {
        trackedRealloc(stranger, 64, "MTrk[3]");
        FAIL() << "the reallocation was not refused";
    } catch (const FatalError& failure) {
        EXPECT_EQ(failure.status, 12);
        err = failure.message;
    }
    // The report comes first: every entry in table order, then the count,
    // then the message.
    const std::string message = "MEMORY LEAK FOUND: malloced table search failed.\n(";
    size_t messageAt = err.find(message);
    ASSERT_NE(messageAt, std::string::npos) << err;
    EXPECT_TRUE(endsWith(err, " [r]MTrk[3])\n")) << err;
    err.resize(messageAt);
    size_t firstLine = err.find(" 8 first tovo\n");
    size_t secondLine = err.find(" 4 second tovo\n");
    ASSERT_NE(firstLine, std::string::npos) << err;
    ASSERT_NE(secondLine, std::string::npos) << err;
    EXPECT_LT(firstLine, secondLine);
    EXPECT_TRUE(endsWith(err, "2 memory blocks are still allocated.\n")) << err;
    EXPECT_EQ(table.entries.size(), 2u);
}

// The heap is finite: blocks and the table's entries count against its
// limit, a request beyond it fails as a refused allocation, and a released
// block gives its bytes back.
TEST_F(TrackedAlloc, HeapLimitRefusesLikeTheHeap) {
    table.heapLimit = table.heapBytes + 1000;
    TrackedBlock first = trackedAlloc(table, 500, "first");

    FatalError refused = failureOf([&] { trackedAlloc(table, 600, "second"); });
    EXPECT_EQ(refused.status, 10);
    EXPECT_EQ(refused.message, "malloc failed in \"second\".\n");
    refused = failureOf([&] { trackedRealloc(first, 1100, "grown"); });
    EXPECT_EQ(refused.status, 10);
    EXPECT_EQ(refused.message, "realloc failed in \"grown\".\n");

    releaseBlock(first);
    TrackedBlock third = trackedAlloc(table, 600, "third");
    EXPECT_EQ(third.bytes.size(), 600u);
    // Entries stay, so their own bytes are not given back: many small
    // blocks run out of heap although each is released at once.
    refused = failureOf([&] {
        for (int k = 0; k < 1000; ++k) {
            TrackedBlock small = trackedAlloc(table, 1, "stdbuf");
            releaseBlock(small);
        }
    });
    EXPECT_EQ(refused.status, 10);
}

// A block is found by its id however long the table has grown.
TEST_F(TrackedAlloc, LongTableStillFindsEachBlock) {
    std::vector<TrackedBlock> blocks;
    for (int k = 0; k < 100; ++k) blocks.push_back(trackedAlloc(table, 1, "b"));
    trackedRealloc(blocks[57], 9, "c");
    EXPECT_EQ(table.entries[57].size, 9);
    EXPECT_EQ(table.entries[57].tag, "bc");
    EXPECT_EQ(table.entries[56].size, 1);
}

// A block grown again and again, in small steps, in the 8 KiB steps of the
// track buffers far past the size the heap maps pages for, and in one jump,
// keeps every byte written, and its account is exactly the bytes asked for
// and the tags.
TEST_F(TrackedAlloc, GrowthKeepsTheBytesAndTheAccount) {
    struct Case {
        const char* name;
        int32_t first;
        int32_t step;
        int32_t last;
    };
    const Case cases[] = {
        {"small steps", 16, 24, 2008},
        {"track buffer steps", 16384, 8192, 4 << 20},
        {"one jump", 100, (3 << 20) - 100, 3 << 20},
    };
    auto byteAt = [](size_t i) { return static_cast<uint8_t>(i * 7 + i / 251); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table = AllocationTable{};
        TrackedBlock block = trackedAlloc(table, c.first, "t");
        int growths = 0;
        for (size_t i = 0; i < block.bytes.size(); ++i) block.bytes[i] = byteAt(i);
        while (static_cast<int32_t>(block.bytes.size()) < c.last) {
            size_t before = block.bytes.size();
            trackedRealloc(block, static_cast<int32_t>(before) + c.step, "g");
            ++growths;
            ASSERT_EQ(block.bytes.size(), before + static_cast<size_t>(c.step));
            ASSERT_EQ(block.bytes[before - 1], byteAt(before - 1));
            for (size_t i = before; i < block.bytes.size(); ++i) block.bytes[i] = byteAt(i);
        }
        size_t wrong = 0;
        for (size_t i = 0; i < block.bytes.size(); ++i) wrong += block.bytes[i] != byteAt(i);
        EXPECT_EQ(wrong, 0u);
        ASSERT_EQ(table.entries.size(), 1u);
        EXPECT_EQ(table.entries[0].size, c.last);
        EXPECT_EQ(table.entries[0].tag, "t" + std::string(static_cast<size_t>(growths), 'g'));
        const int64_t entry = static_cast<int64_t>(sizeof(AllocationEntry)) + 1 + growths;
        EXPECT_EQ(table.heapBytes, c.last + entry);
        releaseBlock(block);
        EXPECT_TRUE(block.bytes.empty());
        EXPECT_EQ(table.heapBytes, entry);
    }
}

// A new block reads as zeros even where the heap hands out memory that an
// earlier block wrote, small, mapped or mapped and kept for reuse; a copy is
// a block of its own.
TEST_F(TrackedAlloc, NewBlocksAreZeroedAndCopiesAreIndependent) {
    for (int32_t size : {64, 4096, 16384, 40000, 1 << 20}) {
        SCOPED_TRACE(size);
        TrackedBlock used = trackedAlloc(table, size, "used");
        for (uint8_t& byte : used.bytes) byte = 0xA5;
        releaseBlock(used);
        TrackedBlock fresh = trackedAlloc(table, size, "fresh");
        ASSERT_EQ(fresh.bytes.size(), static_cast<size_t>(size));
        EXPECT_TRUE(std::all_of(fresh.bytes.begin(), fresh.bytes.end(),
                                [](uint8_t byte) { return byte == 0; }));
        TrackedBlock copy = fresh;
        copy.bytes[0] = 1;
        EXPECT_EQ(fresh.bytes[0], 0);
        EXPECT_EQ(copy.bytes.size(), fresh.bytes.size());
    }
}

}  // namespace
