// The voices are gathered from the finished chunks rather than while the
// tracks run: the file is what a player hears, so the keys are those it
// plays (transposed, split, bent into place) and the banks those its
// program changes reach, and a conversion that asks for no SoundFont does
// not pay for the gathering at all and writes the same bytes as ever.
#include "convert/song/song_voices.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "base/fatal.h"
#include "base/texts.h"
#include "smf/chunk_events.h"
#include "smf/outbuf.h"
#include "smf/status.h"

namespace {

constexpr uint8_t kBankMsbController = 0;
constexpr uint8_t kBankLsbController = 32;
// FluidSynth plays MIDI channel 10 from the drum bank, whatever the file's
// bank select says.
constexpr uint8_t kDrumChannel = 9;
constexpr uint16_t kDrumBank = 128;

// A program change with the bank sent before it: the FM voice number as
// the conversion writes it (program word bits 14-13 the MSB, 13-7 the LSB,
// 6-0 the program).
uint16_t voiceSelected(uint8_t msb, uint8_t lsb, uint8_t program) {
    return static_cast<uint16_t>(msb << 14 | lsb << 7 | program);
}

class UseTable {
  public:
    explicit UseTable(std::vector<voices::VoiceUse>& uses) : uses_(uses) {}

    size_t select(uint16_t voice, uint16_t bank, uint8_t program) {
        auto [entry, added] = index_.try_emplace({voice, bank, program}, uses_.size());
        if (added) uses_.push_back({voice, bank, program, {}});
        return entry->second;
    }
    void play(size_t use, uint8_t key) { uses_[use].keys.set(key & 0x7F); }

  private:
    std::vector<voices::VoiceUse>& uses_;
    std::map<std::tuple<uint16_t, uint16_t, uint8_t>, size_t> index_;
};

constexpr size_t kNoUse = SIZE_MAX;

void gatherChunk(const TrackedBlock& chunk, UseTable& table) {
    const int32_t end = std::min(eventsEnd(chunk), capacityOf(chunk));
    // Per channel: the bank sent last, and the use its last program change made.
    uint8_t msb[16] = {};
    uint8_t lsb[16] = {};
    size_t current[16];
    std::fill(std::begin(current), std::end(current), kNoUse);
    int32_t position = kChunkHeaderSize;
    uint8_t status = 0;
    ChunkEvent event;
    while (position < end &&
           readChunkEvent(chunk, position, end, status, event) == ChunkFault::none) {
        status = statusAfter(event);
        position = event.next;
        if (!event.isChannel()) continue;
        const uint8_t channel = static_cast<uint8_t>(event.status & 0x0F);
        const int32_t data = event.next - chunk_detail::dataBytesOf(event.status);
        const uint8_t first = getByte(chunk, data);
        switch (event.status & 0xF0) {
            case kNoteOn:
                if (getByte(chunk, data + 1) != 0 && current[channel] != kNoUse)
                    table.play(current[channel], first);
                break;
            case kControlChange:
                if (first == kBankMsbController) msb[channel] = getByte(chunk, data + 1);
                if (first == kBankLsbController) lsb[channel] = getByte(chunk, data + 1);
                break;
            case kProgramChange: {
                const uint16_t bank = channel == kDrumChannel ? kDrumBank : msb[channel];
                current[channel] =
                    table.select(voiceSelected(msb[channel], lsb[channel], first), bank, first);
                break;
            }
            default: break;
        }
    }
}

// "@3 @7 @12": the voices as the song's source numbers them.
std::string atNumbers(const std::vector<uint16_t>& voices) {
    std::string list;
    for (uint16_t voice : voices) {
        if (!list.empty()) list += ' ';
        list += '@' + std::to_string(voice + 1);
    }
    return list;
}

}  // namespace

std::vector<voices::VoiceUse> fmVoiceUses(const std::vector<TrackedBlock>& mtrk,
                                          const std::vector<TrackInfo>& ti) {
    std::vector<const TrackedBlock*> fmChunks;
    for (size_t i = 1; i < mtrk.size() && i - 1 < ti.size(); ++i) {
        if (ti[i - 1].portWord == kFmPortWord) fmChunks.push_back(&mtrk[i]);
    }
    return fmVoiceUses(fmChunks);
}

std::vector<voices::VoiceUse> fmVoiceUses(const std::vector<const TrackedBlock*>& fmChunks) {
    std::vector<voices::VoiceUse> uses;
    UseTable table(uses);
    for (const TrackedBlock* chunk : fmChunks) gatherChunk(*chunk, table);
    // A voice selected and never played needs no preset.
    std::erase_if(uses, [](const voices::VoiceUse& use) { return use.keys.none(); });
    return uses;
}

FmVoices withLibraryVoices(const FmVoices& song, const FmVoices& library) {
    FmVoices voices = song;
    for (const FmVoice& voice : library.voices) {
        if (!findFmVoice(voices, voice.number)) keepFmVoice(voices, voice);
    }
    return voices;
}

namespace {

// The remarks of the SoundFont start a line of their own, also after a
// remark of the tracks that left its line open.
void openLine(ConversionTexts& texts) {
    if (!texts.out.empty() && texts.out.back() != '\n') texts.out += '\n';
}

// A player that reads the bank from controller 0 alone finds voice v and
// v + 128 (bank select 0/0 and 0/1) at one bank and program. One preset
// stands there: the first of them the song or the library defines.
void keepOnePerPreset(Conversion& c, const FmVoices& voices, std::vector<voices::VoiceUse>& uses,
                      std::vector<uint16_t>& missing) {
    std::vector<voices::VoiceUse> kept;
    std::map<uint32_t, size_t> at;  // bank * 128 + program -> index into kept
    for (voices::VoiceUse& use : uses) {
        const uint32_t place = uint32_t{use.bank} * 128 + use.program;
        auto [entry, added] = at.try_emplace(place, kept.size());
        if (added) {
            kept.push_back(std::move(use));
            continue;
        }
        voices::VoiceUse& holder = kept[entry->second];
        const bool holderDefined = findFmVoice(voices, holder.voice) != nullptr;
        const bool defined = findFmVoice(voices, use.voice) != nullptr;
        if (!holderDefined && defined) {
            missing.push_back(holder.voice);
            holder = std::move(use);
        } else if (!defined) {
            missing.push_back(use.voice);
        } else {
            addOutF(c.texts, texts::soundFontSharedPreset, use.voice + 1, holder.voice + 1,
                    use.bank, use.program);
        }
    }
    uses = std::move(kept);
}

}  // namespace

void makeSoundFontOfSong(Conversion& c) {
    openLine(c.texts);
    std::vector<const TrackedBlock*> fmChunks;
    for (const Track& track : c.tracks) {
        if (track.info.portWord == kFmPortWord) fmChunks.push_back(&track.chunk);
    }
    if (fmChunks.empty()) {
        addOut(c.texts, texts::soundFontNoFmTrack);
        return;
    }
    std::vector<voices::VoiceUse> uses = fmVoiceUses(fmChunks);
    if (uses.empty()) {
        addOut(c.texts, texts::soundFontNoVoice);
        return;
    }
    const FmVoices voices = withLibraryVoices(c.voices, c.libraryVoices);
    std::vector<uint16_t> missing;
    keepOnePerPreset(c, voices, uses, missing);
    const int64_t budget = std::max<int64_t>(0, c.options.limits.work - c.workDone);
    voices::SongSoundFont made = voices::makeSongSoundFont(voices, uses, budget);
    switch (made.fault) {
        case voices::Fault::none:
        case voices::Fault::noVoices: break;
        case voices::Fault::overBudget:
            fatalExit(tovo::Status::doesNotEnd, texts::soundFontOverWork);
        default:
            fatalExit(tovo::Status::doesNotEnd, texts::soundFontFailed,
                      voices::faultName(made.fault));
    }
    c.workDone += made.work;
    missing.insert(missing.end(), made.missing.begin(), made.missing.end());
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    c.missingVoices = missing;
    if (!missing.empty())
        addOutF(c.texts, texts::soundFontMissingVoices, atNumbers(missing).c_str());
    if (made.fault == voices::Fault::noVoices) {
        addOut(c.texts, texts::soundFontNoVoice);
        return;
    }
    c.soundFont = std::move(made.bytes);
}
