// Writes the stress song (tests/support/stress_song.h) as a ZMD file, so that
// the whole-process timing can run the command on it:
//
//   tovo_make_stress_song OUT.ZMD TRACKS TICKS dense|slow
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/stress_song.h"

int main(int argc, char** argv) {
    if (argc != 5 || (std::string(argv[4]) != "dense" && std::string(argv[4]) != "slow")) {
        std::cerr << "usage: " << argv[0] << " OUT.ZMD TRACKS TICKS dense|slow\n";
        return 2;
    }
    const std::vector<uint8_t> image = stress_song::build(
        std::atoi(argv[2]), std::atoi(argv[3]),
        std::string(argv[4]) == "dense" ? stress_song::kDense : stress_song::kSlow);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    return out.good() ? 0 : 1;
}
