#include "base/alloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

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
    if (!block.bytes.resize(size > 0 ? static_cast<size_t>(size) : 0))
        fatalExit(10, failure, tag.c_str());
}
}  // namespace

BlockBytes::~BlockBytes() {
    std::free(data_);
}

BlockBytes::BlockBytes(const BlockBytes& other) {
    if (other.size_ == 0) return;
    data_ = static_cast<uint8_t*>(std::malloc(other.size_));
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, other.size_);
    size_ = capacity_ = other.size_;
}

BlockBytes& BlockBytes::operator=(const BlockBytes& other) {
    if (this != &other) *this = BlockBytes(other);
    return *this;
}

BlockBytes::BlockBytes(BlockBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

BlockBytes& BlockBytes::operator=(BlockBytes&& other) noexcept {
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

BlockBytes& BlockBytes::operator=(const std::vector<uint8_t>& bytes) {
    if (!resize(bytes.size())) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    return *this;
}

bool BlockBytes::resize(size_t size) {
    if (size <= capacity_) {
        size_ = size;
        return true;
    }
    if (!data_) {
        data_ = static_cast<uint8_t*>(std::calloc(size, 1));
        if (!data_) return false;
        size_ = capacity_ = size;
        return true;
    }
    // By halves, so that a block grown in small steps is moved only a few
    // times; the exact size when the heap has no room for the more.
    size_t wanted = std::max(size, capacity_ + capacity_ / 2);
    void* grown = std::realloc(data_, wanted);
    if (!grown && wanted > size) grown = std::realloc(data_, wanted = size);
    if (!grown) return false;
    data_ = static_cast<uint8_t*>(grown);
    size_ = size;
    capacity_ = wanted;
    return true;
}

void BlockBytes::clear() {
    std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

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
