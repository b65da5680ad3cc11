// Tracked memory: every buffer of a conversion is obtained with a tag that
// names it and the module that asked for it. The table of blocks is
// append-only; its report lists every block ever obtained, which is what the
// consistency failure (status 12) prints.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tovo/tovo.h"

// The bytes of a tracked block. A small block lives in the C library's heap
// and grows with realloc; from 16 KiB on (on Linux) a block has pages of its
// own (mmap) and grows by moving them (mremap), never by copying its bytes,
// whatever the C library's own threshold for that has become (glibc raises it
// to the size of the largest block freed, so that a second conversion in one
// process would copy its track buffers at every growth). The capacity grows
// by halves, so a track buffer grown 8 KiB at a time is neither copied nor
// zero-filled at each step. A new block starts zeroed (calloc, fresh pages
// not touched, or the pages of a block freed before in the same process,
// zeroed again); the bytes a growth adds hold no defined value, because the
// buffers only grow where a write is about to reach. A block with pages of
// its own has them handed out a few at a time just ahead of its size, in one
// request to the kernel, rather than one page fault at each page the writes
// reach first.
class BlockBytes {
  public:
    using value_type = uint8_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    BlockBytes() = default;
    ~BlockBytes();
    BlockBytes(const BlockBytes& other);
    BlockBytes& operator=(const BlockBytes& other);
    BlockBytes(BlockBytes&& other) noexcept;
    BlockBytes& operator=(BlockBytes&& other) noexcept;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint8_t& operator[](size_t index) { return data_[index]; }
    const uint8_t& operator[](size_t index) const { return data_[index]; }
    uint8_t& back() { return data_[size_ - 1]; }
    uint8_t* begin() { return data_; }
    uint8_t* end() { return data_ + size_; }
    const uint8_t* begin() const { return data_; }
    const uint8_t* end() const { return data_ + size_; }

    // Sets the size; false when the heap cannot give the memory, the bytes
    // then unchanged.
    bool resize(size_t size);
    // Gives the storage back to the heap.
    void clear();

    // Takes the size and the bytes of the vector (in tests: set bytes as
    // they stand).
    BlockBytes& operator=(const std::vector<uint8_t>& bytes);
    // The bytes as a vector, to compare and keep them.
    operator std::vector<uint8_t>() const { return {begin(), end()}; }
    friend bool operator==(const BlockBytes& a, const std::vector<uint8_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t populated_ = 0;  // with pages of its own: bytes from the start already backed
    bool mapped_ = false;   // pages of its own: unmapped, not freed

    void populateThrough(size_t size);
};

struct AllocationTable;

// A block of bytes known to the allocation table it came from.
struct TrackedBlock {
    BlockBytes bytes;
    uint32_t id = 0;                   // 0: never obtained through a table
    AllocationTable* table = nullptr;  // the table that gave it
};

struct AllocationEntry {
    uint32_t id;
    int32_t size;
    std::string tag;  // the first tag followed by the tag of every reallocation
};

// The heap the blocks come from is finite, as the driver's was: the bytes
// of the blocks not yet released and of the table's own entries count
// against heapLimit, and a request beyond it is refused like a failed
// allocation (status 10). Each conversion keeps its own table, so that
// conversions running side by side share nothing.
struct AllocationTable {
    std::vector<AllocationEntry> entries;  // entry k holds the block of id k + 1
    uint32_t nextId = 1;
    int64_t heapBytes = 0;
    int64_t heapLimit = INT64_MAX;
};

TrackedBlock trackedAlloc(AllocationTable& table, int32_t size, const std::string& tag);
// Grows or shrinks the block within the table it came from. A block that
// table does not hold ends the conversion with status 12, the allocation
// report ahead of the message.
void trackedRealloc(TrackedBlock& block, int32_t size, const std::string& tag);
// trackedRealloc when the block was obtained before, trackedAlloc otherwise.
void trackedAllocOrRealloc(AllocationTable& table, TrackedBlock& block, int32_t size,
                           const std::string& tag);
// Takes bytes from the heap for memory the conversion holds outside tracked
// blocks (tables that grow with the song), under the same limit.
void trackedCharge(AllocationTable& table, int64_t bytes, const std::string& tag);
// Returns the block's bytes to the heap; the table keeps its entry.
void releaseBlock(TrackedBlock& block);
// Takes the block's bytes out of the table's account, for whoever keeps them
// beyond the conversion; the table keeps its entry.
BlockBytes takeBytes(TrackedBlock& block);
// Backs the pages of a freshly allocated region that is about to be written
// whole in one call, where the system can, instead of a fault for each page.
void backPagesForWrite(void* data, size_t size);
// Every entry and their count, one line each, in the language's form.
std::string allocationReport(const AllocationTable& table, tovo::Language language);
