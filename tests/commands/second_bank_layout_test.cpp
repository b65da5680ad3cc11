// The second bank's parameter layouts: every command consumes exactly its
// bytes, so that the note behind it is read as a note; unknown codes consume
// their byte alone. Also the masked value lists that several commands share.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/commands/command_bytes.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/modulation_commands.h"
#include "convert/conversion.h"
#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/zmd_builder.h"

namespace {

// Checks how many bytes each second-bank command takes by putting a known note straight behind it
// and converting the result as a whole song: the note comes out intact only if the command stopped
// at its own last byte. Commands and unknown codes go through the same one-track helper, and the
// unknown ones must also leave an error remark. The later tests call the shared mask and slot
// helpers directly, on a Conversion set up by hand where they need one, and the last test cuts a
// parameter list short.
struct LayoutCase {
    const char* name;
    std::vector<uint8_t> command;  // the command byte and its parameters
};

// A note that a misread parameter would shift or turn into other notes: any
// byte left over is read as a note of another key, any byte taken too many
// makes this one read wrongly.
const std::vector<uint8_t> kProbe{0x3C, 4, 2, 0x64};

// The command opens the track with nothing before it, so the probe's note-on belongs at tick 0; a
// later tick means that parameter bytes were played as something that takes time.
ConversionRun runCommandThenProbe(const std::vector<uint8_t>& command) {
    ZmdBuilder b;
    b.track().bytes(command).bytes(kProbe).end();
    return convertInProcess(b.build());
}

TEST(SecondBankLayout, EveryCommandConsumesExactlyItsParameters) {
    // How some counts are reached: 0xD2 mode 0 stores its length negated, so FF FF FF FD is -3 and
    // three text bytes follow. In 0xDA the flags 0x70 announce three step numbers, and 81 00 is
    // one of them, its high bit calling for a second byte. The 0xE4 mask has nine bits spread over
    // two bytes: 01 03 sets bits 8, 1 and 0, so three words follow. The 0xF8 size includes the
    // four bytes right behind it, so size 6 leaves two more.
    const LayoutCase cases[] = {
        {"D0 arm, no reference", {kCmdArmFlagIfAny, 0, 0, 0, 0}},
        {"D1 arm, no reference", {kCmdArmFlag, 0, 0, 0, 0}},
        {"D2 text mode 0", {kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFD, 'a', 'b', 'c'}},
        {"D2 text starting with a control character",
         {kCmdText, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0x0A, 'x'}},
        {"D2 text of length 0", {kCmdText, 0x00, 0, 0, 0, 0}},
        {"D2 other mode passes its field", {kCmdText, 0x01, 0x12, 0x34, 0x56, 0x78}},
        {"D3 unarmed flag", {kCmdJumpOnce, 0x00, 0, 0, 0, 0}},
        {"D4 unarmed flag", {kCmdJumpWhenArmed, 0x00, 0, 0, 0, 0}},
        {"D5 call with another selector", {kCmdCall, 0x00, 0x01, 0, 0, 0, 8}},
        {"D6 fader, no settings", {kCmdTrackFader, 0x7F, 0xFE, 0x00, 0x00, 0x00}},
        {"D6 fader, all settings, no such track",
         {kCmdTrackFader, 0x7F, 0xFF, 0x00, 0x63, 0x07, 0x01, 0x00, 0x40, 0x00}},
        {"D8 pass branch, no counter", {kCmdPassBranch, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"D9 last-pass exit, no counter", {kCmdLastPassExit, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"DA no step numbers", {kCmdPitchLfoCycleDepth, 0x00}},
        {"DA three step numbers, one of two bytes",
         {kCmdPitchLfoCycleDepth, 0x70, 0x10, 0x81, 0x00, 0x20}},
        {"DB no values", {kCmdCtrlLfoDepthChange, 0x00, 0x00}},
        {"DB period, delta, count", {kCmdCtrlLfoDepthChange, 0x02, 0xF0, 0x81, 0x00, 0x05, 0x10}},
        {"DB on a slot byte naming no block",
         {kCmdCtrlLfoDepthChange, 0x40, 0x70, 0x10, 0x05, 0x10}},
        {"DE table off, no entries", {kCmdKeySplit, 0x00}},
        {"DE two entries", {kCmdKeySplit, 0x02, 0, 59, 0, 0, 0, 1, 60, 127, 0, 0, 0, 2}},
        {"DE ten entries, two past the table",
         {kCmdKeySplit,
          0x0A,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1,
          0,
          1,
          0,
          0,
          0,
          1}},
        {"E0 off", {kCmdAutoBend, 0x00}},
        {"E0 all four words", {kCmdAutoBend, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"E0 flags without any word bit", {kCmdAutoBend, 0x0F}},
        {"E1 delay and time", {kCmdAutoBendSemitones, 0x30, 0, 2, 0, 4}},
        {"E2 mask 0: no values", {kCmdPitchLfoSwitch, 0x00, 0x00}},
        {"E2 mask 1: one word", {kCmdPitchLfoSwitch, 0x00, 0x01, 0x00, 0x00}},
        {"E2 masked list of two", {kCmdPitchLfoSwitch, 0x00, 0x05, 0, 10, 0, 20}},
        {"E2 masked list of eight",
         {kCmdPitchLfoSwitch, 0x00, 0xFF, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
        {"E3 mask 0", {kCmdPitchLfoSpeed, 0x00}},
        {"E3 mask 1: one word", {kCmdPitchLfoSpeed, 0x01, 0x00, 0x08}},
        {"E3 masked list of two", {kCmdPitchLfoSpeed, 0x81, 0, 1, 0, 2}},
        {"E4 mask 1: one word", {kCmdPitchLfoDelays, 0x00, 0x01, 0x00, 0x00}},
        {"E4 mask 0: a list with no values", {kCmdPitchLfoDelays, 0x00, 0x00}},
        {"E4 list with the ninth entry", {kCmdPitchLfoDelays, 0x01, 0x03, 0, 1, 0, 2, 0, 3}},
        {"E4 mask bits above the ninth are not values", {kCmdPitchLfoDelays, 0xFE, 0x00}},
        {"E5 mask 0", {kCmdCtrlLfoSwitch, 0x00, 0x00, 0x00}},
        {"E5 mask 1: one byte", {kCmdCtrlLfoSwitch, 0x02, 0x00, 0x01, 0x00}},
        {"E5 masked list of two bytes", {kCmdCtrlLfoSwitch, 0x04, 0x00, 0x03, 5, 6}},
        {"E6 mask 0", {kCmdCtrlLfoSpeed, 0x00, 0x00}},
        {"E6 mask 1: one word", {kCmdCtrlLfoSpeed, 0x06, 0x01, 0x00, 0x04}},
        {"E6 masked list of two", {kCmdCtrlLfoSpeed, 0x00, 0x06, 0, 1, 0, 2}},
        {"E7 mask 1 is a list of one", {kCmdCtrlLfoDelays, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"E7 list with the ninth entry", {kCmdCtrlLfoDelays, 0x00, 0x01, 0x80, 0, 1, 0, 2}},
        {"E7 on a slot byte naming no block", {kCmdCtrlLfoDelays, 0x10, 0x00, 0x03, 0, 1, 0, 2}},
        {"F0 two depths", {kCmdEffectDepths, 0x05, 0x10, 0x20}},
        {"F0 bits 5..7 carry no byte", {kCmdEffectDepths, 0xE0}},
        {"F3 another kind", {kCmdChecksumExclusive, 0x42, 0x00, 0, 0, 0, 3, 0x40, 0x00, 0x7F}},
        {"F3 with a label", {kCmdChecksumExclusive, 0x41, 0x02, 'h', 'i', 0, 0, 0, 1, 0x00}},
        {"F4 empty stream", {kCmdMidiStream, 0x00, 0, 0, 0, 0}},
        {"F4 label and a control change",
         {kCmdMidiStream, 0x01, 'L', 0, 0, 0, 3, 0xB0, 0x07, 0x64}},
        {"F5 loop words up to the zero word", {kCmdLoop, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {"F6 no words", {kCmdPortamentoSettings, 0x03, 0x00}},
        {"F6 delay and time", {kCmdPortamentoSettings, 0x03, 0xC0, 0, 0, 0, 0}},
        {"F7 no values", {kCmdCtrlLfoTarget, 0x00, 0x00}},
        {"F7 four values", {kCmdCtrlLfoTarget, 0x02, 0xF0, 11, 0, 64, 0}},
        {"F8 lyric of two bytes", {kCmdLyric, 0, 0, 0, 0, 0, 0, 0, 0, 'l', 'a', 0}},
        {"F8 other kind, size 0: up to the zero byte",
         {kCmdLyric, 0, 0, 0, 0, 1, 0, 0, 0, 'x', 'y', 0}},
        {"F8 other kind, size 6", {kCmdLyric, 0, 0, 0, 6, 0, 1, 0, 0, 1, 2}},
        {"F8 other kind, size below 4", {kCmdLyric, 0, 0, 0, 2, 2, 0, 0, 0}},
        {"FD", {kCmdNothingFD}},
        {"FE", {kCmdNothingFE}},
    };
    for (const LayoutCase& test : cases) {
        ConversionRun run = runCommandThenProbe(test.command);
        // These two checks are fatal because the events of a failed conversion say nothing about
        // the layout; a failure ends the whole test, and the cases after it are not run.
        ASSERT_EQ(run.status, 0) << test.name << ": " << run.message;
        ASSERT_EQ(run.smfError, "") << test.name;
        // The probe's third byte, 2, is the tick of its note-off, which is written as a note-on
        // with velocity 0.
        EXPECT_EQ(formatEvents(noteEvents(run.track(1))),
                  (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}))
            << test.name;
        // An unknown code also consumes its single byte and leaves the probe intact, so for
        // commands without parameters, such as FD and FE, only the absent error remark shows that
        // the converter knows them.
        EXPECT_EQ(run.out.find("(err"), std::string::npos) << test.name << ": " << run.out;
    }
}

TEST(SecondBankLayout, UnknownCodesConsumeOnlyTheirByte) {
    // A code that gains a meaning in the converter has to leave this list and get a row in the
    // layout cases above.
    const uint8_t unknown[] = {0xD7, 0xDC, 0xDD, 0xDF, 0xE8, 0xE9, 0xEA, 0xEB,
                               0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xFA, 0xFC};
    for (uint8_t code : unknown) {
        // The byte behind the code is the probe's key: it must be read as a note.
        ConversionRun run = runCommandThenProbe({code});
        // An unknown code is only remarked on: the conversion still has to end with status 0.
        ASSERT_EQ(run.status, 0) << run.message;
        char expected[32];
        // The remark names the track counted from 1 and the code as two upper-case hex digits, for
        // example "(err trk1 [D7])".
        std::snprintf(expected, sizeof expected, "(err trk1 [%.2X])", code);
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
        EXPECT_EQ(formatEvents(noteEvents(run.track(1))),
                  (std::vector<std::string>{"0: 90 3C 64", "2: 90 3C 00"}))
            << static_cast<int>(code);
    }
}

// The masked list fills N entries from its values, copying the previous
// entry where the mask has no bit; entry 0 copies the old last entry.
TEST(SecondBankLayout, MaskedListsFillCopiesAndCountTheirValues) {
    // Just enough of a song for the readers: one track, numbered 1, whose command pointer starts
    // at index 0 of the buffer. The buffer holds the big-endian words 100, 200 and 300 and then
    // the single bytes 5 and 6.
    Conversion c;
    c.zbuf = zbufOf({0x00, 0x64, 0x00, 0xC8, 0x01, 0x2C, 0x05, 0x06});
    c.tracks.resize(1);
    c.tracks[0].number = 1;
    c.trackCount = 1;
    // This must be a reference to the track's own work area, since the checks below watch its
    // cmdPtr move as the readers consume values. The reads build on each other, so their order
    // matters.
    TrackWork& track = workOf(c, 1);
    track.cmdPtr = 0;

    std::array<int16_t, 8> words{1, 2, 3, 4, 5, 6, 7, 8};
    // Mask 0x24 has bits 2 and 5. Entry 0 has no bit and takes the old last entry, 8, and entry 1
    // copies it; entry 2 reads 100, which 3 and 4 repeat; entry 5 reads 200, which 6 and 7 repeat.
    // Two words read move the pointer by 4.
    EXPECT_EQ(readMaskedWords(trackRef(c, 1), 0x24, words), 2);
    EXPECT_EQ(words, (std::array<int16_t, 8>{8, 8, 100, 100, 100, 200, 200, 200}));
    EXPECT_EQ(track.cmdPtr, 4);

    std::array<int16_t, 9> nine{1, 2, 3, 4, 5, 6, 7, 8, 9};
    // With no usable bit nothing is read and the pointer stays at 4, but the list still changes:
    // the old last entry, 9, spreads through all nine.
    EXPECT_EQ(readMaskedWords(trackRef(c, 1), 0xFE00, nine), 0);  // bits 9..15 name no entry
    EXPECT_EQ(nine, (std::array<int16_t, 9>{9, 9, 9, 9, 9, 9, 9, 9, 9}));
    // Bit 8 belongs to the ninth entry, which reads the word 300. Entry 0 is still 9 because it
    // takes the last entry's value from before this read.
    EXPECT_EQ(readMaskedWords(trackRef(c, 1), 0x0100, nine), 1);
    EXPECT_EQ(nine[8], 300);
    EXPECT_EQ(nine[0], 9);
    EXPECT_EQ(track.cmdPtr, 6);

    std::array<int8_t, 8> bytes{-1, 0, 0, 0, 0, 0, 0, 42};
    // Bit 0 is set, so entry 0 reads the byte 5 and the old last entry, 42, is not used. Byte
    // values move the pointer by one each, from 6 to 7, and the 6 in the buffer stays unread.
    EXPECT_EQ(readMaskedBytes(trackRef(c, 1), 0x01, bytes), 1);
    EXPECT_EQ(bytes, (std::array<int8_t, 8>{5, 5, 5, 5, 5, 5, 5, 5}));
    EXPECT_EQ(track.cmdPtr, 7);
}

// A slot byte is the block number times two, and 7 falls into the same block as 6. From 8 on the
// result is -1, which callers must check before using it as an index; the layout cases with slot
// bytes 0x40 and 0x10 show that the parameters are consumed even then.
TEST(SecondBankLayout, SlotBytesNameTheFourBlocksDoubled) {
    EXPECT_EQ(slotBlock(0), 0);
    EXPECT_EQ(slotBlock(2), 1);
    EXPECT_EQ(slotBlock(6), 3);
    EXPECT_EQ(slotBlock(7), 3);
    EXPECT_EQ(slotBlock(8), -1);
    EXPECT_EQ(slotBlock(0xFF), -1);
}

// A parameter list cut off by the end of the file reaches the guard bytes and
// then the end of the image: the conversion refuses the file.
TEST(SecondBankLayout, ParametersPastTheImageAreRefused) {
    ZmdBuilder b;
    // The track is left without its end mark, so the announced stream has no bytes of its own at
    // all. The count is the four bytes 00 00 10 00 behind the empty label.
    b.track().bytes({kCmdMidiStream, 0x00, 0x00, 0x00, 0x10, 0x00});  // 4096 stream bytes announced
    ConversionRun run = convertInProcess(b.build());
    EXPECT_EQ(run.status, 13) << run.message;
}

}  // namespace
