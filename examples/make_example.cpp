// Writes examples/hello.zmd, the small song the README converts: a melody
// with a repeat, a chord track and a bass line on three MIDI channels.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "support/zmd_builder.h"

namespace {

void note(ZmdStream& s, uint8_t key, uint8_t step, uint8_t gate, uint8_t velocity = 0x80) {
    s.bytes({key, step, gate, velocity});
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "examples/hello.zmd";
    ZmdBuilder song;
    song.header.tempo = 120;
    song.header.wholeNoteTicks = 192;

    ZmdStream& melody = song.track({.portWord = 0x8000, .channel = 0, .comment = "melody"});
    melody.bytes({0xC7}).u16(0).bytes({0x90, 100});  // piano, volume 100
    // Repeat: count 1 (the phrase plays twice) and its counter; the repeat
    // end refers back to the count.
    melody.bytes({0xCD}).label("count").u16(1).u16(0);
    for (int key : {60, 62, 64, 65, 67, 65, 64, 62}) note(melody, static_cast<uint8_t>(key), 24, 20);
    melody.bytes({0xCE}).refBackward("count");
    note(melody, 60, 96, 90);  // a long final note
    melody.end();

    ZmdStream& chords = song.track({.portWord = 0x8000, .channel = 1, .comment = "chords"});
    chords.bytes({0xC7}).u16(48).bytes({0x90, 80});  // strings
    for (int bar = 0; bar < 4; ++bar) {
        note(chords, 48, 0, 90, 70);
        note(chords, 52, 0, 90, 70);
        note(chords, 55, 96, 90, 70);
    }
    chords.end();

    ZmdStream& bass = song.track({.portWord = 0x8000, .channel = 2, .comment = "bass"});
    bass.bytes({0xC7}).u16(32).bytes({0x90, 110});  // acoustic bass
    for (int bar = 0; bar < 4; ++bar) {
        note(bass, 36, 48, 40);
        bass.bytes({0x80, 48, 48});  // rest
    }
    bass.end();

    std::vector<uint8_t> image = song.build();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
        std::cerr << "cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
