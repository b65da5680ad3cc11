// The allocation table keeps one entry per block with every tag it was given;
// a block that the table does not hold is a consistency failure.
#include "base/alloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "support/convert.h"

namespace {

class TrackedAlloc : public ::testing::Test {
  protected:
    void SetUp() override {
        resetAllocationTable();
        resetConsole();
        console().captureErr = &err;
    }
    void TearDown() override {
        resetConsole();
        resetAllocationTable();
    }
    std::string err;
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(TrackedAlloc, ReallocationAppendsItsTag) {
    TrackedBlock block = trackedAlloc(16, "a");
    trackedRealloc(block, 32, "b");
    EXPECT_GE(block.bytes.size(), 32u);

    ASSERT_EQ(allocationTable().entries.size(), 1u);
    EXPECT_EQ(allocationTable().entries[0].size, 32);
    EXPECT_EQ(allocationTable().entries[0].tag, "ab");

    reportAllocations();
    EXPECT_TRUE(endsWith(err, " 32 ab\n1 memory blocks are still allocated.\n")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2);
}

TEST_F(TrackedAlloc, ReallocOfAnUnknownBlockReportsAndEndsWithTwelve) {
    TrackedBlock first = trackedAlloc(8, "first tovo");
    TrackedBlock second = trackedAlloc(4, "second tovo");
    TrackedBlock stranger;  // never obtained through the table
    try {
        trackedRealloc(stranger, 64, "MTrk[3]");
        FAIL() << "the reallocation was not refused";
    } catch (const FatalError& failure) {
        EXPECT_EQ(failure.status, 12);
        EXPECT_EQ(failure.message.rfind("MEMORY LEAK FOUND: malloced table search failed.\n(", 0),
                  0u)
            << failure.message;
        EXPECT_TRUE(endsWith(failure.message, " [r]MTrk[3])\n")) << failure.message;
    }
    // The report comes first: every entry in table order, then the count.
    size_t firstLine = err.find(" 8 first tovo\n");
    size_t secondLine = err.find(" 4 second tovo\n");
    ASSERT_NE(firstLine, std::string::npos) << err;
    ASSERT_NE(secondLine, std::string::npos) << err;
    EXPECT_LT(firstLine, secondLine);
    EXPECT_TRUE(endsWith(err, "2 memory blocks are still allocated.\n")) << err;
    EXPECT_EQ(allocationTable().entries.size(), 2u);
}

// The heap is finite: blocks and the table's entries count against its
// limit, a request beyond it fails as a refused allocation, and a released
// block gives its bytes back.
TEST_F(TrackedAlloc, HeapLimitRefusesLikeTheHeap) {
    allocationTable().heapLimit = allocationTable().heapBytes + 1000;
    TrackedBlock first = trackedAlloc(500, "first");

    FatalError refused = failureOf([] { trackedAlloc(600, "second"); });
    EXPECT_EQ(refused.status, 10);
    EXPECT_EQ(refused.message, "malloc failed in \"second\".\n");
    refused = failureOf([&] { trackedRealloc(first, 1100, "grown"); });
    EXPECT_EQ(refused.status, 10);
    EXPECT_EQ(refused.message, "realloc failed in \"grown\".\n");

    releaseBlock(first);
    TrackedBlock third = trackedAlloc(600, "third");
    EXPECT_EQ(third.bytes.size(), 600u);
    // Entries stay, so their own bytes are not given back: many small
    // blocks run out of heap although each is released at once.
    refused = failureOf([] {
        for (int k = 0; k < 1000; ++k) {
            TrackedBlock small = trackedAlloc(1, "stdbuf");
            releaseBlock(small);
        }
    });
    EXPECT_EQ(refused.status, 10);
}

// A block is found by its id however long the table has grown.
TEST_F(TrackedAlloc, LongTableStillFindsEachBlock) {
    std::vector<TrackedBlock> blocks;
    for (int k = 0; k < 100; ++k) blocks.push_back(trackedAlloc(1, "b"));
    trackedRealloc(blocks[57], 9, "c");
    EXPECT_EQ(allocationTable().entries[57].size, 9);
    EXPECT_EQ(allocationTable().entries[57].tag, "bc");
    EXPECT_EQ(allocationTable().entries[56].size, 1);
}

}  // namespace
