#include "convert/commands/tempo_cmds.h"

#include "base/fatal.h"
#include "convert/commands/parameters.h"
#include "convert/commands/tempo.h"
#include "smf/outbuf.h"

namespace {

// Whichever track gives the command, the tempo event goes into the conductor
// track at the current tick.
void writeToConductor(Conversion& c, int32_t opcodeIndex, bool timer, int32_t bpm) {
    writeConductorEvent(c, timer ? timerTempoEvent(c.song) : tempoEvent(bpm, c.song, c.texts),
                        formatText("MTrkStart0_%d sglMTrk1", opcodeIndex));
}

}  // namespace

void cmdTimerValue(Conversion& c, int32_t i) {
    c.song.timerValue = nextWord(c, workOf(c, i));
    writeToConductor(c, 1, true, 0);
}

void cmdRelativeTimerValue(Conversion& c, int32_t i) {
    uint16_t w = nextWord(c, workOf(c, i));
    c.song.timerValue = static_cast<uint16_t>(c.song.timerValue + w);
    writeToConductor(c, 2, true, 0);
}

void cmdTempo(Conversion& c, int32_t i) {
    writeToConductor(c, 3, false, nextWord(c, workOf(c, i)));
}

void cmdRelativeTempo(Conversion& c, int32_t i) {
    uint16_t w = nextWord(c, workOf(c, i));
    c.song.tempo = static_cast<int16_t>(c.song.tempo + w);
    writeToConductor(c, 4, false, c.song.tempo);
}
