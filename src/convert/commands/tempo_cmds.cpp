/*
 * Each command reads one word from its track, takes it as a new or relative timer value or tempo,
 * and has the resulting tempo event written to the conductor track.
 */
#include "convert/commands/tempo_cmds.h"

#include "base/fatal.h"
#include "convert/commands/tempo.h"
#include "convert/track_ref.h"
#include "smf/outbuf.h"

namespace {

// Whichever track gives the command, the tempo event goes into the conductor
// track at the current tick.
void writeToConductor(Conversion& c, int32_t opcodeIndex, bool timer, int32_t bpm) {
    writeConductorEvent(
        c, timer ? timerTempoEvent(c.song, c.options.timer) : tempoEvent(bpm, c.song, c.texts),
        formatText("MTrkStart0_%d sglMTrk1", opcodeIndex));
}

}  // namespace

void cmdTimerValue(TrackRef t) {
    t.c.song.timerValue = t.nextWord();
    writeToConductor(t.c, 1, true, 0);
}

void cmdRelativeTimerValue(TrackRef t) {
    uint16_t w = t.nextWord();
    // The sum wraps at 16 bits, so a word of 0xFFFF lowers the timer value by 1.
    t.c.song.timerValue = static_cast<uint16_t>(t.c.song.timerValue + w);
    writeToConductor(t.c, 2, true, 0);
}

void cmdTempo(TrackRef t) {
    writeToConductor(t.c, 3, false, t.nextWord());
}

void cmdRelativeTempo(TrackRef t) {
    uint16_t w = t.nextWord();
    // Narrowing makes the word a signed step: 120 plus 0xFFF6 is 65646, which becomes 110.
    t.c.song.tempo = static_cast<int16_t>(t.c.song.tempo + w);
    writeToConductor(t.c, 4, false, t.c.song.tempo);
}
