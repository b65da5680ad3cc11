// Random songs for the tests that convert them more than one way and for
// bench/compare_builds.sh (through tovo_make_random_songs). Each song has 1
// to 6 tracks (up to three of them on one channel); every track repeats a
// bar of notes, chords, ties, rests and waits under a pitch modulation and
// up to four controller modulations of random shape, depth, speed, delay and
// controller, some with the track's fader, some with a modulation switched
// or changed inside the bar. The same seed gives the same songs on every
// machine: the numbers come from std::mt19937, whose sequence is fixed,
// through the helpers of Dice rather than the library's distributions, whose
// results differ between libraries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

class Dice {
  public:
    explicit Dice(uint32_t seed) : engine_(seed) {}

    uint32_t next32() { return static_cast<uint32_t>(engine_()); }

    // 0 .. n-1, without the bias of a plain remainder.
    uint32_t below(uint32_t n) {
        if (n <= 1) return 0;
        const uint64_t range = uint64_t{1} << 32;
        const uint64_t limit = range - range % n;
        uint64_t x = next32();
        while (x >= limit) x = next32();
        return static_cast<uint32_t>(x % n);
    }

    // lo .. hi, both included.
    int32_t between(int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(below(static_cast<uint32_t>(hi - lo + 1)));
    }

    // True in percent cases out of 100.
    bool chance(uint32_t percent) { return below(100) < percent; }

    template <typename T, size_t N>
    T pick(const T (&values)[N]) {
        return values[below(static_cast<uint32_t>(N))];
    }

  private:
    std::mt19937 engine_;
};

// The next random song.
std::vector<uint8_t> randomSong(Dice& dice);

// A copy of the image in which 1 to 4 bytes behind the 80-byte header take
// other values.
std::vector<uint8_t> damaged(std::vector<uint8_t> image, Dice& dice);
