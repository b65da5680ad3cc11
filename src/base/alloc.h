// Tracked memory: every buffer of a conversion is obtained with a tag that
// names it and the module that asked for it. The table of blocks is
// append-only; its report lists every block ever obtained, which is what the
// consistency failure (status 12) prints.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A block of bytes known to the allocation table.
struct TrackedBlock {
    std::vector<uint8_t> bytes;
    uint32_t id = 0;  // 0: never obtained through the table
};

struct AllocationEntry {
    uint32_t id;
    int32_t size;
    std::string tag;  // the first tag followed by the tag of every reallocation
};

// The heap the blocks come from is finite, as the driver's was: the bytes
// of the blocks not yet released and of the table's own entries count
// against heapLimit, and a request beyond it is refused like a failed
// allocation (status 10).
struct AllocationTable {
    std::vector<AllocationEntry> entries;  // entry k holds the block of id k + 1
    uint32_t nextId = 1;
    int64_t heapBytes = 0;
    int64_t heapLimit = INT64_MAX;
};

AllocationTable& allocationTable();
void resetAllocationTable();

TrackedBlock trackedAlloc(int32_t size, const std::string& tag);
void trackedRealloc(TrackedBlock& block, int32_t size, const std::string& tag);
// trackedRealloc when the block was obtained before, trackedAlloc otherwise.
void trackedAllocOrRealloc(TrackedBlock& block, int32_t size, const std::string& tag);
// Takes bytes from the heap for memory the conversion holds outside tracked
// blocks (tables that grow with the song), under the same limit.
void trackedCharge(int64_t bytes, const std::string& tag);
// Returns the block's bytes to the heap; the table keeps its entry.
void releaseBlock(TrackedBlock& block);
// Prints every entry and their count on the error stream.
void reportAllocations();
