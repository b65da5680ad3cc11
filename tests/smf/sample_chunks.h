// Small SMF pieces that the writer's and the file output's tests share: a
// chunk of one note, a small file, and a file of more chunks than one
// gathered write takes.
#pragma once
#include <cstdint>
#include <vector>

#include "base/alloc.h"
#include "smf/encode.h"
#include "smf/outbuf.h"
#include "smf/writer.h"
#include "support/convert.h"
#include "zmd/container.h"

// A closed chunk holding one note-on of the key, then the end-of-track after delta.
inline TrackedBlock noteChunk(uint8_t key, int32_t endDelta) {
    TrackedBlock buf = trackedAlloc(scratchMemory(), 64, "test chunk");
    int32_t pos = openChunk(buf);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    pos += Code3(encoder, buf, pos, 0, runningStatus, 0, 0x90, key, 0x64);
    closeChunk(buf, pos, endDelta);
    return buf;
}

// A small, well-formed SMF: conductor and two note tracks.
inline std::vector<uint8_t> sampleSmf(int notes = 1) {
    TrackedBlock mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, 2, 48);
    TrackedBlock track = trackedAlloc(scratchMemory(), 64, "test chunk");
    int32_t pos = openChunk(track);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    for (int i = 0; i < notes; ++i)
        pos += Code3(encoder, track, pos, 1, runningStatus, 0, 0x90, static_cast<uint8_t>(i & 0x7F),
                     1);
    closeChunk(track, pos, 0);
    std::vector<TrackedBlock> chunks{noteChunk(0x3C, 0), track};
    return assembleSmf(mthd, chunks, std::vector<TrackInfo>(1));
}

// More chunks than one gathered write takes (IOV_MAX, 1024 on Linux), one of
// them large, and a disabled track among them; every chunk different.
inline std::vector<TrackedBlock> manyChunks(TrackedBlock& mthd, std::vector<TrackInfo>& ti) {
    constexpr int kChunks = 1100;
    mthd = trackedAlloc(scratchMemory(), 14, "test MThd");
    writeMThd(mthd, kChunks - 1, 48);
    std::vector<TrackedBlock> chunks;
    for (int i = 0; i < kChunks; ++i)
        chunks.push_back(noteChunk(static_cast<uint8_t>(i & 0x7F), i));
    TrackedBlock& large = chunks[500];
    int32_t pos = openChunk(large);
    uint8_t runningStatus = 0;
    EncoderState encoder;
    for (int n = 0; n < 300000; ++n)
        pos += Code3(encoder, large, pos, 1, runningStatus, 0, 0x90, static_cast<uint8_t>(n & 0x7F),
                     1);
    closeChunk(large, pos, 0);
    ti.assign(kChunks - 1, TrackInfo{});
    ti[7].portWord = kDisabledPortWord;
    return chunks;
}

inline SmfChunks manyChunksTaken() {
    TrackedBlock mthd;
    std::vector<TrackInfo> ti;
    std::vector<TrackedBlock> chunks = manyChunks(mthd, ti);
    return takeChunks(mthd, chunks, ti);
}
