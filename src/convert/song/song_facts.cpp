// A look inside a song (tovo::inspect): the song is converted as asked and
// once more with every [do]..[loop] section played once between loop
// markers, and the facts are read back from the two MIDI files and the track
// table. Reading the files rather than the track commands keeps the facts
// those of the converter itself: what it plays, it counts.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/shown_name.h"
#include "base/texts.h"
#include "convert/song/convert.h"
#include "smf/chunk_events.h"
#include "smf/meta.h"
#include "smf/status.h"
#include "tovo/tovo.h"
#include "zmd/container.h"
#include "zmd/voice.h"

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 BPM
constexpr uint16_t kFmPort = 0;
constexpr uint16_t kAdpcmPort = 1;
constexpr uint16_t kMidiPortD = 0x8003;
constexpr size_t kMThdSize = 14;

// One event of a chunk at its absolute tick.
struct TimedEvent {
    int64_t tick = 0;
    ChunkEvent event;
};

// The MTrk chunks of a converted file, each as a block the chunk reader walks.
std::vector<TrackedBlock> chunksOf(const std::vector<uint8_t>& smf, uint16_t& division) {
    std::vector<TrackedBlock> chunks;
    division = smf.size() >= kMThdSize ? static_cast<uint16_t>(smf[12] << 8 | smf[13]) : 0;
    size_t position = kMThdSize;
    while (position + kChunkHeaderSize <= smf.size()) {
        size_t length = static_cast<size_t>(smf[position + 4]) << 24 |
                        static_cast<size_t>(smf[position + 5]) << 16 |
                        static_cast<size_t>(smf[position + 6]) << 8 | smf[position + 7];
        size_t end = std::min(smf.size(), position + kChunkHeaderSize + length);
        TrackedBlock chunk;
        chunk.bytes = std::vector<uint8_t>(smf.begin() + static_cast<std::ptrdiff_t>(position),
                                           smf.begin() + static_cast<std::ptrdiff_t>(end));
        chunks.push_back(std::move(chunk));
        position = end;
    }
    return chunks;
}

// Calls visit(tick, event, chunk) for every event of the chunk, in order.
template <typename Visit>
int64_t walkChunk(const TrackedBlock& chunk, Visit visit) {
    const int32_t end = std::min(eventsEnd(chunk), static_cast<int32_t>(chunk.bytes.size()));
    int32_t position = kChunkHeaderSize;
    uint8_t status = 0;
    int64_t tick = 0;
    ChunkEvent event;
    while (position < end &&
           readChunkEvent(chunk, position, end, status, event) == ChunkFault::none) {
        tick += event.delta;
        visit(tick, event);
        status = statusAfter(event);
        position = event.next;
    }
    return tick;
}

// The data bytes of a meta event.
std::string metaBody(const TrackedBlock& chunk, const ChunkEvent& event) {
    int32_t length = 0;
    int32_t position = event.body + 2;
    chunk_detail::readVarLen(chunk, position, event.next, length);
    return std::string(chunk.bytes.begin() + position, chunk.bytes.begin() + event.next);
}

// The tempo changes of the conductor: seconds at any tick.
class TempoMap {
  public:
    TempoMap(const TrackedBlock& conductor, uint16_t division) : division_(division) {
        walkChunk(conductor, [&](int64_t tick, const ChunkEvent& event) {
            if (!event.isMeta(kTempoMetaType)) return;
            std::string body = metaBody(conductor, event);
            if (body.size() != 3) return;
            uint32_t tempo = static_cast<uint32_t>(static_cast<uint8_t>(body[0])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(body[1])) << 8 |
                             static_cast<uint8_t>(body[2]);
            if (tempo == 0) return;
            changes_.emplace_back(tick, tempo);
        });
    }

    double secondsAt(int64_t tick) const {
        double microseconds = 0;
        int64_t from = 0;
        uint32_t tempo = kDefaultTempo;
        for (const auto& [at, next] : changes_) {
            if (at >= tick) break;
            microseconds += static_cast<double>(at - from) * tempo;
            from = at;
            tempo = next;
        }
        microseconds += static_cast<double>(tick - from) * tempo;
        return division_ == 0 ? 0 : microseconds / division_ / 1e6;
    }

    // Beats per minute, lowest and highest; 120 when the song sets none.
    std::pair<double, double> range() const {
        if (changes_.empty()) return {60e6 / kDefaultTempo, 60e6 / kDefaultTempo};
        uint32_t slowest = 0;
        uint32_t fastest = UINT32_MAX;
        // A tempo that the next one replaces at the same tick never sounds.
        for (size_t i = 0; i < changes_.size(); ++i) {
            if (i + 1 < changes_.size() && changes_[i + 1].first == changes_[i].first) continue;
            slowest = std::max(slowest, changes_[i].second);
            fastest = std::min(fastest, changes_[i].second);
        }
        return {60e6 / slowest, 60e6 / fastest};
    }

  private:
    uint16_t division_;
    std::vector<std::pair<int64_t, uint32_t>> changes_;
};

void setSource(tovo::TrackFacts& track, const TrackInfo& info) {
    uint16_t word = info.portWord;
    track.portWord = word;
    if (word == kDisabledPortWord) {
        track.source = tovo::SoundSource::disabled;
        track.channel = info.channelId;
    } else if (word >= kMidiPortA && word <= kMidiPortD) {
        track.source = tovo::SoundSource::midi;
        track.port = word - kMidiPortA;
        track.channel = info.channelId - track.port * 16 + 1;
    } else if (word == kFmPort || word == kAdpcmPort) {
        track.source = word == kFmPort ? tovo::SoundSource::fm : tovo::SoundSource::adpcm;
        track.channel = info.channelId + 1;
    } else {
        track.source = tovo::SoundSource::other;
        track.channel = info.channelId;
    }
}

// Notes, programs and the track's name from its chunk in the conversion.
void readTrack(tovo::TrackFacts& track, const TrackedBlock& chunk) {
    int32_t bankMsb = -1;
    int32_t bankLsb = -1;
    bool named = false;
    walkChunk(chunk, [&](int64_t tick, const ChunkEvent& event) {
        if (event.isMeta(kTrackNameMetaType) && tick == 0 && !named) {
            track.name = metaBody(chunk, event);
            named = true;
        }
        if (!event.isChannel()) return;
        const int32_t data =
            event.next - (event.status >= kProgramChange && event.status < kPitchBend ? 1 : 2);
        const uint8_t first = getByte(chunk, data);
        switch (event.status & 0xF0) {
            case kNoteOn:
                if (getByte(chunk, data + 1) != 0) ++track.notes;
                break;
            case kControlChange:
                if (first == 0) bankMsb = getByte(chunk, data + 1);
                if (first == 32) bankLsb = getByte(chunk, data + 1);
                break;
            case kProgramChange: {
                tovo::ProgramUse use{first + 1, bankMsb, bankLsb};
                if (std::find(track.programs.begin(), track.programs.end(), use) ==
                    track.programs.end())
                    track.programs.push_back(use);
                break;
            }
            default: break;
        }
    });
}

// The loop markers of a track in the one-pass conversion.
tovo::LoopSection loopOf(const TrackedBlock& chunk, const TempoMap& tempo) {
    tovo::LoopSection loop;
    walkChunk(chunk, [&](int64_t tick, const ChunkEvent& event) {
        if (!event.isMeta(kSequencerMetaType)) return;
        std::string body = metaBody(chunk, event);
        if (body.size() != 2 || static_cast<uint8_t>(body[0]) != kLoopMarkId) return;
        if (body[1] == kLoopStartMark && !loop.present())
            loop.startTick = static_cast<int32_t>(tick);
        if (body[1] == kLoopEndMark && loop.present()) loop.endTick = static_cast<int32_t>(tick);
    });
    if (!loop.present() || loop.endTick < 0) return tovo::LoopSection{};
    loop.startSeconds = tempo.secondsAt(loop.startTick);
    loop.endSeconds = tempo.secondsAt(loop.endTick);
    return loop;
}

// The longest section; among sections of one length, the one most tracks share.
tovo::LoopSection songLoop(const std::vector<tovo::TrackFacts>& tracks) {
    std::map<std::pair<int32_t, int32_t>, int> shared;
    for (const tovo::TrackFacts& track : tracks) {
        if (track.loop.present()) ++shared[{track.loop.startTick, track.loop.endTick}];
    }
    const tovo::LoopSection* best = nullptr;
    int bestShared = 0;
    for (const tovo::TrackFacts& track : tracks) {
        const tovo::LoopSection& loop = track.loop;
        if (!loop.present()) continue;
        int count = shared[{loop.startTick, loop.endTick}];
        int32_t length = loop.endTick - loop.startTick;
        if (!best || length > best->endTick - best->startTick ||
            (length == best->endTick - best->startTick && count > bestShared)) {
            best = &loop;
            bestShared = count;
        }
    }
    return best ? *best : tovo::LoopSection{};
}

// The last tick of the file: where its longest chunk ends.
int64_t lengthOf(const std::vector<TrackedBlock>& chunks) {
    int64_t ticks = 0;
    for (const TrackedBlock& chunk : chunks)
        ticks = std::max(ticks, walkChunk(chunk, [](int64_t, const ChunkEvent&) {}));
    return ticks;
}

tovo::VoiceFacts factsOf(const FmVoice& voice) {
    tovo::VoiceFacts facts;
    facts.number = voice.number + 1;
    facts.program = voice.number;
    std::vector<uint8_t> name = shownVoiceName(voice);
    facts.name.assign(name.begin(), name.end());
    facts.connection = voice.con();
    return facts;
}

// The conversion's texts, a line each, empty lines left out.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

}  // namespace

tovo::SongInfo inspectCollected(const std::vector<uint8_t>& zmd, const Options& options,
                                const std::string& name) {
    using tovo::SongInfo, tovo::SoundSource, tovo::TrackFacts;
    SongInfo info;
    try {
        std::vector<TrackInfo> table;
        FmVoices voices;
        tovo::Result result = convertForInspection(zmd, options, name, table, voices);
        info.status = result.status;
        info.err = result.err;
        info.remarks = linesOf(result.out + result.err);
        if (result.status != tovo::Status::ok) return info;

        uint16_t division = 0;
        std::vector<TrackedBlock> chunks = chunksOf(result.smf, division);
        result.smf.clear();
        if (chunks.empty()) return info;
        info.division = division;
        TempoMap tempo(chunks[0], division);
        info.ticks = lengthOf(chunks);
        info.seconds = tempo.secondsAt(info.ticks);
        std::tie(info.tempoLowest, info.tempoHighest) = tempo.range();
        walkChunk(chunks[0], [&](int64_t, const ChunkEvent& event) {
            if (event.isMeta(kTrackNameMetaType) && info.title.empty())
                info.title = metaBody(chunks[0], event);
        });

        // Chunk k + 1 belongs to the k-th track that is not disabled.
        size_t chunk = 1;
        for (size_t i = 0; i < table.size(); ++i) {
            TrackFacts track;
            track.number = static_cast<int32_t>(i) + 1;
            setSource(track, table[i]);
            if (track.source != SoundSource::disabled && chunk < chunks.size())
                readTrack(track, chunks[chunk++]);
            info.tracks.push_back(std::move(track));
        }

        info.voiceRecords = voices.records;
        for (const FmVoice& voice : voices.voices) info.voices.push_back(factsOf(voice));

        chunks.clear();  // the second conversion does not need them beside it

        Options onePass = options;
        onePass.loopMode = tovo::LoopMode::marked;
        onePass.soundFont = false;  // only its length and loops are looked at
        std::vector<TrackInfo> onePassTable;
        FmVoices onePassVoices;
        tovo::Result pass = convertForInspection(zmd, onePass, name, onePassTable, onePassVoices);
        if (pass.status != tovo::Status::ok) return info;
        uint16_t passDivision = 0;
        std::vector<TrackedBlock> passChunks = chunksOf(pass.smf, passDivision);
        if (passChunks.empty()) return info;
        TempoMap passTempo(passChunks[0], passDivision);
        info.onePassKnown = true;
        info.onePassTicks = lengthOf(passChunks);
        info.onePassSeconds = passTempo.secondsAt(info.onePassTicks);
        chunk = 1;
        for (TrackFacts& track : info.tracks) {
            if (track.source != SoundSource::disabled && chunk < passChunks.size())
                track.loop = loopOf(passChunks[chunk++], passTempo);
        }
        info.loop = songLoop(info.tracks);
    } catch (...) {
        // Nothing crosses the library's boundary: a look that cannot be
        // completed for want of memory says so as a conversion would.
        info = SongInfo{};
        info.status = tovo::exitCode(tovo::Status::outOfMemory);
        info.err = texts::formIn(texts::mallocFailed, options.language);
    }
    return info;
}

tovo::SongInfo tovo::inspect(const std::vector<uint8_t>& zmd, const tovo::Options& options,
                             const std::string& name) {
    SongInfo info = inspectCollected(zmd, options, shownName(name));
    try {
        info.err = inEncoding(info.err, options.textEncoding);
        for (std::string& remark : info.remarks) remark = inEncoding(remark, options.textEncoding);
    } catch (...) {
        // No memory for the converted texts: the heap's refusal, as in convert.
        info = SongInfo{};
        info.status = tovo::exitCode(tovo::Status::outOfMemory);
    }
    return info;
}
