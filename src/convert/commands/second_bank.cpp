// The second command bank, 0xD0..0xFE: one case per command, each reading its
// own parameters behind the command byte.
#include "convert/commands/command_bytes.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/flow.h"
#include "convert/commands/jumps.h"
#include "convert/commands/modulation_commands.h"
#include "convert/commands/streams.h"
#include "convert/commands/track_settings.h"
#include "convert/track_ref.h"

// Taking the opcode first leaves the handler at its first parameter byte. A handler gets no
// parameter length from here, so it must step over its own bytes even when it ignores their
// values.
void sglMTrk2(TrackRef t) {
    uint8_t opcode = t.next();
    switch (opcode) {
        // Both opcodes end in the same call, and the handler is not told which one was read.
        case kCmdArmFlagIfAny:
        case kCmdArmFlag: cmdArmFlag(t); break;
        case kCmdText: cmdText(t); break;
        case kCmdJumpOnce: cmdJumpOnce(t); break;
        case kCmdJumpWhenArmed: cmdJumpWhenArmed(t); break;
        case kCmdCall: cmdCall(t); break;
        case kCmdTrackFader: cmdTrackFader(t); break;
        case kCmdPassBranch: cmdPassBranch(t); break;
        case kCmdLastPassExit: cmdLastPassExit(t); break;
        // Has no effect on the modulation, but its flags byte announces up to three lengths that
        // would otherwise be read as commands.
        case kCmdPitchLfoCycleDepth: cmdPitchLfoCycleDepth(t); break;
        case kCmdCtrlLfoDepthChange: cmdCtrlLfoDepthChange(t); break;
        case kCmdKeySplit: cmdKeySplit(t); break;
        case kCmdAutoBend: cmdAutoBend(t); break;
        // Differs from the case above only in the unit of start and target: a word of 100 is 100
        // bend units there, but 100 / 64 = 1 whole semitone here.
        case kCmdAutoBendSemitones: cmdAutoBendSemitones(t); break;
        case kCmdPitchLfoSwitch: cmdPitchLfoSwitch(t); break;
        case kCmdPitchLfoSpeed: cmdPitchLfoSpeed(t); break;
        case kCmdPitchLfoDelays: cmdPitchLfoDelays(t); break;
        case kCmdCtrlLfoSwitch: cmdCtrlLfoSwitch(t); break;
        case kCmdCtrlLfoSpeed: cmdCtrlLfoSpeed(t); break;
        case kCmdCtrlLfoDelays: cmdCtrlLfoDelays(t); break;
        case kCmdEffectDepths: cmdEffectDepths(t); break;
        case kCmdChecksumExclusive: sendChecksumExclusive(t); break;
        case kCmdMidiStream: cmdMidiStream(t); break;
        case kCmdLoop: cmdLoop(t); break;
        case kCmdPortamentoSettings: cmdPortamentoSettings(t); break;
        case kCmdCtrlLfoTarget: cmdCtrlLfoTarget(t); break;
        case kCmdLyric: cmdLyric(t); break;
        case kCmdReturn: cmdReturn(t); break;
        case kCmdWaitSignal: cmdWaitSignal(t); break;
        // These two carry no parameters, so the next command starts right behind the opcode.
        case kCmdNothingFD:
        case kCmdNothingFE: break;
        // 0xD7, 0xDC, 0xDD, 0xDF, 0xE8..0xEF, 0xF1, 0xF2, 0xFA, 0xFC
        default: cmdUnknown(t, opcode); break;
    }
}
