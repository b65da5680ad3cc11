// The SMF around the events: the MThd chunk, the frame of each MTrk chunk
// (header, length, end-of-track), the assembly of the finished chunks into
// one file image and its writing to the destination or the standard output.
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
// The two destinations of the MIDI file. A regular file is written completely,
// flushed to the disk and only then given its name, so a failure never leaves
// a truncated SMF and never destroys an older file of that name. It is written
// as an unnamed file where the file system allows (nothing is left behind
// whatever ends the run, SIGKILL included), else under a short temporary name
// (.tovo-XXXXXX) beside the destination that SIGINT, SIGTERM and SIGHUP remove.
// A symbolic link is followed and the file it leads to replaced; the replaced
// file's permission bits are kept, a new file gets 0666 less the umask. A
// destination that exists and is no regular file (a device, a pipe) is written
// directly.
// The chunks are written in one gathered write, straight from the buffers.
enum class TemporaryFile { unnamedWhereSupported, namedOnly };
void writeSmfToFile(const std::vector<uint8_t>& smf, const std::string& destName,
                    TemporaryFile temporaryFile = TemporaryFile::unnamedWhereSupported);
void writeSmfToFile(const SmfChunks& smf, const std::string& destName,
                    TemporaryFile temporaryFile = TemporaryFile::unnamedWhereSupported);
void writeSmfToStdout(const std::vector<uint8_t>& smf);
void writeSmfToStdout(const SmfChunks& smf);
