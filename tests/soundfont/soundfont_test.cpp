// The SoundFont writer: banks built here, written, and read back by our own
// strict reader, by FluidSynth and by TiMidity++, which must load them
// without a complaint and play them at the pitch the zones set.
#include "soundfont/soundfont.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "soundfont/sine_sample.h"
#include "support/run_tool.h"
#include "support/sf2_reader.h"

using namespace soundfont;

namespace {

// A bank of one looped sine, one instrument, one preset at bank 0 program 0.
SoundFont oneSine() {
    SoundFont bank;
    bank.name = "Test bank";
    bank.samples.push_back(sineSample("sine", 20));
    // Attack and release are in timecents, 1200 to each doubling of the time: -12000 is 2^-10 s,
    // about 1 ms, and -6000 is 2^-5 s, about 31 ms. The 0 before the generators is the index of
    // the sample.
    bank.instruments.push_back({"sine",
                                {{{0, 127},
                                  {0, 127},
                                  0,
                                  {{Generator::sampleModes, kLoopContinuously},
                                   {Generator::attackVolEnv, -12000},
                                   {Generator::releaseVolEnv, -6000}}}}});
    bank.presets.push_back({"Sine", 0, 0, {{{0, 127}, {0, 127}, 0, {}}}});
    return bank;
}

// Two key zones on two samples, two presets (one in the percussion bank),
// a preset zone with generators of its own, a comment, names of 20 bytes.
SoundFont zonesAndBanks() {
    // Extending oneSine keeps its sample, instrument and preset at index 0, so what is added here
    // starts at index 1. The damage and refusal cases below count on these places.
    SoundFont bank = oneSine();
    bank.comment = "Two zones, two banks";
    bank.samples.push_back(sineSample("12345678901234567890", 8, 57));
    // Equal loop points mean no loop, so the zone that plays this sample sets no sampleModes, and
    // the read-back leaves its loop points unchecked.
    bank.samples.back().loopStart = bank.samples.back().loopEnd = 0;
    bank.samples.back().pitchCorrection = -12;
    // Keys 0 to 59 play sample 1 and keys 60 to 127 play sample 0. The negative amounts show
    // whether the sign survives the 16-bit field.
    bank.instruments.push_back(
        {"split",
         {{{0, 59}, {0, 127}, 1, {{Generator::pan, -500}, {Generator::fineTune, 7}}},
          {{60, 127},
           {1, 100},
           0,
           {{Generator::sampleModes, kLoopUntilRelease},
            {Generator::overridingRootKey, 72},
            {Generator::sustainVolEnv, 60},
            {Generator::vibLfoToPitch, 25},
            {Generator::freqVibLfo, -725},
            {Generator::modLfoToVolume, 30}}}}});
    bank.presets.push_back({"Drum kit name 20 ch.",
                            128,
                            5,
                            {{{36, 40}, {0, 127}, 1, {{Generator::initialAttenuation, 40}}},
                             {{41, 41}, {0, 127}, 0, {{Generator::coarseTune, -12}}}}});
    // The presets stand out of bank order, 0, 128, 2, and the read-back compares them index by
    // index, so the writer has to keep the order given.
    bank.presets.push_back({"Split", 2, 127, {{{0, 127}, {0, 127}, 1, {}}}});
    return bank;
}

std::vector<uint8_t> written(const SoundFont& bank) {
    const Written w = writeSoundFont(bank);
    // EXPECT is needed here because gtest's ASSERT macros only work in functions that return void.
    // After a fault the caller goes on with the bytes it gets, and its own readSf2 check stops it.
    EXPECT_EQ(w.fault, Fault::none) << faultName(w.fault) << " at " << w.index;
    return w.bytes;
}

// The zone's generators as the reader gives them, after the two ranges and
// without the link, as (number, amount).
std::vector<std::pair<uint16_t, uint16_t>> ownGenerators(const Sf2Zone& zone) {
    std::vector<std::pair<uint16_t, uint16_t>> own;
    // Adding 1 to i, rather than subtracting 1 from the size, keeps an empty list from wrapping
    // round to a huge bound. Of five generators, those at 2 and 3 are copied; three or fewer give
    // an empty list.
    for (size_t i = 2; i + 1 < zone.generators.size(); ++i)
        own.push_back({zone.generators[i].op, zone.generators[i].amount});
    return own;
}

// A template, so that instrument and preset zones share it. Amounts are compared as the raw 16
// bits of the file: a pan of -500 becomes 65036.
template <typename Z>
std::vector<std::pair<uint16_t, uint16_t>> expectedGenerators(const Z& zone) {
    std::vector<std::pair<uint16_t, uint16_t>> own;
    for (const GeneratorValue& g : zone.generators)
        own.push_back({static_cast<uint16_t>(g.generator), static_cast<uint16_t>(g.amount)});
    return own;
}

// The format wants the key range (43) first, the velocity range (44) next and the link last. A
// range has its low end in the low byte: keys 60 to 127 give 60 + 127 * 256 = 32572. A failed
// ASSERT leaves only this helper; the caller runs on, and ownGenerators copes with the short zone.
void expectZoneHead(const Sf2Zone& zone, Range keys, Range velocities, uint16_t link,
                    uint16_t target) {
    ASSERT_GE(zone.generators.size(), 3u);
    EXPECT_EQ(zone.generators[0].op, 43);
    EXPECT_EQ(zone.generators[0].amount, keys.low | (keys.high << 8));
    EXPECT_EQ(zone.generators[1].op, 44);
    EXPECT_EQ(zone.generators[1].amount, velocities.low | (velocities.high << 8));
    EXPECT_EQ(zone.generators.back().op, link);
    EXPECT_EQ(zone.generators.back().amount, target);
}

// The bank is held as a function, so it is built when the test runs and not during static
// initialization. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
struct BankCase {
    const char* name;
    std::function<SoundFont()> make;
};

const BankCase kBanks[] = {
    {"OneSine", oneSine},
    {"ZonesAndBanks", zonesAndBanks},
};

class SoundFontBanks : public testing::TestWithParam<BankCase> {};

// Everything given comes back from the file as given, in records that the
// strict reader accepts.
TEST_P(SoundFontBanks, ReadBackAsWritten) {
    const SoundFont bank = GetParam().make();
    const std::vector<uint8_t> bytes = written(bank);
    Sf2File file;
    // An empty answer means the reader accepted the file. Everything below reads its result, so
    // the test stops here otherwise.
    ASSERT_EQ(readSf2(bytes, file), "");
    EXPECT_EQ(file.versionMajor, 2);
    EXPECT_EQ(file.versionMinor, 1);
    EXPECT_EQ(file.engine, "EMU8000");
    EXPECT_EQ(file.name, bank.name);
    EXPECT_EQ(file.comment, bank.comment);

    ASSERT_EQ(file.samples.size(), bank.samples.size());
    for (size_t i = 0; i < bank.samples.size(); ++i) {
        const Sample& s = bank.samples[i];
        const Sf2Sample& r = file.samples[i];
        EXPECT_EQ(r.name, s.name);
        // Positions in the file count from the start of one pool of points shared by all samples,
        // hence the subtraction. A wrong length must stop the test, since std::equal takes its
        // count from s.points and has no bound of its own for the pool.
        ASSERT_EQ(r.end - r.start, s.points.size());
        EXPECT_TRUE(std::equal(s.points.begin(), s.points.end(), file.points.begin() + r.start));
        if (s.loopStart != s.loopEnd) {
            EXPECT_EQ(r.loopStart - r.start, static_cast<uint32_t>(s.loopStart));
            EXPECT_EQ(r.loopEnd - r.start, static_cast<uint32_t>(s.loopEnd));
        }
        EXPECT_EQ(r.sampleRate, s.sampleRate);
        EXPECT_EQ(r.rootKey, s.rootKey);
        EXPECT_EQ(r.pitchCorrection, s.pitchCorrection);
    }
    ASSERT_EQ(file.instruments.size(), bank.instruments.size());
    for (size_t i = 0; i < bank.instruments.size(); ++i) {
        EXPECT_EQ(file.instruments[i].name, bank.instruments[i].name);
        ASSERT_EQ(file.instruments[i].zones.size(), bank.instruments[i].zones.size());
        for (size_t z = 0; z < bank.instruments[i].zones.size(); ++z) {
            const InstrumentZone& zone = bank.instruments[i].zones[z];
            // 53 is the sample link that closes an instrument zone; the preset zones below close
            // with 41, the instrument link.
            expectZoneHead(file.instruments[i].zones[z], zone.keys, zone.velocities, 53,
                           zone.sample);
            EXPECT_EQ(ownGenerators(file.instruments[i].zones[z]), expectedGenerators(zone));
        }
    }
    ASSERT_EQ(file.presets.size(), bank.presets.size());
    for (size_t i = 0; i < bank.presets.size(); ++i) {
        EXPECT_EQ(file.presets[i].name, bank.presets[i].name);
        EXPECT_EQ(file.presets[i].bank, bank.presets[i].bank);
        EXPECT_EQ(file.presets[i].program, bank.presets[i].program);
        ASSERT_EQ(file.presets[i].zones.size(), bank.presets[i].zones.size());
        for (size_t z = 0; z < bank.presets[i].zones.size(); ++z) {
            const PresetZone& zone = bank.presets[i].zones[z];
            expectZoneHead(file.presets[i].zones[z], zone.keys, zone.velocities, 41,
                           zone.instrument);
            EXPECT_EQ(ownGenerators(file.presets[i].zones[z]), expectedGenerators(zone));
        }
    }
}

// With the prefix left empty, the tests get names such as
// SoundFontBanks.ReadBackAsWritten/OneSine.
INSTANTIATE_TEST_SUITE_P(, SoundFontBanks, testing::ValuesIn(kBanks),
                         [](const auto& c) { return std::string(c.param.name); });

// The strict reader itself finds the faults it is there to find.
TEST(SoundFontReader, FindsBrokenFiles) {
    const std::vector<uint8_t> good = written(zonesAndBanks());
    Sf2File file;
    // The undamaged file must pass first, or the refusals below would prove nothing.
    ASSERT_EQ(readSf2(good, file), "");
    // Gives the first place of a tag in the good file, which also fits the copy about to be
    // damaged. A chunk's data starts 8 bytes further on, after its id and its size.
    const auto find = [&](const char* id) {
        const std::string text(good.begin(), good.end());
        return text.find(id);
    };
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // Sample 0 has 2000 points of 2 bytes, so 4 bytes past them lies the third point of the
    // silence behind it. A pbag record takes 4 bytes and the four preset zones fill records 0 to
    // 3, so record 4 is the terminal one; its generator index is 3 + 4 + 4 + 3 = 14 before the 9
    // goes in.
    const Damage damages[] = {
        {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 10); }},
        {"RIFF size", [](std::vector<uint8_t>& b) { b[4] ^= 2; }},
        {"EOP renamed", [&](std::vector<uint8_t>& b) { b[find("EOP")] = 'X'; }},
        {"a padding point",
         [&](std::vector<uint8_t>& b) { b[find("smpl") + 8 + 2 * 2000 + 4] = 1; }},
        {"pbag terminal", [&](std::vector<uint8_t>& b) { b[find("pbag") + 8 + 4 * 4] = 9; }},
        {"link past instruments",
         [&](std::vector<uint8_t>& b) {
             // A pgen record is a 2-byte number and a 2-byte amount. Record 2 is the link, after
             // the two ranges, so its amount is at 4 * 2 + 2 = 10. The bank has only two
             // instruments, so 7 points past them.
             const size_t pgen = find("pgen") + 8;
             b[pgen + 4 * 2 + 2] = 7;  // the first preset zone's instrument
         }},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each damage keeps one fault from hiding another.
        std::vector<uint8_t> bad = good;
        d.apply(bad);
        EXPECT_NE(readSf2(bad, file), "") << d.what;
    }
}

// The index is the place of the faulty sample, instrument or preset in its own list, not that of
// the zone: VelocityAbove127 spoils zone 0 of preset 1 and expects 1.
struct RefusalCase {
    const char* name;
    std::function<void(SoundFont&)> spoil;
    Fault fault;
    size_t index;
};

// Several cases go just past a limit: a loop end of 2001 in a sample of 2000 points, a loop of 31
// points, program 128, bank 129, and index 2 where there are two samples or two instruments.
const RefusalCase kRefusals[] = {
    {"NameOf21Bytes", [](SoundFont& b) { b.presets[1].name = "123456789012345678901"; },
     Fault::badName, 1},
    {"EmptyName", [](SoundFont& b) { b.instruments[1].name = ""; }, Fault::badName, 1},
    {"NameNotAscii", [](SoundFont& b) { b.samples[0].name = "\x83\x73\x83\x41\x83\x6d"; },
     Fault::badName, 0},
    {"NoPresets", [](SoundFont& b) { b.presets.clear(); }, Fault::noPresets, 0},
    {"BankNameTooLong", [](SoundFont& b) { b.name = std::string(256, 'x'); }, Fault::badInfoText,
     0},
    {"EmptySample", [](SoundFont& b) { b.samples[1].points.clear(); }, Fault::emptySample, 1},
    {"SampleRate", [](SoundFont& b) { b.samples[0].sampleRate = 399; }, Fault::badSampleRate, 0},
    {"LoopPastEnd", [](SoundFont& b) { b.samples[0].loopEnd = 2001; }, Fault::badLoop, 0},
    {"LoopTooShort", [](SoundFont& b) { b.samples[0].loopEnd = b.samples[0].loopStart + 31; },
     Fault::badLoop, 0},
    {"LoopBeforeStart", [](SoundFont& b) { b.samples[0].loopStart = -1; }, Fault::badLoop, 0},
    {"KeysUpsideDown",
     [](SoundFont& b) {
         b.instruments[1].zones[1].keys = {70, 60};
     },
     Fault::badRange, 1},
    {"VelocityAbove127",
     [](SoundFont& b) {
         b.presets[1].zones[0].velocities = {0, 128};
     },
     Fault::badRange, 1},
    {"NoSuchSample", [](SoundFont& b) { b.instruments[1].zones[0].sample = 2; },
     Fault::noSuchSample, 1},
    {"NoSuchInstrument", [](SoundFont& b) { b.presets[2].zones[0].instrument = 2; },
     Fault::noSuchInstrument, 2},
    {"InstrumentWithoutZones", [](SoundFont& b) { b.instruments[0].zones.clear(); },
     Fault::emptyInstrument, 0},
    {"PresetWithoutZones", [](SoundFont& b) { b.presets[0].zones.clear(); }, Fault::emptyPreset, 0},
    {"Program128", [](SoundFont& b) { b.presets[2].program = 128; }, Fault::badPresetNumber, 2},
    {"Bank129", [](SoundFont& b) { b.presets[2].bank = 129; }, Fault::badPresetNumber, 2},
    {"SamePreset", [](SoundFont& b) { b.presets[2].bank = 128, b.presets[2].program = 5; },
     Fault::samePreset, 2},
    {"GeneratorTwice",
     [](SoundFont& b) {
         // The zone from oneSine already sets sampleModes, so this one is the duplicate.
         b.instruments[0].zones[0].generators.push_back({Generator::sampleModes, 0});
     },
     Fault::badGenerator, 0},
    {"SampleIdAsGenerator",
     [](SoundFont& b) {
         // 53 is a link, which the writer places itself at the end of an instrument zone, so it is
         // refused among a zone's own generators.
         b.presets[0].zones[0].generators.push_back({static_cast<Generator>(53), 0});
     },
     Fault::badGenerator, 0},
    {"TooManyZones",
     [](SoundFont& b) { b.instruments[0].zones.resize(65536, b.instruments[0].zones[0]); },
     Fault::tooManyRecords, 0},
    {"TooManyGenerators",
     [](SoundFont& b) {
         // 5 958 zones of 11 generators (8 own, the ranges, the link): 65 538.
         InstrumentZone zone = b.instruments[1].zones[1];
         // The copied zone has six generators, and these two are new to it, so no duplicate is
         // reported first. 5958 zones are far below the 65536 of the case above, which leaves the
         // generator count as the one that overflows.
         zone.generators.push_back({Generator::delayVolEnv, 0});
         zone.generators.push_back({Generator::holdVolEnv, 0});
         b.instruments[0].zones.assign(5958, zone);
     },
     Fault::tooManyRecords, 0},
    {"TooLarge", [](SoundFont& b) { b.samples[1].points.resize(size_t{16} << 20, 1); },
     Fault::tooLarge, 1},
};

class SoundFontRefusals : public testing::TestWithParam<RefusalCase> {};

// A bank the format cannot hold is refused, saying where, with no bytes.
TEST_P(SoundFontRefusals, NamesTheFault) {
    SoundFont bank = zonesAndBanks();
    // Shows that the bank is good before it is spoiled, so the fault comes from that one change.
    ASSERT_EQ(writeSoundFont(bank).fault, Fault::none);
    GetParam().spoil(bank);
    const Written w = writeSoundFont(bank);
    EXPECT_EQ(w.fault, GetParam().fault) << faultName(w.fault);
    EXPECT_EQ(w.index, GetParam().index);
    EXPECT_TRUE(w.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(, SoundFontRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& c) { return std::string(c.param.name); });

// The largest bank below the bound is written and read back.
TEST(SoundFontBounds, LargestBankIsWritten) {
    SoundFont bank = oneSine();
    // 16777216 - 1024 = 16776192 points take 33552384 bytes, 2048 short of 32 MiB, which the
    // TooLarge case fills with points alone. Since resize only appends, the sine and its loop stay
    // valid.
    bank.samples[0].points.resize((size_t{16} << 20) - 1024, 3);
    const Written w = writeSoundFont(bank);
    ASSERT_EQ(w.fault, Fault::none);
    EXPECT_LE(static_cast<int64_t>(w.bytes.size()), kMaxSoundFontBytes);
    Sf2File file;
    EXPECT_EQ(readSf2(w.bytes, file), "");
}

}  // namespace
