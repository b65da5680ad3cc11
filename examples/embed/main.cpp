// A program that embeds tovo: it converts the ZMD file named on its command
// line with the library and writes the MIDI file to the standard output.
//
//     embed_tovo song.zmd > song.mid
#include <tovo/tovo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s song.zmd > song.mid\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> zmd((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 2;
    }
    tovo::Options options;
    // Set the bend range the driver uses, as GM instruments need.
    options.initCodes = tovo::InitCodes::bendRange;
    tovo::Result result = tovo::convert(zmd, options, argv[1]);
    // The title and remarks, then the warnings and the failure's message, as
    // the command prints them with -c: in English and UTF-8, the library's
    // defaults.
    std::fwrite(result.out.data(), 1, result.out.size(), stderr);
    std::fwrite(result.err.data(), 1, result.err.size(), stderr);
    if (result.status != 0) return result.status;
    std::fwrite(result.smf.data(), 1, result.smf.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
