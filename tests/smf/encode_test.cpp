// The encoders: variable-length numbers, running status across channels and
// ports, the controller cache with its exceptions, and the one failure.
#include "smf/encode.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "base/alloc.h"
#include "base/fatal.h"
#include "base/texts.h"
#include "smf/outbuf.h"
#include "smf/refusals.h"
#include "support/convert.h"
#include "support/smf_reader.h"

namespace {

// One track's write position and running status, as a converter keeps them.
struct TrackWriter {
    // Starts at 64 bytes; the encoders enlarge it when an event needs more room.
    TrackedBlock buf = trackedAlloc(scratchMemory(), 64, "test encode");
    int32_t pos = 0;
    uint8_t runningStatus = 0;
    // Holds the controller cache and the running status mode, so a new TrackWriter starts with
    // nothing remembered.
    EncoderState encoder;

    // Returns the bytes written, or 0 when the controller cache drops the event. The position
    // moves by that count only, and not at all if Code3 throws.
    int32_t code3(int32_t delta, uint8_t channelId, uint8_t status, uint8_t d1, uint8_t d2) {
        int32_t count = Code3(encoder, buf, pos, delta, runningStatus, channelId, status, d1, d2);
        pos += count;
        return count;
    }
    int32_t code2(int32_t delta, uint8_t channelId, uint8_t status, uint8_t data) {
        int32_t count = Code2(encoder, buf, pos, delta, runningStatus, channelId, status, data);
        pos += count;
        return count;
    }
    // A text meta event opened with CodeStatus, the rest written by hand.
    void metaText(int32_t delta, char letter) {
        // CodeStatus writes the delta time and the FF, and clears the running status. The loop
        // adds type 1 (text), length 1 and the letter, so 'A' at delta 0 gives 00 FF 01 01 41.
        pos += CodeStatus(buf, pos, delta, runningStatus, 0, 0xFF);
        for (uint8_t byte : {uint8_t{0x01}, uint8_t{0x01}, static_cast<uint8_t>(letter)}) {
            // Stored directly, without the growth the encoders provide, so the event must fit in
            // the space already there.
            buf.bytes[static_cast<size_t>(pos++)] = byte;
        }
    }
    // Parses the written bytes back, up to pos. A status that running status left out appears in
    // parentheses, as in "(90) 3E 64".
    std::vector<std::string> events() const {
        return formatEvents(parseEvents(buf, 0, pos).events, true);
    }
};

class SmfEncode : public ::testing::Test {};

struct VarLenCase {
    int32_t value;
    std::vector<uint8_t> bytes;
};

TEST_F(SmfEncode, VarLenTable) {
    // The rows sit on both sides of each change in length. Groups of seven bits go out highest
    // first, with the top bit set on all but the last: 0x80 is 1 * 128 + 0, hence 81 00.
    const VarLenCase cases[] = {
        {0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x7F}},
        {-200, {0x38}},  // the lowest seven bits
    };
    for (const VarLenCase& c : cases) {
        SCOPED_TRACE(c.value);
        TrackedBlock buf = trackedAlloc(scratchMemory(), 8, "test varlen");
        // Position 2 instead of 0 shows that writer and reader both honour the offset.
        int32_t count = putVarLen(buf, 2, c.value);
        ASSERT_EQ(count, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(buf.bytes.begin() + 2, buf.bytes.begin() + 2 + count),
                  c.bytes);
        EXPECT_EQ(varLenSize(c.value), count);
        // No case reads back as -5, so a value that getVarLen left untouched would fail.
        int32_t read = -5;
        EXPECT_EQ(getVarLen(buf, 2, read), count);
        // Negative values do not survive the trip: -200 is stored as 38 and read back as 56.
        EXPECT_EQ(read, c.value >= 0 ? c.value : (c.value & 0x7F));
    }
}

TEST_F(SmfEncode, VarLenBeyondFourGroupsEndsTheConversion) {
    TrackedBlock buf = trackedAlloc(scratchMemory(), 8, "test varlen");
    try {
        // Four groups of seven bits hold 28 bits, and this is 2^28, the first value that needs a
        // fifth.
        putVarLen(buf, 0, 0x10000000);
        FAIL() << "no failure";
    } catch (const FatalError& failure) {
        EXPECT_EQ(failure.status, 14);
        EXPECT_EQ(failure.message, formatText(texts::deltaTooLarge.ja, 0x10000000));
    }
}

TEST_F(SmfEncode, GetVarLenStopsAtFourBytesAndAtTheBufferEnd) {
    TrackedBlock buf = trackedAlloc(scratchMemory(), 6, "test varlen");
    // Every byte has the continuation bit, so only the limit of four bytes or the end of the
    // buffer can stop the reader.
    buf.bytes = {0x81, 0x82, 0x83, 0x84, 0x85, 0x86};
    int32_t value = 0;
    EXPECT_EQ(getVarLen(buf, 0, value), 4);
    EXPECT_EQ(value, 0x01 << 21 | 0x02 << 14 | 0x03 << 7 | 0x04);
    EXPECT_EQ(getVarLen(buf, 4, value), 2);  // continuation bit set at the last byte
    // A start at or before the edges of the buffer reads nothing and counts 0.
    EXPECT_EQ(getVarLen(buf, 6, value), 0);
    EXPECT_EQ(getVarLen(buf, -1, value), 0);
}

TEST_F(SmfEncode, RunningStatusLeavesOutTheRepeatedStatusUnlessSwitchS) {
    TrackWriter plain;
    plain.code3(0, 0, 0x90, 0x3C, 0x64);
    plain.code3(10, 0, 0x90, 0x3E, 0x64);
    EXPECT_EQ(plain.events(), (std::vector<std::string>{"0: 90 3C 64", "10: (90) 3E 64"}));

    TrackWriter always;
    // Mode FF writes every status, even a repeated one.
    setRunningStatusMode(always.encoder, 0xFF);
    always.code3(0, 0, 0x90, 0x3C, 0x64);
    always.code3(10, 0, 0x90, 0x3E, 0x64);
    EXPECT_EQ(always.events(), (std::vector<std::string>{"0: 90 3C 64", "10: 90 3E 64"}));
}

TEST_F(SmfEncode, ChannelIdSelectsStatusChannelAndRunningKey) {
    TrackWriter track;
    // The low four bits of the id pick the MIDI channel and the rest the port: 17 is 16 + 1, so
    // the status is 91. The running key uses the whole id, 0x90 + 17 = 0xA1 against 0x91 for id 1.
    track.code3(0, 17, 0x90, 0x3C, 0x64);  // port B, channel 2
    track.code3(0, 1, 0x90, 0x3C, 0x64);   // same status byte, other port: key differs
    track.code3(0, 1, 0x90, 0x3D, 0x64);
    track.code2(0, 1, 0xC0, 5);
    track.code2(0, 1, 0xC0, 6);
    EXPECT_EQ(track.events(),
              (std::vector<std::string>{"0: 91 3C 64", "0: 91 3C 64", "0: (91) 3D 64", "0: C1 05",
                                        "0: (C1) 06"}));
}

TEST_F(SmfEncode, KeysOf256AndMoreAlwaysCarryTheirStatus) {
    TrackWriter track;
    // 0xE0 + 40 = 0x108 does not fit the one byte of runningStatus, so a repeat can never be
    // recognised and must be written in full.
    track.code3(0, 40, 0xE0, 0x00, 0x40);  // key 0x108
    track.code3(5, 40, 0xE0, 0x10, 0x40);
    EXPECT_EQ(track.events(), (std::vector<std::string>{"0: E8 00 40", "5: E8 10 40"}));
}

TEST_F(SmfEncode, MetaEventEndsRunningStatus) {
    TrackWriter track;
    track.code3(0, 0, 0x90, 0x3C, 0x64);
    // A Standard MIDI File cancels running status at a meta event, so the next note has to carry
    // its 90 again although channel and status are unchanged.
    track.metaText(0, 'A');
    EXPECT_EQ(track.runningStatus, 0);
    track.code3(0, 0, 0x90, 0x3E, 0x64);
    EXPECT_EQ(track.events(),
              (std::vector<std::string>{"0: 90 3C 64", "0: FF 01 01 41", "0: 90 3E 64"}));
}

// secondWritten tells whether an identical repeat still reaches the track.
struct CacheCase {
    uint8_t controller;
    bool secondWritten;
};

TEST_F(SmfEncode, ControllerCacheDropsRepeatsExceptBankSelectAndAllSoundOff) {
    const CacheCase cases[] = {{7, false}, {10, false}, {0, true}, {32, true}, {120, true}};
    for (const CacheCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.controller));
        TrackWriter track;
        EXPECT_GT(track.code3(0, 3, 0xB0, c.controller, 100), 0);
        int32_t before = track.pos;
        // The delta differs from the first call to show that time plays no part in the comparison.
        // A return of 0 means the 7 ticks are not in the track either.
        int32_t second = track.code3(7, 3, 0xB0, c.controller, 100);
        EXPECT_EQ(second > 0, c.secondWritten);
        if (!c.secondWritten) {
            EXPECT_EQ(track.pos, before);  // not even the delta time
            EXPECT_EQ(track.events().size(), 1u);
        }
    }
}

TEST_F(SmfEncode, ControllerCacheKeepsOneCellPerChannelIdAndForgetsOnModeChange) {
    TrackWriter track;
    track.code3(0, 0, 0xB0, 7, 100);
    EXPECT_GT(track.code3(0, 16, 0xB0, 7, 100), 0);  // port B, same MIDI channel
    EXPECT_GT(track.code3(0, 1, 0xB0, 7, 100), 0);
    EXPECT_EQ(track.code3(0, 0, 0xB0, 7, 100), 0);
    EXPECT_GT(track.code3(0, 0, 0xB0, 7, 101), 0);
    // Setting the mode empties the cache, so the value 101 just sent, which would otherwise be
    // dropped, is written once more.
    setRunningStatusMode(track.encoder, 0xFE);
    EXPECT_GT(track.code3(0, 0, 0xB0, 7, 101), 0);
}

// Data entry applies to the parameter selected last, so an equal value after a new selection is
// not a repeat. Any selection therefore has to forget controllers 6 and 38, even one that is
// itself dropped.
TEST_F(SmfEncode, ParameterSelectionClearsTheDataEntryCells) {
    TrackWriter track;
    track.code3(0, 2, 0xB0, 101, 0);                // RPN MSB
    track.code3(0, 2, 0xB0, 100, 0);                // RPN LSB
    track.code3(0, 2, 0xB0, 6, 12);                 // data entry
    EXPECT_EQ(track.code3(0, 2, 0xB0, 100, 0), 0);  // dropped, yet clears data entry
    EXPECT_GT(track.code3(0, 2, 0xB0, 6, 12), 0);
    EXPECT_EQ(track.code3(0, 2, 0xB0, 6, 12), 0);
    track.code3(0, 2, 0xB0, 38, 1);
    EXPECT_GT(track.code3(0, 2, 0xB0, 98, 0x7F), 0);  // NRPN LSB
    EXPECT_GT(track.code3(0, 2, 0xB0, 38, 1), 0);
    // Nine calls leave seven events: the repeated RPN LSB and the third data entry are missing.
    EXPECT_EQ(track.events(), (std::vector<std::string>{
                                  "0: B2 65 00", "0: (B2) 64 00", "0: (B2) 06 0C", "0: (B2) 06 0C",
                                  "0: (B2) 26 01", "0: (B2) 62 7F", "0: (B2) 26 01"}));
}

TEST_F(SmfEncode, FirstDataByteAbove7FEndsTheConversion) {
    TrackWriter track;
    try {
        // This byte has its own message, which gives the value in decimal: 0x80 is 128.
        track.code3(0, 0, 0x90, 0x80, 0x40);
        FAIL() << "no failure";
    } catch (const FatalError& failure) {
        EXPECT_EQ(failure.status, tovo::Status::invalidData);
        EXPECT_EQ(failure.message, "err in Code3(p2=128)\n");
    }
}

// Any other data byte beyond 7F is a fault of the converter: the debug and
// fuzz builds stop at once, the others refuse the song with status 255.
TEST_F(SmfEncode, OtherDataBytesAbove7FAreRefused) {
    TrackWriter track;
    // Wrapped as functions so that the helper itself makes the failing call and can observe how it
    // ends.
    const std::function<void()> writes[] = {
        [&] { track.code3(0, 0, 0x90, 0x3C, 0x80); },
        [&] { track.code3(0, 0, 0xE0, 0x00, 0xCA); },
        [&] { track.code2(0, 0, 0xC0, 0x80); },
    };
    for (const auto& write : writes) expectRefusedAsAFault(write, "data byte");
    // The failing calls never reach the addition to pos in code3 and code2.
    EXPECT_EQ(track.pos, 0);
}

TEST_F(SmfEncode, LongDeltaAndWritesPastTheCapacityGrowTheBuffer) {
    TrackWriter track;
    // Each event takes four delta bytes and two data bytes, plus one status for the first: 40 * 6
    // + 1 = 241 bytes, well past the initial 64.
    for (int i = 0; i < 40; ++i) track.code3(0x200000, 0, 0x90, static_cast<uint8_t>(i), 1);
    std::vector<SmfEvent> events = parseEvents(track.buf, 0, track.pos).events;
    // Fatal, because back() on an empty list is undefined.
    ASSERT_EQ(events.size(), 40u);
    // The time is the sum of all 40 deltas, and key 39 is 27 in hexadecimal. The status has no
    // parentheses here, although running status left it out.
    EXPECT_EQ(formatEvent(events.back()), std::to_string(40LL * 0x200000) + ": 90 27 01");
    EXPECT_GE(capacityOf(track.buf), track.pos);
}

}  // namespace
