// Writes random songs (tests/support/random_songs.h) for
// bench/compare_builds.sh, which converts them with two builds of the
// command and compares what both give:
//
//   tovo_make_random_songs OUTDIR COUNT SEED
//
// Song n is OUTDIR/rNNNN.ZMD, with three damaged copies rNNNNm1.ZMD ..
// rNNNNm3.ZMD in which 1 to 4 bytes behind the 80-byte header are changed.
// The same SEED writes the same files on every machine.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/random_songs.h"

namespace {

constexpr int kDamagedCopies = 3;

bool writeFile(const std::string& path, const std::vector<uint8_t>& image) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) std::cerr << "cannot write " << path << "\n";
    return static_cast<bool>(out);
}

std::string songName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "r%04d", n);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " OUTDIR COUNT SEED\n";
        return 2;
    }
    const std::string dir = argv[1];
    char* end = nullptr;
    const long count = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || count < 0 || count > 9999) {
        std::cerr << "COUNT must be 0..9999\n";
        return 2;
    }
    const unsigned long seed = std::strtoul(argv[3], &end, 10);
    if (*end != '\0') {
        std::cerr << "SEED must be a number\n";
        return 2;
    }
    Dice dice(static_cast<uint32_t>(seed));
    for (int n = 0; n < count; ++n) {
        const std::vector<uint8_t> image = randomSong(dice);
        const std::string base = dir + "/" + songName(n);
        if (!writeFile(base + ".ZMD", image)) return 1;
        for (int m = 1; m <= kDamagedCopies; ++m) {
            if (!writeFile(base + "m" + std::to_string(m) + ".ZMD", damaged(image, dice))) return 1;
        }
    }
    return 0;
}
