// The second command bank, 0xD0..0xFE: one case per command, each reading its
// own parameters behind the command byte.
#include "convert/dispatch.h"
#include "convert/flow.h"
#include "convert/jumps.h"
#include "convert/modcmds2.h"
#include "convert/settings2.h"
#include "convert/streams.h"

// Takes the command byte at the track's position and hands the track's index to the routine for
// it. Reading the byte moves the position on, so a routine starts at its first parameter and must
// pass all of its own, or the next command would be read from the middle of them. What a command
// changes goes into the shared Conversion; nothing is returned.
void sglMTrk2(Conversion& c, int32_t i) {
    TrackWork& track = c.tracks[static_cast<size_t>(i)];
    uint8_t opcode = nextByte(c, track);
    switch (opcode) {
        // Both bytes lead to one routine, which is not told which of them was read.
        case 0xD0:
        case 0xD1: cmdArmFlag(c, i); break;
        case 0xD2: cmdText(c, i); break;
        case 0xD3: cmdJumpOnce(c, i); break;
        case 0xD4: cmdJumpWhenArmed(c, i); break;
        case 0xD5: cmdCall(c, i); break;
        case 0xD6: cmdTrackFader(c, i); break;
        case 0xD8: cmdPassBranch(c, i); break;
        case 0xD9: cmdLastPassExit(c, i); break;
        case 0xDA: cmdPitchLfoCycleDepth(c, i); break;
        case 0xDB: cmdCtrlLfoDepthChange(c, i); break;
        case 0xDE: cmdKeySplit(c, i); break;
        case 0xE0: cmdAutoBend(c, i); break;
        case 0xE1: cmdAutoBendSemitones(c, i); break;
        case 0xE2: cmdPitchLfoSwitch(c, i); break;
        case 0xE3: cmdPitchLfoSpeed(c, i); break;
        case 0xE4: cmdPitchLfoDelays(c, i); break;
        case 0xE5: cmdCtrlLfoSwitch(c, i); break;
        case 0xE6: cmdCtrlLfoSpeed(c, i); break;
        case 0xE7: cmdCtrlLfoDelays(c, i); break;
        case 0xF0: cmdEffectDepths(c, i); break;
        case 0xF3: sendChecksumExclusive(c, i); break;
        // cmdMidiStream itself looks for another 0xF4 behind its data before it forgets an
        // unfinished message.
        case 0xF4: cmdMidiStream(c, i); break;
        case 0xF5: cmdLoop(c, i); break;
        case 0xF6: cmdPortamentoSettings(c, i); break;
        case 0xF7: cmdCtrlLfoTarget(c, i); break;
        case 0xF8: cmdLyric(c, i); break;
        case 0xF9: cmdReturn(c, i); break;
        case 0xFB: cmdWaitSignal(c, i); break;
        // Passing the command byte is all that happens here.
        case 0xFD:
        case 0xFE: break;
        // 0xD7, 0xDC, 0xDD, 0xDF, 0xE8..0xEF, 0xF1, 0xF2, 0xFA, 0xFC
        default: cmdUnknown(c, i, opcode); break;
    }
}
