// Program, port and note-setting commands: bank select with the program
// re-send rule, program words with bank bits, port and channel assignment
// with the port meta event, the exclusive identity, @R, transpose and the
// direct note-on.
#include "convert/commands/programs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/alloc.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/dispatch.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// Leaves out meta events, so a row lists just the notes, controllers and programs.
std::vector<std::string> channelLines(const SmfTrack& track) {
    return formatEvents(
        eventsWhere(track, [](const SmfEvent& e) { return e.kind == SmfEventKind::channel; }));
}

// The switches are the command-line options of the run. PortAndChannel puts port meta events in
// expected as well, because it compares through allLines rather than channelLines.
struct ChannelCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> switches;
    std::vector<std::string> expected;  // the channel messages of track 1
};

TEST(ProgramCommands, BankAndProgram) {
    // The re-send waits for the command after the bank select: a program change makes it needless,
    // while another command, even a wait, first lets the old program out. In the row with the
    // repeated bank, the wait after the first select therefore brings C0 03 at tick 0, before time
    // moves on, and the second select sends nothing. The program word 0x4005 splits into bank
    // bytes 01 00 and program 05; 0x0005 carries no bank bits, so only the program goes out, even
    // though it is unchanged.
    const ChannelCase cases[] = {
        {"bank select followed by a program change sends one program",
         {kCmdProgram, 0x00, 0x03, kCmdWait, 1, kCmdBankSelect, 0x01, 0x02, kCmdProgram, 0x00,
          0x05},
         {},
         {"0: C0 03", "1: B0 00 01", "1: B0 20 02", "1: C0 05"}},
        {"0xC8 counts as a program change too",
         {kCmdProgram, 0x00, 0x03, kCmdWait, 1, kCmdBankSelect, 0x01, 0x02, kCmdProgramAlt, 0x00,
          0x05},
         {},
         {"0: C0 03", "1: B0 00 01", "1: B0 20 02", "1: C0 05"}},
        {"bank select followed by another command re-sends the program",
         {kCmdProgram, 0x00, 0x03, kCmdWait, 1, kCmdBankSelect, 0x01, 0x02, kCmdVolume, 100},
         {},
         {"0: C0 03", "1: B0 00 01", "1: B0 20 02", "1: C0 03", "1: B0 07 64"}},
        {"version 2 never re-sends the program",
         {kCmdProgram, 0x00, 0x03, kCmdWait, 1, kCmdBankSelect, 0x01, 0x02, kCmdVolume, 100},
         {"-v2"},
         {"0: C0 03", "1: B0 00 01", "1: B0 20 02", "1: B0 07 64"}},
        {"the bank last sent writes nothing, not even the program",
         {kCmdProgram, 0x00, 0x03, kCmdBankSelect, 0x01, 0x02, kCmdWait, 1, kCmdBankSelect, 0x01,
          0x02, kCmdVolume, 100},
         {},
         {"0: C0 03", "0: B0 00 01", "0: B0 20 02", "0: C0 03", "1: B0 07 64"}},
        {"no program selected yet: nothing to re-send",
         {kCmdBankSelect, 0x01, 0x02, kCmdVolume, 100},
         {},
         {"0: B0 00 01", "0: B0 20 02", "0: B0 07 64"}},
        {"bank bytes past the data range are sent as 127",
         {kCmdBankSelect, 0x80, 0xFF, kCmdProgram, 0x00, 0x01},
         {},
         {"0: B0 00 7F", "0: B0 20 7F", "0: C0 01"}},
        {"a program word with bank bits selects the bank first",
         {kCmdProgram, 0x40, 0x05, kCmdWait, 1, kCmdProgram, 0x00, 0x05},
         {},
         {"0: B0 00 01", "0: B0 20 00", "0: C0 05", "1: C0 05"}},
    };
    for (const ChannelCase& test : cases) {
        SCOPED_TRACE(test.name);
        ConversionRun run = runOneTrack(test.bytes, test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(channelLines(run.track(1)), test.expected);
    }
}

TEST(ProgramCommands, NoteSettings) {
    // Transpose replaces the earlier setting: 0xFE is -2 and takes 0x3C to 0x3A, where adding it
    // to the earlier +2 would have left 0x3C. A direct note-on has no gate, so its note is
    // released at the song's end, here one tick after the last step or wait (4 + 1 = 5). Its
    // velocity becomes the default for later notes after clamping: 0xC0 is stored as 127, and the
    // next note plays at 0x7F. One sent with velocity 0 gets no release at the end.
    const ChannelCase cases[] = {
        {"transpose shifts the following notes",
         {kCmdTranspose, 0x02, 0x3C, 4, 2, 0x40, kCmdTranspose, 0xFE, 0x3C, 4, 2, 0x40},
         {},
         {"0: 90 3E 40", "2: 90 3E 00", "4: 90 3A 40", "6: 90 3A 00"}},
        {"@R suppresses note-offs under -r",
         {kCmdKeyOffFlag, 0x01, 0x3C, 4, 2, 0x40},
         {"-r"},
         {"0: 90 3C 40", "5: 90 3C 00"}},  // the song's end releases it
        {"@R without -r changes nothing",
         {kCmdKeyOffFlag, 0x01, 0x3C, 4, 2, 0x40},
         {},
         {"0: 90 3C 40", "2: 90 3C 00"}},
        {"direct note-on with 0x80 takes the default velocity, no note-off before the end",
         {kCmdVelocity, 0x50, kCmdDirectNoteOn, 0x3C, 0x80, kCmdWait, 4},
         {},
         {"0: 90 3C 50", "5: 90 3C 00"}},
        {"direct note-on velocity 0 becomes the default velocity",
         {kCmdDirectNoteOn, 0x3C, 0x00, kCmdWait, 1, 0x3E, 4, 2, 0x80},
         {},
         {"0: 90 3C 00", "1: 90 3E 00", "3: 90 3E 00"}},
        {"direct note-on velocity past the data range is sent as 127",
         {kCmdVelocity, 0x10, kCmdDirectNoteOn, 0x3C, 0xC0, kCmdWait, 1, 0x3E, 4, 2, 0x80},
         {},
         {"0: 90 3C 7F", "1: 90 3E 7F", "3: 90 3E 00", "6: 90 3C 00"}},
    };
    for (const ChannelCase& test : cases) {
        SCOPED_TRACE(test.name);
        ConversionRun run = runOneTrack(test.bytes, test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(channelLines(run.track(1)), test.expected);
    }
}

// A key of 128 is fatal, whereas a velocity of 0xC0 in the same command is merely held at 127.
TEST(ProgramCommands, DirectNoteOnKeyPastTheRangeIsFatal) {
    ConversionRun run = runOneTrack({kCmdDirectNoteOn, 0x80, 0x40});
    EXPECT_EQ(run.status, tovo::Status::invalidData);
    EXPECT_EQ(run.message, "err in Code3(p2=128)\n");
}

// Track 1's events as text, the port meta events among them.
std::vector<std::string> allLines(const SmfTrack& track) {
    // Meta event 0x2F is the end of track, which a valid track must have. Since nothing else is
    // filtered out, an unexpected meta event of a different type would fail the comparison.
    return formatEvents(eventsWhere(track, [](const SmfEvent& e) { return !e.isMeta(0x2F); }));
}

TEST(ProgramCommands, PortAndChannel) {
    // The parameters are two words, high byte first: port, then channel. Port 0x8005 with channel
    // 3 gives ChannelId 5 * 16 + 3 = 83, whose low four bits yield the status bytes B3 and 93,
    // while the meta event FF 21 01 05 keeps the full port number.
    const ChannelCase cases[] = {
        {"port B announces itself, and port A afterwards",
         {kCmdPortChannel, 0x80, 0x01, 0x00, 0x03, kCmdVolume, 100, kCmdWait, 1, kCmdPortChannel,
          0x80, 0x00, 0x00, 0x03, kCmdVolume, 90},
         {},
         {"0: FF 21 01 01", "0: B3 07 64", "1: FF 21 01 00", "1: B3 07 5A"}},
        {"port A alone carries no port event",
         {kCmdPortChannel, 0x80, 0x00, 0x00, 0x05, kCmdVolume, 100},
         {},
         {"0: B5 07 64"}},
        {"a port above D plays on the low four bits of its ChannelId",
         {kCmdPortChannel, 0x80, 0x05, 0x00, 0x03, kCmdVolume, 100, 0x3C, 2, 1, 0x40},
         {},
         {"0: FF 21 01 05", "0: B3 07 64", "0: 93 3C 40", "1: 93 3C 00"}},
        // Program change on ChannelId 0 (key 0xC0), then a control change on
        // ChannelId 16 (key 0xB0 + 16 = 0xC0) without a port event: the
        // control change still carries its status byte.
        {"a new channel never inherits the running status of the old one",
         {kCmdProgram, 0x00, 0x05, kCmdPortChannel, 0x80, 0x00, 0x00, 0x10, kCmdVolume, 100},
         {},
         {"0: C0 05", "0: B0 07 64"}},
    };
    for (const ChannelCase& test : cases) {
        SCOPED_TRACE(test.name);
        ConversionRun run = runOneTrack(test.bytes, test.switches);
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(allLines(run.track(1)), test.expected);
    }
}

// Once any track has announced a port, port A is announced too.
TEST(ProgramCommands, PortEventOfAnotherTrackAnnouncesPortA) {
    ZmdBuilder b;
    b.track({.portWord = 0x8002}).bytes({kCmdVolume, 100}).end();
    // The wait puts the change to port A after track 1's port C event at tick 0. Nothing is played
    // afterwards, so the port event does not depend on a later channel message.
    b.track().bytes({kCmdWait, 1, kCmdPortChannel, 0x80, 0x00, 0x00, 0x01}).end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(allLines(run.track(1)), (std::vector<std::string>{"0: FF 21 01 02", "0: B0 07 64"}));
    EXPECT_EQ(allLines(run.track(2)), (std::vector<std::string>{"1: FF 21 01 00"}));
}

// 0xFFFF stands for the port chosen by the common section (0x30 2: port C).
TEST(ProgramCommands, CurrentPortFromTheCommonSection) {
    ZmdBuilder b;
    b.common().bytes({0x30, 0x02}).end();
    // The track's own word is port A, so an event naming port 2 shows that 0xFFFF was resolved
    // from the common section, whose choice must already be in force at tick 0.
    b.track({.portWord = 0x8000})
        .bytes({kCmdPortChannel, 0xFF, 0xFF, 0x00, 0x04, kCmdVolume, 100})
        .end();
    ConversionRun run = convertInProcess(b.build());
    ASSERT_EQ(run.status, 0) << run.message;
    ASSERT_EQ(run.smfError, "");
    EXPECT_EQ(allLines(run.track(1)), (std::vector<std::string>{"0: FF 21 01 02", "0: B4 07 64"}));
}

// One track over parameter bytes at the start of the image, for the fields
// that only later commands read.
struct OneTrack {
    Conversion c;
    // Prepares a track for calling command handlers directly: cmdPtr starts on the first parameter
    // byte, with no command byte before it. The starting port word 0x8000 is port A.
    explicit OneTrack(const std::vector<uint8_t>& parameters) {
        c.zbuf = zbufOf(parameters);
        c.tracks.resize(1);
        c.tracks[0].number = 1;
        c.tracks[0].chunk = trackedAlloc(*c.memory, 64, "test programs");
        c.trackCount = 1;
        track().portSetting = 0x8000;
        track().cmdPtr = 0;
    }
    TrackWork& track() { return workOf(c, 1); }
};

TEST(ProgramCommands, ExclusiveIdentityKeepsFieldsForHighBytes) {
    // Parameters for two calls, each taking maker, device and model. A byte of 0x80 or more leaves
    // its field alone, yet is still consumed.
    OneTrack t({0x41, 0x80, 0x16, 0xFF, 0x10, 0x90});
    cmdExclusiveIdentity(trackRef(t.c, 1));
    EXPECT_EQ(t.track().exclMaker, 0x41);
    // 0xFF is the initial value, still there because the byte 0x80 was skipped.
    EXPECT_EQ(t.track().exclDevice, 0xFF);
    EXPECT_EQ(t.track().exclModel, 0x16);
    // Continues at offset 3, where the first call left cmdPtr.
    cmdExclusiveIdentity(trackRef(t.c, 1));
    EXPECT_EQ(t.track().exclMaker, 0x41);
    EXPECT_EQ(t.track().exclDevice, 0x10);
    EXPECT_EQ(t.track().exclModel, 0x16);
    EXPECT_EQ(t.track().cmdPtr, 6);
    // The identity is only stored; nothing goes to the track's output.
    EXPECT_EQ(t.c.tracks[0].writePos, 0);
}

TEST(ProgramCommands, PortChannelIdInSixteenBits) {
    struct Case {
        uint16_t port, channel;
        int16_t channelId;
        uint16_t portSetting;
    };
    // ChannelId is (port - 0x8000) * 16 + channel, kept in a signed 16-bit field: 0x8001 with 3
    // gives 19, and 0x7FFF with 3 gives -16 + 3 = -13. The port word itself is stored unaltered,
    // even below 0x8000.
    const Case cases[] = {
        {0x8001, 3, 19, 0x8001},  {0x8003, 15, 63, 0x8003}, {0x8005, 3, 83, 0x8005},
        {0x7FFF, 3, -13, 0x7FFF}, {0x0000, 2, 2, 0x0000},  // (0 - 0x8000) * 16 vanishes in 16 bits
    };
    for (const Case& test : cases) {
        OneTrack t({static_cast<uint8_t>(test.port >> 8), static_cast<uint8_t>(test.port),
                    static_cast<uint8_t>(test.channel >> 8), static_cast<uint8_t>(test.channel)});
        cmdPortChannel(trackRef(t.c, 1));
        EXPECT_EQ(t.track().portSetting, test.portSetting);
        EXPECT_EQ(t.track().channelId, test.channelId);
        EXPECT_EQ(t.track().cmdPtr, 4);
    }
}

TEST(ProgramCommands, DirectNoteOnStartsTheModulations) {
    OneTrack t({0x3C, 0x80});
    // A flag set beforehand shows that the note-on adds its bits and keeps the others: 0x01 | 0xA0
    // = 0xA1.
    t.track().effectFlags = 0x01;
    cmdDirectNoteOn(trackRef(t.c, 1));
    EXPECT_EQ(t.track().effectFlags, 0xA1);
    // This fits the NoteSettings rows, where a direct note-on sounds until the song's end.
    EXPECT_EQ(t.track().soundingCount, 0);  // no note slot is taken
}

}  // namespace
