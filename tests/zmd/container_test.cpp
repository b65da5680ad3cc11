/*
 * Tests the readers that take a ZMD image apart, from single references and step lengths up to the
 * whole track table. Images come from ZmdBuilder or are raw bytes, and zbufOf turns them into the
 * Zbuf that the readers work on. The container tests go through walk(), which reads the header,
 * passes its values to the song and then fills one TrackInfo and one TrackExtra per track. Broken
 * images must end in a FatalError with status 13. The last test runs the same steps on real song
 * files.
 */
#include "zmd/container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "cli/load.h"
#include "cli/switches.h"
#include "convert/options.h"
#include "convert/track/work.h"
#include "support/convert.h"
#include "support/real_songs.h"
#include "support/test_environment.h"
#include "support/zmd_builder.h"

namespace {

// Keeps the image together with everything read from it. The track data and text are stored as
// positions, so they only mean something next to this z, which the walk may also have changed by
// muting a track.
struct Walked {
    Zbuf z;
    ZmdHeader header;
    SongWork song;
    std::vector<TrackInfo> ti;
    std::vector<TrackExtra> tx;
    TrackTableResult result;
};

// Runs the reading steps in the order they depend on each other: the song is initialized before it
// takes header values, and the header must be read before the table can be found through it. A
// FatalError from any step passes through to the caller.
Walked walk(const std::vector<uint8_t>& file, int32_t currentPort = 0,
            const ChannelMask& mask = Options{}.channelMask) {
    Walked w;
    w.z = zbufOf(file);
    initSongWork(w.song);
    readZmdHeader(w.z, w.header);
    takeHeaderValues(w.header, w.song);
    w.result = walkTrackTable(w.z, w.header, currentPort, mask, w.ti, w.tx);
    return w;
}

class ZmdContainer : public ::testing::Test {};

}  // namespace

TEST(ZmdReaders, References) {
    std::vector<uint8_t> file(300, 0);
    // References are four bytes, high byte first, and count from the end of their own field.
    // Forward: 100 + 4 + 16 = 120. Backward: 200 + 4 - 32 = 172. The field at 50 is all zero,
    // which means no reference rather than a distance of zero.
    file[103] = 0x10;  // forward field at 100
    file[203] = 0x20;  // backward field at 200
    Zbuf z = zbufOf(file);
    EXPECT_EQ(resolveForward(z, 100), 120);
    EXPECT_EQ(resolveBackward(z, 200), 172);
    EXPECT_EQ(resolveForward(z, 50), kNoPosition);
    EXPECT_EQ(resolveBackward(z, 50), kNoPosition);
}

TEST(ZmdReaders, StepLengths) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint16_t value;
        int32_t used;
    };
    // A first byte below 0x80 is the value itself. Otherwise two bytes carry 15 bits, so 81 00
    // gives 256. The two extremes are special: 80 00 reads as 0x8000 and FF FF as 0xFFFF, both
    // with the top bit kept.
    const Case cases[] = {
        {{0x00}, 0, 1},
        {{0x7F}, 127, 1},
        {{0x80, 0x00}, 0x8000, 2},
        {{0x80, 0x01}, 1, 2},
        {{0x81, 0x00}, 256, 2},
        {{0xFF, 0xFE}, 0x7FFE, 2},
        {{0xFF, 0xFF}, 0xFFFF, 2},
    };
    for (const Case& c : cases) {
        // The 0x55 filler around the bytes would show up in the value if the reader took one byte
        // too many or started at the wrong place.
        std::vector<uint8_t> file(10, 0x55);
        std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + 4);
        Zbuf z = zbufOf(file);
        uint16_t value = 0;
        EXPECT_EQ(readStepLength(z, 4, value), c.used) << int(c.bytes[0]);
        EXPECT_EQ(value, c.value) << int(c.bytes[0]);
    }
}

TEST(ZmdReaders, TrackCounts) {
    // The stored word is the count minus one, taken as signed 16 bits and widened before the
    // addition. So 0xFFFF is -1 and gives 0, 0x7FFF gives 32768 without wrapping, and 0x8000 gives
    // -32767.
    const std::pair<uint16_t, int32_t> cases[] = {
        {0x0000, 1}, {0x0009, 10}, {0xFFFF, 0}, {0x7FFF, 32768}, {0x8000, -32767}};
    for (auto [word, count] : cases) {
        Zbuf z = zbufOf({static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
        EXPECT_EQ(trackCountOf(z, 0), count) << word;
    }
}

TEST(ZmdReaders, BuilderReferencesLeadToTheirLabels) {
    ZmdBuilder b;
    b.track()
        .label("top")
        .bytes({0x3C, 48, 40})
        .refBackward("top")
        .refForward("tail")
        .bytes({1, 2})
        .label("tail")
        .end();
    Zbuf z = zbufOf(b.build());
    ZPos top = b.positionOf("top");
    // Three data bytes put the backward field at top + 3 and the forward field at top + 7. The
    // stored backward distance is therefore 7, and the forward one is 2 for the two bytes skipped
    // before "tail".
    EXPECT_EQ(resolveBackward(z, top + 3), top);
    EXPECT_EQ(resolveForward(z, top + 7), b.positionOf("tail"));
    EXPECT_EQ(readU8(z, b.positionOf("tail")), 0xFF);
}

TEST(ZmdHeaderRead, FillsHeaderAndSong) {
    ZmdBuilder b;
    b.header.version = 0x3A;
    b.header.timeSignature = 0x0304;
    b.header.keySignature = 0xFE01;
    b.header.wholeNoteTicks = 193;
    b.header.tempo = 0xFFFF;
    b.common().label("common").bytes({0x00}).end();
    b.patch(20, {0x00, 0x00, 0x00, 0xD6});
    b.patch(72, {1, 2, 3, 4, 5, 6});
    b.track().end();
    Zbuf z = zbufOf(b.build());
    ZmdHeader header;

    // The return value is the header's length, which is also where this file's track table starts.
    EXPECT_EQ(readZmdHeader(z, header), 80);

    EXPECT_EQ(header.versionByte, 0x3A);
    EXPECT_EQ(header.commonSection, b.positionOf("common"));
    EXPECT_EQ(header.trackTable, 80);
    EXPECT_EQ(header.ref16, kNoPosition);
    EXPECT_EQ(header.number20, 0xD6u);
    EXPECT_EQ(header.keySignature, 0xFE01);
    EXPECT_EQ(header.bytes72, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(header.timeSignature, 0x0304);
    EXPECT_EQ(header.wholeNoteTicks, 193);
    // The tempo word is read as signed, so 0xFFFF arrives as -1, while the key signature above
    // keeps its raw bits.
    EXPECT_EQ(header.tempo, -1);
}

TEST(ZmdHeaderRead, ShortFileIsRefused) {
    ZmdBuilder b;
    b.omitTrackTable();
    std::vector<uint8_t> file = b.build();
    // One byte short of the 80-byte header, the largest size that must still be refused. The
    // message has to name the actual size.
    file.resize(79);
    Zbuf z = zbufOf(file);
    ZmdHeader header;
    FatalError failure = failureOf([&] { readZmdHeader(z, header); });
    EXPECT_EQ(failure.status, 13);
    EXPECT_NE(failure.message.find("79"), std::string::npos);
}

TEST_F(ZmdContainer, WalkAdjustsPortsAndChannels) {
    ZmdBuilder b;
    b.track({.playState = 0x01, .noKeyOff = 1, .stepDivider = 2, .portWord = 0x8002, .channel = 5})
        .label("t0")
        .end();
    b.track({.portWord = 0xFFFF, .channel = 5}).end();
    b.track({.playState = 0xFF, .portWord = 0x7FFF, .channel = 9}).end();
    b.track({.portWord = 0x0000, .channel = 7}).end();
    b.track({.portWord = 0x8004, .channel = 3}).end();
    std::vector<uint8_t> file = b.build();

    Walked w = walk(file);
    ASSERT_EQ(w.result.trackCount, 5);
    EXPECT_EQ(w.result.disabledCount, 1);
    ASSERT_EQ(w.tx.size(), 5u);

    const TrackInfo& first = w.ti[0];
    EXPECT_EQ(first.playState, 0x01);
    EXPECT_EQ(first.noKeyOff, 1);
    EXPECT_EQ(first.stepDivider, 2);
    EXPECT_EQ(first.portWord, 0x8002);
    // A port word of 0x8000 to 0x8003 adds 16 channels per port: 2 * 16 + 5 = 37.
    EXPECT_EQ(first.channelId, 37);
    EXPECT_EQ(first.data, b.positionOf("t0"));
    // The first entry follows the two-byte count word at 80, and its reference to the extra record
    // lies 12 bytes into the entry.
    EXPECT_EQ(first.extraRef, 80 + 2 + 12);

    // 0xFFFF stands for the current port, which is 0 here, so the word is replaced by 0x8000
    // before the channel is worked out.
    EXPECT_EQ(w.ti[1].portWord, 0x8000);
    EXPECT_EQ(w.ti[1].channelId, 5);
    EXPECT_EQ(w.ti[2].portWord, 0x7FFF);
    EXPECT_EQ(w.ti[2].channelId, 9);
    EXPECT_EQ(w.ti[3].channelId, 7);
    EXPECT_EQ(w.ti[4].channelId, 3);  // not a MIDI port A..D: the word stands

    // The same file with current port 3 moves only the track that left its port open: 3 * 16 + 5 =
    // 53.
    Walked onPortD = walk(file, 3);
    EXPECT_EQ(onPortD.ti[1].portWord, 0x8003);
    EXPECT_EQ(onPortD.ti[1].channelId, 53);
}

TEST_F(ZmdContainer, WalkReadsTheExtraRecord) {
    ZmdBuilder b;
    b.track({.comment = std::string("<PATTERN>"), .extraValues = {1, 2, 0xFFFFFFFF}}).end();
    b.track().end();
    Walked w = walk(b.build());
    ASSERT_EQ(w.result.trackCount, 2);
    const TrackExtra& extra = w.tx[0];
    EXPECT_EQ(extra.value0, 1u);
    EXPECT_EQ(extra.value1, 2u);
    EXPECT_EQ(extra.value2, 0xFFFFFFFFu);
    ASSERT_NE(extra.text, kNoPosition);
    // The text position points at a four-byte length, with the characters right behind it.
    EXPECT_EQ(readU32(w.z, extra.text), 9u);
    EXPECT_EQ(readU8(w.z, extra.text + 4), '<');
    EXPECT_EQ(w.tx[1].text, kNoPosition);
}

TEST_F(ZmdContainer, TrackWithoutDataEndsAtOnce) {
    ZmdBuilder b;
    b.track({.noData = true});
    b.track().bytes({0x3C, 48, 40}).end();
    std::vector<uint8_t> file = b.build();
    Walked w = walk(file);
    // A missing data reference is not left as kNoPosition. It points at the guard behind the file,
    // whose 0xFF reads as an end code, so such a track can be played like any other.
    EXPECT_EQ(w.ti[0].data, static_cast<ZPos>(file.size()));
    EXPECT_EQ(readU8(w.z, w.ti[0].data), 0xFF);
}

TEST_F(ZmdContainer, TrackCountsZeroAndNone) {
    ZmdBuilder none;
    none.omitTrackTable();
    Walked w = walk(none.build());
    EXPECT_EQ(w.header.trackTable, kNoPosition);
    EXPECT_EQ(w.result.trackCount, 0);
    EXPECT_TRUE(w.ti.empty());

    ZmdBuilder empty;
    // 0xFFFF plus one is zero tracks: the table exists but is empty, unlike the file above that
    // has none.
    empty.countWord(0xFFFF);
    Walked w2 = walk(empty.build());
    EXPECT_EQ(w2.result.trackCount, 0);
    EXPECT_EQ(w2.result.disabledCount, 0);
}

TEST_F(ZmdContainer, MutedChannelEndsAtItsFirstCommand) {
    ZmdBuilder b;
    b.track({.portWord = 0x8002, .channel = 5}).label("muted").bytes({0x3C, 48, 40}).end();
    b.track({.portWord = 0x8000, .channel = 5}).label("kept").bytes({0x3C, 48, 40}).end();
    b.track({.portWord = 0x0000, .channel = 200}).label("outside").bytes({0x3C, 48, 40}).end();
    ChannelMask mask = Options{}.channelMask;
    // Channel 5 on port 2 has the id 37. The "kept" track has the same channel number on port 0,
    // so its id is 5 and the mask entry does not touch it.
    mask[37] = 0;
    mask[200 % 64] = 0;  // 200 itself lies outside the mask

    Walked w = walk(b.build(), 0, mask);
    // Muting writes an end code over the first byte of the track data in the image; the bytes
    // behind it stay as they were.
    EXPECT_EQ(readU8(w.z, b.positionOf("muted")), 0xFF);
    EXPECT_EQ(readU8(w.z, b.positionOf("muted") + 1), 48);
    EXPECT_EQ(readU8(w.z, b.positionOf("kept")), 0x3C);
    EXPECT_EQ(readU8(w.z, b.positionOf("outside")), 0x3C);
    EXPECT_EQ(w.ti[2].channelId, 200);
}

TEST_F(ZmdContainer, BrokenTablesAreRefused) {
    auto statusOf = [](const std::vector<uint8_t>& file) {
        return failureOf([&] { walk(file); }).status;
    };
    ZmdBuilder negative;
    negative.countWord(0x8000);
    EXPECT_EQ(statusOf(negative.build()), 13);
    ZmdBuilder minusTwo;
    minusTwo.countWord(0xFFFE);
    FatalError failure = failureOf([&] { walk(minusTwo.build()); });
    EXPECT_EQ(failure.status, 13);
    // 0xFFFE is -2 as a signed word, so the count is -1, and the message shows the count rather
    // than the stored word.
    EXPECT_NE(failure.message.find("(-1)"), std::string::npos);

    ZmdBuilder tooMany;  // a count far beyond the file
    tooMany.track().end();
    tooMany.countWord(0x7FFF);
    EXPECT_EQ(statusOf(tooMany.build()), 13);

    ZmdBuilder tableOutside;
    tableOutside.track().end();
    // The table reference at offset 12 now leads 65536 bytes ahead, far beyond this small file.
    tableOutside.patch(12, {0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(statusOf(tableOutside.build()), 13);

    ZmdBuilder dataOutside;
    dataOutside.track().end();
    // The data reference sits 8 bytes into the first table entry.
    dataOutside.patch(80 + 2 + 8, {0x7F, 0x00, 0x00, 0x00});
    EXPECT_EQ(statusOf(dataOutside.build()), 13);

    ZmdBuilder longComment;
    longComment.track({.comment = std::string("abc")}).end();
    std::vector<uint8_t> file = longComment.build();
    // The extra record follows the table and the common section's end code.
    const size_t lengthField = 80 + 2 + 16 + 1 + 12;
    // Checks that the computed offset really hits the low byte of the length of "abc" before it is
    // changed; if the builder's layout shifts, the test stops here instead of corrupting some
    // other byte.
    ASSERT_EQ(file[lengthField + 3], 3);
    file[lengthField + 3] = 200;
    EXPECT_EQ(statusOf(file), 13);
}

TEST(ZmdRealSongs, EveryShippedSongLoadsAndWalks) {
    const std::vector<std::filesystem::path> paths = realSongs(TOVO_SHARED_ZMD_DIR);
    if (paths.empty()) GTEST_SKIP() << whyNoRealSongs();
    int songs = 0;
    for (const std::filesystem::path& path : paths) {
        ++songs;
        const std::string name = path.filename().string();
        Walked w;
        ASSERT_EQ(loadFile(path.string(), w.z), 0) << name;
        initSongWork(w.song);
        readZmdHeader(w.z, w.header);
        takeHeaderValues(w.header, w.song);
        w.result = walkTrackTable(w.z, w.header, 0, Options{}.channelMask, w.ti, w.tx);
        for (const TrackInfo& info : w.ti) {
            // Track data has to start behind the 80-byte header and before the guard, so no track
            // in these songs may lack its data.
            EXPECT_GE(info.data, 80) << name;
            EXPECT_LT(info.data, w.z.fileSize) << name;
        }
        if (name == "VIP.ZMD") {
            EXPECT_EQ(w.header.trackTable, kNoPosition);
            EXPECT_EQ(w.result.trackCount, 0);
        } else if (name == "M3PAT.ZMD") {
            EXPECT_EQ(w.result.trackCount, 2);
            EXPECT_EQ(w.result.disabledCount, 1);
        } else if (name == "OLDPIC.ZMD") {
            ASSERT_EQ(w.result.trackCount, 10);
            EXPECT_EQ(w.song.tempo, 125);
            for (const TrackInfo& info : w.ti) EXPECT_EQ(info.portWord, 0x8000);
            EXPECT_EQ(w.ti[4].channelId, 4);
            EXPECT_EQ(w.ti[5].channelId, 9);
        }
    }
    // Catches an incomplete song directory, where the checks by file name above would silently not
    // run.
    EXPECT_EQ(songs, 22);
}
