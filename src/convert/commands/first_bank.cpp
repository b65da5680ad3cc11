// The first command bank, 0x81..0xCF: one case per command, each reading its
// own parameters behind the opcode.
#include "convert/commands/bends.h"
#include "convert/commands/command_bytes.h"
#include "convert/commands/debugcmd.h"
#include "convert/commands/dispatch.h"
#include "convert/commands/first_bank_modulation.h"
#include "convert/commands/flow.h"
#include "convert/commands/levels.h"
#include "convert/commands/programs.h"
#include "convert/commands/tempo_cmds.h"
#include "convert/track_ref.h"

void sglMTrk1(TrackRef t) {
    // The opcode is consumed here, so a handler starts at its first parameter and must move the
    // pointer past the last one; a byte left over would be dispatched as the next command.
    uint8_t opcode = t.next();
    switch (opcode) {
        case kCmdWait: cmdWait(t); break;
        // The two opcodes share one reader; the 1 or 0 is all that tells it which was read.
        case kCmdPortamentoSoundsFirst: readPortamentoNote(t, 1); break;
        case kCmdPortamentoSoundsSecond: readPortamentoNote(t, 0); break;
        case kCmdVolume: cmdVolume(t); break;
        case kCmdRelativeVolume: cmdRelativeVolume(t); break;
        case kCmdVelocity: cmdVelocity(t); break;
        case kCmdRelativeVelocity: cmdRelativeVelocity(t); break;
        case kCmdPitchLfoTarget: cmdPitchLfoTarget(t); break;
        // With a target of 0 or more this also zeroes the LFO's value and sends the pitch bend, so
        // the target in force decides what a mode change writes.
        case kCmdPitchLfoMode: cmdPitchLfoMode(t); break;
        case kCmdPitchLfoFlags: cmdPitchLfoFlags(t); break;
        case kCmdAutoBendSwitch: cmdAutoBendSwitch(t); break;
        // These carry one parameter byte, which is stepped over unread.
        case kCmdIgnored99:
        case kCmdIgnored9B:
        case kCmdIgnored9C: t.skip(1); break;
        case kCmdTieLegato: cmdTieLegato(t); break;
        // The opcode goes along because the parameter lengths differ: 1 byte for kCmdPcmMode, 2
        // for kCmdOpmRegister. A label added here needs a case in cmdMessageOnly too, as its
        // default skips nothing.
        case kCmdPcmMode:
        case kCmdSlotSeparation:
        case kCmdFmFeedback:
        case kCmdOpmRegister:
        case kCmdOpmRegisterAlt:
        case kCmdGateRatio: cmdMessageOnly(t, opcode); break;
        case kCmdPan: cmdPan(t); break;
        case kCmdRelativePan: cmdRelativePan(t); break;
        case kCmdDamper: cmdDamper(t); break;
        case kCmdKeyOffFlag: cmdKeyOffFlag(t); break;
        case kCmdBendRange: cmdBendRange(t); break;
        case kCmdTranspose: cmdTranspose(t); break;
        case kCmdPitchLfoWave: cmdPitchLfoWave(t); break;
        case kCmdDirectNoteOn: cmdDirectNoteOn(t); break;
        case kCmdCtrlLfoMode: cmdCtrlLfoMode(t); break;
        case kCmdCtrlLfoStyle: cmdCtrlLfoStyle(t); break;
        case kCmdCtrlLfoFlags: cmdCtrlLfoFlags(t); break;
        case kCmdSetBend: cmdSetBend(t); break;
        case kCmdDetune: cmdDetune(t); break;
        case kCmdControlChange: cmdControlChange(t); break;
        case kCmdSendSignal: cmdSendSignal(t); break;
        case kCmdTimerValue: cmdTimerValue(t); break;
        case kCmdRelativeTimerValue: cmdRelativeTimerValue(t); break;
        case kCmdTempo: cmdTempo(t); break;
        case kCmdRelativeTempo: cmdRelativeTempo(t); break;
        case kCmdDebug: debugCommand(t); break;
        case kCmdBankSelect: cmdBankSelect(t); break;
        // Both opcodes are handled alike: cmdProgram is not told which one was read.
        case kCmdProgram:
        case kCmdProgramAlt: cmdProgram(t); break;
        case kCmdCtrlLfoWave: cmdCtrlLfoWave(t); break;
        case kCmdExclusiveIdentity: cmdExclusiveIdentity(t); break;
        case kCmdMeasureJump: cmdMeasureJump(t); break;
        case kCmdPortChannel: cmdPortChannel(t); break;
        case kCmdRepeatStart: cmdRepeatStart(t); break;
        case kCmdRepeatEnd: cmdRepeatEnd(t); break;
        case kCmdNrpn: cmdNrpn(t); break;
        // No length is known for such a byte, so nothing behind it is skipped and the track goes
        // on at the very next byte.
        default: cmdUnknown(t, opcode); break;
    }
}
