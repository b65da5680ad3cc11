// SoundFonts from the writer played by two independent players, FluidSynth
// and TiMidity++: each must load the file without a warning and sound the
// note at the pitch that the sample, its root key and the zones set.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "soundfont/sine_sample.h"
#include "soundfont/soundfont.h"
#include "support/run_tool.h"
#include "support/test_environment.h"

using namespace soundfont;

namespace {

// Bank 0 program 0: the sine on every key. Bank 2 program 127: a split
// instrument whose upper zone plays the sine with root key 72 (so key 69
// sounds three semitones below A4) and whose lower zone a sample tuned down.
SoundFont playedBank() {
    SoundFont bank;
    bank.name = "Player test";
    bank.samples.push_back(sineSample("sine", 20, 69));
    bank.samples.push_back(sineSample("low sine", 20, 57));
    const std::vector<GeneratorValue> looped = {{Generator::sampleModes, kLoopContinuously},
                                                {Generator::attackVolEnv, -12000},
                                                {Generator::releaseVolEnv, -6000}};
    bank.instruments.push_back({"sine", {{{0, 127}, {0, 127}, 0, looped}}});
    std::vector<GeneratorValue> upper = looped;
    upper.push_back({Generator::overridingRootKey, 72});
    upper.push_back({Generator::sustainVolEnv, 30});
    bank.instruments.push_back(
        {"split", {{{0, 59}, {0, 127}, 1, looped}, {{60, 127}, {0, 127}, 0, upper}}});
    bank.presets.push_back({"Sine", 0, 0, {{{0, 127}, {0, 127}, 0, {}}}});
    bank.presets.push_back({"Split", 2, 127, {{{0, 127}, {0, 127}, 1, {}}}});
    // FluidSynth warns of a tenth channel without a percussion preset 0.
    bank.presets.push_back({"Drums", 128, 0, {{{0, 127}, {0, 127}, 0, {}}}});
    return bank;
}

// A format 0 file of one note of one second on channel 1 at 120 beats a
// minute, after the bank select and program change.
std::vector<uint8_t> oneNote(uint8_t bank, uint8_t program, uint8_t key) {
    const std::vector<uint8_t> events = {0x00, 0xB0, 0x00, bank, 0x00, 0xC0, program,
                                         0x00, 0x90, key,  100,  0x81, 0x40, 0x80,
                                         key,  0x00, 0x30, 0xFF, 0x2F, 0x00};
    std::vector<uint8_t> file = {
        'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0,   96,  'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(events.size())};
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

struct Heard {
    double hertz = 0;  // the fundamental of the held note
    int peak = 0;      // the largest sample of the held note
};

// The strongest period of the left channel of a 16-bit WAV file from 0.3 s
// on, by autocorrelation, refined between the neighbouring lags. (One
// player adds a noise of its own to the sine, so zero crossings would
// miscount.)
Heard listen(const std::string& path) {
    const std::string wav = readFileBytes(path);
    const auto u32 = [&](size_t i) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(wav[i + b])) << (8 * b);
        return v;
    };
    Heard heard;
    uint32_t rate = 0, channels = 0;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 16 <= wav.size()) {
            channels = u32(at + 10) & 0xFFFF;
            rate = u32(at + 12);
        }
        if (id == "data" && rate >= 8000 && channels != 0) {
            std::vector<double> left;
            const size_t frames = std::min<size_t>(size, wav.size() - at - 8) / (2 * channels);
            const size_t window = 4096, first = rate * 3 / 10, minLag = rate / 2000,
                         maxLag = rate / 100;
            if (frames < first + window + maxLag + 1) return heard;
            for (size_t f = first; f < first + window + maxLag + 1; ++f) {
                const size_t i = at + 8 + f * 2 * channels;
                const int v = static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                                   static_cast<uint8_t>(wav[i + 1]) << 8);
                heard.peak = std::max(heard.peak, std::abs(v));
                left.push_back(v);
            }
            std::vector<double> correlation(maxLag + 2, 0);
            for (size_t lag = minLag - 1; lag <= maxLag + 1; ++lag)
                for (size_t i = 0; i < window; ++i) correlation[lag] += left[i] * left[i + lag];
            // The first lag near the strongest is the period (its multiples
            // correlate as well); the multiple nearest the longest lag, found
            // again and divided back, gives the period to a fraction of a point.
            double strongest = 0;
            for (size_t lag = minLag; lag <= maxLag; ++lag)
                strongest = std::max(strongest, correlation[lag]);
            size_t period = minLag;
            while (period < maxLag && !(correlation[period] >= 0.8 * strongest &&
                                        correlation[period] >= correlation[period + 1]))
                ++period;
            const size_t multiple = std::max<size_t>(1, (maxLag - 1) / period);
            size_t best = period * multiple;
            for (size_t lag = best - std::min(best - minLag, multiple);
                 lag <= std::min(maxLag, best + multiple); ++lag)
                if (correlation[lag] > correlation[best]) best = lag;
            const double a = correlation[best - 1], b = correlation[best],
                         c = correlation[best + 1];
            const double shift = (a - c) / (2 * (a - 2 * b + c));
            heard.hertz =
                rate * static_cast<double>(multiple) / (static_cast<double>(best) + shift);
            return heard;
        }
        at += 8 + size + (size % 2);
    }
    return heard;
}

struct Player {
    const char* name;
    const char* program;
    // The shell command that renders song.mid with bank.sf2 into out.wav.
    const char* command;
};

const Player kPlayers[] = {
    {"FluidSynth", "fluidsynth",
     "fluidsynth -n -i -q -R 0 -C 0 -g 1 -r 44100 -F out.wav -T wav bank.sf2 song.mid"},
    {"TiMidity", "timidity",
     "printf 'soundfont bank.sf2\\n' > bank.cfg && "
     "timidity -c bank.cfg -A 300 -EFreverb=0 -EFchorus=0 -Ow -s 44100 -o out.wav song.mid"},
};

struct Note {
    const char* name;
    uint8_t bank, program, key;
    double hertz;
};

const Note kNotes[] = {
    {"RootKey", 0, 0, 69, 440.0},
    {"OctaveUp", 0, 0, 81, 880.0},
    {"OverriddenRoot", 2, 127, 69, 440.0 * std::pow(2.0, -3.0 / 12)},
    {"LowerZone", 2, 127, 57, 440.0},
};

class SoundFontPlayers : public testing::TestWithParam<std::tuple<Player, Note>> {};

TEST_P(SoundFontPlayers, LoadWithoutWarningAndPlayInTune) {
    const auto& [player, note] = GetParam();
    const std::string why = whyNoPlayer(player.program);
    if (!why.empty()) GTEST_SKIP() << why;
    const Written w = writeSoundFont(playedBank());
    ASSERT_EQ(w.fault, Fault::none);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("tovo-sf2-" + std::to_string(getpid()) + "-" + player.name + "-" + note.name);
    std::filesystem::create_directories(dir);
    writeFile(dir / "bank.sf2", w.bytes);
    writeFile(dir / "song.mid", oneNote(note.bank, note.program, note.key));
    const std::string command =
        "cd '" + dir.string() + "' && " + player.command + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    const std::string said = readFileBytes(dir / "out.txt") + readFileBytes(dir / "err.txt");
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(readFileBytes(dir / "err.txt"), "");
    for (const char* complaint : {"arning", "rror", "No instrument", "not found", "nvalid"})
        EXPECT_EQ(said.find(complaint), std::string::npos) << said;
    const Heard heard = listen(dir / "out.wav");
    EXPECT_GT(heard.peak, 500) << "silent";
    EXPECT_NEAR(heard.hertz, note.hertz, note.hertz * 0.01);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(, SoundFontPlayers,
                         testing::Combine(testing::ValuesIn(kPlayers), testing::ValuesIn(kNotes)),
                         [](const auto& c) {
                             return std::string(std::get<0>(c.param).name) + "_" +
                                    std::get<1>(c.param).name;
                         });

}  // namespace
