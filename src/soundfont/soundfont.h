// A SoundFont 2 bank as a value, and its writing into the bytes of an .sf2
// file (RIFF 'sfbk', format 2.01). It knows nothing of the chip or the song:
// whoever renders the samples fills a SoundFont and asks for its bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundfont {

// Each sample is followed in the file by this many zero points, which the
// format asks for so that a player's interpolation never reads past it.
inline constexpr int32_t kSamplePadding = 46;
// A name (sample, instrument, preset) fills a 20-byte field.
inline constexpr size_t kNameBytes = 20;
// An INFO text (the bank's name, its comment) holds at most 256 bytes with
// its terminating zero.
inline constexpr size_t kInfoTextBytes = 255;
// The largest file written. The bags, generators and records are counted in
// 16-bit fields, the sample points in 32-bit ones; this bound keeps every
// offset far inside those and the file small enough to hand to a page.
inline constexpr int64_t kMaxSoundFontBytes = int64_t{32} << 20;
// A loop of fewer points is refused; players need room to interpolate.
inline constexpr int32_t kMinLoopPoints = 32;
// The sample rates accepted (the FM chip's 62 500 Hz is above the 50 000 Hz
// that old hardware played, but every software player takes it).
inline constexpr uint32_t kMinSampleRate = 400;
inline constexpr uint32_t kMaxSampleRate = 192000;

// The generators a zone may set, with their numbers in the format. The key
// and velocity ranges, the instrument of a preset zone and the sample of an
// instrument zone are fields of the zone instead, so that their required
// order in the file (ranges first, the link last) is the writer's business.
enum class Generator : uint16_t {
    modLfoToPitch = 5,
    vibLfoToPitch = 6,
    modEnvToPitch = 7,
    initialFilterFc = 8,
    initialFilterQ = 9,
    modLfoToFilterFc = 10,
    modEnvToFilterFc = 11,
    modLfoToVolume = 13,
    chorusEffectsSend = 15,
    reverbEffectsSend = 16,
    pan = 17,          // 0.1 % units, -500 left .. 500 right
    delayModLfo = 21,  // timecents
    freqModLfo = 22,   // absolute cents (0 = 8.176 Hz)
    delayVibLfo = 23,  // timecents
    freqVibLfo = 24,   // absolute cents
    delayModEnv = 25,
    attackModEnv = 26,
    holdModEnv = 27,
    decayModEnv = 28,
    sustainModEnv = 29,
    releaseModEnv = 30,
    delayVolEnv = 33,    // timecents (-12000 = 1 ms, 0 = 1 s)
    attackVolEnv = 34,   // timecents
    holdVolEnv = 35,     // timecents
    decayVolEnv = 36,    // timecents
    sustainVolEnv = 37,  // centibels of attenuation
    releaseVolEnv = 38,  // timecents
    keynumToVolEnvHold = 39,
    keynumToVolEnvDecay = 40,
    initialAttenuation = 48,  // centibels
    coarseTune = 51,          // semitones
    fineTune = 52,            // cents
    sampleModes = 54,         // kNoLoop, kLoopContinuously, kLoopUntilRelease
    scaleTuning = 56,         // cents per key
    exclusiveClass = 57,
    overridingRootKey = 58,
};

inline constexpr int16_t kNoLoop = 0;
inline constexpr int16_t kLoopContinuously = 1;
inline constexpr int16_t kLoopUntilRelease = 3;

struct GeneratorValue {
    Generator generator;
    int16_t amount;
};

struct Range {
    uint8_t low = 0;
    uint8_t high = 127;
};

struct Sample {
    std::string name;
    std::vector<int16_t> points;  // mono, 16 bits
    uint32_t sampleRate = 44100;
    // The loop, in points from the sample's start; none when start == end.
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    uint8_t rootKey = 60;        // the key at which the sample sounds as recorded
    int8_t pitchCorrection = 0;  // cents
};

struct InstrumentZone {
    Range keys;
    Range velocities;
    uint16_t sample = 0;  // an index into SoundFont::samples
    std::vector<GeneratorValue> generators;
};

struct Instrument {
    std::string name;
    std::vector<InstrumentZone> zones;
};

struct PresetZone {
    Range keys;
    Range velocities;
    uint16_t instrument = 0;  // an index into SoundFont::instruments
    std::vector<GeneratorValue> generators;
};

struct Preset {
    std::string name;
    uint16_t bank = 0;     // 128: percussion
    uint16_t program = 0;  // 0..127
    std::vector<PresetZone> zones;
};

struct SoundFont {
    std::string name;     // INAM
    std::string comment;  // ICMT, left out when empty
    std::vector<Sample> samples;
    std::vector<Instrument> instruments;
    std::vector<Preset> presets;
};

// Why a SoundFont cannot be written; the index says which record (sample,
// instrument or preset, as the fault names it) is at fault.
enum class Fault {
    none,
    noPresets,         // nothing to play: a file of no presets is refused
    badName,           // empty, longer than its field, or not printable ASCII
    badInfoText,       // the bank's name or comment too long or not printable ASCII
    emptySample,       // a sample without points
    badSampleRate,     // outside kMinSampleRate..kMaxSampleRate
    badLoop,           // outside the sample, or shorter than kMinLoopPoints
    badRange,          // a key or velocity range upside down or above 127
    noSuchSample,      // an instrument zone names a sample that is not there
    noSuchInstrument,  // a preset zone names an instrument that is not there
    emptyInstrument,   // an instrument without zones
    emptyPreset,       // a preset without zones
    badPresetNumber,   // a program above 127 or a bank above 128
    samePreset,        // two presets at the same bank and program
    badGenerator,      // a zone sets one generator twice, or a range or link of its own
    tooManyRecords,    // more bags or generators than their 16-bit indices count
    tooLarge,          // the file would exceed kMaxSoundFontBytes
};

struct Written {
    std::vector<uint8_t> bytes;  // the .sf2 file; empty on a fault
    Fault fault = Fault::none;
    size_t index = 0;  // the record at fault
};

// Checks the bank and writes it; a bank that the format or the bounds above
// cannot hold gives a fault and no bytes.
Written writeSoundFont(const SoundFont& bank);

// A short English name of a fault ("a name too long or not ASCII").
const char* faultName(Fault fault);

}  // namespace soundfont
