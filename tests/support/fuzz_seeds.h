// Small ZMD images as seeds for the fuzz run (fuzz/seeds/make_seeds.cpp
// writes them into a folder) and for the tests that convert them more than
// one way: notes, chords, ties, held notes, repeats, portamento, bends and
// tempo commands on several channels; the common section; streams, texts,
// jumps, marks and the modulation commands of the second bank, FM voices, so
// that the fuzzer starts inside the command streams.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FuzzSeed {
    std::string name;  // its file name in the seed folder
    std::vector<uint8_t> image;
};

std::vector<FuzzSeed> fuzzSeeds();
