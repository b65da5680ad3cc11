#include "convert/commands/tempo.h"

#include "base/texts.h"
#include "convert/conversion_texts.h"

namespace {

// The slowest tempo an SMF can state. It stands in where the conversion has
// no divisor: a tempo of 0 or below, a timer value of 0 under the MIDI timer,
// 256 under FM timer B or 1024 under FM timer A, or a song without
// wholeNoteTicks. The song's tempo then keeps its last value (a tempo of 0 or
// below given in beats per minute is still stored, and warned about).
constexpr int32_t kSlowestMicroseconds = 0xFFFFFF;

// The event carries the low 24 bits of the microseconds per quarter note.
// Where those are all 0 (a quarter note of 2^24 microseconds or a multiple),
// the event would state a quarter note of no length; the slowest tempo the
// event can state is written instead.
MetaEvent tempoOf(int64_t microseconds) {
    if ((microseconds & 0xFFFFFF) == 0) microseconds = kSlowestMicroseconds;
    return MetaEvent{kTempoMetaType,
                     3,
                     {static_cast<uint8_t>(microseconds >> 16),
                      static_cast<uint8_t>(microseconds >> 8), static_cast<uint8_t>(microseconds)}};
}

}  // namespace

void computeTimerValue(SongWork& song, tovo::Timer timer, bool roundTempo) {
    int32_t ticks = song.wholeNoteTicks;
    int32_t tempo = song.tempo;
    switch (timer) {
        case tovo::Timer::midi:
            if (ticks != 0 && tempo != 0)
                song.timerValue = static_cast<uint16_t>((30000000 / ticks) / tempo);
            break;
        case tovo::Timer::fmTimerB:
            if (tempo != 0) song.timerValue = static_cast<uint16_t>(256 - (78125 / tempo) / 16);
            break;
        case tovo::Timer::fmTimerA:
            if (tempo != 0) song.timerValue = static_cast<uint16_t>(1024 - 78125 / tempo);
            break;
        default: break;
    }
    if (roundTempo) song.tempoRounding = 1;
}

MetaEvent tempoEvent(int32_t bpm, SongWork& song, ConversionTexts& remarks) {
    if (bpm < 30 || bpm > 300) remarkF(remarks, texts::tempoRange, bpm);
    int64_t microseconds = kSlowestMicroseconds;
    if (bpm > 0)
        microseconds = song.tempoRounding == 1 ? (600000000 / bpm + 5) / 10 : 60000000 / bpm;
    song.tempo = static_cast<int16_t>(bpm);
    return tempoOf(microseconds);
}

MetaEvent timerTempoEvent(SongWork& song, tovo::Timer timer) {
    int32_t tv = song.timerValue;
    int32_t ticks = song.wholeNoteTicks;
    int64_t microseconds = kSlowestMicroseconds;
    switch (timer) {
        case tovo::Timer::fmTimerB:
            if (256 - tv != 0) {
                song.tempo = static_cast<int16_t>(4882 / (256 - tv));
                microseconds = (256 - tv) * 12288;
            }
            break;
        case tovo::Timer::fmTimerA: {
            int32_t d = 1024 - tv != 0 ? 78125 / (1024 - tv) : 0;
            if (d != 0) {
                song.tempo = static_cast<int16_t>(d);
                microseconds = 60000000 / d;
            }
            break;
        }
        default:
            if (ticks != 0 && tv != 0) {
                song.tempo = static_cast<int16_t>((30000000 / ticks) / tv);
                microseconds = int64_t{ticks} * 2 * tv;
            }
            break;
    }
    return tempoOf(microseconds);
}
