// A minimal strict reader of SoundFont 2 files for the tests: it walks the
// RIFF chunks, checks every record size, terminal record and index against
// the format, and gives back the records as they stand in the file, or the
// first fault it found.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Sf2Generator {
    uint16_t op = 0;
    uint16_t amount = 0;
};

struct Sf2Zone {
    std::vector<Sf2Generator> generators;  // in file order, ranges and link included
};

struct Sf2Preset {
    std::string name;
    uint16_t bank = 0, program = 0;
    std::vector<Sf2Zone> zones;
};

struct Sf2Instrument {
    std::string name;
    std::vector<Sf2Zone> zones;
};

struct Sf2Sample {
    std::string name;
    uint32_t start = 0, end = 0, loopStart = 0, loopEnd = 0, sampleRate = 0;
    uint8_t rootKey = 0;
    int8_t pitchCorrection = 0;
    uint16_t type = 0;
};

struct Sf2File {
    uint16_t versionMajor = 0, versionMinor = 0;
    std::string engine, name, comment;
    std::vector<int16_t> points;  // the whole smpl chunk
    std::vector<Sf2Preset> presets;
    std::vector<Sf2Instrument> instruments;
    std::vector<Sf2Sample> samples;
};

// Empty on success, otherwise what is wrong.
std::string readSf2(const std::vector<uint8_t>& bytes, Sf2File& file);
