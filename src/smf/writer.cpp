#include "smf/writer.h"

#include <string>
#include <utility>

#include "base/fatal.h"
#include "base/texts.h"
#include "smf/chunk_events.h"
#include "smf/encode.h"
#include "smf/outbuf.h"

namespace {

constexpr uint32_t kMThdTag = 0x4D546864;  // "MThd"

// The length of the chunk of buffer index, refusing a buffer whose length
// field reaches beyond the buffer (a chunk that was never closed).
size_t closedChunkLength(const TrackedBlock& buf, size_t index) {
    int64_t length = getU32(buf, 4);
    if (getU32(buf, 0) != kMTrkTag || kChunkHeaderSize + length > capacityOf(buf))
        fatalExit(tovo::Status::doesNotEnd, texts::chunkIncomplete, static_cast<int>(index));
    return static_cast<size_t>(kChunkHeaderSize + length);
}

bool isDisabled(const std::vector<TrackInfo>& ti, size_t index) {
    return index >= 1 && index - 1 < ti.size() && ti[index - 1].portWord == kDisabledPortWord;
}

}  // namespace

void writeMThd(TrackedBlock& mthd, uint16_t trackCount, uint16_t division) {
    putU32(mthd, 0, kMThdTag);
    putU32(mthd, 4, 6);
    putU16(mthd, 8, 1);
    putU16(mthd, 10, trackCount);
    putU16(mthd, 12, division);
}

int32_t openChunk(TrackedBlock& buf) {
    putU32(buf, 0, kMTrkTag);
    putU32(buf, 4, 0);
    return kChunkHeaderSize;
}

int32_t closeChunk(TrackedBlock& buf, int32_t pos, int32_t delta) {
    pos += putVarLen(buf, pos, delta);
    putByte(buf, pos, 0xFF);
    putByte(buf, pos + 1, 0x2F);
    putByte(buf, pos + 2, 0x00);
    pos += 3;
    putU32(buf, 4, static_cast<uint32_t>(pos - kChunkHeaderSize));
    return pos;
}

SmfChunks takeChunks(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                     const std::vector<TrackInfo>& ti) {
    SmfChunks smf;
    for (size_t i = 0; i < SmfChunks::kMThdSize; ++i)
        smf.mthd_[i] = getByte(mthd, static_cast<int32_t>(i));
    smf.tracks_.reserve(mtrk.size());
    for (size_t i = 0; i < mtrk.size(); ++i) {
        if (isDisabled(ti, i)) {
            releaseBlock(mtrk[i]);
            continue;
        }
        size_t length = closedChunkLength(mtrk[i], i);
        smf.size_ += length;
        smf.tracks_.push_back({takeBytes(mtrk[i]), length});
    }
    return smf;
}

std::vector<uint8_t> SmfChunks::join() {
    // Sized once, and each chunk goes as soon as it is copied: the reserved
    // pages are only touched as the copy reaches them, so the file and its
    // chunks are never held twice. The pages a chunk is copied to are backed
    // in one call just before, rather than faulted in one by one.
    std::vector<uint8_t> smf;
    smf.reserve(size_);
    smf.insert(smf.end(), mthd_.begin(), mthd_.end());
    for (Track& track : tracks_) {
        backPagesForWrite(smf.data() + smf.size(), track.length);
        smf.insert(smf.end(), track.bytes.begin(), track.bytes.begin() + track.length);
        track.bytes.clear();
    }
    tracks_.clear();
    size_ = kMThdSize;
    return smf;
}

std::vector<uint8_t> assembleSmf(const TrackedBlock& mthd, std::vector<TrackedBlock>& mtrk,
                                 const std::vector<TrackInfo>& ti) {
    return takeChunks(mthd, mtrk, ti).join();
}
