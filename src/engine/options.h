// What the user asked of one conversion, decided once from the command line
// and never changed afterwards. Values keep the switches' own encoding where
// the driver's rules depend on it: -1 for a switch not given, -2 for one given
// without a number.
#pragma once
#include <array>
#include <cstdint>

struct Options {
    int32_t loopPasses = 2;         // -l: passes of a [do]..[loop] section; 256: once, marked
    int32_t fadeSpeed = 20;         // -f: speed of the closing fade-out; 0: none
    int32_t exclusiveSpacing = 0;   // -x: ticks before each exclusive of the common section
    int32_t timer = 0;              // -t: 0 MIDI timer, 1 FM timer B, 2 FM timer A
    int32_t zmsVersion = 3;         // -v: the Z-MUSIC version the song was written for
    bool roundTempo = false;        // -u: round tempo values instead of truncating them
    int32_t keyOffSuppress = 0;     // -r: 0 off; otherwise tracks with @R send no note-off
    int32_t initCodes = -1;         // -i: -1 none, 0 bend range only, -2 or n all (n ticks apart)
    bool statusEveryMessage = false;  // -s: no running status
    std::array<uint8_t, 64> channelMask = filledMask();  // -p, -m: 1 converted, 0 muted

    bool initCodesGiven() const { return initCodes != -1; }
    bool initCodesFull() const { return initCodes == -2 || initCodes > 0; }
    int32_t initSpacing() const { return initCodes < 0 ? 0 : initCodes; }

  private:
    static constexpr std::array<uint8_t, 64> filledMask() {
        std::array<uint8_t, 64> mask{};
        for (uint8_t& channel : mask) channel = 1;
        return mask;
    }
};
