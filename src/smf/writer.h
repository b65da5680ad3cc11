// The SMF around the events: the MThd chunk, the frame of each MTrk chunk
// (header, length, end-of-track) and the assembly of the finished chunks into
// one file image, all in memory; the command-line program writes the file.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "zmd/container.h"

// Format 1, the track count (conductor included) and ticks per quarter note.
void writeMThd(TrackedBlock& mthd, uint16_t trackCount, uint16_t division);
// Opens a chunk: "MTrk" and four bytes for its length; returns 8, the
// position of the first event.
int32_t openChunk(TrackedBlock& buf);
// Closes the chunk whose events end at pos: the delta time, FF 2F 00, and the
// length into bytes 4..7. Returns the new end position.
int32_t closeChunk(TrackedBlock& buf, int32_t pos, int32_t delta);
// The finished file as its pieces in file order: the MThd chunk, then every
// MTrk chunk kept. The track buffers themselves are handed over, so that the
// file can be written from them without first being copied into one piece.
class SmfChunks {
  public:
    static constexpr size_t kMThdSize = 14;

    // Bytes of the whole file.
    size_t size() const { return size_; }
    // The chunks in file order, MThd first, each with its length.
    size_t count() const { return 1 + tracks_.size(); }
    const uint8_t* data(size_t index) const {
        return index == 0 ? mthd_.data() : tracks_[index - 1].bytes.data();
    }
    size_t length(size_t index) const {
        return index == 0 ? mthd_.size() : tracks_[index - 1].length;
    }

    // The whole file in one piece; every MTrk chunk is released once copied.
    std::vector<uint8_t> join();

  private:
    friend SmfChunks takeChunks(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                const std::vector<TrackInfo>& ti);
    struct Track {
        BlockBytes bytes;  // no longer in the conversion's account
        size_t length;
    };
    std::array<uint8_t, kMThdSize> mthd_{};
    std::vector<Track> tracks_;
    size_t size_ = kMThdSize;
};

// Copies the MThd chunk and takes every closed chunk in table order, the
// chunks of disabled tracks left out (buffer i >= 1 belongs to ti[i - 1]) and
// released; the track buffers are left empty.
SmfChunks takeChunks(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                     const std::vector<TrackInfo>& ti);
// The same chunks joined into one file; every chunk is released once copied.
std::vector<uint8_t> assembleSmf(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                 const std::vector<TrackInfo>& ti);
