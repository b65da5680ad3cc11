// Everything one conversion works on: the loaded image, the header and
// song-wide state, the track buffers with their write positions, the
// per-track state and the recorded marks. The driver owns it; the common
// section, the tick loop and every command receive it by reference.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/random.h"
#include "convert/conversion_texts.h"
#include "convert/marks.h"
#include "convert/options.h"
#include "convert/track/emitters.h"
#include "convert/track/work.h"
#include "zmd/container.h"
#include "zmd/voice.h"
#include "zmd/wave.h"
#include "zmd/zbuf.h"

// One performance track: its state between two ticks, its chunk with the
// write position, and its records of the track table.
struct Track {
    int32_t number = 0;  // 1..n, as its SMF chunk is numbered
    TrackWork work;
    TrackedBlock chunk;
    int32_t writePos = 0;
    TrackInfo info;
    TrackExtra extra;
};

// The conductor track: its chunk with the write position, and its event
// writer from the common section to the end of the tick loop.
struct Conductor {
    TrackedBlock chunk;
    int32_t writePos = 0;
    EventWriter out;
};

// The song-wide counts that [loop] asks for (convert/commands/loop_census.h):
// how many tracks have finished their passes or take no part in the
// expansion, kept as the tracks change.
struct LoopCensus {
    // Per track 1..n (index 0 unused) the classes it was last counted in.
    std::vector<uint8_t> counted;
    int32_t passes = 0;        // -l as the expansion takes it
    int32_t finished = 0;      // past their passes, ended or waiting
    int32_t fmUnfinished = 0;  // FM and ADPCM tracks not counted in finished
    int32_t midi = 0;          // tracks on a MIDI port
};

struct Conversion {
    Options options;
    std::string sourceName;  // as the messages name the source
    Zbuf zbuf;
    ZmdHeader header;
    SongWork song;

    Conductor conductor;        // SMF track 0
    std::vector<Track> tracks;  // SMF tracks 1..n; trackAt() finds one by its number
    TrackedBlock mthd;

    std::vector<DebugMark> debug;  // recorded marks; capacity doubles when full
    int32_t debugCapacity = 100;

    int32_t trackCount = 0;  // n
    int32_t disabledCount = 0;
    int32_t startTick = 0;
    int32_t pendingDelta = 0;  // delta left unwritten at the end of the conductor
    int32_t currentPort = 0;   // port last selected by the common section
    RandomState random;        // drawn wherever a modulation needs a random value
    EncoderState encoder;      // running-status mode and the controller cache
    BendCache bendCache;       // the last pitch bend of each channel
    WaveMemory waves;          // the wave shapes the common section defines
    FmVoices voices;           // the FM voices the common section defines
    // With options.soundFont: the voices of the voice library, and what the
    // song's SoundFont came to (its bytes, the voices used but defined nowhere).
    FmVoices libraryVoices;
    std::vector<uint8_t> soundFont;
    std::vector<uint16_t> missingVoices;
    ConversionTexts texts;  // what the conversion prints, collected
    // The account of its tracked memory; on the heap, so that the blocks'
    // references to it hold wherever the conversion is moved.
    std::unique_ptr<AllocationTable> memory = std::make_unique<AllocationTable>();
    int32_t currentTick = 0;
    LoopCensus loopCensus;  // what [loop] counts of the other tracks

    // Work done so far, against the limits (options.limits) that stop a song
    // that never ends.
    int64_t workDone = 0;
};

// Performance track i (1..n), by the number its SMF chunk has.
inline Track& trackAt(Conversion& c, int32_t i) {
    return c.tracks[static_cast<size_t>(i) - 1];
}
inline const Track& trackAt(const Conversion& c, int32_t i) {
    return c.tracks[static_cast<size_t>(i) - 1];
}

// The TrackWork of performance track i (1..n).
inline TrackWork& workOf(Conversion& c, int32_t i) {
    return trackAt(c, i).work;
}
inline const TrackWork& workOf(const Conversion& c, int32_t i) {
    return trackAt(c, i).work;
}

// The chunk of SMF track k and its write position: 0 the conductor's,
// 1..n the performance tracks'.
inline TrackedBlock& chunkOf(Conversion& c, int32_t k) {
    return k == 0 ? c.conductor.chunk : trackAt(c, k).chunk;
}
inline int32_t& writePosOf(Conversion& c, int32_t k) {
    return k == 0 ? c.conductor.writePos : trackAt(c, k).writePos;
}

// The Z-MUSIC version the song was written for (-v), as the model compares it.
inline int32_t zmsVersionOf(const Conversion& c) {
    return static_cast<int32_t>(c.options.zmsVersion);
}

// Where the events of a performance track go: its chunk, through its event
// writer.
inline TrackEvents eventsOf(Conversion& c, Track& track) {
    return TrackEvents{c.encoder, track.chunk, track.writePos, track.work.out,
                       static_cast<uint8_t>(track.work.channelId)};
}

// Where the conductor's events go once the tick loop runs.
inline TrackEvents conductorEvents(Conversion& c) {
    return TrackEvents{c.encoder, c.conductor.chunk, c.conductor.writePos, c.conductor.out, 0};
}

// Tempo events of any track, and the key and time signatures, stand in the
// conductor (track 0) at the current tick; after one, its buffer keeps its
// reserve free (the tag names the growth).
inline void writeConductorEvent(Conversion& c, const MetaEvent& event, const std::string& tag) {
    constexpr int32_t kConductorReserve = 1024;
    constexpr int32_t kConductorGrowth = 8192;
    writeMetaEvent(conductorEvents(c), c.currentTick, event);
    growIfBeyondReserve(c.conductor.chunk, c.conductor.writePos, kConductorReserve,
                        kConductorGrowth, tag);
}
