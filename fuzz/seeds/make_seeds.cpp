// Writes small ZMD images into a folder as seeds for the fuzz run: notes,
// chords, ties, held notes, repeats, portamento, bends and tempo commands on
// several channels, so that the fuzzer starts inside the command streams.
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>

#include "support/zmd_builder.h"

namespace {

void save(const std::string& folder, const std::string& name, ZmdBuilder& song) {
    std::vector<uint8_t> image = song.build();
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "seeds";
    mkdir(folder.c_str(), 0755);

    ZmdBuilder notes;
    notes.track().bytes({0x3C, 48, 40, 0x80, 0x40, 0, 0x80, 0x88, 0x43, 48, 0x80, 0x00, 0x64, 0x80, 12, 12}).end();
    notes.track({.stepDivider = 1, .channel = 1}).bytes({0x30, 0x80, 0x00, 24, 0xC5, 0x30, 24, 0x80, 0x60}).end();
    save(folder, "notes.zmd", notes);

    ZmdBuilder repeats;
    ZmdStream& r = repeats.track({.portWord = 0xFFFF, .channel = 3, .comment = "rep"});
    r.bytes({0xCD}).label("count").u16(2).u16(0).bytes({0x3C, 12, 10, 0x80, 0x81, 6}).bytes({0xCE}).refBackward("count").end();
    repeats.track({.portWord = 0x7FFF}).end();
    save(folder, "repeats.zmd", repeats);

    ZmdBuilder glides;
    ZmdStream& g = glides.track({.portWord = 0x8001, .channel = 9});
    g.bytes({0x9E, 1, 0x3C, 24, 0x80, 0x00, 0x80, 0x3E, 24, 20, 0x80});
    g.bytes({0x84, 0xBC, 0xC0, 4, 8, 24, 20, 0x70, 0x85, 0x3C, 0x40, 24, 20, 0x80});
    g.bytes({0xB8}).u16(0x0400).bytes({0xB9}).u16(0xFFC0).bytes({0x98, 1, 0x3C, 24, 20, 0x80}).end();
    save(folder, "glides.zmd", glides);

    ZmdBuilder tempo;
    ZmdStream& t = tempo.track();
    t.bytes({0xC3}).u16(150).bytes({0x3C, 24, 20, 0x80, 0xC4}).u16(0xFFF6);
    t.bytes({0xC1}).u16(200).bytes({0xC2}).u16(1).bytes({0xBE}).u16(0).bytes({0x3C, 24, 20, 0x80}).end();
    save(folder, "tempo.zmd", tempo);
    return 0;
}
