#include "base/alloc.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Under the address and the thread sanitizer every block stays in the
// heap, whose blocks they follow: the address sanitizer watches their
// bounds, and the thread sanitizer, which takes pages kept by one thread's
// conversion and handed to the next thread's for a race, their hand-over.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOVO_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TOVO_HEAP_ONLY 1
#endif
#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(TOVO_HEAP_ONLY)
#include <sys/mman.h>
#include <unistd.h>
#define TOVO_OWN_PAGES 1
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it and fault as before
#endif
#endif

#include "base/fatal.h"
#include "base/texts.h"

namespace {

#ifdef TOVO_OWN_PAGES
// From the size of a track buffer on: a page first touched costs more than
// the call that maps it, and pages of its own are touched only as far as the
// track writes, where zero-filled heap is touched whole.
constexpr size_t kOwnPagesFrom = size_t{16} * 1024;

size_t pageSize() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

size_t pageRounded(size_t size) {
    const size_t page = pageSize();
    return (size + page - 1) / page * page;
}

// How far ahead of a block's size its pages are backed: a fault costs more
// than the page it brings, so pages are asked for a few at a time, and a
// block backs at most this many bytes it does not use yet.
constexpr size_t kPopulateAhead = size_t{32} * 1024;

uint8_t* mapPages(size_t capacity) {
    void* pages =
        mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<uint8_t*>(pages);
}

// Blocks of pages of their own below kKeptBelow are kept when they are
// freed, for the blocks of the next conversion in the same process (several
// songs in one run, a program using the library): their pages are there
// already, where fresh ones would each be faulted in again. At most
// kKeptBlocks of them, of 16 MiB together at most.
constexpr size_t kKeptBelow = size_t{256} * 1024;
constexpr size_t kKeptBlocks = 64;

struct KeptPages {
    std::mutex lock;
    std::vector<std::pair<uint8_t*, size_t>> blocks;  // start, capacity
};

KeptPages& keptPages() {
    static KeptPages* kept = new KeptPages;  // never destroyed: blocks may be freed at exit
    return *kept;
}

bool keepPages(uint8_t* data, size_t capacity) {
    if (capacity >= kKeptBelow) return false;
    KeptPages& kept = keptPages();
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.blocks.size() >= kKeptBlocks) return false;
    kept.blocks.emplace_back(data, capacity);
    return true;
}

// A kept block of at least the capacity (and less than twice it), zeroed as
// fresh pages are; its capacity in capacity. Null when none is kept.
uint8_t* keptBlock(size_t& capacity) {
    if (capacity >= kKeptBelow) return nullptr;
    KeptPages& kept = keptPages();
    uint8_t* data = nullptr;
    {
        std::lock_guard<std::mutex> guard(kept.lock);
        for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it) {
            if (it->second < capacity || it->second >= 2 * capacity) continue;
            data = it->first;
            capacity = it->second;
            kept.blocks.erase(it);
            break;
        }
    }
    if (data) std::memset(data, 0, capacity);
    return data;
}
#endif

// Zeroed storage of at least size bytes; its capacity, and whether it has
// pages of its own. Null when there is no memory.
uint8_t* newStorage(size_t size, size_t& capacity, bool& mapped) {
#ifdef TOVO_OWN_PAGES
    if (size >= kOwnPagesFrom) {
        capacity = pageRounded(size);
        mapped = true;
        if (uint8_t* kept = keptBlock(capacity)) return kept;
        return mapPages(capacity);
    }
#endif
    capacity = size;
    mapped = false;
    return static_cast<uint8_t*>(std::calloc(size, 1));
}

void freeStorage(uint8_t* data, size_t capacity, bool mapped) {
#ifdef TOVO_OWN_PAGES
    if (mapped) {
        if (!keepPages(data, capacity)) munmap(data, capacity);
        return;
    }
#endif
    (void)capacity;
    (void)mapped;
    std::free(data);
}

// Moves the bytes to storage of the capacity wanted (larger than the one
// they have); null, and the bytes where they were, when there is no memory.
uint8_t* grownStorage(uint8_t* data, size_t capacity, size_t& wanted,
                      [[maybe_unused]] bool& mapped) {
#ifdef TOVO_OWN_PAGES
    if (mapped || wanted >= kOwnPagesFrom) {
        wanted = pageRounded(wanted);
        if (mapped) {
            void* moved = mremap(data, capacity, wanted, MREMAP_MAYMOVE);
            return moved == MAP_FAILED ? nullptr : static_cast<uint8_t*>(moved);
        }
        uint8_t* pages = mapPages(wanted);
        if (!pages) return nullptr;
        std::memcpy(pages, data, capacity);
        std::free(data);
        mapped = true;
        return pages;
    }
#endif
    (void)capacity;
    return static_cast<uint8_t*>(std::realloc(data, wanted));
}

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
void takeFromHeap(AllocationTable& table, int64_t bytes, texts::Format<const char*> failure,
                  const std::string& tag) {
    if (bytes > 0 && table.heapBytes + bytes > table.heapLimit)
        fatalExit(tovo::Status::outOfMemory, failure, tag.c_str());
    table.heapBytes += bytes;
}

void resizeBytes(TrackedBlock& block, int32_t size, texts::Format<const char*> failure,
                 const std::string& tag) {
    if (!block.bytes.resize(size > 0 ? static_cast<size_t>(size) : 0))
        fatalExit(tovo::Status::outOfMemory, failure, tag.c_str());
}
}  // namespace

BlockBytes::~BlockBytes() {
    freeStorage(data_, capacity_, mapped_);
}

BlockBytes::BlockBytes(const BlockBytes& other) {
    if (other.size_ == 0) return;
    data_ = newStorage(other.size_, capacity_, mapped_);
    if (!data_) throw std::bad_alloc();
    std::memcpy(data_, other.data_, other.size_);
    size_ = other.size_;
}

BlockBytes& BlockBytes::operator=(const BlockBytes& other) {
    if (this != &other) *this = BlockBytes(other);
    return *this;
}

BlockBytes::BlockBytes(BlockBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      populated_(std::exchange(other.populated_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

BlockBytes& BlockBytes::operator=(BlockBytes&& other) noexcept {
    if (this != &other) {
        freeStorage(data_, capacity_, mapped_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        populated_ = std::exchange(other.populated_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

BlockBytes& BlockBytes::operator=(const std::vector<uint8_t>& bytes) {
    if (!resize(bytes.size())) throw std::bad_alloc();
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), bytes.size());
    return *this;
}

void BlockBytes::populateThrough([[maybe_unused]] size_t size) {
#ifdef TOVO_OWN_PAGES
    if (!mapped_ || size <= populated_) return;
    size_t end = std::min(capacity_, pageRounded(size) + kPopulateAhead);
    // A kernel that cannot do it leaves the pages to be faulted in one by
    // one, as they would be without the request.
    madvise(data_ + populated_, end - populated_, MADV_POPULATE_WRITE);
    populated_ = end;
#endif
}

void backPagesForWrite([[maybe_unused]] void* data, [[maybe_unused]] size_t size) {
#ifdef TOVO_OWN_PAGES
    const uintptr_t page = pageSize();
    uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
    // Small regions lie in pages the heap has touched already.
    if (size < kOwnPagesFrom || end <= first) return;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
}

bool BlockBytes::resize(size_t size) {
    if (size <= capacity_) {
        populateThrough(size);
        size_ = size;
        return true;
    }
    if (!data_) {
        size_t capacity = 0;
        bool mapped = false;
        data_ = newStorage(size, capacity, mapped);
        if (!data_) return false;
        size_ = size;
        capacity_ = capacity;
        mapped_ = mapped;
        return true;
    }
    // By halves, so that a block grown in small steps is moved only a few
    // times; the exact size when the heap has no room for the more.
    size_t wanted = std::max(size, capacity_ + capacity_ / 2);
    bool mapped = mapped_;
    uint8_t* grown = grownStorage(data_, capacity_, wanted, mapped);
    if (!grown && wanted > size) grown = grownStorage(data_, capacity_, wanted = size, mapped);
    if (!grown) return false;
#ifdef TOVO_OWN_PAGES
    if (mapped && !mapped_) populated_ = pageRounded(capacity_);  // the copy touched these
#endif
    data_ = grown;
    size_ = size;
    capacity_ = wanted;
    mapped_ = mapped;
    populateThrough(size);
    return true;
}

void BlockBytes::clear() {
    freeStorage(data_, capacity_, mapped_);
    data_ = nullptr;
    size_ = capacity_ = populated_ = 0;
    mapped_ = false;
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
        std::string japanese =
            formatIn(texts::memoryLeakFound, tovo::Language::japanese, address, 'r', tag.c_str());
        std::string english =
            formatIn(texts::memoryLeakFound, tovo::Language::english, address, 'r', tag.c_str());
        if (block.table) {
            japanese.insert(0, allocationReport(*block.table, tovo::Language::japanese));
            english.insert(0, allocationReport(*block.table, tovo::Language::english));
        }
        throw FatalError{tovo::Status::bookkeepingFault, std::move(japanese), std::move(english)};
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
    std::string report;
    for (const AllocationEntry& entry : table.entries) {
        report += formatIn(texts::allocationEntry, language,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(entry.id)),
                           entry.size, entry.tag.c_str());
    }
    if (!table.entries.empty()) {
        report +=
            formatIn(texts::blocksStillAllocated, language, static_cast<int>(table.entries.size()));
    }
    return report;
}
