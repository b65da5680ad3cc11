// The wave registry: definitions from the common section, their padding,
// lookups by number, re-definition, unregistered numbers and the limits of
// the registry.
#include "zmd/wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "cli/driver.h"
#include "support/convert.h"
#include "support/zmd_builder.h"

namespace {

// The tempo events the common section wrote: the header's and the one behind
// the definitions, which shows the section was read past them.
long tempoEvents(const CommonRun& run) {
    return std::count_if(run.events.begin(), run.events.end(), [](const std::string& e) {
        return e.find(": FF 51") != std::string::npos;
    });
}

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
        AllocationTable memory;
        WaveMemory waves;
        WaveDef w;
        w.comment = comment;
        ZmdBuilder b;
        addWave(b.common(), position, w, "w");
        b.common().end();
        Zbuf z = zbufOf(b.build());
        int64_t samples = b.positionOf("w.samples");
        padded += samples != position + 24 + static_cast<int64_t>(comment.size());
        EXPECT_EQ(samples % 2, 0);
        EXPECT_EQ(defineWave(waves, memory, z, position), samples + 8 - position) << comment;
        EXPECT_EQ(waveData(waves, 10), samples);
        EXPECT_EQ(waveSampleCount(waves, 10), 4);
        EXPECT_EQ(waveLoopType(waves, 10), 1);
        EXPECT_EQ(readU16(z, waveData(waves, 10)), 0x0010);
        const WaveEntry& entry = waves.entries[0];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.comment.bytes.data())), comment);
        // The comment is the one block the definition charges to the song's
        // memory, and its release gives the bytes back.
        ASSERT_EQ(memory.entries.size(), 1u);
        EXPECT_EQ(static_cast<size_t>(memory.entries[0].size), entry.comment.bytes.size());
        const int64_t charged = memory.heapBytes;
        EXPECT_GE(charged, static_cast<int64_t>(comment.size()));
        releaseWaveMemory(waves);
        EXPECT_TRUE(waves.entries[0].comment.bytes.empty());
        EXPECT_EQ(memory.heapBytes, charged - static_cast<int64_t>(comment.size() + 1));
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
    CommonRun run = runMakeCommon(b.build());
    EXPECT_EQ(run.out.find("makeCommon"), std::string::npos) << run.out;
    const WaveMemory& waves = run.c.waves;
    EXPECT_EQ(waves.waveCount, 3);
    EXPECT_EQ(waveData(waves, 10), b.positionOf("b.samples"));
    EXPECT_EQ(waveSampleCount(waves, 10), 3);
    EXPECT_EQ(waveLoopType(waves, 10), 2);
    EXPECT_EQ(waveData(waves, 11), b.positionOf("c.samples"));
    EXPECT_EQ(waveSampleCount(waves, 11), 1);
    // The tempo behind the last definition was read.
    EXPECT_EQ(tempoEvents(run), 2);
}

TEST(WaveMemory, UnregisteredNumbersGiveNothingAndCheckWaveEndsTheRun) {
    WaveMemory waves;
    for (int32_t number : {0, 8, 12, 0x7FFF, 0x8000, 0x8007, -1}) {
        EXPECT_EQ(waveData(waves, number), kNoPosition) << number;
        EXPECT_EQ(waveSampleCount(waves, number), 0) << number;
        EXPECT_EQ(waveLoopType(waves, number), 0) << number;
        try {
            checkWave(waves, number);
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
    CommonRun run = runMakeCommon(image);
    const WaveMemory& waves = run.c.waves;
    EXPECT_EQ(waves.waveCount, 255);
    EXPECT_EQ(waveData(waves, 254), b.positionOf("w254"));
    EXPECT_EQ(waveData(waves, 300), kNoPosition);
    EXPECT_EQ(waveData(waves, 0x8000), kNoPosition);
    EXPECT_EQ(tempoEvents(run), 2);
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
