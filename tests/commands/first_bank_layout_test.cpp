// The first bank's parameter layouts: every command consumes exactly its
// bytes, so that the note behind it is read as a note; unknown codes consume
// their byte alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/convert.h"
#include "support/smf_reader.h"
#include "support/track_commands.h"

namespace {

using namespace track_commands;

// A note that a misread parameter would shift or turn into other notes: any
// byte left over is read as a note of another key, any byte taken too many
// makes this one read wrongly.
const Bytes kProbe = note(0x3C, 4, 2);
const std::vector<std::string> kProbeNotes{"0: 90 3C 64", "2: 90 3C 00"};

struct LayoutCase {
    const char* name;
    Bytes command;  // the command byte and its parameters
    std::vector<std::string> notes = kProbeNotes;
    bool remarked = false;  // the command is reported as unknown
};

// The codes of the bank that name no command.
const uint8_t kUnknownCodes[] = {0x82, 0x83, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D,
                                 0x8E, 0x8F, 0x92, 0x9A, 0x9D, 0xA7, 0xA8, 0xA9, 0xAA, 0xAC,
                                 0xAD, 0xAE, 0xAF, 0xB1, 0xBA, 0xBB, 0xBD, 0xC0};

TEST(FirstBankLayout, EveryCommandConsumesExactlyItsParameters) {
    const LayoutCase cases[] = {
        {"wait, one-byte length", wait(3), {"3: 90 3C 64", "5: 90 3C 00"}},
        {"wait, two-byte length", cat({{kCmdWait}, longLength(3)}), {"3: 90 3C 64", "5: 90 3C 00"}},
        {"volume", volume(100)},
        {"relative volume", relativeVolume(-3)},
        {"velocity of the probe's own", velocity(0x64)},
        {"relative velocity 0", relativeVelocity(0)},
        {"pitch modulation target", {kCmdPitchLfoTarget, 0x01}},
        {"pitch modulation mode", {kCmdPitchLfoMode, 0x01}},
        {"pitch modulation flags and word", {kCmdPitchLfoFlags, 0x00, 0x00, 0x10}},
        {"auto bend off", {kCmdAutoBendSwitch, 0x00}},
        {"ignored 99", {kCmdIgnored99, 0x3C}},
        {"ignored 9B", {kCmdIgnored9B, 0x3C}},
        {"ignored 9C", {kCmdIgnored9C, 0x3C}},
        {"tie legato off", {kCmdTieLegato, 0x00}},
        {"PCM mode", {kCmdPcmMode, 0x01}},
        {"pan", pan(0x40)},
        {"relative pan", relativePan(5)},
        {"slot separation", {kCmdSlotSeparation, 0x01}},
        {"damper", damper(0x00)},
        {"key-off flag 0", {kCmdKeyOffFlag, 0x00}},
        {"bend range", bendRange(12)},
        {"FM feedback", {kCmdFmFeedback, 0x07}},
        {"transpose 0", transpose(0)},
        {"pitch modulation wave", cat({{kCmdPitchLfoWave}, word(0)})},
        {"direct note-on, ended with the song",
         {kCmdDirectNoteOn, 0x40, 0x50},
         {"0: 90 40 50", "0: 90 3C 64", "2: 90 3C 00", "5: 90 40 00"}},
        {"controller modulation mode", {kCmdCtrlLfoMode, 0x00, 0x01}},
        {"controller modulation style", {kCmdCtrlLfoStyle, 0x00, 0x00}},
        {"controller modulation flags and period", {kCmdCtrlLfoFlags, 0x00, 0x00, 0x00, 0x00}},
        {"controller modulation flags on a slot byte naming no block",
         {kCmdCtrlLfoFlags, 0x70, 0x00, 0x00, 0x10}},
        {"OPM register", {kCmdOpmRegister, 0x20, 0x3C}},
        {"OPM register, the other code", {kCmdOpmRegisterAlt, 0x20, 0x3C}},
        {"set bend 0", setBend(0)},
        {"detune 0", detune(0)},
        {"control change", control(11, 100)},
        {"signal to no such track", sendSignal(0x0010)},
        {"gate ratio", cat({{kCmdGateRatio}, word(8)})},
        {"timer value", timerValue(200)},
        {"relative timer value", relativeTimerValue(0)},
        {"tempo", tempo(120)},
        {"relative tempo 0", relativeTempo(0)},
        {"debug: nothing", {kCmdDebug, 0x00, 0x00}},
        {"debug: key signature", {kCmdDebug, 0x04, 0x02, 0x00, 0x00}},
        {"debug: time signature", {kCmdDebug, 0x05, 0x02, 0x04, 0x04}},
        {"debug: unknown kind skips its length", {kCmdDebug, 0x09, 0x03, 0x3C, 0x3C, 0x3C}},
        {"bank select", bankSelect(0, 0)},
        {"program", program(0)},
        {"program, the other code", cat({{kCmdProgramAlt}, word(0)})},
        {"controller modulation wave", cat({{kCmdCtrlLfoWave, 0x00}, word(0)})},
        {"exclusive identity", {kCmdExclusiveIdentity, 0x41, 0x10, 0x42}},
        {"measure jump skips its number",
         {kCmdMeasureJump, 0x3C, 0x3C, 0x3C, 0x3C},
         kProbeNotes,
         true},
        {"port and channel of the track's own", portChannel(0x8000, 0)},
        {"repeat of one pass around nothing",
         {kCmdRepeatStart, 0x00, 0x01, 0x00, 0x00, kCmdRepeatEnd, 0x00, 0x00, 0x00, 0x09}},
        {"NRPN", {kCmdNrpn, 0x01, 0x02, 0x03, 0x04}},
    };
    std::set<uint8_t> covered{kCmdRepeatEnd};  // inside the repeat's case
    for (const LayoutCase& test : cases) {
        SCOPED_TRACE(test.name);
        covered.insert(test.command[0]);
        ConversionRun run = runOneTrack(cat({test.command, kProbe}));
        ASSERT_EQ(run.status, 0) << run.message;
        ASSERT_EQ(run.smfError, "");
        EXPECT_EQ(formatEvents(noteEvents(run.track(1))), test.notes);
        EXPECT_EQ(run.out.find("(err") != std::string::npos, test.remarked) << run.out;
    }
    // Every code of the bank is a case here or an unknown code below, but
    // the two portamento notes, which are notes themselves (the glide tests
    // read their layouts).
    std::set<uint8_t> named;
    for (int code = kFirstBankFirst; code <= kFirstBankLast; ++code)
        named.insert(static_cast<uint8_t>(code));
    for (uint8_t code : kUnknownCodes) named.erase(code);
    named.erase(kCmdPortamentoSoundsFirst);
    named.erase(kCmdPortamentoSoundsSecond);
    EXPECT_EQ(covered, named);
}

TEST(FirstBankLayout, UnknownCodesConsumeOnlyTheirByte) {
    for (uint8_t code : kUnknownCodes) {
        SCOPED_TRACE(static_cast<int>(code));
        // The byte behind the code is the probe's key: it must be read as a note.
        ConversionRun run = runOneTrack(cat({{code}, kProbe}));
        ASSERT_EQ(run.status, 0) << run.message;
        char expected[32];
        std::snprintf(expected, sizeof expected, "(err trk1 [%.2X])", code);
        EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
        EXPECT_EQ(formatEvents(noteEvents(run.track(1))), kProbeNotes);
    }
}

}  // namespace
