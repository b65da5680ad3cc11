// The wave registry: definitions from the common section, their padding,
// lookups by number, re-definition, unregistered numbers and the limits of
// the registry.
#include "zmd/wave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/alloc.h"
#include "frame/driver.h"
#include "frame/fatal.h"
#include "support/convert.h"
#include "support/zmd_builder.h"

namespace {

struct WaveDef {
    uint16_t number = 10;
    std::vector<uint8_t> samples = {0x00, 0x10, 0xFF, 0xF0, 0x12, 0x34, 0x80, 0x00};
    uint8_t loopType = 1;
    std::string comment = "saw";
};

// Where the definition behind the first command byte of the common section
// starts; the same for every image with no tracks.
int64_t firstDefinitionPosition() {
    ZmdBuilder probe;
    probe.common().bytes({0x1C}).label("def");
    probe.build();
    return probe.positionOf("def");
}

// A 0x1C command with its padding byte (0xEE) where the samples would start
// at an odd offset; the labels name the definition and its samples.
void addWave(ZmdStream& s, int64_t definitionPosition, const WaveDef& w, const std::string& name) {
    s.bytes({0x1C}).label(name).u16(w.number).u32(static_cast<uint32_t>(w.samples.size()));
    s.bytes({w.loopType}).bytes(std::vector<uint8_t>(16, 0x55));
    s.bytes({static_cast<uint8_t>(w.comment.size())}).text(w.comment);
    if ((definitionPosition + 24 + static_cast<int64_t>(w.comment.size())) % 2 != 0)
        s.bytes({0xEE});
    s.label(name + ".samples").bytes(w.samples);
}

TEST(WaveMemory, SamplesStartEvenAndTheLengthCountsThePadding) {
    int64_t position = firstDefinitionPosition();
    int padded = 0;
    for (const std::string& comment : {std::string("ab"), std::string("abc")}) {
        resetProcessState();
        WaveDef w;
        w.comment = comment;
        ZmdBuilder b;
        addWave(b.common(), position, w, "w");
        b.common().end();
        Zbuf z = zbufOf(b.build());
        int64_t samples = b.positionOf("w.samples");
        padded += samples != position + 24 + static_cast<int64_t>(comment.size());
        EXPECT_EQ(samples % 2, 0);
        EXPECT_EQ(defineWave(z, position), samples + 8 - position) << comment;
        EXPECT_EQ(waveData(10), samples);
        EXPECT_EQ(waveSampleCount(10), 4);
        EXPECT_EQ(waveLoopType(10), 1);
        EXPECT_EQ(readU16(z, waveData(10)), 0x0010);
        const WaveEntry& entry = waveMemory().entries[0];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.comment.bytes.data())), comment);
        EXPECT_EQ(allocationTable().entries.back().tag, "w_comment[0] wave");
        releaseWaveMemory();
        EXPECT_TRUE(waveMemory().entries[0].comment.bytes.empty());
    }
    EXPECT_EQ(padded, 1);
}

// Through the common section: the definitions are read in order, the section
// goes on behind each, and a number defined again answers with its last one.
TEST(WaveMemory, CommonSectionRegistersWavesAndARedefinitionWins) {
    ZmdBuilder b;
    int64_t position = firstDefinitionPosition();
    WaveDef first;
    WaveDef second;
    second.samples = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    second.loopType = 2;
    second.comment = "tri";
    WaveDef other;
    other.number = 11;
    other.samples = {0x7F, 0xFF, 0x00};  // an odd length: one whole sample
    addWave(b.common(), position, first, "a");
    b.common().label("next");
    b.build();
    int64_t next = b.positionOf("next") + 1;
    addWave(b.common(), next, second, "b");
    b.common().label("after");
    b.build();
    addWave(b.common(), b.positionOf("after") + 1, other, "c");
    b.common().bytes({0x08, 0x00, 0x78}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.out.find("makeCommon"), std::string::npos) << run.out;
    EXPECT_EQ(waveMemory().waveCount, 3);
    EXPECT_EQ(waveData(10), b.positionOf("b.samples"));
    EXPECT_EQ(waveSampleCount(10), 3);
    EXPECT_EQ(waveLoopType(10), 2);
    EXPECT_EQ(waveData(11), b.positionOf("c.samples"));
    EXPECT_EQ(waveSampleCount(11), 1);
    // The tempo behind the last definition was read.
    EXPECT_EQ(metaEvents(run.track(0), 0x51).size(), 2u);
}

TEST(WaveMemory, UnregisteredNumbersGiveNothingAndCheckWaveEndsTheRun) {
    resetProcessState();
    for (int32_t number : {0, 8, 12, 0x7FFF, 0x8000, 0x8007, -1}) {
        EXPECT_EQ(waveData(number), kNoPosition) << number;
        EXPECT_EQ(waveSampleCount(number), 0) << number;
        EXPECT_EQ(waveLoopType(number), 0) << number;
        try {
            checkWave(number);
            ADD_FAILURE() << "no failure for " << number;
        } catch (const FatalError& failure) {
            EXPECT_EQ(failure.status, 9);
            // "未登録の波形no.%dを使おうとしました。\n"
            std::string expected =
                "\x96\xA2\x93o\x98^\x82\xCC\x94g\x8C`no." + std::to_string(number) +
                "\x82\xF0\x8Eg\x82\xA8\x82\xA4\x82\xC6\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
                "B\n";
            EXPECT_EQ(failure.message, expected);
        }
    }
}

TEST(WaveMemory, DefinitionsBeyondTheRegistryAreSteppedOver) {
    // Number 0x8000 has no index; 255 entries hold numbers 0..254, the 256th
    // definition (number 300) finds no entry. Both are read past.
    ZmdBuilder b;
    ZmdStream& s = b.common();
    auto define = [&](uint16_t number) {
        s.bytes({0x1C}).u16(number).u32(2).bytes({0x00}).bytes(std::vector<uint8_t>(16, 0));
        s.bytes({0x00, 0xEE});  // no comment; the padding byte
        s.label("w" + std::to_string(number)).bytes({0x00, 0x00});
    };
    int64_t position = firstDefinitionPosition();
    // Every definition below is 28 bytes with its command byte, so each one
    // starts at an odd offset and needs its padding byte.
    ASSERT_EQ(position % 2, 1);
    define(0x8000);
    for (uint16_t number = 0; number < 255; ++number) define(number);
    define(300);
    s.bytes({0x08, 0x00, 0x78}).end();
    std::vector<uint8_t> image = b.build();
    ASSERT_EQ(b.positionOf("w0") % 2, 0);
    ConversionRun run = convertInProcess(image);
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(waveMemory().waveCount, 255);
    EXPECT_EQ(waveData(254), b.positionOf("w254"));
    EXPECT_EQ(waveData(300), kNoPosition);
    EXPECT_EQ(waveData(0x8000), kNoPosition);
    EXPECT_EQ(metaEvents(run.track(0), 0x51).size(), 2u);
}

TEST(WaveMemory, SamplesOrCommentPastTheImageAreRefused) {
    struct Case {
        const char* name;
        uint32_t length;
        uint8_t commentLength;
    };
    for (Case k : {Case{"samples", 0x1000, 0}, Case{"huge length", 0xFFFFFFF0u, 0},
                   Case{"comment", 2, 0xF0}}) {
        ZmdBuilder b;
        b.common().bytes({0x1C}).u16(9).u32(k.length).bytes({0x00}).bytes(
            std::vector<uint8_t>(16, 0));
        b.common().bytes({k.commentLength}).bytes({0x00, 0x00, 0x00}).end();
        ConversionRun run = convertInProcess(b.build());
        EXPECT_EQ(run.status, 13) << k.name << ": " << run.message;
    }
}

}  // namespace
