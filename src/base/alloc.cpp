#include "base/alloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/fatal.h"
#include "base/texts.h"

namespace {
// Ids are handed out in table order from 1 and entries are never removed,
// so a block's entry stands at its id - 1.
AllocationEntry* findAllocation(AllocationTable& table, uint32_t id) {
    if (id == 0 || id > table.entries.size()) return nullptr;
    AllocationEntry& entry = table.entries[id - 1];
    return entry.id == id ? &entry : nullptr;
}

// What an entry and its tag take from the heap.
int64_t entryBytes(const std::string& tag) {
    return static_cast<int64_t>(sizeof(AllocationEntry) + tag.size());
}

// Takes bytes from the heap; a request beyond the limit fails as the heap's
// own refusal does.
void takeFromHeap(AllocationTable& table, int64_t bytes, texts::Text failure,
                  const std::string& tag) {
    if (bytes > 0 && table.heapBytes + bytes > table.heapLimit) fatalExit(10, failure, tag.c_str());
    table.heapBytes += bytes;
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

TrackedBlock trackedAlloc(AllocationTable& table, int32_t size, const std::string& tag) {
    TrackedBlock block;
    takeFromHeap(table, std::max(size, 0) + entryBytes(tag), texts::mallocFailedIn, tag);
    resizeBytes(block, size, texts::mallocFailedIn, tag);
    block.id = table.nextId++;
    block.table = &table;
    table.entries.push_back(AllocationEntry{block.id, size, tag});
    return block;
}

void trackedRealloc(TrackedBlock& block, int32_t size, const std::string& tag) {
    AllocationEntry* entry = block.table ? findAllocation(*block.table, block.id) : nullptr;
    if (!entry) {
        const void* address = block.bytes.data();
        std::string japanese = formatText(texts::memoryLeakFound.ja, address, 'r', tag.c_str());
        std::string english = formatText(texts::memoryLeakFound.en, address, 'r', tag.c_str());
        if (block.table) {
            japanese.insert(0, allocationReport(*block.table, tovo::Language::japanese));
            english.insert(0, allocationReport(*block.table, tovo::Language::english));
        }
        throw FatalError{12, std::move(japanese), std::move(english)};
    }
    AllocationTable& table = *block.table;
    int64_t before = static_cast<int64_t>(block.bytes.size());
    takeFromHeap(table, std::max(size, 0) - before + static_cast<int64_t>(tag.size()),
                 texts::reallocFailedIn, tag);
    resizeBytes(block, size, texts::reallocFailedIn, tag);
    entry->size = size;
    entry->tag += tag;
}

void trackedAllocOrRealloc(AllocationTable& table, TrackedBlock& block, int32_t size,
                           const std::string& tag) {
    if (block.id != 0) {
        trackedRealloc(block, size, tag);
    } else {
        block = trackedAlloc(table, size, tag);
    }
}

void trackedCharge(AllocationTable& table, int64_t bytes, const std::string& tag) {
    takeFromHeap(table, bytes, texts::mallocFailedIn, tag);
}

void releaseBlock(TrackedBlock& block) {
    if (block.table) block.table->heapBytes -= static_cast<int64_t>(block.bytes.size());
    block.bytes.clear();
}

BlockBytes takeBytes(TrackedBlock& block) {
    if (block.table) block.table->heapBytes -= static_cast<int64_t>(block.bytes.size());
    return std::move(block.bytes);
}

std::string allocationReport(const AllocationTable& table, tovo::Language language) {
    const texts::Text& line = texts::allocationEntry;
    const char* entryFormat = language == tovo::Language::english ? line.en : line.ja;
    std::string report;
    for (const AllocationEntry& entry : table.entries) {
        report += formatText(entryFormat,
                             reinterpret_cast<const void*>(static_cast<uintptr_t>(entry.id)),
                             entry.size, entry.tag.c_str());
    }
    if (!table.entries.empty()) {
        const texts::Text& count = texts::blocksStillAllocated;
        report += formatText(language == tovo::Language::english ? count.en : count.ja,
                             static_cast<int>(table.entries.size()));
    }
    return report;
}
