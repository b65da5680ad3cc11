/*
 * Turns a bank of samples, instruments and presets held in memory into the bytes of a SoundFont 2
 * file, or into a fault with an index. writeSoundFont first has checkBank test the bank, and the
 * narrowing casts further on rely on its limits. The file then grows front to back in one byte
 * vector, a chunk's size being filled in when it is closed. Presets point to instruments and
 * instruments to samples by position in the bank's lists, so records must be written in list
 * order.
 */
#include "soundfont/soundfont.h"

#include <algorithm>
#include <set>
#include <utility>

namespace soundfont {
namespace {

// The generators the writer places itself, around the zone's own.
constexpr uint16_t kKeyRange = 43;
constexpr uint16_t kVelRange = 44;
constexpr uint16_t kInstrument = 41;
constexpr uint16_t kSampleId = 53;
constexpr uint16_t kMonoSample = 1;
constexpr uint16_t kPercussionBank = 128;
// The largest count a 16-bit bag or generator index can reach: the terminal
// record points one past the last.
constexpr size_t kMaxIndex = 0xFFFF;

// Record sizes of the pdta chunks.
constexpr int64_t kPhdrBytes = 38, kBagBytes = 4, kModBytes = 10, kGenBytes = 4, kInstBytes = 22,
                  kShdrBytes = 46;

bool printableAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool goodName(const std::string& name) {
    return !name.empty() && name.size() <= kNameBytes && printableAscii(name);
}

// Testing only high against 127 is enough, since low may not exceed it. A range of one key has low
// equal to high.
bool goodRange(Range range) {
    return range.low <= range.high && range.high <= 127;
}

// A zone's own generators: each at most once, and none of those that the
// writer places itself (a number cast into the enumeration could name one).
bool goodGenerators(const std::vector<GeneratorValue>& generators) {
    std::set<uint16_t> seen;
    for (const GeneratorValue& g : generators) {
        const auto op = static_cast<uint16_t>(g.generator);
        // The upper bound also refuses numbers past overridingRootKey, which a cast could produce.
        if (op == kKeyRange || op == kVelRange || op == kInstrument || op == kSampleId ||
            op > static_cast<uint16_t>(Generator::overridingRootKey))
            return false;
        if (!seen.insert(op).second) return false;
    }
    return true;
}

struct Check {
    Fault fault = Fault::none;
    // Counts within the list the fault concerns (samples, instruments or presets); 0 when the bank
    // as a whole is refused.
    size_t index = 0;
};

Check refuse(Fault fault, size_t index) {
    return {fault, index};
}

// Every rule the format or the bounds set, before a byte is written.
Check checkBank(const SoundFont& bank) {
    if (bank.name.empty() || bank.name.size() > kInfoTextBytes || !printableAscii(bank.name) ||
        bank.comment.size() > kInfoTextBytes || !printableAscii(bank.comment))
        return refuse(Fault::badInfoText, 0);
    if (bank.presets.empty()) return refuse(Fault::noPresets, 0);
    // The sizes are summed before the zones are looked at, so that a bank
    // far too large is refused without walking it.
    int64_t points = 0;
    for (size_t i = 0; i < bank.samples.size(); ++i) {
        const Sample& s = bank.samples[i];
        if (!goodName(s.name)) return refuse(Fault::badName, i);
        if (s.points.empty()) return refuse(Fault::emptySample, i);
        if (s.sampleRate < kMinSampleRate || s.sampleRate > kMaxSampleRate)
            return refuse(Fault::badSampleRate, i);
        const int64_t size = static_cast<int64_t>(s.points.size());
        // Equal loop points mean no loop, and then both must be 0: 0 and 0 passes, 5 and 5 is
        // refused as a bad loop.
        const bool looped = s.loopStart != s.loopEnd;
        if (looped &&
            (s.loopStart < 0 || s.loopEnd > size || s.loopEnd - s.loopStart < kMinLoopPoints))
            return refuse(Fault::badLoop, i);
        if (!looped && s.loopStart != 0) return refuse(Fault::badLoop, i);
        // Counts the padding as well, because the writer puts it after every sample. Points take
        // two bytes each, hence the doubling in the size test.
        points += size + kSamplePadding;
        if (points * 2 > kMaxSoundFontBytes) return refuse(Fault::tooLarge, i);
    }
    size_t bags = 0, generators = 0;
    int64_t records = 0;
    for (size_t i = 0; i < bank.instruments.size(); ++i) {
        const Instrument& instrument = bank.instruments[i];
        if (!goodName(instrument.name)) return refuse(Fault::badName, i);
        if (instrument.zones.empty()) return refuse(Fault::emptyInstrument, i);
        for (const InstrumentZone& zone : instrument.zones) {
            if (!goodRange(zone.keys) || !goodRange(zone.velocities))
                return refuse(Fault::badRange, i);
            if (zone.sample >= bank.samples.size()) return refuse(Fault::noSuchSample, i);
            if (!goodGenerators(zone.generators)) return refuse(Fault::badGenerator, i);
            // The 3 stands for the key range, the velocity range and the link to the instrument or
            // sample that writeZoneGenerators adds. A zone with two generators of its own counts
            // 5; writeBags must use the same sum.
            generators += zone.generators.size() + 3;
        }
        bags += instrument.zones.size();
        // The terminal bag stores the total number of generators and the terminal header the total
        // number of bags, both in 16 bits, so a total of 65535 still fits and 65536 does not. As
        // no instrument is without zones, this bounds the number of instruments too.
        if (bags > kMaxIndex || generators > kMaxIndex) return refuse(Fault::tooManyRecords, i);
    }
    records += static_cast<int64_t>(bags + 1) * kBagBytes +
               static_cast<int64_t>(generators + 1) * kGenBytes;
    // Presets have bag and generator chunks of their own, indexed from 0 again, so the limit
    // applies to each level separately. The bytes of the instrument level are already in records.
    bags = generators = 0;
    std::set<std::pair<uint16_t, uint16_t>> numbers;
    for (size_t i = 0; i < bank.presets.size(); ++i) {
        const Preset& preset = bank.presets[i];
        if (!goodName(preset.name)) return refuse(Fault::badName, i);
        if (preset.zones.empty()) return refuse(Fault::emptyPreset, i);
        if (preset.program > 127 || preset.bank > kPercussionBank)
            return refuse(Fault::badPresetNumber, i);
        // Bank and program together identify a preset: program 5 may occur in banks 0 and 1, but
        // not twice in bank 0.
        if (!numbers.insert({preset.bank, preset.program}).second)
            return refuse(Fault::samePreset, i);
        for (const PresetZone& zone : preset.zones) {
            if (!goodRange(zone.keys) || !goodRange(zone.velocities))
                return refuse(Fault::badRange, i);
            if (zone.instrument >= bank.instruments.size())
                return refuse(Fault::noSuchInstrument, i);
            if (!goodGenerators(zone.generators)) return refuse(Fault::badGenerator, i);
            generators += zone.generators.size() + 3;
        }
        bags += preset.zones.size();
        if (bags > kMaxIndex || generators > kMaxIndex) return refuse(Fault::tooManyRecords, i);
    }
    records += static_cast<int64_t>(bags + 1) * kBagBytes +
               static_cast<int64_t>(generators + 1) * kGenBytes;
    // The headers count too; 1 KiB covers the chunk headers and INFO texts.
    records += static_cast<int64_t>(bank.presets.size() + 1) * kPhdrBytes +
               static_cast<int64_t>(bank.instruments.size() + 1) * kInstBytes +
               static_cast<int64_t>(bank.samples.size() + 1) * kShdrBytes + 2 * kModBytes + 1024;
    // Index 0 here names no item, as the sum covers the whole bank.
    if (points * 2 + records > kMaxSoundFontBytes) return refuse(Fault::tooLarge, 0);
    return {};
}

// Little-endian bytes into the file being built.
class Out {
  public:
    std::vector<uint8_t> bytes;

    void u8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    // The low byte goes first and bits above the sixteenth are dropped: 0x1234 is stored as 34 12.
    // u32 builds on this, low half first.
    void u16(uint32_t v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // The array type admits only four characters and their closing zero; the loop leaves that zero
    // out.
    void tag(const char (&id)[5]) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(id[i]));
    }
    // A fixed field, zero-filled.
    void name(const std::string& text) {
        for (size_t i = 0; i < kNameBytes; ++i)
            u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
    // Opens a chunk (or a LIST with its form); close() writes its size.
    size_t open(const char (&id)[5]) {
        tag(id);
        u32(0);
        return bytes.size();
    }
    // The offset is taken before the form tag, so the tag counts as content: a list with nothing
    // else in it has size 4.
    size_t openList(const char (&form)[5]) {
        const size_t at = open("LIST");
        tag(form);
        return at;
    }
    // Inner chunks must be closed before the one around them, because the size is everything
    // written since open. For 5 content bytes the field says 5 and a sixth byte follows, and an
    // enclosing chunk counts that pad byte as its own content.
    void close(size_t at) {
        // Chunks of odd size are padded to an even length, the pad not counted.
        const size_t size = bytes.size() - at;
        if (size % 2) u8(0);
        for (int i = 0; i < 4; ++i)
            bytes[at - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(size >> (8 * i));
    }
    // An INFO text: zero-terminated, padded to an even length.
    void infoText(const char (&id)[5], const std::string& text) {
        tag(id);
        // Leaves one or two zeros after the text: 7 characters give 8 bytes, 4 characters give 6.
        // Unlike in close(), the padding is part of the stated size.
        const size_t size = (text.size() + 2) & ~size_t{1};
        u32(static_cast<uint32_t>(size));
        for (size_t i = 0; i < size; ++i) u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
};

void writeGenerator(Out& out, uint16_t op, uint32_t amount) {
    out.u16(op);
    out.u16(amount & 0xFFFF);
}

// A range shares one 16-bit amount, low end in the low byte: keys 36 to 60 become 0x3C24, stored
// as 24 3C.
void writeRanges(Out& out, Range keys, Range velocities) {
    writeGenerator(out, kKeyRange, keys.low | (uint32_t{keys.high} << 8));
    writeGenerator(out, kVelRange, velocities.low | (uint32_t{velocities.high} << 8));
}

// The order matters to players: the key range has to come first, the velocity range next, and the
// link last, since generators after the link are ignored. Negative amounts pass through the cast
// in two's complement, so -1 is written as 0xFFFF.
template <typename Zone>
void writeZoneGenerators(Out& out, const Zone& zone, uint16_t link, uint16_t target) {
    writeRanges(out, zone.keys, zone.velocities);
    for (const GeneratorValue& g : zone.generators)
        writeGenerator(out, static_cast<uint16_t>(g.generator), static_cast<uint16_t>(g.amount));
    writeGenerator(out, link, target);
}

// The bag records of a list of zone lists: each zone's first generator, and
// no modulators (every bag's modulator index is 0, the terminal record).
template <typename Owner>
void writeBags(Out& out, const std::vector<Owner>& owners) {
    // Runs on across owners, since the generators of one level form a single list. Two zones with
    // 2 and 0 generators of their own get indices 0 and 5, and the terminal bag gets 8, which
    // tells where the last zone ends.
    uint32_t generator = 0;
    for (const Owner& owner : owners)
        for (const auto& zone : owner.zones) {
            out.u16(generator);
            out.u16(0);
            generator += static_cast<uint32_t>(zone.generators.size() + 3);
        }
    out.u16(generator);
    out.u16(0);
}

void writeTerminalModulator(Out& out) {
    for (int64_t i = 0; i < kModBytes; ++i) out.u8(0);
}

void writeTerminalGenerator(Out& out) {
    out.u32(0);
}

// The tags of one level's bag, modulator and generator chunks.
struct ZoneListTags {
    const char (&bags)[5];
    const char (&modulators)[5];
    const char (&generators)[5];
};

// The three zone chunks of one level, presets or instruments, which differ
// only in their tags and in the generator that links a zone to the level
// below (an instrument, a sample).
template <typename Owner, typename TargetOf>
void writeZoneLists(Out& out, const ZoneListTags& tags, const std::vector<Owner>& owners,
                    uint16_t link, TargetOf targetOf) {
    const size_t bags = out.open(tags.bags);
    writeBags(out, owners);
    out.close(bags);
    const size_t modulators = out.open(tags.modulators);
    writeTerminalModulator(out);
    out.close(modulators);
    const size_t generators = out.open(tags.generators);
    // Walks owners and zones in the same order as writeBags, otherwise the bag indices would point
    // at the generators of other zones.
    for (const Owner& owner : owners)
        for (const auto& zone : owner.zones) writeZoneGenerators(out, zone, link, targetOf(zone));
    writeTerminalGenerator(out);
    out.close(generators);
}

}  // namespace

// Gives back either the file's bytes with Fault::none or no bytes with the fault and its index.
// The sample data is written ahead of the headers, which need the start positions gathered on the
// way.
Written writeSoundFont(const SoundFont& bank) {
    const Check check = checkBank(bank);
    if (check.fault != Fault::none) return {{}, check.fault, check.index};

    Out out;
    const size_t riff = out.open("RIFF");
    out.tag("sfbk");

    const size_t info = out.openList("INFO");
    {
        const size_t ifil = out.open("ifil");
        // The format version, major number first, then minor.
        out.u16(2);
        out.u16(1);
        out.close(ifil);
    }
    out.infoText("isng", "EMU8000");
    out.infoText("INAM", bank.name);
    if (!bank.comment.empty()) out.infoText("ICMT", bank.comment);
    out.infoText("ISFT", "tovo");
    out.close(info);

    const size_t sdta = out.openList("sdta");
    const size_t smpl = out.open("smpl");
    std::vector<uint32_t> starts;
    for (const Sample& s : bank.samples) {
        // Counted in points from the start of the smpl data, not in bytes. With a first sample of
        // 100 points, the second starts at 100 plus kSamplePadding.
        starts.push_back(static_cast<uint32_t>((out.bytes.size() - smpl) / 2));
        for (int16_t point : s.points) out.u16(static_cast<uint16_t>(point));
        // Silence between samples keeps a player that interpolates past the end of one from
        // reading into the next.
        for (int32_t i = 0; i < kSamplePadding; ++i) out.u16(0);
    }
    out.close(smpl);
    out.close(sdta);

    const size_t pdta = out.openList("pdta");
    {
        const size_t phdr = out.open("phdr");
        // Index of the preset's first bag. Presets of 2 and 3 zones store 0 and 2, and the closing
        // record stores 5; a reader finds a preset's zone count by subtracting its index from the
        // next record's.
        uint32_t bag = 0;
        for (const Preset& p : bank.presets) {
            out.name(p.name);
            out.u16(p.program);
            out.u16(p.bank);
            out.u16(bag);
            out.u32(0);  // library, genre, morphology: reserved
            out.u32(0);
            out.u32(0);
            bag += static_cast<uint32_t>(p.zones.size());
        }
        // The terminal record is required even though it names no preset: without its bag index
        // the last preset's zones would have no end.
        out.name("EOP");
        out.u16(0);
        out.u16(0);
        out.u16(bag);
        out.u32(0);
        out.u32(0);
        out.u32(0);
        out.close(phdr);

        // The link is the instrument's position in bank.instruments, which is also its record
        // number in the inst chunk below.
        writeZoneLists(out, {"pbag", "pmod", "pgen"}, bank.presets, kInstrument,
                       [](const PresetZone& zone) { return zone.instrument; });
    }
    {
        const size_t inst = out.open("inst");
        // Starts from 0 again, as it indexes the ibag chunk and not the presets' bags.
        uint32_t bag = 0;
        for (const Instrument& instrument : bank.instruments) {
            out.name(instrument.name);
            out.u16(bag);
            bag += static_cast<uint32_t>(instrument.zones.size());
        }
        out.name("EOI");
        out.u16(bag);
        out.close(inst);

        writeZoneLists(out, {"ibag", "imod", "igen"}, bank.instruments, kSampleId,
                       [](const InstrumentZone& zone) { return zone.sample; });
    }
    {
        const size_t shdr = out.open("shdr");
        for (size_t i = 0; i < bank.samples.size(); ++i) {
            const Sample& s = bank.samples[i];
            const uint32_t start = starts[i];
            // One past the last point of the sample; the padding behind it is left out.
            const uint32_t end = start + static_cast<uint32_t>(s.points.size());
            // An unlooped sample gets its whole length as the loop, which
            // players accept and never use while sampleModes says no loop.
            const bool looped = s.loopStart != s.loopEnd;
            out.name(s.name);
            out.u32(start);
            out.u32(end);
            // The bank gives loop points relative to their sample, the file wants them relative to
            // the smpl data: a sample starting at 146 with its loop from 10 stores 156.
            out.u32(looped ? start + static_cast<uint32_t>(s.loopStart) : start);
            out.u32(looped ? start + static_cast<uint32_t>(s.loopEnd) : end);
            out.u32(s.sampleRate);
            out.u8(s.rootKey);
            // The signed value keeps its bits in the cast: -5 is stored as 0xFB.
            out.u8(static_cast<uint8_t>(s.pitchCorrection));
            out.u16(0);  // no linked sample
            out.u16(kMonoSample);
        }
        out.name("EOS");
        // Five words here, then two single bytes and two 16-bit fields, make the 26 bytes that
        // follow the name in the sample records above.
        for (int i = 0; i < 5; ++i) out.u32(0);
        out.u8(0);
        out.u8(0);
        out.u16(0);
        out.u16(0);
        out.close(shdr);
    }
    // Must precede the closing of riff, whose size takes in this list.
    out.close(pdta);
    out.close(riff);
    // checkBank allows a flat 1024 bytes for chunk headers and texts; this compares the length
    // actually reached.
    if (static_cast<int64_t>(out.bytes.size()) > kMaxSoundFontBytes)
        return {{}, Fault::tooLarge, 0};
    return {std::move(out.bytes), Fault::none, 0};
}

// The texts are string literals, so the caller frees nothing. A number outside the enumeration
// falls through the switch to the last return.
const char* faultName(Fault fault) {
    switch (fault) {
        case Fault::none: return "no fault";
        case Fault::noPresets: return "a SoundFont without presets";
        case Fault::badName: return "a name empty, too long or not printable ASCII";
        case Fault::badInfoText:
            return "the bank's name or comment too long or not printable ASCII";
        case Fault::emptySample: return "a sample without points";
        case Fault::badSampleRate: return "a sample rate out of range";
        case Fault::badLoop: return "a loop outside its sample or too short";
        case Fault::badRange: return "a key or velocity range out of order";
        case Fault::noSuchSample: return "an instrument zone names a missing sample";
        case Fault::noSuchInstrument: return "a preset zone names a missing instrument";
        case Fault::emptyInstrument: return "an instrument without zones";
        case Fault::emptyPreset: return "a preset without zones";
        case Fault::badPresetNumber: return "a preset's bank or program out of range";
        case Fault::samePreset: return "two presets at one bank and program";
        case Fault::badGenerator:
            return "a zone sets a generator twice, or one placed by the writer";
        case Fault::tooManyRecords: return "more zones or generators than the format counts";
        case Fault::tooLarge: return "the SoundFont would be too large";
    }
    return "unknown fault";
}

}  // namespace soundfont
