#include "convert/song/cutting.h"

#include <optional>
#include <vector>

#include "base/fatal.h"
#include "base/texts.h"
#include "convert/conversion_texts.h"
#include "convert/song/cut_section.h"
#include "smf/outbuf.h"

namespace {

constexpr uint8_t kBangMark = 1;  // [!]
constexpr uint8_t kAtMark = 2;    // [@]

// The sort keys: one 32-bit tick per mark, in a tracked block.
int32_t sortKey(const TrackedBlock& keys, size_t index) {
    return static_cast<int32_t>(getU32(keys, static_cast<int32_t>(index * 4)));
}

void setSortKey(TrackedBlock& keys, size_t index, int32_t key) {
    putU32(keys, static_cast<int32_t>(index * 4), static_cast<uint32_t>(key));
}

// Stable insertion sort of the marks, with their keys, by key: marks of
// equal tick keep their order of recording.
void sortMarks(std::vector<DebugMark>& marks, TrackedBlock& keys) {
    for (size_t i = 1; i < marks.size(); ++i) {
        DebugMark mark = marks[i];
        int32_t key = sortKey(keys, i);
        size_t j = i;
        while (j > 0 && sortKey(keys, j - 1) > key) {
            marks[j] = marks[j - 1];
            setSortKey(keys, j, sortKey(keys, j - 1));
            --j;
        }
        marks[j] = mark;
        setSortKey(keys, j, key);
    }
}

// After the passage s..e has left every chunk: keys of e and more move
// earlier by e - s; keys between s and e become s, where the cue points of
// those marks now stand.
void shiftKeys(TrackedBlock& keys, size_t count, int32_t s, int32_t e) {
    for (size_t m = 0; m < count; ++m) {
        int64_t key = sortKey(keys, m);
        if (key >= e)
            key -= static_cast<int64_t>(e) - s;
        else if (key > s)
            key = s;
        setSortKey(keys, m, static_cast<int32_t>(key));
    }
}

std::optional<size_t> firstOfKind(const std::vector<DebugMark>& marks, uint8_t kind, size_t from) {
    for (size_t i = from; i < marks.size(); ++i) {
        if (marks[i].kind == kind) return i;
    }
    return std::nullopt;
}

// The chunks 0..n that exist.
int32_t lastChunk(const Conversion& c) {
    int32_t available = static_cast<int32_t>(c.tracks.size());
    return c.trackCount < available ? c.trackCount : available;
}

void cutChunk(Conversion& c, int32_t k, int32_t a, int32_t b, bool anchored) {
    TrackedBlock& chunk = chunkOf(c, k);
    cutSection(chunk, a, b, anchored, c.texts);
    writePosOf(c, k) = 8 + static_cast<int32_t>(getU32(chunk, 4));
}

// [@] marks come in pairs; an odd count means one is missing or one too many.
void warnUnpairedMarks(const std::vector<DebugMark>& marks, ConversionTexts& warnings) {
    size_t count = 0;
    for (const DebugMark& mark : marks) count += mark.kind == kAtMark ? 1 : 0;
    if (count % 2 != 0) addErr(warnings, texts::unpairedCutMark);
}

// Phase A: the time between the first two [@] marks leaves every chunk.
// False when a chunk cannot be walked (nothing is cut then).
bool cutFirstPair(Conversion& c, TrackedBlock& keys) {
    std::vector<DebugMark>& marks = c.debug;
    std::optional<size_t> i = firstOfKind(marks, kAtMark, 0);
    if (!i) return true;
    std::optional<size_t> j = firstOfKind(marks, kAtMark, *i + 1);
    int32_t s = sortKey(keys, *i);
    int32_t e = j ? sortKey(keys, *j) : kOpenEnd;
    int32_t n = lastChunk(c);
    for (int32_t k = 0; k <= n; ++k) {
        if (!chunkWalkable(chunkOf(c, k), s, c.texts)) return false;
    }
    for (int32_t k = 0; k <= n; ++k) cutChunk(c, k, s, e, k == marks[*i].track);
    shiftKeys(keys, marks.size(), s, e);
    marks[*i].kind = 0;
    if (j) marks[*j].kind = 0;
    return true;
}

// Phase B: the time from the first [!] mark to the next mark of its track
// or the next unused [@] mark leaves the chunk of that track.
void cutFirstBang(Conversion& c, TrackedBlock& keys) {
    std::vector<DebugMark>& marks = c.debug;
    std::optional<size_t> i = firstOfKind(marks, kBangMark, 0);
    if (!i) return;
    int32_t track = marks[*i].track;
    std::optional<size_t> j;
    for (size_t m = *i + 1; m < marks.size() && !j; ++m) {
        if (marks[m].kind == kAtMark || marks[m].track == track) j = m;
    }
    int32_t e = j ? sortKey(keys, *j) : kOpenEnd;
    if (track >= 1 && track <= lastChunk(c)) cutChunk(c, track, sortKey(keys, *i), e, true);
    marks[*i].kind = 0;
    if (j) marks[*j].kind = 0;
}

}  // namespace

void abstimesort(Conversion& c) {
    std::vector<DebugMark>& marks = c.debug;
    if (marks.empty()) return;
    int64_t keyBytes = static_cast<int64_t>(marks.size()) * 4;
    if (keyBytes > INT32_MAX)
        fatalExit(tovo::Status::outOfMemory, texts::mallocFailedIn, "abstimesort debugcmd");
    TrackedBlock keys =
        trackedAlloc(*c.memory, static_cast<int32_t>(keyBytes), "abstimesort debugcmd");
    // No event stands before tick 0; a mark given there counts as 0.
    for (size_t m = 0; m < marks.size(); ++m)
        setSortKey(keys, m, marks[m].tick < 0 ? 0 : marks[m].tick);
    sortMarks(marks, keys);
    warnUnpairedMarks(marks, c.texts);

    // A chunk that the walk cannot read stops the cutting altogether, so
    // that no track is cut while the others are not.
    if (cutFirstPair(c, keys)) cutFirstBang(c, keys);
    releaseBlock(keys);
}
