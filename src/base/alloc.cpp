#include "base/alloc.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "base/console.h"
#include "base/fatal.h"
#include "base/texts.h"

namespace {
// Each thread keeps its own, so that conversions in two threads share nothing.
thread_local AllocationTable theTable;

// Ids are handed out in table order from 1 and entries are never removed,
// so a block's entry stands at its id - 1.
AllocationEntry* findAllocation(uint32_t id) {
    if (id == 0 || id > theTable.entries.size()) return nullptr;
    AllocationEntry& entry = theTable.entries[id - 1];
    return entry.id == id ? &entry : nullptr;
}

// What an entry and its tag take from the heap.
int64_t entryBytes(const std::string& tag) {
    return static_cast<int64_t>(sizeof(AllocationEntry) + tag.size());
}

// Takes bytes from the heap; a request beyond the limit fails as the heap's
// own refusal does.
void takeFromHeap(int64_t bytes, texts::Text failure, const std::string& tag) {
    if (bytes > 0 && theTable.heapBytes + bytes > theTable.heapLimit)
        fatalExit(10, failure, tag.c_str());
    theTable.heapBytes += bytes;
}

void resizeBytes(TrackedBlock& block, int32_t size, texts::Text failure, const std::string& tag) {
    try {
        block.bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    } catch (const std::bad_alloc&) {
        fatalExit(10, failure, tag.c_str());
    } catch (const std::length_error&) {
        fatalExit(10, failure, tag.c_str());
    }
}
}  // namespace

AllocationTable& allocationTable() { return theTable; }

void resetAllocationTable() { theTable = AllocationTable{}; }

TrackedBlock trackedAlloc(int32_t size, const std::string& tag) {
    TrackedBlock block;
    takeFromHeap(std::max(size, 0) + entryBytes(tag), texts::mallocFailedIn, tag);
    resizeBytes(block, size, texts::mallocFailedIn, tag);
    block.id = theTable.nextId++;
    theTable.entries.push_back(AllocationEntry{block.id, size, tag});
    return block;
}

void trackedRealloc(TrackedBlock& block, int32_t size, const std::string& tag) {
    AllocationEntry* entry = findAllocation(block.id);
    if (!entry) {
        reportAllocations();
        fatalExit(12, texts::memoryLeakFound, static_cast<const void*>(block.bytes.data()), 'r',
                  tag.c_str());
    }
    int64_t before = static_cast<int64_t>(block.bytes.size());
    takeFromHeap(std::max(size, 0) - before + static_cast<int64_t>(tag.size()),
                 texts::reallocFailedIn, tag);
    resizeBytes(block, size, texts::reallocFailedIn, tag);
    entry->size = size;
    entry->tag += tag;
}

void trackedAllocOrRealloc(TrackedBlock& block, int32_t size, const std::string& tag) {
    if (block.id != 0) {
        trackedRealloc(block, size, tag);
    } else {
        block = trackedAlloc(size, tag);
    }
}

void trackedCharge(int64_t bytes, const std::string& tag) {
    takeFromHeap(bytes, texts::mallocFailedIn, tag);
}

void releaseBlock(TrackedBlock& block) {
    theTable.heapBytes -= static_cast<int64_t>(block.bytes.size());
    block.bytes.clear();
    block.bytes.shrink_to_fit();
}

void reportAllocations() {
    int count = 0;
    for (const AllocationEntry& entry : theTable.entries) {
        printErrF(texts::allocationEntry,
                  reinterpret_cast<const void*>(static_cast<uintptr_t>(entry.id)), entry.size,
                  entry.tag.c_str());
        ++count;
    }
    if (count > 0) printErrF(texts::blocksStillAllocated, count);
}
