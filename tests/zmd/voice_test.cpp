// The FM voice records of the common section (command 0x18): each field from
// its bits, the operators in the chip's register order, a voice defined again
// replacing the earlier one, hostile records, and every voice of the real
// songs against the definition its source gives.
#include "zmd/voice.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"
#include "tovo/tovo.h"

namespace {

namespace fs = std::filesystem;

// The source's operator lines 1..4 (M1, C1, M2, C2) in the record's groups.
constexpr int kGroupOfLine[4] = {0, 2, 1, 3};

// A voice with a different value in every field the record holds, each
// operator line different from the others.
ZmdVoiceRecord distinctVoice() {
    ZmdVoiceRecord v;
    v.number = 0x0102;
    v.unknown = 0;
    // Numbers stay inside the field widths, so a packed field can't spill into its neighbour: FB 5
    // sits above the three bits of CON, and 5 * 8 + 4 gives 44.
    v.af = 5 * 8 + 4;  // FB 5, CON 4
    v.pan = 2;
    v.om = 11;
    v.wf = 3;
    v.sy = 1;
    v.lfrq = 200;
    v.pmd = 100;
    v.amd = 27;
    v.pms = 6;
    v.ams = 2;
    for (int k = 0; k < 4; ++k) {
        ZmdVoiceOperator& o = v.operators[static_cast<size_t>(k)];
        // Line k = 3 puts dt1 at 7, mul at 15 and ks at 3, the tops of their widths, so k can't
        // run further without overflowing a field. Most fields move with k, which makes a swapped
        // pair of operator lines show up as a mismatch.
        o = {.ar = static_cast<uint8_t>(31 - k),
             .d1r = static_cast<uint8_t>(20 + k),
             .d2r = static_cast<uint8_t>(10 + k),
             .rr = static_cast<uint8_t>(4 + k),
             .d1l = static_cast<uint8_t>(8 + k),
             .tl = static_cast<uint8_t>(100 + k),
             .ks = static_cast<uint8_t>(k),
             .mul = static_cast<uint8_t>(12 + k),
             .dt1 = static_cast<uint8_t>(4 + k),
             .dt2 = static_cast<uint8_t>(3 - k),
             .ame = static_cast<uint8_t>(k % 2)};
    }
    v.name = "Bell \x8B\xC8";
    return v;
}

FmOperator expectedOperator(const ZmdVoiceOperator& o) {
    // Designated initializers must follow the member order of FmOperator, which differs from that
    // of ZmdVoiceOperator. Matching by name keeps the two orders from being mixed up; only ame
    // changes its name, to amsEn.
    return FmOperator{.dt1 = o.dt1,
                      .mul = o.mul,
                      .tl = o.tl,
                      .ks = o.ks,
                      .ar = o.ar,
                      .amsEn = o.ame,
                      .d1r = o.d1r,
                      .dt2 = o.dt2,
                      .d2r = o.d2r,
                      .d1l = o.d1l,
                      .rr = o.rr};
}

// The voice a reader must give for the record's fields, the name all spaces.
FmVoice expectedVoice(const ZmdVoiceRecord& r) {
    FmVoice v;
    v.number = r.number;
    v.unknown = r.unknown;
    v.lfrq = r.lfrq;
    v.pmd = r.pmd;
    v.amd = r.amd;
    v.sy = r.sy;
    v.om = r.om;
    v.wf = r.wf;
    // Pan takes the top two bits and af the six below: pan 2 with af 44 gives 0x80 | 0x2C = 0xAC.
    v.connection = static_cast<uint8_t>(r.pan << 6 | r.af);
    // pms goes in the high half and ams in the low bits, so 6 and 2 give 0x62.
    v.pmsAms = static_cast<uint8_t>(r.pms << 4 | r.ams);
    // The record keeps the source's line order while FmVoice wants the register order, so the
    // second line lands in group 2 and the third in group 1; the first and last stay in place.
    for (int line = 0; line < 4; ++line)
        v.operators[static_cast<size_t>(kGroupOfLine[line])] =
            expectedOperator(r.operators[static_cast<size_t>(line)]);
    // r.name is not consulted, so this expectation fits only records whose name was left unset.
    v.name.fill(' ');
    return v;
}

// The callback writes the whole common section, including its end command. Nothing is appended
// here, which lets a case leave the end out or cut a record short on purpose.
std::vector<uint8_t> songWithVoices(const std::function<void(ZmdStream&)>& section) {
    ZmdBuilder b;
    b.header.tempo = 0xFFFF;
    section(b.common());
    return b.build();
}

TEST(FmVoiceRecord, EveryFieldComesFromItsBitsAndTheOperatorsInRegisterOrder) {
    const ZmdVoiceRecord given = distinctVoice();
    CommonRun run = runMakeCommon(songWithVoices([&](ZmdStream& s) {
        // The tempo command behind the voice is a probe: it is read correctly only if the reader
        // stepped over exactly one record. Its value 0x78 is 120, and 60000000 / 120 = 500000 =
        // 0x07A120, the three data bytes of the tempo event expected below.
        s.voice(given).bytes({0x08, 0x00, 0x78}).end();
    }));
    ASSERT_EQ(run.c.voices.voices.size(), 1u);
    const FmVoice& v = run.c.voices.voices[0];
    EXPECT_EQ(v.number, 0x0102);
    EXPECT_EQ(v.lfrq, 200);
    EXPECT_EQ(v.pmd, 100);
    EXPECT_EQ(v.amd, 27);
    EXPECT_EQ(v.sy, 1);
    EXPECT_EQ(v.om, 11);
    EXPECT_EQ(v.wf, 3);
    // The packed byte is checked first, then the accessors that take it apart, so an error in
    // storing can be told from one in unpacking.
    EXPECT_EQ(v.connection, 0x80 | 5 << 3 | 4);
    EXPECT_EQ(v.pan(), 2);
    EXPECT_EQ(v.fb(), 5);
    EXPECT_EQ(v.con(), 4);
    EXPECT_EQ(v.pms(), 6);
    EXPECT_EQ(v.ams(), 2);
    for (int line = 0; line < 4; ++line) {
        EXPECT_EQ(v.operators[static_cast<size_t>(kGroupOfLine[line])],
                  expectedOperator(given.operators[static_cast<size_t>(line)]))
            << "source operator line " << line + 1;
    }
    // The stored name is a fixed field filled up with spaces; the shown name drops that filling
    // but keeps the space inside. The comparison is byte for byte, with no character conversion.
    const std::vector<uint8_t> name = shownVoiceName(v);
    EXPECT_EQ(std::string(name.begin(), name.end()), "Bell \x8B\xC8");
    // The record stands between the commands without a trace in the conductor.
    EXPECT_EQ(run.events, std::vector<std::string>{"0: FF 51 03 07 A1 20"});
    EXPECT_EQ(run.out, "");
}

TEST(FmVoiceRecord, AVoiceDefinedAgainReplacesTheEarlierInItsPlace) {
    ZmdVoiceRecord first;
    first.number = 9;
    first.af = 1;
    ZmdVoiceRecord other;
    other.number = 3;
    // The copy keeps number 9, which is what makes it a redefinition; only af and one TL differ,
    // so those two tell which definition survived.
    ZmdVoiceRecord again = first;
    again.af = 7 * 8 + 2;
    again.operators[0].tl = 77;
    CommonRun run = runMakeCommon(
        songWithVoices([&](ZmdStream& s) { s.voice(first).voice(other).voice(again).end(); }));
    const FmVoices& set = run.c.voices;
    // records counts every definition read, while voices holds one entry per number: 9, 3, 9 gives
    // 3 records but 2 voices.
    EXPECT_EQ(set.records, 3);
    ASSERT_EQ(set.voices.size(), 2u);
    // Number 9 keeps the first position although its contents now come from the third record.
    EXPECT_EQ(set.voices[0].number, 9);
    EXPECT_EQ(set.voices[0].con(), 2);
    EXPECT_EQ(set.voices[0].fb(), 7);
    EXPECT_EQ(set.voices[0].operators[0].tl, 77);
    EXPECT_EQ(set.voices[1].number, 3);
    ASSERT_NE(findFmVoice(set, 9), nullptr);
    EXPECT_EQ(findFmVoice(set, 9)->operators[0].tl, 77);
    EXPECT_EQ(findFmVoice(set, 4), nullptr);
}

TEST(FmVoiceRecord, HostileRecordsGiveAResultOrAClearStatus) {
    struct Case {
        const char* name;
        std::function<void(ZmdStream&)> section;
        int32_t status;
        size_t voices;    // with status 0
        int32_t records;  // with status 0
    };
    const std::vector<uint8_t> allOnes(kFmVoiceRecordSize, 0xFF);
    const Case cases[] = {
        {"255 voices",
         [](ZmdStream& s) {
             for (int n = 0; n < 255; ++n) {
                 ZmdVoiceRecord v;
                 // Multiplying by 257 repeats n in both bytes of the number, so 1 becomes 0x0101
                 // and 254 becomes 0xFEFE. All 255 numbers differ and both bytes are exercised.
                 v.number = static_cast<uint16_t>(n * 257);
                 s.voice(v);
             }
             s.end();
         },
         0, 255, 255},
        {"every byte at its top",
         [&](ZmdStream& s) { s.bytes({0x18}).bytes(allOnes).bytes({0x18}).bytes(allOnes).end(); },
         0, 1, 2},
        {"every byte zero",
         [](ZmdStream& s) {
             s.bytes({0x18}).bytes(std::vector<uint8_t>(kFmVoiceRecordSize, 0)).end();
         },
         0, 1, 1},
        {"one voice defined 1000 times",
         [](ZmdStream& s) {
             for (int n = 0; n < 1000; ++n) s.voice(ZmdVoiceRecord{});
             s.end();
         },
         0, 1, 1000},
        {"record cut by the file end",
         [](ZmdStream& s) { s.bytes({0x18}).bytes(std::vector<uint8_t>(30, 0x01)); }, 13, 0, 0},
        // The four guard bytes behind the file would complete it.
        {"record short of its last four bytes",
         [](ZmdStream& s) {
             s.bytes({0x18}).bytes(std::vector<uint8_t>(kFmVoiceRecordSize - 4, 0x01));
         },
         13, 0, 0},
        // The guard bytes behind the file end the section.
        {"record ending the file without the end command",
         [](ZmdStream& s) { s.voice(ZmdVoiceRecord{}); }, 0, 1, 1},
    };
    for (const Case& k : cases) {
        const std::vector<uint8_t> image = songWithVoices(k.section);
        // The full conversion decides the status and shows that the resulting SMF can be read; the
        // voice set is then inspected through a separate run of the common section alone.
        ConversionRun whole = convertInProcess(image);
        EXPECT_EQ(whole.status, k.status) << k.name << ": " << whole.message;
        if (k.status != 0) {
            EXPECT_NE(whole.message.find("outside the loaded image"), std::string::npos)
                << k.name << ": " << whole.message;
            // A refused image has no voice set to compare, so the two counts of such a case are
            // not used.
            continue;
        }
        EXPECT_EQ(whole.smfError, "") << k.name;
        CommonRun run = runMakeCommon(image);
        EXPECT_EQ(run.c.voices.voices.size(), k.voices) << k.name;
        EXPECT_EQ(run.c.voices.records, k.records) << k.name;
    }
    // The fields of a record of 0xFF bytes are their widths' tops.
    CommonRun top =
        runMakeCommon(songWithVoices([&](ZmdStream& s) { s.bytes({0x18}).bytes(allOnes).end(); }));
    ASSERT_EQ(top.c.voices.voices.size(), 1u);
    const FmVoice& v = top.c.voices.voices[0];
    EXPECT_EQ(v.number, 0xFFFF);
    // The byte is 0xFF in the record, but only its low seven bits count, hence 127; in the same
    // way om keeps four bits and wf two.
    EXPECT_EQ(v.pmd, 127);
    EXPECT_EQ(v.om, 15);
    EXPECT_EQ(v.wf, 3);
    EXPECT_EQ(v.con(), 7);
    EXPECT_EQ(v.pms(), 7);
    EXPECT_EQ(v.ams(), 3);
    // The values stand in FmOperator's member order: dt1, mul, tl, ks, ar, amsEn, d1r, dt2, d2r,
    // d1l, rr.
    EXPECT_EQ(v.operators[3], (FmOperator{7, 15, 127, 3, 31, 1, 31, 3, 31, 15, 15}));
}

// Each voice the set holds is charged to the conversion's heap: a file of
// many distinct voices meets the memory limit (status 10) where the same
// number defined as often fits.
TEST(FmVoiceRecord, DistinctVoicesCountAgainstTheMemoryLimit) {
    // The count must stay at or below 65536, since numbers are 16 bits wide and would otherwise
    // wrap and repeat in the distinct song.
    constexpr int kRecords = 60000;
    auto song = [](bool distinct) {
        return songWithVoices([distinct](ZmdStream& s) {
            for (int n = 0; n < kRecords; ++n) {
                ZmdVoiceRecord v;
                // Both songs have the same number of records and differ only in this field, so a
                // different outcome comes from the voices held and not from the size of the file.
                v.number = static_cast<uint16_t>(distinct ? n : 7);
                s.voice(v);
            }
            s.end();
        });
    };
    tovo::Options options;
    // 4 MiB shared among 60000 voices leaves under 70 bytes for each. A change to the size of
    // FmVoice or to how the set grows may call for another limit or count here.
    options.limits.heap = 4 << 20;
    tovo::Result many = tovo::convert(song(true), options);
    EXPECT_EQ(many.status, 10) << many.err;
    EXPECT_TRUE(many.smf.empty());
    tovo::Result one = tovo::convert(song(false), options);
    EXPECT_EQ(one.status, 0) << one.err;
    // The distinct song is valid in itself; this shows that the lowered limit caused the refusal
    // above.
    EXPECT_EQ(tovo::convert(song(true)).status, 0) << "within the default limit";
}

// ---- the real songs against their sources ----

// One voice definition of a source: "(vN, ..." with its 57 numbers or
// "(@N ..." with its 47 or 48.
struct SourceVoice {
    bool full = false;  // the (v form
    std::vector<int> values;
};

// The voice definitions of a source in their order. Comments run from '/'
// to the end of the line.
std::vector<SourceVoice> sourceVoices(const fs::path& source) {
    std::ifstream file(source, std::ios::binary);
    // The lines are joined into one text because a definition may run over several lines before
    // its closing parenthesis. A line without '/' is taken whole, as find then gives npos.
    std::string text;
    std::string line;
    while (std::getline(file, line)) text += line.substr(0, line.find('/')) + "\n";
    std::vector<SourceVoice> voices;
    for (size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        // Other parentheses are passed over; the size check comes first so that a '(' ending the
        // text is not read past.
        if (at + 1 >= text.size() || (text[at + 1] != 'v' && text[at + 1] != '@')) continue;
        const size_t close = text.find(')', at);
        if (close == std::string::npos) break;
        SourceVoice voice;
        voice.full = text[at + 1] == 'v';
        std::string body = text.substr(at + 2, close - at - 2);
        // Everything but digits becomes a separator, so commas, line breaks and letters all split
        // numbers: "12,0\n4" yields 12, 0 and 4. A minus sign would be lost as well.
        for (char& c : body)
            if (!std::isdigit(static_cast<unsigned char>(c))) c = ' ';
        std::istringstream numbers(body);
        for (int n; numbers >> n;) voice.values.push_back(n);
        voices.push_back(voice);
    }
    return voices;
}

// What the compiler makes of a definition, in the builder's terms.
ZmdVoiceRecord recordOf(const SourceVoice& source, std::string& problem) {
    ZmdVoiceRecord r;
    const std::vector<int>& x = source.values;
    size_t operatorsAt = 0;
    if (source.full) {
        // The count is 13 leading numbers plus 4 operators of 11. problem must be empty on entry,
        // because any text in it makes the function return before the values are indexed.
        if (x.size() != 57) problem = "(v with " + std::to_string(x.size()) + " numbers";
        if (!problem.empty()) return r;
        r.af = static_cast<uint8_t>(x[2]);
        r.om = static_cast<uint8_t>(x[3]);
        r.wf = static_cast<uint8_t>(x[4]);
        r.sy = static_cast<uint8_t>(x[5]);
        r.lfrq = static_cast<uint8_t>(x[6]);
        r.pmd = static_cast<uint8_t>(x[7]);
        r.amd = static_cast<uint8_t>(x[8]);
        r.pms = static_cast<uint8_t>(x[9]);
        r.ams = static_cast<uint8_t>(x[10]);
        r.pan = static_cast<uint8_t>(x[11]);
        operatorsAt = 13;
    } else {
        // One number, 44 operator values and two more make 47; the optional 48th is om, which is
        // 15 when absent. Fields this form does not state keep the defaults of ZmdVoiceRecord.
        if (x.size() != 47 && x.size() != 48)
            problem = "(@ with " + std::to_string(x.size()) + " numbers";
        if (!problem.empty()) return r;
        r.af = static_cast<uint8_t>(x[46] * 8 + x[45]);  // AL, FB
        r.om = static_cast<uint8_t>(x.size() == 48 ? x[47] : 15);
        operatorsAt = 1;
    }
    // Sources count voices from 1 and records from 0, so the source's 1 is stored as 0. The
    // failure messages add the 1 back.
    r.number = static_cast<uint16_t>(x[0] - 1);
    for (size_t k = 0; k < 4; ++k) {
        // Each operator takes 11 values. For the last one, k = 3, the offset is 13 + 33 = 46 in
        // the full form, whose values end at index 56, and 1 + 33 = 34 in the short form, just
        // ahead of AL at 45.
        const int* o = &x[operatorsAt + 11 * k];
        auto u = [&](int i) { return static_cast<uint8_t>(o[i]); };
        // The operators stay in source line order here; expectedVoice does the regrouping.
        r.operators[k] = {.ar = u(0),
                          .d1r = u(1),
                          .d2r = u(2),
                          .rr = u(3),
                          .d1l = u(4),
                          .tl = u(5),
                          .ks = u(6),
                          .mul = u(7),
                          .dt1 = u(8),
                          .dt2 = u(9),
                          .ame = u(10)};
    }
    return r;
}

TEST(FmVoiceRecordRealSongs, EveryVoiceIsTheDefinitionOfItsSource) {
    const fs::path folder = TOVO_SHARED_ZMD_DIR;
    std::vector<fs::path> songs = realSongs(folder);
    if (songs.empty()) GTEST_SKIP() << whyNoRealSongs();
    std::map<std::string, size_t> voicesOf;
    int compared = 0;
    for (const fs::path& song : songs) {
        const std::string name = song.stem().string();
        fs::path source = song;
        source.replace_extension(".ZMS");
        if (!fs::exists(source)) continue;
        // The compiled file holds each number once, as its last definition.
        std::map<uint16_t, ZmdVoiceRecord> expected;
        for (const SourceVoice& definition : sourceVoices(source)) {
            std::string problem;
            ZmdVoiceRecord record = recordOf(definition, problem);
            ASSERT_EQ(problem, "") << name;
            // Assignment, unlike insert, overwrites an earlier entry, so the last definition of a
            // number is the one compared.
            expected[record.number] = record;
        }
        CommonRun run = runMakeCommon(readBinaryFile(song));
        const FmVoices& read = run.c.voices;
        voicesOf[name] = read.voices.size();
        // Equal sizes together with the lookup of each expected number below rule out extra voices
        // as well as absent ones.
        EXPECT_EQ(read.voices.size(), expected.size()) << name;
        for (const auto& [number, record] : expected) {
            const FmVoice* voice = findFmVoice(read, number);
            ASSERT_NE(voice, nullptr) << name << " @" << number + 1;
            EXPECT_EQ(*voice, expectedVoice(record)) << name << " @" << number + 1;
            ++compared;
        }
    }
    // These counts pin the test to known songs: operator[] gives 0 for a name that was not
    // recorded, so a nonzero count fails if its song or source is absent.
    EXPECT_EQ(voicesOf["OSB"], 13u);
    EXPECT_EQ(voicesOf["KPT032"], 10u);
    EXPECT_EQ(voicesOf["OPN"], 8u);
    EXPECT_EQ(voicesOf["VIP"], 200u);
    EXPECT_EQ(voicesOf["CEL00"], 0u);
    // The four songs with voices named above account for 13 + 10 + 8 + 200 = 231 of these; the
    // other 38 come from the remaining songs. Adding a song with voices to the folder changes this
    // total.
    EXPECT_EQ(compared, 269);
}

}  // namespace
