/*
 * Registers the wave definitions found in the image and answers queries about them by wave number.
 * An index array leads from the number to an entry, which holds the position of the samples and
 * its own copy of the comment. The queries share one lookup and return a default for a missing
 * wave, while checkWave ends the conversion instead. The sample positions are of use only as long
 * as the image exists.
 */
#include "zmd/wave.h"

#include "base/fatal.h"
#include "base/texts.h"

namespace {

// Offsets inside a definition, counted from the byte after the command byte.
constexpr int64_t kNumberOffset = 0;
constexpr int64_t kLengthOffset = 2;
constexpr int64_t kLoopTypeOffset = 6;
constexpr int64_t kCommentLengthOffset = 23;
constexpr int64_t kCommentOffset = 24;

const WaveEntry* entryOf(const WaveMemory& waves, int32_t number) {
    if (number < 0 || number >= kWaveNumbers || !waves.waveIndex) return nullptr;
    uint8_t e = (*waves.waveIndex)[static_cast<size_t>(number)];
    if (e == kWaveUnregistered || e >= waves.waveCount) return nullptr;
    return &waves.entries[e];
}

// The comment of entry e: its bytes and a terminating zero, in a block of its own.
void copyComment(AllocationTable& memory, const Zbuf& z, ZPos text, uint8_t length, int32_t e,
                 WaveEntry& entry) {
    // An empty comment still gets a block of one byte for the zero.
    trackedAllocOrRealloc(memory, entry.comment, length + 1, formatText("w_comment[%d] wave", e));
    for (int32_t k = 0; k < length; ++k)
        entry.comment.bytes[static_cast<size_t>(k)] = readU8(z, text + k);
    entry.comment.bytes[length] = 0;
}

}  // namespace

void releaseWaveMemory(WaveMemory& waves) {
    for (WaveEntry& entry : waves.entries) {
        if (entry.comment.id != 0) releaseBlock(entry.comment);
    }
}

int32_t defineWave(WaveMemory& waves, AllocationTable& memory, const Zbuf& z, ZPos definition) {
    uint16_t number = readU16(z, definition + kNumberOffset);
    uint32_t length = readU32(z, definition + kLengthOffset);
    uint8_t loopType = readU8(z, definition + kLoopTypeOffset);
    uint8_t commentLength = readU8(z, definition + kCommentLengthOffset);
    ZPos comment = definition + kCommentOffset;
    if (!insideImage(z, comment, commentLength)) failOutsideImage(comment + commentLength);

    // The samples are 16-bit words and start at an even offset of the file.
    ZPos samples = comment + commentLength;
    // The file position decides, not the offset within the definition. A definition at 100 with a
    // 5-byte comment ends its text at 129, so the samples start at 130; with 8 sample bytes the
    // returned length is 38.
    if ((samples & 1) != 0) ++samples;
    if (!insideImage(z, samples, static_cast<int64_t>(length)))
        failOutsideImage(samples + static_cast<int64_t>(length));
    int32_t definitionLength = static_cast<int32_t>(samples + length - definition);

    int32_t e = waves.waveCount;
    // Tested only after the length is known, so the caller can step over the definition. Entry 255
    // must never be used, since its index would equal kWaveUnregistered.
    if (number >= kWaveNumbers || e >= kWaveEntries) return definitionLength;
    if (!waves.waveIndex) {
        waves.waveIndex = std::make_unique<std::array<uint8_t, kWaveNumbers>>();
        // Left at zero, the index would lead every number to entry 0.
        waves.waveIndex->fill(kWaveUnregistered);
    }
    // A number defined again takes a new entry and the index moves to it. The old entry still
    // counts towards the limit, and its comment stays allocated until releaseWaveMemory.
    WaveEntry& entry = waves.entries.emplace_back();
    (*waves.waveIndex)[number] = static_cast<uint8_t>(e);
    entry.loopType = loopType;
    copyComment(memory, z, comment, commentLength, e, entry);
    entry.sampleData = samples;
    // The length is in bytes; an odd last byte is not counted as a sample, so 7 bytes give 3
    // samples.
    entry.sampleCount = static_cast<int32_t>(length / 2);
    // Raised last: entryOf ignores entries from waveCount on, so an unfinished one is not found.
    waves.waveCount = static_cast<int16_t>(e + 1);
    return definitionLength;
}

ZPos waveData(const WaveMemory& waves, int32_t number) {
    const WaveEntry* entry = entryOf(waves, number);
    return entry != nullptr ? entry->sampleData : kNoPosition;
}

int32_t waveSampleCount(const WaveMemory& waves, int32_t number) {
    const WaveEntry* entry = entryOf(waves, number);
    return entry != nullptr ? entry->sampleCount : 0;
}

// A registered wave may have loop type 0 too, so 0 alone does not show that the wave is missing.
uint8_t waveLoopType(const WaveMemory& waves, int32_t number) {
    const WaveEntry* entry = entryOf(waves, number);
    return entry != nullptr ? entry->loopType : 0;
}

void checkWave(const WaveMemory& waves, int32_t number) {
    if (entryOf(waves, number) == nullptr)
        fatalExit(tovo::Status::undefinedWave, texts::waveNotRegistered, number);
}
