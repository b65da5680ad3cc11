// The track fader and the song fade through whole conversions: fade-out to
// the end of a track, fade-in to full level, version-2 speeds, the tracks
// that one fader command addresses, and the volume re-sent while the song
// fades.
#include "convert/track/fader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "engine/engine_support.h"

using namespace engine_test;
using namespace track_commands;

namespace {

// 0xD6 with a speed and a target.
Bytes fader(uint16_t device, uint16_t channel, uint16_t speed, uint8_t target) {
    return {kCmdTrackFader, hi(device), lo(device), hi(channel), lo(channel),
            0x05,           hi(speed),  lo(speed),  target};
}
// 0xD6 of this track with only a speed.
Bytes faderSpeed(uint16_t speed) {
    return {kCmdTrackFader, 0x7F, 0xFE, 0x00, 0x00, 0x01, hi(speed), lo(speed)};
}
constexpr uint16_t kTieGate = 0x0000;  // two-byte form 80 00

// The volume controller's values as "tick:value".
std::vector<std::string> volumes(const SmfTrack& track) {
    std::vector<std::string> out;
    for (const SmfEvent& e : channelEvents(track, 0xB0)) {
        if (e.bytes[1] == 7)
            out.push_back(std::to_string(e.tick) + ":" + std::to_string(e.bytes[2]));
    }
    return out;
}

ConversionRun runSong(ZmdBuilder& b, const std::vector<std::string>& switches = {}) {
    ConversionRun run = convertInProcess(b.build(), switches);
    EXPECT_EQ(run.smfError, "");
    return run;
}

// Speed 512 (2 per tick) from full level: the volume controller follows
// 100 x level >> 15 (repeats kept out by the cache); the 16385th step
// passes 0 and, with target 0, ends every faded track. The note with a gate
// is sent off; the tied note of the other track is released by the end of
// the song.
TEST(TrackFader, FadeOutWithTargetZeroEndsTheTrack) {
    ZmdBuilder b;
    b.track().bytes(cat({volume(100), fader(0xFFFF, 0, 512, 0), longNote(60, 20000, 20000)})).end();
    b.track({.channel = 1}).bytes(cat({volume(100), longNote(64, 20000, kTieGate)})).end();
    ConversionRun run = runSong(b);
    ASSERT_EQ(run.status, 0) << run.message;
    std::vector<std::string> cc = volumes(run.track(1));
    ASSERT_EQ(cc.size(), 101u);  // 100, 99, ..., 0
    EXPECT_EQ(cc[0], "0:100");
    EXPECT_EQ(cc[1], "0:99");
    EXPECT_EQ(cc[2], "163:98");
    EXPECT_EQ(cc[100], "16220:0");
    EXPECT_EQ(volumes(run.track(2)), volumes(run.track(1)));
    EXPECT_EQ(noteLines(run.track(1)),
              (std::vector<std::string>{"0: 90 3C 64", "16384: 90 3C 00"}));
    EXPECT_EQ(noteLines(run.track(2)),
              (std::vector<std::string>{"0: 91 40 64", "16385: 91 40 00"}));
    EXPECT_EQ(endOfTrackTick(run.track(1)), 16385);
    EXPECT_EQ(endOfTrackTick(run.track(2)), 16385);
}

// Speed 256, level 0x40 and target 0x80 in one command: the target above the
// level makes it a fade-in from 0x4000 by 1 per tick, which stops at full
// level; a later volume goes out unscaled.
TEST(TrackFader, TargetAboveTheLevelFadesIn) {
    ZmdBuilder b;
    b.track()
        .bytes(cat({volume(100),
                    {kCmdTrackFader, 0x7F, 0xFE, 0x00, 0x00, 0x07, 0x01, 0x00, 0x40, 0x80},
                    longRest(20000),
                    volume(60)}))
        .end();
    ConversionRun run = runSong(b);
    ASSERT_EQ(run.status, 0) << run.message;
    std::vector<std::string> cc = volumes(run.track(1));
    ASSERT_EQ(cc.size(), 53u);  // 100, 50, 51, ..., 100, 60
    EXPECT_EQ(cc[0], "0:100");
    EXPECT_EQ(cc[1], "0:50");
    EXPECT_EQ(cc[2], "327:51");
    EXPECT_EQ(cc[51], "16383:100");
    EXPECT_EQ(cc[52], "20000:60");
}

// Version-2 mode doubles the speed word: 256 moves as 512 does in
// version-3 mode. A doubled speed past 16 bits is held at 0x7FFF. A level
// that reaches 0 with the initial target 0x80 does not end the track: it
// ends after its rest (the end command at 400).
TEST(TrackFader, VersionTwoDoublesTheSpeed) {
    struct Row {
        uint16_t v2Speed;
        uint16_t v3Speed;
        std::vector<std::string> start;
        std::string last;
    } rows[] = {
        {256, 512, {"0:100", "0:99", "163:98"}, "327:97"},
        {0x4000, 0x7FFF, {"0:100", "0:99", "2:98"}, "255:0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.v2Speed);
        std::vector<std::string> results[2];
        int64_t ends[2] = {};
        for (int v = 0; v < 2; ++v) {
            ZmdBuilder b;
            b.track()
                .bytes(cat(
                    {volume(100), faderSpeed(v == 0 ? row.v2Speed : row.v3Speed), longRest(400)}))
                .end();
            ConversionRun run = runSong(b, {v == 0 ? "-v2" : "-v3"});
            ASSERT_EQ(run.status, 0) << run.message;
            results[v] = volumes(run.track(1));
            ends[v] = endOfTrackTick(run.track(1));
        }
        EXPECT_EQ(results[0], results[1]);
        ASSERT_GE(results[0].size(), row.start.size());
        EXPECT_EQ(std::vector<std::string>(results[0].begin(), results[0].begin() + 3), row.start);
        EXPECT_EQ(results[0].back(), row.last);
        EXPECT_EQ(ends[0], 401);
    }
}

// The tracks one 0xD6 in track 1 addresses. Tracks 1 and 2 are on port A
// (channels 0 and 1), track 3 on port B, track 4 on device 2, channel 5.
TEST(TrackFader, DeviceAndChannelAddressTheTracks) {
    struct Row {
        uint16_t device;
        uint16_t channel;
        std::set<size_t> faded;
    } rows[] = {
        {0x7FFE, 0xFFFF, {1, 2, 3, 4}},
        {0x7FFE, 0, {1}},
        {0x7FFF, 3, {3}},
        {0x7FFF, 0, {}},  // the conductor has no fader
        {0x7FFF, 9, {}},  // no such track
        {0xFFFF, 0, {1, 2, 3, 4}},
        {5, 0xFFFF, {1, 2}},  // the port of this track; the device is not used
        {2, 5, {4}},
        {2, 6, {}},
        {0x8000, 0, {}},  // a negative device matches no port setting
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.device) + "/" + std::to_string(row.channel));
        ZmdBuilder b;
        b.track({.portWord = 0x8000, .channel = 0})
            .bytes(cat({fader(row.device, row.channel, 0x7F00, 0x80), volume(100), longRest(4)}))
            .end();
        b.track({.portWord = 0x8000, .channel = 1}).bytes(cat({volume(100), longRest(4)})).end();
        b.track({.portWord = 0x8001, .channel = 0}).bytes(cat({volume(100), longRest(4)})).end();
        b.track({.portWord = 0x0002, .channel = 5}).bytes(cat({volume(100), longRest(4)})).end();
        ConversionRun run = runSong(b);
        ASSERT_EQ(run.status, 0) << run.message;
        std::set<size_t> faded;
        for (size_t t = 1; t <= 4; ++t) {
            if (volumes(run.track(t)).size() > 1) faded.insert(t);
        }
        EXPECT_EQ(faded, row.faded);
    }
}

// While the song fades (started by the loop expansion at tick 10, the level
// falling by 100 per tick), every track re-sends its volume in each tick,
// scaled by its own fader level and the song level; a track without a
// volume sends none.
TEST(SongFade, VolumesAreSentAgainWithTheSongLevel) {
    const Bytes loop = {kCmdDebug, 0x01, 0x00, kRestByte, 10, 1, kCmdLoop, 0, 0, 0, 0};
    ZmdBuilder b;
    b.track().bytes(cat({volume(100), loop})).end();
    b.track({.channel = 1})
        .bytes(cat({{kCmdTrackFader, 0x7F, 0xFE, 0x00, 0x00, 0x02, 0x40}, volume(100), loop}))
        .end();
    b.track({.channel = 2}).bytes(loop).end();
    ConversionRun run = runSong(b, {"-l1", "-f100"});
    ASSERT_EQ(run.status, 0) << run.message;
    std::vector<std::string> full = volumes(run.track(1));
    ASSERT_EQ(full.size(), 101u);
    EXPECT_EQ(std::vector<std::string>(full.begin(), full.begin() + 4),
              (std::vector<std::string>{"0:100", "11:99", "14:98", "17:97"}));
    EXPECT_EQ(full.back(), "335:0");
    std::vector<std::string> half = volumes(run.track(2));
    ASSERT_EQ(half.size(), 51u);
    EXPECT_EQ(std::vector<std::string>(half.begin(), half.begin() + 3),
              (std::vector<std::string>{"0:50", "11:49", "17:48"}));
    EXPECT_EQ(volumes(run.track(3)), std::vector<std::string>{});
    EXPECT_EQ(endOfTrackTick(run.track(1)), 338);
}

}  // namespace

// A track that only waits through a long note or rest still takes part in
// a fade that starts in the middle of it: a fader that another track gives
// it, or the song fade that another track's loop end starts. Its volumes
// follow those of the track that started the fade, tick for tick.
TEST(TrackFader, AFadeStartedDuringALongWaitReachesIt) {
    auto loopOf = [](const Bytes& body) {
        return cat({{kCmdDebug, 0x01, 0x00}, body, {kCmdLoop, 0, 0, 0, 0}});
    };
    struct Row {
        const char* what;
        Bytes starter;
        Bytes waiting;
        std::vector<std::string> switches;
        std::string secondVolume;
    } rows[] = {
        {"fader of every track",
         cat({volume(100), longRest(100), fader(0xFFFF, 0, 512, 0), longNote(60, 20000, 20000)}),
         cat({volume(100), longNote(64, 30000, 30000)}),
         {},
         "100:99"},
        {"song fade",
         cat({volume(100), loopOf(longNote(60, 150, 150))}),
         cat({volume(100), loopOf(longRest(100))}),
         {"-l1", "-f100"},
         "151:99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ZmdBuilder b;
        b.track().bytes(row.starter).end();
        b.track({.channel = 1}).bytes(row.waiting).end();
        ConversionRun run = runSong(b, row.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        std::vector<std::string> waited = volumes(run.track(2));
        ASSERT_GT(waited.size(), 50u);
        EXPECT_EQ(waited[1], row.secondVolume);
        EXPECT_EQ(waited, volumes(run.track(1)));
    }
}

// Two tracks on one channel that wait through the song fade with other
// volumes: in every tick each sends its own, as the other's stands in the
// channel's controller cache. (Near 0 the values can meet, and the cache
// then drops one; the ticks looked at end while the softer is at 2.)
TEST(SongFade, TracksSharingAChannelSendTheirVolumesInEveryTick) {
    auto loopOf = [](const Bytes& body) {
        return cat({{kCmdDebug, 0x01, 0x00}, body, {kCmdLoop, 0, 0, 0, 0}});
    };
    ZmdBuilder b;
    b.track({.channel = 3}).bytes(cat({volume(100), loopOf(longNote(60, 150, 150))})).end();
    b.track({.channel = 3}).bytes(cat({volume(50), loopOf(longRest(100))})).end();
    ConversionRun run = runSong(b, {"-l1", "-f100"});
    ASSERT_EQ(run.status, 0) << run.message;
    auto volumeTicks = [&](int t, int least) {
        std::set<int64_t> ticks;
        for (const SmfEvent& e : channelEvents(run.track(t), 0xB0)) {
            if (e.bytes[1] == 7 && e.bytes[2] >= least && e.tick > 0) ticks.insert(e.tick);
        }
        return ticks;
    };
    std::set<int64_t> fading = volumeTicks(2, 2);
    ASSERT_FALSE(fading.empty());
    int64_t first = *fading.begin();
    int64_t last = *fading.rbegin();
    ASSERT_GT(last - first, 150);
    for (int t = 1; t <= 2; ++t) {
        std::set<int64_t> sent = volumeTicks(t, 0);
        for (int64_t tick = first; tick <= last; ++tick)
            EXPECT_EQ(sent.count(tick), 1u) << t << " " << tick;
    }
}
