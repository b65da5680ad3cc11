/*
 * Allocates and resizes byte blocks and keeps a table entry with id, size and tag for each one.
 * The id in the block links it to its entry, so a resize first looks the entry up and then updates
 * it. The table is shared by the whole process.
 */
#include "frame/alloc.h"

#include <new>
#include <stdexcept>

#include "frame/console.h"
#include "frame/fatal.h"
#include "frame/texts.h"

namespace {
AllocationTable theTable;

// The pointer leads into the table's own storage; do not keep it across a trackedAlloc, which adds
// an entry.
AllocationEntry* findAllocation(uint32_t id) {
    for (AllocationEntry& entry : theTable.entries) {
        if (entry.id == id) return &entry;
    }
    return nullptr;
}

void resizeBytes(TrackedBlock& block, int32_t size, const char* failure, const std::string& tag) {
    try {
        // A negative size empties the block like 0, though the table records the size as it was
        // passed.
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
    resizeBytes(block, size, texts::reallocFailedIn, tag);
    entry->size = size;
    // Tags accumulate, so the entry names the allocation and then its resizes in order.
    entry->tag += tag;
}

void trackedAllocOrRealloc(TrackedBlock& block, int32_t size, const std::string& tag) {
    // Id 0 marks a block that was not allocated yet.
    if (block.id != 0) {
        trackedRealloc(block, size, tag);
    } else {
        block = trackedAlloc(size, tag);
    }
}

// Gives back only the bytes: id and entry stay, so trackedAllocOrRealloc later resizes the block
// under the same id.
void releaseBlock(TrackedBlock& block) {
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
