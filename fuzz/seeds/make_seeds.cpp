// Writes the fuzz run's seeds (tests/support/fuzz_seeds.h) into a folder:
//
//   tovo_make_seeds [FOLDER]    (default: seeds)
#include <sys/stat.h>
#include <fstream>
#include <string>

#include "support/fuzz_seeds.h"

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "seeds";
    mkdir(folder.c_str(), 0755);
    for (const FuzzSeed& seed : fuzzSeeds()) {
        std::ofstream out(folder + "/" + seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.image.data()),
                  static_cast<std::streamsize>(seed.image.size()));
        if (!out) return 1;
    }
    return 0;
}
