// The second command bank, 0xD0..0xFE: one case per command, each reading its
// own parameters behind the command byte.
#include "convert/commands/command_bytes.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/flow.h"
#include "convert/commands/jumps.h"
#include "convert/commands/modulation_commands.h"
#include "convert/commands/parameters.h"
#include "convert/commands/streams.h"
#include "convert/commands/track_settings.h"

void sglMTrk2(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint8_t opcode = nextByte(c, track);
    switch (opcode) {
        case kCmdArmFlagIfAny:
        case kCmdArmFlag: cmdArmFlag(c, i); break;
        case kCmdText: cmdText(c, i); break;
        case kCmdJumpOnce: cmdJumpOnce(c, i); break;
        case kCmdJumpWhenArmed: cmdJumpWhenArmed(c, i); break;
        case kCmdCall: cmdCall(c, i); break;
        case kCmdTrackFader: cmdTrackFader(c, i); break;
        case kCmdPassBranch: cmdPassBranch(c, i); break;
        case kCmdLastPassExit: cmdLastPassExit(c, i); break;
        case kCmdPitchLfoCycleDepth: cmdPitchLfoCycleDepth(c, i); break;
        case kCmdCtrlLfoDepthChange: cmdCtrlLfoDepthChange(c, i); break;
        case kCmdKeySplit: cmdKeySplit(c, i); break;
        case kCmdAutoBend: cmdAutoBend(c, i); break;
        case kCmdAutoBendSemitones: cmdAutoBendSemitones(c, i); break;
        case kCmdPitchLfoSwitch: cmdPitchLfoSwitch(c, i); break;
        case kCmdPitchLfoSpeed: cmdPitchLfoSpeed(c, i); break;
        case kCmdPitchLfoDelays: cmdPitchLfoDelays(c, i); break;
        case kCmdCtrlLfoSwitch: cmdCtrlLfoSwitch(c, i); break;
        case kCmdCtrlLfoSpeed: cmdCtrlLfoSpeed(c, i); break;
        case kCmdCtrlLfoDelays: cmdCtrlLfoDelays(c, i); break;
        case kCmdEffectDepths: cmdEffectDepths(c, i); break;
        case kCmdChecksumExclusive: sendChecksumExclusive(c, i); break;
        case kCmdMidiStream: cmdMidiStream(c, i); break;
        case kCmdLoop: cmdLoop(c, i); break;
        case kCmdPortamentoSettings: cmdPortamentoSettings(c, i); break;
        case kCmdCtrlLfoTarget: cmdCtrlLfoTarget(c, i); break;
        case kCmdLyric: cmdLyric(c, i); break;
        case kCmdReturn: cmdReturn(c, i); break;
        case kCmdWaitSignal: cmdWaitSignal(c, i); break;
        case kCmdNothingFD:
        case kCmdNothingFE: break;
        // 0xD7, 0xDC, 0xDD, 0xDF, 0xE8..0xEF, 0xF1, 0xF2, 0xFA, 0xFC
        default: cmdUnknown(c, i, opcode); break;
    }
}
