// Writes examples/hello.zmd, the small song the README converts:
//
//     build/<dir>/tovo_make_example examples/hello.zmd
//
// Three tracks on MIDI channels 1..3 (melody, chords, bass) and a title. Two
// bars of introduction at 100 beats per minute, the melody's phrase played
// twice by a repeat; then the tempo rises to 120 and a two-bar section
// between [do] and [loop] follows, which the converter plays -l times and
// fades out. The melody has a pitch-bend vibrato that sets in an eighth note
// (24 ticks) after each note-on: the eighth notes of the introduction stay
// plain, the longer notes of the section waver.
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>

#include "support/zmd_builder.h"

namespace {

// Ticks per whole note; a quarter note is 48 ticks.
constexpr uint16_t kWholeNote = 192;

// A step or gate length: one byte below 128, otherwise two bytes, the first
// 0x80 plus the high bits.
void length(ZmdStream& s, uint16_t ticks) {
    if (ticks < 0x80) {
        s.bytes({static_cast<uint8_t>(ticks)});
    } else {
        s.bytes({static_cast<uint8_t>(0x80 | ticks >> 8), static_cast<uint8_t>(ticks)});
    }
}

// A note: key, step, gate and velocity (0x80: the track's own velocity).
void note(ZmdStream& s, uint8_t key, uint16_t step, uint16_t gate, uint8_t velocity = 0x80) {
    s.bytes({key});
    length(s, step);
    length(s, gate);
    s.bytes({velocity});
}

// A chord: its members with step 0, the last one with the chord's step.
void chord(ZmdStream& s, std::initializer_list<uint8_t> keys, uint16_t step, uint16_t gate,
           uint8_t velocity) {
    size_t left = keys.size();
    for (uint8_t key : keys) note(s, key, --left == 0 ? step : 0, gate, velocity);
}

// A rest: key byte 0x80, step and gate, no velocity.
void rest(ZmdStream& s, uint16_t step) {
    s.bytes({0x80});
    length(s, step);
    length(s, step);
}

// Program (a word), volume and panpot of a track.
void setUp(ZmdStream& s, uint16_t program, uint8_t volume, uint8_t pan) {
    s.bytes({0xC7}).u16(program);
    s.bytes({0x90, volume});
    s.bytes({0xA0, pan});
}

// Tempo in beats per minute, written into the conductor track.
void tempo(ZmdStream& s, uint16_t bpm) {
    s.bytes({0xC3}).u16(bpm);
}

// [do]: the debug command's loop-start mark, with no data bytes.
void loopStart(ZmdStream& s) {
    s.bytes({0xC5, 0x01, 0x00});
}

// [loop]: the end of the section and its list of words, here only the 0
// that ends the list.
void loopEnd(ZmdStream& s) {
    s.bytes({0xF5}).u32(0);
}

// Vibrato: a triangle wave on the pitch bend (the waveform command makes
// the modulation drive the bend, in bend units), depth 200 units (about a
// third of a semitone), a quarter wave every 4 ticks (the speed word counts
// half steps), starting 24 ticks after each note-on.
void vibrato(ZmdStream& s) {
    s.bytes({0xB0}).u16(2);                // waveform: triangle
    s.bytes({0xE3, 0x01}).u16(8);          // speed, single value
    s.bytes({0xE4}).u16(0x0001).u16(24);   // delay, single value
    s.bytes({0xE2, 0x01, 0x01}).u16(200);  // mode on, single depth
}

void melody(ZmdStream& s) {
    setUp(s, 0, 100, 64);  // piano, centre
    vibrato(s);
    // Introduction: a phrase of eight eighth notes, played twice (repeat
    // count 1 and its counter; the repeat end refers back to the count).
    s.bytes({0xCD}).label("intro").u16(1).u16(0);
    for (uint8_t key : std::initializer_list<uint8_t>{60, 62, 64, 65, 67, 65, 64, 62})
        note(s, key, 24, 20);
    s.bytes({0xCE}).refBackward("intro");
    tempo(s, 120);
    loopStart(s);
    for (uint8_t key : std::initializer_list<uint8_t>{67, 64, 65, 62}) note(s, key, 48, 44);
    note(s, 60, 192, 180);  // a whole note: the vibrato sets in after 24 ticks
    loopEnd(s);
    s.end();
}

void chords(ZmdStream& s) {
    setUp(s, 48, 80, 40);  // strings, left
    for (int bar = 0; bar < 4; ++bar) chord(s, {48, 52, 55}, 96, 90, 70);
    loopStart(s);
    chord(s, {53, 57, 60}, 96, 90, 70);    // F
    chord(s, {55, 59, 62}, 96, 90, 70);    // G
    chord(s, {48, 52, 55}, 192, 180, 70);  // C
    loopEnd(s);
    s.end();
}

void bass(ZmdStream& s) {
    setUp(s, 32, 110, 88);  // acoustic bass, right
    for (int beat = 0; beat < 4; ++beat) {
        note(s, 36, 48, 40);
        rest(s, 48);
    }
    loopStart(s);
    note(s, 41, 96, 80);
    note(s, 43, 96, 80);
    note(s, 36, 192, 160);
    loopEnd(s);
    s.end();
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "examples/hello.zmd";
    ZmdBuilder song;
    song.header.tempo = 100;
    song.header.wholeNoteTicks = kWholeNote;
    song.header.timeSignature = 0x0404;
    song.common().bytes({0x40}).text("Hello from tovo").bytes({0x00}).end();

    melody(song.track({.portWord = 0x8000, .channel = 0, .comment = "melody"}));
    chords(song.track({.portWord = 0x8000, .channel = 1, .comment = "chords"}));
    bass(song.track({.portWord = 0x8000, .channel = 2, .comment = "bass"}));

    std::vector<uint8_t> image = song.build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
