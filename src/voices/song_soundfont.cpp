#include "voices/song_soundfont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "opm/opm.h"
#include "soundfont/soundfont.h"
#include "voices/render.h"

namespace voices {

namespace {

using soundfont::Generator;
using soundfont::GeneratorValue;

constexpr uint16_t kPercussionBank = 128;
constexpr uint8_t kPlainKey = 60;  // rendered for a voice selected but given no keys

// A name the SoundFont's fields take: printable ASCII of the voice's name,
// after its number; the number alone when the name has nothing printable.
std::string voiceName(const FmVoice& v) {
    std::string name = std::to_string(v.number);
    std::string shown;
    for (uint8_t byte : shownVoiceName(v))
        if (byte >= 0x20 && byte < 0x7F) shown.push_back(static_cast<char>(byte));
    while (!shown.empty() && shown.front() == ' ') shown.erase(shown.begin());
    if (!shown.empty()) name += " " + shown;
    if (name.size() > soundfont::kNameBytes) name.resize(soundfont::kNameBytes);
    while (name.back() == ' ') name.pop_back();
    return name;
}

// The keys a voice plays, in groups that the chip treats alike: the keys of
// one key code (a third of an octave) share the key scaling of the rates and
// the DT1 detunes. Wider groups (span key codes each) keep a bank of many
// voices within its bound.
std::vector<std::vector<uint8_t>> keyGroups(const std::bitset<128>& keys, int32_t span) {
    std::vector<std::vector<uint8_t>> groups;
    int32_t lastCode = -1;
    for (int32_t k = 0; k < 128; ++k) {
        if (!keys.test(static_cast<size_t>(k))) continue;
        const int32_t code = (chipKeyCode(static_cast<uint8_t>(k)) >> 2) / span;
        if (code != lastCode) groups.emplace_back();
        groups.back().push_back(static_cast<uint8_t>(k));
        lastCode = code;
    }
    return groups;
}

int16_t lfoCents(double hertz) {
    const double cents = 1200.0 * std::log2(std::max(hertz, 1e-6) / 8.176);
    return static_cast<int16_t>(std::clamp(std::lround(cents), -16000L, 4500L));
}

// The LFO of the voice as the SoundFont's own LFOs: its frequency, the
// vibrato's depth in cents for PMD and PMS, the tremolo's in centibels for
// AMD and AMS on the carriers that take it. The SoundFont's LFO is a
// triangle that swings both ways; the chip's AM only ever lowers the level,
// so the tremolo swings about half its depth below the plain level.
std::vector<GeneratorValue> lfoGenerators(const FmVoice& v) {
    std::vector<GeneratorValue> g;
    const double hertz =
        (16.0 + (v.lfrq & 15)) * std::pow(2.0, v.lfrq >> 4) * kOpmSampleRateHz / 1073741824.0;
    const int32_t pmSteps = vibratoDelta(v.pms(), (127 * (v.pmd & 0x7F)) >> 7);
    const auto vibrato = static_cast<int16_t>(std::lround(pmSteps * 100.0 / 64.0));
    if (vibrato != 0) {
        g.push_back({Generator::freqVibLfo, lfoCents(hertz)});
        g.push_back({Generator::vibLfoToPitch, vibrato});
    }
    static constexpr std::array<uint8_t, 8> carriers = {0x8, 0x8, 0x8, 0x8, 0xC, 0xE, 0xE, 0xF};
    bool carrierTakesAm = false;
    for (size_t j = 0; j < kFmOperators; ++j)
        if ((carriers[v.con()] >> j & 1) && v.operators[j].amsEn) carrierTakesAm = true;
    const uint32_t units = carrierTakesAm ? amOffset(v.ams(), (255u * (v.amd & 0x7F)) >> 7) : 0;
    // An attenuation unit is 0.09375 dB.
    const auto half = static_cast<int16_t>(std::min<int64_t>(std::lround(units * 0.9375 / 2), 480));
    if (half != 0) {
        g.push_back({Generator::freqModLfo, lfoCents(hertz)});
        g.push_back({Generator::modLfoToVolume, half});
        g.push_back({Generator::initialAttenuation, half});
    }
    return g;
}

struct Use {
    const FmVoice* voice = nullptr;
    std::bitset<128> keys;
    std::vector<const VoiceUse*> presets;
};

}  // namespace

const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::none: return "no fault";
        case Fault::noVoices: return "no voice used is defined";
        case Fault::overBudget: return "rendering the voices takes too much work";
        case Fault::badUse: return "a voice at a bank or program no file selects";
        case Fault::tooLarge: return "the SoundFont would be too large";
        case Fault::unwritable: return "the SoundFont writer refused the bank";
    }
    return "unknown fault";
}

SongSoundFont makeSongSoundFont(const FmVoices& voices, const std::vector<VoiceUse>& uses,
                                int64_t workBudget) {
    SongSoundFont result;
    // Each defined voice once, with every key of every use.
    std::map<uint16_t, Use> used;
    std::map<uint32_t, uint16_t> atPreset;  // bank * 128 + program -> voice
    std::vector<uint16_t> missing;
    for (const VoiceUse& u : uses) {
        if (u.bank > kPercussionBank || u.program > 127) {
            result.fault = Fault::badUse;
            return result;
        }
        const uint32_t place = uint32_t{u.bank} * 128 + u.program;
        auto [there, added] = atPreset.try_emplace(place, u.voice);
        if (!added && there->second != u.voice) {
            result.fault = Fault::badUse;
            return result;
        }
        const FmVoice* v = findFmVoice(voices, u.voice);
        if (!v) {
            missing.push_back(u.voice);
            continue;
        }
        Use& entry = used[u.voice];
        entry.voice = v;
        entry.keys |= u.keys;
        if (added) entry.presets.push_back(&u);
    }
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    result.missing = missing;
    if (used.empty()) {
        result.fault = Fault::noVoices;
        return result;
    }

    // The narrowest groups of keys that keep the bank within its bound.
    auto keysOf = [](const Use& use) {
        std::bitset<128> keys = use.keys;
        if (keys.none()) keys.set(kPlainKey);
        return keys;
    };
    int32_t span = 1;
    for (;; span *= 2) {
        size_t notes = 0;
        for (const auto& [number, use] : used) notes += keyGroups(keysOf(use), span).size();
        if (notes <= kMaxNotes) break;
        if (span >= 32) {
            result.fault = Fault::tooLarge;
            return result;
        }
    }

    soundfont::SoundFont bank;
    bank.name = "FM voices";
    bank.comment = "FM voices rendered by a model of the YM2151 at 4 MHz";
    for (auto& [number, use] : used) {
        const std::vector<std::vector<uint8_t>> groups = keyGroups(keysOf(use), span);
        soundfont::Instrument instrument;
        instrument.name = voiceName(*use.voice);
        const std::vector<GeneratorValue> lfo = lfoGenerators(*use.voice);
        uint8_t low = 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (result.work > workBudget - maxNoteWork()) {
                result.fault = Fault::overBudget;
                return result;
            }
            const std::vector<uint8_t>& group = groups[g];
            const uint8_t key = group[group.size() / 2];
            RenderedNote note = renderNote(*use.voice, key);
            result.work += note.work;
            soundfont::Sample sample;
            sample.name = "v" + std::to_string(number) + " k" + std::to_string(key);
            sample.points = std::move(note.points);
            sample.sampleRate = kOpmSampleRateHz;
            sample.loopStart = note.loopStart;
            sample.loopEnd = note.loopEnd;
            sample.rootKey = note.rootKey;
            sample.pitchCorrection = note.pitchCorrection;
            const bool looped = note.loopEnd > note.loopStart;
            std::vector<GeneratorValue> gens = {
                {Generator::sampleModes,
                 looped ? soundfont::kLoopContinuously : soundfont::kNoLoop},
                {Generator::attackVolEnv, -12000},
                {Generator::releaseVolEnv, note.releaseTimecents}};
            if (note.sustainCentibels != 0) {
                gens.push_back({Generator::holdVolEnv, note.holdTimecents});
                gens.push_back({Generator::decayVolEnv, note.decayTimecents});
                gens.push_back({Generator::sustainVolEnv, note.sustainCentibels});
            }
            gens.insert(gens.end(), lfo.begin(), lfo.end());
            const uint8_t high = g + 1 == groups.size() ? 127 : group.back();
            instrument.zones.push_back({{low, high},
                                        {0, 127},
                                        static_cast<uint16_t>(bank.samples.size()),
                                        std::move(gens)});
            bank.samples.push_back(std::move(sample));
            low = static_cast<uint8_t>(high + 1);
        }
        const auto index = static_cast<uint16_t>(bank.instruments.size());
        bank.instruments.push_back(std::move(instrument));
        for (const VoiceUse* u : use.presets)
            bank.presets.push_back(
                {voiceName(*use.voice), u->bank, u->program, {{{0, 127}, {0, 127}, index, {}}}});
    }

    // A player starts every channel at bank 0 program 0, the tenth at the
    // percussion bank's program 0, and warns when the bank has no such
    // preset; where the song puts no voice there, the first voice stands in.
    for (const uint16_t fillIn : {uint16_t{0}, kPercussionBank})
        if (!atPreset.contains(uint32_t{fillIn} * 128))
            bank.presets.push_back(
                {"Default " + std::to_string(fillIn), fillIn, 0, {{{0, 127}, {0, 127}, 0, {}}}});

    const soundfont::Written written = soundfont::writeSoundFont(bank);
    if (written.fault != soundfont::Fault::none) {
        result.writerFault = written.fault;
        const bool size = written.fault == soundfont::Fault::tooLarge ||
                          written.fault == soundfont::Fault::tooManyRecords;
        result.fault = size ? Fault::tooLarge : Fault::unwritable;
        return result;
    }
    result.bytes = written.bytes;
    return result;
}

}  // namespace voices
