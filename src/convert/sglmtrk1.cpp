// The first command bank, 0x81..0xCF: one case per command, each reading its
// own parameters behind the opcode.
#include "convert/bends.h"
#include "convert/debugcmd.h"
#include "convert/dispatch.h"
#include "convert/flow.h"
#include "convert/levels.h"
#include "convert/modsetup.h"
#include "convert/programs.h"
#include "convert/tempo_cmds.h"

// Runs one command of a track per call: takes the opcode at the track's read position and passes
// control to its handler. Handlers get the track's index, not their parameters, and read on from
// the same position. Each must therefore consume exactly its own bytes, even where it ignores a
// value, or the next call would take a parameter for an opcode.
void sglMTrk1(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t opcode = nextByte(c, track);
    switch (opcode) {
        case 0x81: cmdWait(c, i); break;
        case 0x84: readPortamentoNote(c, i, 1); break;
        case 0x85: readPortamentoNote(c, i, 0); break;
        case 0x90: cmdVolume(c, i); break;
        case 0x91: cmdRelativeVolume(c, i); break;
        case 0x93: cmdVelocity(c, i); break;
        case 0x94: cmdRelativeVelocity(c, i); break;
        case 0x95: cmdPitchLfoTarget(c, i); break;
        case 0x96: cmdPitchLfoMode(c, i); break;
        case 0x97: cmdPitchLfoFlags(c, i); break;
        case 0x98: cmdAutoBendSwitch(c, i); break;
        // These have no effect here, but their one parameter byte must still be stepped over.
        case 0x99:
        case 0x9B:
        case 0x9C: skipBytes(c, track, 1); break;
        case 0x9E: cmdTieLegato(c, i); break;
        // The opcode goes along because the read position has already moved past it.
        case 0x9F:
        case 0xA2:
        case 0xA6:
        case 0xB6:
        case 0xB7:
        case 0xBF: cmdMessageOnly(c, i, opcode); break;
        case 0xA0: cmdPan(c, i); break;
        case 0xA1: cmdRelativePan(c, i); break;
        case 0xA3: cmdDamper(c, i); break;
        case 0xA4: cmdKeyOffFlag(c, i); break;
        case 0xA5: cmdBendRange(c, i); break;
        case 0xAB: cmdTranspose(c, i); break;
        case 0xB0: cmdPitchLfoWave(c, i); break;
        // A velocity byte of 0x80 keeps the track's velocity: with 100 set before, the bytes 60,
        // 0x80 send key 60 at 100.
        case 0xB2: cmdDirectNoteOn(c, i); break;
        case 0xB3: cmdCtrlLfoMode(c, i); break;
        case 0xB4: cmdCtrlLfoStyle(c, i); break;
        case 0xB5: cmdCtrlLfoFlags(c, i); break;
        case 0xB8: cmdSetBend(c, i); break;
        case 0xB9: cmdDetune(c, i); break;
        case 0xBC: cmdControlChange(c, i); break;
        case 0xBE: cmdSendSignal(c, i); break;
        case 0xC1: cmdTimerValue(c, i); break;
        case 0xC2: cmdRelativeTimerValue(c, i); break;
        case 0xC3: cmdTempo(c, i); break;
        case 0xC4: cmdRelativeTempo(c, i); break;
        case 0xC5: debugCommand(c, i); break;
        case 0xC6: cmdBankSelect(c, i); break;
        // isProgramChange in programs.cpp names the same two opcodes; one added only here would
        // let 0xC6 re-send the old program just before it.
        case 0xC7:
        case 0xC8: cmdProgram(c, i); break;
        case 0xC9: cmdCtrlLfoWave(c, i); break;
        case 0xCA: cmdExclusiveIdentity(c, i); break;
        case 0xCB: cmdMeasureJump(c, i); break;
        // Port and channel form one number: channel 3 on the port after A gives 1 * 16 + 3 = 19.
        case 0xCC: cmdPortChannel(c, i); break;
        case 0xCD: cmdRepeatStart(c, i); break;
        case 0xCE: cmdRepeatEnd(c, i); break;
        case 0xCF: cmdNrpn(c, i); break;
        default: cmdUnknown(c, i, opcode); break;
    }
}
