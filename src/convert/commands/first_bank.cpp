// The first command bank, 0x81..0xCF: one case per command, each reading its
// own parameters behind the opcode.
#include "convert/commands/bends.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/debugcmd.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/flow.h"
#include "convert/commands/levels.h"
#include "convert/commands/modsetup.h"
#include "convert/commands/parameters.h"
#include "convert/commands/programs.h"
#include "convert/commands/tempo_cmds.h"

void sglMTrk1(Conversion& c, int32_t i) {
    TrackWork& track = workOf(c, i);
    uint8_t opcode = nextByte(c, track);
    switch (opcode) {
        case kCmdWait: cmdWait(c, i); break;
        case kCmdPortamentoSoundsFirst: readPortamentoNote(c, i, 1); break;
        case kCmdPortamentoSoundsSecond: readPortamentoNote(c, i, 0); break;
        case kCmdVolume: cmdVolume(c, i); break;
        case kCmdRelativeVolume: cmdRelativeVolume(c, i); break;
        case kCmdVelocity: cmdVelocity(c, i); break;
        case kCmdRelativeVelocity: cmdRelativeVelocity(c, i); break;
        case kCmdPitchLfoTarget: cmdPitchLfoTarget(c, i); break;
        case kCmdPitchLfoMode: cmdPitchLfoMode(c, i); break;
        case kCmdPitchLfoFlags: cmdPitchLfoFlags(c, i); break;
        case kCmdAutoBendSwitch: cmdAutoBendSwitch(c, i); break;
        case kCmdIgnored99:
        case kCmdIgnored9B:
        case kCmdIgnored9C: skipBytes(c, track, 1); break;
        case kCmdTieLegato: cmdTieLegato(c, i); break;
        case kCmdPcmMode:
        case kCmdSlotSeparation:
        case kCmdFmFeedback:
        case kCmdOpmRegister:
        case kCmdOpmRegisterAlt:
        case kCmdGateRatio: cmdMessageOnly(c, i, opcode); break;
        case kCmdPan: cmdPan(c, i); break;
        case kCmdRelativePan: cmdRelativePan(c, i); break;
        case kCmdDamper: cmdDamper(c, i); break;
        case kCmdKeyOffFlag: cmdKeyOffFlag(c, i); break;
        case kCmdBendRange: cmdBendRange(c, i); break;
        case kCmdTranspose: cmdTranspose(c, i); break;
        case kCmdPitchLfoWave: cmdPitchLfoWave(c, i); break;
        case kCmdDirectNoteOn: cmdDirectNoteOn(c, i); break;
        case kCmdCtrlLfoMode: cmdCtrlLfoMode(c, i); break;
        case kCmdCtrlLfoStyle: cmdCtrlLfoStyle(c, i); break;
        case kCmdCtrlLfoFlags: cmdCtrlLfoFlags(c, i); break;
        case kCmdSetBend: cmdSetBend(c, i); break;
        case kCmdDetune: cmdDetune(c, i); break;
        case kCmdControlChange: cmdControlChange(c, i); break;
        case kCmdSendSignal: cmdSendSignal(c, i); break;
        case kCmdTimerValue: cmdTimerValue(c, i); break;
        case kCmdRelativeTimerValue: cmdRelativeTimerValue(c, i); break;
        case kCmdTempo: cmdTempo(c, i); break;
        case kCmdRelativeTempo: cmdRelativeTempo(c, i); break;
        case kCmdDebug: debugCommand(c, i); break;
        case kCmdBankSelect: cmdBankSelect(c, i); break;
        case kCmdProgram:
        case kCmdProgramAlt: cmdProgram(c, i); break;
        case kCmdCtrlLfoWave: cmdCtrlLfoWave(c, i); break;
        case kCmdExclusiveIdentity: cmdExclusiveIdentity(c, i); break;
        case kCmdMeasureJump: cmdMeasureJump(c, i); break;
        case kCmdPortChannel: cmdPortChannel(c, i); break;
        case kCmdRepeatStart: cmdRepeatStart(c, i); break;
        case kCmdRepeatEnd: cmdRepeatEnd(c, i); break;
        case kCmdNrpn: cmdNrpn(c, i); break;
        default: cmdUnknown(c, i, opcode); break;
    }
}
