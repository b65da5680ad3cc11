/*
 * Parses a SoundFont 2 image into an Sf2File and checks its structure strictly on the way. Bytes
 * is a cursor over a range of the image, and chunks are cut out of their parent as further
 * cursors, in one fixed order except inside INFO. The helpers report a fault by throwing, and
 * readSf2 turns the exception into the text it returns, which is empty on success. Samples are
 * read before instruments and instruments before presets, because the links of each level are
 * checked against the number of records it points to.
 */
#include "support/sf2_reader.h"

#include <cstring>
#include <stdexcept>

namespace {

// Generator numbers with a rule of their own in zonesOf. kSampleId is the link that ends an
// instrument's zone and kInstrument the one that ends a preset's zone.
constexpr uint16_t kInstrument = 41, kKeyRange = 43, kVelRange = 44, kSampleId = 53;

// The range at .. end of an image that the cursor refers to but does not own, so the vector must
// outlive it. Copying a cursor copies only the position: a function that takes one by value leaves
// the caller's where it was.
struct Bytes {
    const std::vector<uint8_t>& data;
    size_t at, end;
    bool done() const { return at >= end; }
    // Written as a subtraction so that a huge n from the file cannot overflow the sum; at never
    // passes end before this is asked.
    void need(size_t n) const {
        if (end - at < n) throw std::runtime_error("read past the end of a chunk");
    }
    uint32_t u8() {
        need(1);
        return data[at++];
    }
    // Little-endian, low byte first: the bytes 34 12 (hex) give 0x1234. The separate statement for
    // the low half fixes the order of the two reads.
    uint32_t u16() {
        const uint32_t low = u8();
        return low | (u8() << 8);
    }
    uint32_t u32() {
        const uint32_t low = u16();
        return low | (u16() << 16);
    }
    std::string tag() {
        need(4);
        std::string t(reinterpret_cast<const char*>(&data[at]), 4);
        at += 4;
        return t;
    }
    // Reads a field of fixed width n and moves past all of it, however short the name is. A name
    // that fills the field needs no zero.
    std::string name(size_t n) {
        need(n);
        std::string text(reinterpret_cast<const char*>(&data[at]), n);
        at += n;
        const size_t zero = text.find('\0');
        if (zero != std::string::npos) {
            for (size_t i = zero; i < n; ++i)
                if (text[i] != '\0')
                    throw std::runtime_error("a name not zero-filled after its end");
            text.resize(zero);
        }
        return text;
    }
    // A sub-chunk: its id and the reader of its body; the body is padded to
    // an even length.
    Bytes chunk(std::string& id) {
        id = tag();
        const uint32_t size = u32();
        // Checked before the body is made, so that a body never reaches past its parent.
        need(size);
        Bytes body{data, at, at + size};
        // A body of 5 bytes moves the parent on by 6, while the body's own end leaves the pad byte
        // out.
        at += size + (size % 2);
        if (at > end) throw std::runtime_error("chunk " + id + " pad past its list");
        return body;
    }
};

void fail(const std::string& why) {
    throw std::runtime_error(why);
}

// Takes the next chunk of the list whatever it is and fails if its id differs, so the order of the
// calls is the order the file must have.
Bytes expect(Bytes& list, const char* id) {
    std::string got;
    Bytes body = list.chunk(got);
    if (got != id) fail(std::string("expected chunk ") + id + ", found " + got);
    return body;
}

// The returned cursor stands behind the form type, at the first sub-chunk.
Bytes expectList(Bytes& outer, const char* form) {
    Bytes list = expect(outer, "LIST");
    if (list.tag() != form) fail(std::string("expected LIST ") + form);
    return list;
}

// The count includes the terminal record: a phdr of 76 bytes holds 76 / 38 = 2 records, one preset
// and the terminal. Only pmod and imod may consist of the terminal alone.
size_t records(const Bytes& chunk, size_t size, const char* id) {
    const size_t bytes = chunk.end - chunk.at;
    if (bytes % size != 0) fail(std::string(id) + " size not a multiple of its record");
    if (bytes / size < 2 && std::strcmp(id, "pmod") != 0 && std::strcmp(id, "imod") != 0)
        fail(std::string(id) + " without records and a terminal record");
    if (bytes / size < 1) fail(std::string(id) + " without its terminal record");
    return bytes / size;
}

// Indices of a zone's first generator and first modulator; the zone ends where the next bag's
// begin.
struct Bag {
    uint32_t generator, modulator;
};

std::vector<Bag> readBags(Bytes chunk, const char* id) {
    std::vector<Bag> bags(records(chunk, 4, id));
    // A braced list is evaluated from left to right, so the generator index is surely read first.
    for (Bag& b : bags) b = {chunk.u16(), chunk.u16()};
    // Without this order a zone could have an end before its start, and zonesOf would copy a
    // reversed range.
    for (size_t i = 1; i < bags.size(); ++i)
        if (bags[i].generator < bags[i - 1].generator || bags[i].modulator < bags[i - 1].modulator)
            fail(std::string(id) + " indices decrease");
    return bags;
}

std::vector<Sf2Generator> readGenerators(Bytes chunk, const char* id) {
    std::vector<Sf2Generator> gens(records(chunk, 4, id));
    for (Sf2Generator& g : gens)
        g = {static_cast<uint16_t>(chunk.u16()), static_cast<uint16_t>(chunk.u16())};
    if (gens.back().op != 0 || gens.back().amount != 0)
        fail(std::string(id) + " terminal not zero");
    return gens;
}

// Only the count is checked; the contents of the modulators are not read. The terminal bag's index
// is the number of modulators in use, and the terminal record adds one.
void checkModulators(Bytes chunk, const char* id, uint32_t used) {
    const size_t n = records(chunk, 10, id);
    if (n != used + 1) fail(std::string(id) + " count disagrees with the bags");
}

// Splits the bags [first, last) of one owner into zones, checking the order
// of the ranges and the link the format sets.
std::vector<Sf2Zone> zonesOf(const std::vector<Bag>& bags, const std::vector<Sf2Generator>& gens,
                             size_t first, size_t last, uint16_t link, size_t linkCount) {
    std::vector<Sf2Zone> zones;
    for (size_t b = first; b < last; ++b) {
        Sf2Zone zone;
        // Bags with the generator indices 0, 3 and 5 give two zones, generators 0 to 2 and 3 to 4.
        // The bag after the last zone is needed for its end, so last itself must be a valid index.
        const uint32_t from = bags[b].generator, to = bags[b + 1].generator;
        // The last generator is the terminal and belongs to no zone.
        if (to > gens.size() - 1) fail("a bag points past the generators");
        zone.generators.assign(gens.begin() + from, gens.begin() + to);
        for (size_t i = 0; i < zone.generators.size(); ++i) {
            const uint16_t op = zone.generators[i].op;
            if (op == kKeyRange && i != 0) fail("keyRange not first in its zone");
            // A velocity range may open the zone or come second, directly behind a key range.
            if (op == kVelRange && !(i == 0 || (i == 1 && zone.generators[0].op == kKeyRange)))
                fail("velRange not after keyRange");
            if (op == link && i + 1 != zone.generators.size()) fail("a zone's link not last");
            for (size_t j = 0; j < i; ++j)
                if (zone.generators[j].op == op) fail("a generator repeated in a zone");
        }
        // Only the first zone of an owner may lack the link and so be its global zone. An empty
        // first zone passes as one too.
        const bool linked = !zone.generators.empty() && zone.generators.back().op == link;
        if (!linked && b != first) fail("a zone without its link that is not the global zone");
        if (linked && zone.generators.back().amount >= linkCount) fail("a link past its records");
        zones.push_back(std::move(zone));
    }
    return zones;
}

// INFO's chunks may come in any order. Those other than ifil and iver are all held to the rules
// for texts, also when their content is not kept.
void readInfo(Bytes info, Sf2File& file) {
    bool sawIfil = false, sawIsng = false, sawInam = false;
    while (!info.done()) {
        std::string id;
        Bytes body = info.chunk(id);
        if (id == "ifil" || id == "iver") {
            if (body.end - body.at != 4) fail(id + " not 4 bytes");
            if (id == "ifil")
                file.versionMajor = static_cast<uint16_t>(body.u16()),
                file.versionMinor = static_cast<uint16_t>(body.u16()), sawIfil = true;
            continue;
        }
        const size_t size = body.end - body.at;
        // The size includes the terminating zero and the padding to an even length, so a text
        // takes 2 to 256 bytes.
        if (size % 2 || size == 0 || size > 256) fail(id + " text of a bad size");
        if (body.data[body.end - 1] != 0) fail(id + " text not zero-terminated");
        const std::string text = body.name(size);
        if (id == "isng") file.engine = text, sawIsng = true;
        if (id == "INAM") file.name = text, sawInam = true;
        if (id == "ICMT") file.comment = text;
    }
    if (!sawIfil || !sawIsng || !sawInam) fail("INFO lacks ifil, isng or INAM");
    if (file.versionMajor != 2) fail("not a SoundFont 2");
}

}  // namespace

// The file is reset first, but a failure part way leaves what was read until then, so callers
// should use it only when the returned text is empty.
std::string readSf2(const std::vector<uint8_t>& data, Sf2File& file) {
    file = {};
    try {
        Bytes whole{data, 0, data.size()};
        Bytes riff = expect(whole, "RIFF");
        if (!whole.done()) fail("bytes after the RIFF chunk");
        if (riff.tag() != "sfbk") fail("not an sfbk form");
        readInfo(expectList(riff, "INFO"), file);

        Bytes sdta = expectList(riff, "sdta");
        Bytes smpl = expect(sdta, "smpl");
        if (!sdta.done()) fail("more than smpl in sdta");
        if ((smpl.end - smpl.at) % 2) fail("smpl of odd size");
        while (!smpl.done()) file.points.push_back(static_cast<int16_t>(smpl.u16()));

        Bytes pdta = expectList(riff, "pdta");
        if (!riff.done()) fail("bytes after pdta");
        // The nine chunks of pdta are taken in their fixed order. Those kept as cursors here are
        // decoded further down, when the tables they refer to are known.
        Bytes phdr = expect(pdta, "phdr");
        const std::vector<Bag> pbag = readBags(expect(pdta, "pbag"), "pbag");
        Bytes pmod = expect(pdta, "pmod");
        const std::vector<Sf2Generator> pgen = readGenerators(expect(pdta, "pgen"), "pgen");
        Bytes inst = expect(pdta, "inst");
        const std::vector<Bag> ibag = readBags(expect(pdta, "ibag"), "ibag");
        Bytes imod = expect(pdta, "imod");
        const std::vector<Sf2Generator> igen = readGenerators(expect(pdta, "igen"), "igen");
        Bytes shdr = expect(pdta, "shdr");
        if (!pdta.done()) fail("bytes after shdr");
        checkModulators(pmod, "pmod", pbag.back().modulator);
        checkModulators(imod, "imod", ibag.back().modulator);
        // The terminal bag must point at the terminal generator: with 5 generators in use its
        // index is 5 and pgen has 6 records.
        if (pbag.back().generator + 1 != pgen.size()) fail("pbag's terminal disagrees with pgen");
        if (ibag.back().generator + 1 != igen.size()) fail("ibag's terminal disagrees with igen");

        const size_t sampleCount = records(shdr, 46, "shdr") - 1;
        // Runs one past the samples to read the terminal record, of which only the name is
        // checked.
        for (size_t i = 0; i <= sampleCount; ++i) {
            Sf2Sample s;
            s.name = shdr.name(20);
            s.start = shdr.u32(), s.end = shdr.u32(), s.loopStart = shdr.u32(),
            s.loopEnd = shdr.u32();
            s.sampleRate = shdr.u32();
            s.rootKey = static_cast<uint8_t>(shdr.u8());
            // A signed byte: 0xFE stands for -2.
            s.pitchCorrection = static_cast<int8_t>(shdr.u8());
            // Not kept, but it must be read to reach the type: 20 bytes of name, 20 of five
            // numbers, 1, 1, 2 and 2 make the 46 of a record.
            shdr.u16();
            s.type = static_cast<uint16_t>(shdr.u16());
            if (i == sampleCount) {
                if (s.name != "EOS") fail("shdr's terminal is not EOS");
                break;
            }
            // The end is exclusive and 46 zero points must follow it, so a sample that ends at 54
            // needs at least 100 points in smpl.
            if (s.start >= s.end || s.end + 46 > file.points.size()) fail("a sample outside smpl");
            for (uint32_t p = s.end; p < s.end + 46; ++p)
                if (file.points[p] != 0) fail("a sample not followed by 46 zero points");
            // An empty loop, with its start equal to its end, is accepted.
            if (s.loopStart < s.start || s.loopEnd > s.end || s.loopStart > s.loopEnd)
                fail("a loop outside its sample");
            if (s.type != 1) fail("a sample not mono");
            file.samples.push_back(s);
        }

        const size_t instCount = records(inst, 22, "inst") - 1;
        std::vector<std::pair<std::string, uint32_t>> instHeads;
        // The terminal's head is kept as well, because each instrument's zones end at the bag
        // index of the next head.
        for (size_t i = 0; i <= instCount; ++i) instHeads.push_back({inst.name(20), inst.u16()});
        if (instHeads.back().first != "EOI") fail("inst's terminal is not EOI");
        if (instHeads.back().second + 1 != ibag.size()) fail("inst's terminal disagrees with ibag");
        for (size_t i = 0; i < instCount; ++i) {
            if (instHeads[i + 1].second < instHeads[i].second) fail("inst bag indices decrease");
            // An instrument's links are sample numbers, so they are checked against sampleCount,
            // which leaves out the terminal.
            file.instruments.push_back(
                {instHeads[i].first, zonesOf(ibag, igen, instHeads[i].second,
                                             instHeads[i + 1].second, kSampleId, sampleCount)});
        }

        const size_t presetCount = records(phdr, 38, "phdr") - 1;
        std::vector<Sf2Preset> heads(presetCount + 1);
        // The bag indices stay beside the heads, as they serve only to find the zones and are no
        // part of the result.
        std::vector<uint32_t> bagOf(presetCount + 1);
        for (size_t i = 0; i <= presetCount; ++i) {
            heads[i].name = phdr.name(20);
            heads[i].program = static_cast<uint16_t>(phdr.u16());
            heads[i].bank = static_cast<uint16_t>(phdr.u16());
            bagOf[i] = phdr.u16();
            // Three numbers that are not kept; reading them brings the cursor to the next record,
            // 20 + 3 * 2 + 3 * 4 = 38 bytes on.
            phdr.u32(), phdr.u32(), phdr.u32();
        }
        if (heads.back().name != "EOP") fail("phdr's terminal is not EOP");
        if (bagOf.back() + 1 != pbag.size()) fail("phdr's terminal disagrees with pbag");
        for (size_t i = 0; i < presetCount; ++i) {
            if (bagOf[i + 1] < bagOf[i]) fail("phdr bag indices decrease");
            // Here the links are instrument numbers, below instCount.
            heads[i].zones = zonesOf(pbag, pgen, bagOf[i], bagOf[i + 1], kInstrument, instCount);
            file.presets.push_back(heads[i]);
        }
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
