// Prints the events of an SMF as the project's strict reader sees them, one
// line each: "track tick ch|meta|sysex hex", with meta events as their type
// and data and exclusives as their data. The independent-reader check
// compares these lines with what other MIDI readers make of the same file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "support/smf_reader.h"

namespace {

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char cell[4];
    for (uint8_t byte : bytes) {
        std::snprintf(cell, sizeof cell, "%02X", byte);
        text += cell;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tovo_smf_dump file.mid\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SmfFile file;
    std::string fault = readSmf(bytes, file);
    if (!fault.empty()) {
        std::cerr << argv[1] << ": " << fault << "\n";
        return 1;
    }
    std::cout << "header " << file.format << " " << file.trackCount << " " << file.division << "\n";
    for (size_t t = 0; t < file.tracks.size(); ++t) {
        for (const SmfEvent& event : file.tracks[t].events) {
            std::cout << t << " " << event.tick << " ";
            switch (event.kind) {
                case SmfEventKind::channel:
                    std::cout << "ch " << hex(event.bytes);
                    break;
                case SmfEventKind::meta: {
                    std::vector<uint8_t> type{event.bytes[1]};
                    std::cout << "meta " << hex(type) << " " << hex(event.payload());
                    break;
                }
                case SmfEventKind::sysex:
                    std::cout << "sysex " << hex({event.bytes[0]}) << " " << hex(event.payload());
                    break;
            }
            std::cout << "\n";
        }
    }
    return 0;
}
