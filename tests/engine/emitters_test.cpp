// The track-level emitters on a bare buffer: delta times, the pitch-bend sum
// and its per-channel cache, bank and program suppression, text events.
#include <gtest/gtest.h>

#include "convert/track/emitters.h"
#include "engine_support.h"
#include "smf/encode.h"
#include "support/convert.h"

using namespace engine_test;

namespace {

// Runs the emitters without a song or converter around them: a test sets fields of a bare track,
// calls an emitter and parses the bytes back into text lines. Each test gets a fresh buffer, write
// position, track, encoder state and bend cache. An emitter advances the position and the track's
// last event tick together, so a suppressed event must leave both alone.
class Emitters : public testing::Test {
  protected:
    void SetUp() override { buffer = trackedAlloc(scratchMemory(), 256, "test emitters"); }

    // Built anew for each call, so the channel byte follows a channelId changed between calls.
    TrackEvents events(TrackedBlock& chunk, int32_t& at, TrackWork& work) {
        return TrackEvents{encoder, chunk, at, work.out, channelByte(work)};
    }

    std::vector<std::string> written() const {
        return formatEvents(parseEvents(buffer, 0, position).events);
    }

    TrackedBlock buffer;
    int32_t position = 0;
    TrackWork track;
    EncoderState encoder;
    BendCache bends;
};

// A sum of zero equals what the fresh cache holds, so neither bytes nor a delta are spent.
TEST_F(Emitters, ZeroBendWritesNothingAtFirst) {
    putPitchBend(events(buffer, position, track), bends, track, 5);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(track.out.lastEventTick, 0);
    EXPECT_EQ(track.lastBend, 0);
}

// slideOffset and the LFO value carry 16 fraction bits. The sum is clamped only for sending: 8000
// + 1366 goes out as 8191 while lastBend keeps 9366, and 40000 wraps to 40000 - 65536 = -25536.
TEST_F(Emitters, BendSumsItsComponentsAndClampsThem) {
    struct Row {
        int16_t base;
        int32_t slideOffset;
        int16_t legatoBend;
        int32_t lfoOffset;
        int8_t lfoTarget;
        int32_t sent;
        int16_t lastBend;
    } rows[] = {
        {100, 200 << 16, 300, 0, -1, 600, 600},
        {0, 0, 0, 64 << 16, 0, 683, 683},    // 1/64 semitones
        {0, 0, 0, -(1 << 16), 0, -10, -10},  // truncated toward zero
        {0, 0, 0, 50 << 16, 1, 50, 50},      // bend units
        {8000, 0, 1366, 0, -1, 8191, 9366},  // clamped, the sum kept
        {-8000, -(5000 << 16), 0, 0, -1, -8192, -13000},
        {8000, 30000 << 16, 2000, 0, -1, 8191, -25536},  // 40000 kept in 16 bits
    };
    int index = 0;
    for (const Row& row : rows) {
        // Makes the rows independent: a kept running status would drop the status byte at the
        // buffer's start, and a kept last tick would make the delta 0 instead of 7.
        bends = BendCache{};
        position = 0;
        track.out.lastEventTick = 0;
        track.out.runningStatus = 0;
        track.glide.slideOffset = row.slideOffset;
        track.legatoBend = row.legatoBend;
        track.pitchLfo.value = row.lfoOffset;
        track.pitchLfo.target = row.lfoTarget;
        track.bendBase = row.base;
        putPitchBend(events(buffer, position, track), bends, track, 7);
        EXPECT_EQ(track.lastBend, row.lastBend) << "row " << index;
        EXPECT_EQ(written(), std::vector<std::string>{bendLine(7, row.sent)}) << "row " << index;
        EXPECT_EQ(track.out.lastEventTick, 7);
        ++index;
    }
}

TEST_F(Emitters, TracksOnOneChannelShareTheBendCache) {
    TrackWork other;
    TrackedBlock otherBuffer = trackedAlloc(scratchMemory(), 64, "test emitters");
    int32_t otherPosition = 0;
    track.bendBase = 500;
    other.bendBase = 500;
    putPitchBend(events(buffer, position, track), bends, track, 3);
    putPitchBend(events(otherBuffer, otherPosition, other), bends, other, 3);
    EXPECT_EQ(otherPosition, 0);
    other.channelId = 1;  // another channel has its own entry
    putPitchBend(events(otherBuffer, otherPosition, other), bends, other, 4);
    // Tick 4 also shows that the suppressed bend at tick 3 left the last event tick at 0;
    // otherwise the delta would be 1.
    EXPECT_EQ(formatEvents(parseEvents(otherBuffer, 0, otherPosition).events),
              std::vector<std::string>{bendLine(4, 500, 1)});
}

TEST_F(Emitters, ProgramWithBankBitsSendsTheBankFirst) {
    // Bit 14 of 0x4005 comes out as value 1 of controller 0, the low bits as program 5. The plain
    // 5 that follows is sent although the program is unchanged.
    putProgram(events(buffer, position, track), track, 2, 0x4005);
    putProgram(events(buffer, position, track), track, 4, 5);
    EXPECT_EQ(written(),
              (std::vector<std::string>{"2: B0 00 01", "2: B0 20 00", "2: C0 05", "4: C0 05"}));
    EXPECT_EQ(track.lastProgram, 5);
}

TEST_F(Emitters, BankAlreadySetWritesNothingNotEvenTheProgram) {
    putBank(events(buffer, position, track), track, 0, 1, 0, false);
    putProgram(events(buffer, position, track), track, 0, 5);
    // Parsing from here starts counting at tick 0, which gives the right ticks only because the
    // setup events were at tick 0.
    int32_t before = position;
    putBank(events(buffer, position, track), track, 9, 1, 0, true);
    EXPECT_EQ(position, before);
    putBank(events(buffer, position, track), track, 9, 2, 0,
            true);  // a new bank re-sends the program
    EXPECT_EQ(formatEvents(parseEvents(buffer, before, position).events),
              (std::vector<std::string>{"9: B0 00 02", "9: B0 20 00", "9: C0 05"}));
}

TEST_F(Emitters, RepeatedControllerValueIsDroppedWithItsDelta) {
    putControl(events(buffer, position, track), 1, 7, 100);
    putControl(events(buffer, position, track), 2, 7, 100);
    // Had the dropped event moved this to 2, the next delta would be 1 and the last event would
    // read as tick 2.
    EXPECT_EQ(track.out.lastEventTick, 1);
    putControl(events(buffer, position, track), 3, 7, 90);
    EXPECT_EQ(written(), (std::vector<std::string>{"1: B0 07 64", "3: B0 07 5A"}));
}

TEST_F(Emitters, TextEndsAtItsFirstZeroAndMayBeEmpty) {
    EXPECT_EQ(putText(buffer, 0, 0, 1, ""), 4);
    // The explicit length 6 keeps the zero inside the string. The result counts the bytes written,
    // not the new position: delta, FF, type, length and two letters.
    EXPECT_EQ(putText(buffer, 4, 3, 5, std::string("la\0ter", 6)), 6);
    EXPECT_EQ(formatEvents(parseEvents(buffer, 0, 10).events),
              (std::vector<std::string>{"0: FF 01 00", "3: FF 05 02 6C 61"}));
}

}  // namespace
