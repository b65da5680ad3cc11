// The second bank's own settings: the key-split program table, the
// effect-depth controllers, the portamento settings and the wait for a
// synchronisation signal.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// A song of one track that converts cleanly.
ConversionRun runTrack(const std::vector<uint8_t>& bytes) {
    ConversionRun run = runOneTrack(bytes);
    EXPECT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(run.smfError, "");
    return run;
}

void append(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// Notes of step 8 on the keys, one after the other.
void appendNotes(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> keys) {
    for (uint8_t key : keys) append(bytes, {key, 8, 8, 0x64});
}

std::vector<uint8_t> keySplit(uint8_t head, const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> command{kCmdKeySplit, head};
    for (const auto& entry : entries) command.insert(command.end(), entry.begin(), entry.end());
    return command;
}

// low key, high key, bank word 0, program word.
std::vector<uint8_t> entry(uint8_t low, uint8_t high, uint8_t program) {
    return {low, high, 0, 0, 0, program};
}

// A shorter table leaves the tail of a longer one in force; count 0 only
// switches the table off or on.
TEST(KeySplit, ShorterTableKeepsTheOldTailAndCountZeroOnlySwitches) {
    std::vector<uint8_t> bytes = keySplit(0x85, {entry(0, 9, 1), entry(10, 19, 2), entry(20, 29, 3),
                                                 entry(30, 39, 4), entry(40, 49, 5)});
    std::vector<uint8_t> shorter =
        keySplit(0x83, {entry(0, 9, 11), entry(10, 19, 12), entry(20, 29, 13)});
    bytes.insert(bytes.end(), shorter.begin(), shorter.end());
    append(bytes, {0x23, 4, 2, 0x64});                      // key 35: old entry 3
    append(bytes, {kCmdKeySplit, 0x00, 0x05, 4, 2, 0x64});  // off
    append(bytes, {kCmdKeySplit, 0x80, 0x05, 4, 2, 0x64});  // on again
    ConversionRun run = runTrack(bytes);
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xC0)),
              (std::vector<std::string>{"0: C0 04", "8: C0 0B"}));
}

// Entries past the eighth are read and dropped: the note behind is intact.
TEST(KeySplit, EntriesPastTheEighthAreDropped) {
    std::vector<std::vector<uint8_t>> entries;
    for (uint8_t e = 0; e < 10; ++e)
        entries.push_back(entry(static_cast<uint8_t>(10 * e), static_cast<uint8_t>(10 * e + 9),
                                static_cast<uint8_t>(e + 1)));
    std::vector<uint8_t> bytes = keySplit(0x8A, entries);
    append(bytes, {0x55, 4, 2, 0x64});  // key 85: entry 8, dropped
    append(bytes, {0x47, 4, 2, 0x64});  // key 71: entry 7
    ConversionRun run = runTrack(bytes);
    EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xC0)),
              std::vector<std::string>{"4: C0 08"});
    EXPECT_EQ(channelEvents(run.track(1), 0x90).size(), 4u);
}

// The bank word is MSB * 128 + LSB; a word of 0x4000 or more would give an
// MSB beyond a data byte and is sent as 127, as the bank-select command does.
TEST(KeySplit, BankWordsBeyondTheDataRangeSendMsb127) {
    struct Row {
        uint16_t bank;
        std::vector<std::string> expected;
    } rows[] = {
        {0x0181, {"0: B0 00 03", "0: B0 20 01", "0: C0 05"}},
        {0x4000, {"0: B0 00 7F", "0: B0 20 00", "0: C0 05"}},
        {0xFFFF, {"0: B0 00 7F", "0: B0 20 7F", "0: C0 05"}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = keySplit(0x81, {{0, 127, static_cast<uint8_t>(row.bank >> 8),
                                                      static_cast<uint8_t>(row.bank), 0, 5}});
        append(bytes, {0x3C, 4, 2, 0x64});
        ConversionRun run = runTrack(bytes);
        EXPECT_EQ(formatEvents(eventsWhere(run.track(1),
                                           [](const SmfEvent& e) {
                                               return e.kind == SmfEventKind::channel &&
                                                      e.statusKind() != 0x90;
                                           })),
                  row.expected)
            << row.bank;
    }
}

TEST(EffectDepths, MaskSendsItsControllersInOrder) {
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::string> expected;
    } rows[] = {
        {"mask 05: reverb, then celeste",
         {kCmdEffectDepths, 0x05, 0x10, 0x20},
         {"0: B0 5B 10", "0: B0 5E 20"}},
        {"all five",
         {kCmdEffectDepths, 0x1F, 1, 2, 3, 4, 5},
         {"0: B0 5B 01", "0: B0 5D 02", "0: B0 5E 03", "0: B0 5C 04", "0: B0 5F 05"}},
        {"a value above 7F is not sent", {kCmdEffectDepths, 0x03, 0x90, 0x20}, {"0: B0 5D 20"}},
        {"Roland model 16: the bytes are skipped",
         {kCmdExclusiveIdentity, 0x41, 0x10, 0x16, kCmdEffectDepths, 0x05, 0x10, 0x20},
         {}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> bytes = row.bytes;
        append(bytes, {0x3C, 4, 2, 0x64});
        ConversionRun run = runTrack(bytes);
        EXPECT_EQ(formatEvents(channelEvents(run.track(1), 0xB0)), row.expected) << row.name;
        EXPECT_EQ(channelEvents(run.track(1), 0x90).size(), 2u) << row.name;
    }
}

// Pitch bends written while each of three notes sounds (ticks 0..7, 8..15,
// 16..23) after the portamento settings.
std::vector<size_t> bendsPerNote(const std::vector<uint8_t>& settings) {
    std::vector<uint8_t> bytes = settings;
    appendNotes(bytes, {0x3C, 0x40, 0x43});
    ConversionRun run = runTrack(bytes);
    std::vector<size_t> counts(3, 0);
    for (const SmfEvent& e : channelEvents(run.track(1), 0xE0))
        if (e.tick < 24) ++counts[static_cast<size_t>(e.tick / 8)];
    return counts;
}

// Mode 1: the first note starts without a glide, every later note glides.
// Mode 2 after it: only the next note starts without one.
TEST(PortamentoSettings, ModesChooseWhichNotesGlide) {
    std::vector<size_t> mode1 = bendsPerNote({kCmdPortamentoSettings, 0x01, 0x40, 0x00, 0x04});
    EXPECT_EQ(mode1[0], 0u);
    EXPECT_GT(mode1[1], 0u);
    EXPECT_GT(mode1[2], 0u);

    std::vector<uint8_t> thenMode2{kCmdPortamentoSettings, 0x01, 0x40, 0x00, 0x04, 0x3C, 8, 8, 0x64,
                                   kCmdPortamentoSettings, 0x02, 0x00};
    ConversionRun run = runTrack([&] {
        std::vector<uint8_t> bytes = thenMode2;
        appendNotes(bytes, {0x40, 0x43});
        return bytes;
    }());
    std::vector<size_t> counts(3, 0);
    for (const SmfEvent& e : channelEvents(run.track(1), 0xE0))
        if (e.tick < 24) ++counts[static_cast<size_t>(e.tick / 8)];
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 0u) << "the note after mode 2 starts without a glide";
    EXPECT_GT(counts[2], 0u);

    // Without 0xF6 no note glides.
    EXPECT_EQ(bendsPerNote({}), (std::vector<size_t>{0, 0, 0}));
}

// A time word of 0 is read and leaves the time in force: the glide of the
// mode-1 set-up stays as long as before.
TEST(PortamentoSettings, TimeZeroKeepsTheTimeInForce) {
    std::vector<size_t> plain = bendsPerNote({kCmdPortamentoSettings, 0x01, 0x40, 0x00, 0x04});
    std::vector<size_t> zeroAfter = bendsPerNote({kCmdPortamentoSettings, 0x01, 0x40, 0x00, 0x04,
                                                  kCmdPortamentoSettings, 0x01, 0x40, 0x00, 0x00});
    EXPECT_EQ(zeroAfter, plain);
}

// Track 2 waits for a signal; track 1 sends it at tick 10.
TEST(WaitSignal, WaitingTrackResumesOnTheSignal) {
    ZmdBuilder b;
    b.track().bytes({kCmdWait, 10, kCmdSendSignal, 0x00, 0x01, 0x3C, 4, 2, 0x64}).end();
    b.track().bytes({kCmdWaitSignal, 0x40, 4, 2, 0x64}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(formatEvents(channelEvents(run.track(2), 0x90)),
              (std::vector<std::string>{"10: 90 40 64", "12: 90 40 00"}));
}

// A signal that arrived before the wait lets the track pass at once.
TEST(WaitSignal, EarlierSignalLetsTheWaitPass) {
    ZmdBuilder b;
    b.track().bytes({kCmdSendSignal, 0x00, 0x01, 0x3C, 20, 2, 0x64}).end();
    b.track().bytes({kCmdWait, 5, kCmdWaitSignal, 0x40, 4, 2, 0x64}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    EXPECT_EQ(formatEvents(channelEvents(run.track(2), 0x90)),
              (std::vector<std::string>{"5: 90 40 64", "7: 90 40 00"}));
}

// A track that waits for ever counts as finished: the song ends with the
// other track and the waiting chunk is closed where it stands.
TEST(WaitSignal, TrackWaitingForEverDoesNotHoldTheSong) {
    ZmdBuilder b;
    b.track().bytes({0x3C, 4, 2, 0x64}).end();
    b.track().bytes({kCmdWaitSignal, 0x40, 4, 2, 0x64}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_TRUE(channelEvents(run.track(2), 0x90).empty());
    std::vector<SmfEvent> ends = metaEvents(run.track(2), 0x2F);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_LE(ends[0].tick, 5);
}

}  // namespace
