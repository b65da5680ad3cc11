// The test banks' one sound: a looped sine of 100 points a period at
// 44 000 Hz, which is 440 Hz, A4, at root key 69; the loop holds whole
// periods.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "soundfont/soundfont.h"

inline soundfont::Sample sineSample(const std::string& name, int32_t periods,
                                    uint8_t rootKey = 69) {
    soundfont::Sample s;
    s.name = name;
    s.sampleRate = 44000;
    s.rootKey = rootKey;
    for (int32_t i = 0; i < periods * 100; ++i)
        s.points.push_back(
            static_cast<int16_t>(std::lround(20000 * std::sin(2 * M_PI * i / 100.0))));
    s.loopStart = 100;
    s.loopEnd = periods * 100;
    return s;
}
