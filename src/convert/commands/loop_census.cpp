#include "convert/commands/loop_census.h"

#include <cstdio>
#include <cstdlib>

#include "convert/conversion.h"
#include "convert/track_ref.h"

namespace {

constexpr uint8_t kFinished = 0x01;  // past its passes, ended or waiting
constexpr uint8_t kFm = 0x02;        // port setting 0 or 1: FM or ADPCM
constexpr uint8_t kMidi = 0x04;
// Above every pass a counter can reach.
constexpr int32_t kMarkedLoopPasses = 256;

uint8_t classesOf(const TrackWork& track, int32_t passes) {
    uint8_t classes = 0;
    if (passes < track.loopMarkSeen || track.playState != kTrackRunning) classes |= kFinished;
    if (track.portSetting <= 1) classes |= kFm;
    if (track.portSetting >= kMidiPortA) classes |= kMidi;
    return classes;
}

// What a track of these classes adds to each count.
void add(LoopCensus& census, uint8_t classes, int32_t sign) {
    if ((classes & kFinished) != 0) census.finished += sign;
    if ((classes & (kFinished | kFm)) == kFm) census.fmUnfinished += sign;
    if ((classes & kMidi) != 0) census.midi += sign;
}

// The count as a scan over every track finds it; the debug and fuzz builds
// hold the kept counts to it at every [loop].
[[maybe_unused]] int32_t scannedDoneWithLoop(const Conversion& c, int32_t i) {
    int32_t passes = c.loopCensus.passes;
    bool songHasMidiTrack = false;
    for (const Track& record : c.tracks)
        songHasMidiTrack = songHasMidiTrack || record.work.portSetting >= kMidiPortA;
    int32_t done = 1;
    for (const Track& record : c.tracks) {
        if (record.number == i) continue;
        const TrackWork& other = record.work;
        bool outside = songHasMidiTrack && other.portSetting <= 1;
        if (passes < other.loopMarkSeen || outside || other.playState != kTrackRunning) ++done;
    }
    return done;
}

}  // namespace

// The pass count [loop] compares with the passes a track has made: 0 for a
// dropped section, which no track has made, and 256 for a marked one, which
// every track has made. The pass counter stops at 250: a track counts as
// done only once its counter has gone past the pass count, and at a count of
// 250 the lead would start the fade anew on every pass. So 249 is the most
// passes that end, and every count from 250 up plays 249.
int32_t loopPasses(const Options& options) {
    switch (options.loopMode) {
        case tovo::LoopMode::dropped: return 0;
        case tovo::LoopMode::marked: return kMarkedLoopPasses;
        case tovo::LoopMode::repeat: break;
    }
    int32_t passes = options.loopPasses;
    if (passes >= kMaxLoopMark) return kMaxLoopMark - 1;
    return passes;
}

void takeLoopCensus(Conversion& c) {
    LoopCensus& census = c.loopCensus;
    census = LoopCensus{};
    census.passes = loopPasses(c.options);
    census.counted.assign(static_cast<size_t>(c.trackCount) + 1, 0);
    for (const Track& record : c.tracks) {
        uint8_t classes = classesOf(record.work, census.passes);
        census.counted[static_cast<size_t>(record.number)] = classes;
        add(census, classes, 1);
    }
}

void recountForLoop(TrackRef t) {
    LoopCensus& census = t.c.loopCensus;
    uint8_t& counted = census.counted[static_cast<size_t>(t.number())];
    uint8_t classes = classesOf(t.work(), census.passes);
    if (classes == counted) return;
    add(census, counted, -1);
    add(census, classes, 1);
    counted = classes;
}

int32_t tracksDoneWithLoop(TrackRef t) {
    const Conversion& c = t.c;
    int32_t i = t.number();
    const LoopCensus& census = c.loopCensus;
    uint8_t counted = census.counted[static_cast<size_t>(i)];
    uint8_t self = classesOf(t.work(), census.passes);
    int32_t finished = census.finished - ((counted & kFinished) != 0 ? 1 : 0);
    int32_t fmUnfinished = census.fmUnfinished - ((counted & (kFinished | kFm)) == kFm ? 1 : 0);
    int32_t midi = census.midi - ((counted & kMidi) != 0 ? 1 : 0) + ((self & kMidi) != 0 ? 1 : 0);
    int32_t done = 1 + finished + (midi > 0 ? fmUnfinished : 0);
#if !defined(NDEBUG) || defined(TOVO_HARD_CHECKS)
    if (done != scannedDoneWithLoop(c, i)) {
        std::fprintf(stderr, "loop census of track %d: %d kept, %d scanned\n", i, done,
                     scannedDoneWithLoop(c, i));
        std::abort();
    }
#endif
    return done;
}
