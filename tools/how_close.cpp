// How close the song's SoundFont sounds to the chip: the FM tracks of the
// first seconds of a song rendered two ways and compared note by note.
//
//   direct  the chip model itself, one chip per FM track, driven from the
//           MIDI file's notes as the driver drives the channel: the voice
//           written when the track selects it (its LFO too), key code and
//           fraction at the key's equal-tempered pitch (the tuning the
//           SoundFont's samples have), key on at the note, key off at its end
//   sf2     the same notes, bank selects and program changes of the MIDI
//           file that `tovo --soundfont` writes, played by libfluidsynth with
//           the song's SoundFont, reverb and chorus off, gain 1
//
// Both leave out what the driver changes while a note sounds or between
// notes besides the voice: volume and expression (carrier TL on the chip),
// velocity (127 on the player, the voice's own TL on the chip), pan, pitch
// bends, the driver's software LFOs and its detune. A note's window starts
// at its note-on and lasts 250 ms, or up to the track's next note-on when
// that comes sooner; the window keeps what the track's earlier notes still
// sound there, in both renderings.
//
// Per note: the level in third-octave bands (25 Hz .. 20 kHz) over the
// window, and the loudness (RMS in dB) in 10 ms frames. A note is "within
// 3 dB" when the mean of the absolute band differences is at most 3 dB,
// over the bands that are no more than 40 dB below the note's loudest
// band; it "follows the envelope" when the frames correlate at 0.9 or more
// (two envelopes that both stay within 1 dB of their mean count as
// following each other: a correlation of two flat lines says nothing).
//
// FluidSynth plays a centred mono sample at -3 dB on each side (its sine
// pan law); its left side is taken 3.01 dB up, so that a sample at full
// level compares with the chip's output at full level.
//
// usage: tovo_how_close SONG.ZMD [--voices LIB.ZMD] [--seconds S]
//                       [--wav-dir DIR] [--notes FILE.tsv] [--show N] [--cut]
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "convert/song/convert.h"
#include "convert/song/song_voices.h"
#include "opm/opm.h"
#include "support/smf_reader.h"
#include "voices/render.h"
#include "zmd/container.h"
#include "zmd/voice.h"

namespace {

constexpr double kRate = kOpmSampleRateHz;
constexpr int64_t kWindow = 15625;  // 250 ms
constexpr int64_t kFrame = 625;     // 10 ms
constexpr int64_t kShortest = 3 * kFrame;
constexpr double kBandRange = 40;   // dB below the loudest band that still count
constexpr double kFloorRange = 60;  // dB below the loudest, where levels are floored
constexpr double kSilent = -90;     // dBFS: a window this quiet in both is silence
constexpr double kFlat = 1;         // dB: an envelope within this of its mean is flat
constexpr double kPanLawGain = 1.4142135623730951;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Event {
    int64_t sample = 0;
    uint8_t kind = 0;  // status kind: 0x80, 0x90, 0xB0, 0xC0
    uint8_t a = 0;
    uint8_t b = 0;
};

struct Track {
    int32_t smfTrack = 0;
    uint8_t channel = 0;
    std::vector<Event> events;
};

struct TempoMap {
    std::vector<std::pair<int64_t, double>> changes;  // tick, microseconds a quarter
    uint16_t division = 48;

    double seconds(int64_t tick) const {
        double s = 0, tempo = 500000;
        int64_t at = 0;
        for (const auto& [t, us] : changes) {
            if (t >= tick) break;
            s += static_cast<double>(t - at) * tempo / division / 1e6;
            at = t;
            tempo = us;
        }
        return s + static_cast<double>(tick - at) * tempo / division / 1e6;
    }
};

// The key code and fraction nearest to the key's equal-tempered pitch, as
// the SoundFont's samples are tuned.
struct KeyChoice {
    uint8_t code = 0;
    uint8_t fraction = 0;
};

KeyChoice keyChoice(uint8_t key) {
    const double hertz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
    KeyChoice best;
    double bestDistance = 1e9;
    for (uint8_t octave = 0; octave < 8; ++octave)
        for (uint8_t note = 0; note < 15; ++note) {
            if ((note & 3) == 3) continue;
            const auto code = static_cast<uint8_t>(octave << 4 | note);
            for (uint8_t fraction = 0; fraction < 64; ++fraction) {
                const double d = std::abs(std::log2(voices::chipFrequency(code, fraction) / hertz));
                if (d < bestDistance) {
                    bestDistance = d;
                    best = {code, fraction};
                }
            }
        }
    return best;
}

// The voice's registers on channel 0, as the driver writes them when a track
// selects it: the LFO, the connection (both outputs on, as the SoundFont's
// samples have it), the sensitivities and the four operators.
void writeVoice(Opm& chip, const FmVoice& v) {
    chip.write(0x18, v.lfrq);
    chip.write(0x19, static_cast<uint8_t>(v.amd & 0x7F));
    chip.write(0x19, static_cast<uint8_t>(0x80 | (v.pmd & 0x7F)));
    chip.write(0x1B, static_cast<uint8_t>(v.wf & 3));
    chip.write(0x20, static_cast<uint8_t>(0xC0 | (v.connection & 0x3F)));
    chip.write(0x38, v.pmsAms);
    for (uint8_t j = 0; j < kFmOperators; ++j) {
        const FmOperator& op = v.operators[j];
        const auto slot = static_cast<uint8_t>(j * 8);
        chip.write(static_cast<uint8_t>(0x40 + slot),
                   static_cast<uint8_t>((op.dt1 & 7) << 4 | (op.mul & 15)));
        chip.write(static_cast<uint8_t>(0x60 + slot), static_cast<uint8_t>(op.tl & 0x7F));
        chip.write(static_cast<uint8_t>(0x80 + slot),
                   static_cast<uint8_t>((op.ks & 3) << 6 | (op.ar & 31)));
        chip.write(static_cast<uint8_t>(0xA0 + slot),
                   static_cast<uint8_t>((op.amsEn & 1) << 7 | (op.d1r & 31)));
        chip.write(static_cast<uint8_t>(0xC0 + slot),
                   static_cast<uint8_t>((op.dt2 & 3) << 6 | (op.d2r & 31)));
        chip.write(static_cast<uint8_t>(0xE0 + slot),
                   static_cast<uint8_t>((op.d1l & 15) << 4 | (op.rr & 15)));
    }
}

uint16_t voiceSelected(uint8_t msb, uint8_t lsb, uint8_t program) {
    return static_cast<uint16_t>(msb << 14 | lsb << 7 | program);
}

std::vector<double> renderChip(const Track& track, const FmVoices& voices, int64_t length) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(length));
    Opm chip;
    std::vector<OpmFrame> frames;
    auto runTo = [&](int64_t sample) {
        const int64_t n = std::min(sample, length) - static_cast<int64_t>(out.size());
        if (n <= 0) return;
        frames.resize(static_cast<size_t>(n));
        chip.generate(frames);
        for (const OpmFrame& f : frames) out.push_back(f.out0 / 32768.0);
    };
    uint8_t msb = 0, lsb = 0;
    const FmVoice* voice = nullptr;
    int32_t sounding = -1;
    for (const Event& e : track.events) {
        runTo(e.sample);
        if (e.kind == 0xB0 && e.a == 0) msb = e.b;
        if (e.kind == 0xB0 && e.a == 32) lsb = e.b;
        if (e.kind == 0xC0) {
            voice = findFmVoice(voices, voiceSelected(msb, lsb, e.a));
            if (voice) writeVoice(chip, *voice);
        }
        if (e.kind == 0x80 && e.a == sounding) {
            chip.write(0x08, 0);
            sounding = -1;
        }
        if (e.kind == 0x90 && voice) {
            // A key on needs the key off seen by the chip first: one sample.
            chip.write(0x08, 0);
            if (voice->sy) chip.write(0x01, 0x02);
            runTo(static_cast<int64_t>(out.size()) + 1);
            chip.write(0x01, 0);
            const KeyChoice k = keyChoice(e.a);
            chip.write(0x28, k.code);
            chip.write(0x30, static_cast<uint8_t>(k.fraction << 2));
            chip.write(0x08, static_cast<uint8_t>((voice->om & 15) << 3));
            sounding = e.a;
        }
    }
    runTo(length);
    return out;
}

// FluidSynth with the song's SoundFont, every channel at full volume and
// expression, centred.
class Player {
  public:
    explicit Player(const std::string& sf2) {
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fluid_settings_setnum(settings_, "synth.gain", 1.0);
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        fluid_settings_setint(settings_, "synth.polyphony", 256);
        synth_ = new_fluid_synth(settings_);
        if (fluid_synth_sfload(synth_, sf2.c_str(), 1) == FLUID_FAILED)
            throw std::runtime_error("FluidSynth cannot load " + sf2);
        for (int ch = 0; ch < 16; ++ch) {
            fluid_synth_cc(synth_, ch, 7, 127);
            fluid_synth_cc(synth_, ch, 11, 127);
            fluid_synth_cc(synth_, ch, 10, 64);
        }
    }
    ~Player() {
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void send(uint8_t channel, const Event& e) {
        if (e.kind == 0xB0) fluid_synth_cc(synth_, channel, e.a, e.b);
        if (e.kind == 0xC0) fluid_synth_program_change(synth_, channel, e.a);
        if (e.kind == 0x80) fluid_synth_noteoff(synth_, channel, e.a);
        if (e.kind == 0x90) fluid_synth_noteon(synth_, channel, e.a, 127);
    }
    void silence(uint8_t channel) { fluid_synth_all_sounds_off(synth_, channel); }
    // The left side, the pan law undone, appended to out.
    void render(int64_t count, std::vector<double>& out) {
        if (count <= 0) return;
        left_.assign(static_cast<size_t>(count), 0);
        right_.assign(static_cast<size_t>(count), 0);
        fluid_synth_write_float(synth_, static_cast<int>(count), left_.data(), 0, 1, right_.data(),
                                0, 1);
        for (float x : left_) out.push_back(x * kPanLawGain);
    }

  private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    std::vector<float> left_, right_;
};

// With cut, the channel's sounds are stopped at every note-on, as the chip's
// channel stops the note before: what a player that did so would give.
std::vector<double> renderPlayer(const Track& track, Player& player, int64_t length, bool cut) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(length));
    for (const Event& e : track.events) {
        player.render(std::min(e.sample, length) - static_cast<int64_t>(out.size()), out);
        if (cut && e.kind == 0x90) player.silence(track.channel);
        player.send(track.channel, e);
    }
    player.render(length - static_cast<int64_t>(out.size()), out);
    return out;
}

// One note alone, both ways: a new chip with the voice written, and the
// player's channel silenced first; key off at the note's end.
struct Alone {
    std::vector<double> chip, player;
};

Alone renderAlone(const FmVoice& voice, const Event (&select)[3], uint8_t channel, uint8_t key,
                  int64_t held, int64_t length, Player& player) {
    Alone a;
    Opm chip;
    std::vector<OpmFrame> frames;
    auto runChip = [&](int64_t to) {
        const int64_t n = to - static_cast<int64_t>(a.chip.size());
        if (n <= 0) return;
        frames.resize(static_cast<size_t>(n));
        chip.generate(frames);
        for (const OpmFrame& f : frames) a.chip.push_back(f.out0 / 32768.0);
    };
    writeVoice(chip, voice);
    if (voice.sy) chip.write(0x01, 0x02);
    const KeyChoice k = keyChoice(key);
    chip.write(0x28, k.code);
    chip.write(0x30, static_cast<uint8_t>(k.fraction << 2));
    std::vector<OpmFrame> first(1);
    chip.generate(first);
    chip.write(0x01, 0);
    chip.write(0x08, static_cast<uint8_t>((voice.om & 15) << 3));
    runChip(std::min(held, length));
    chip.write(0x08, 0);
    runChip(length);

    player.silence(channel);
    std::vector<double> discard;
    player.render(1024, discard);
    for (const Event& e : select) player.send(channel, e);
    player.send(channel, {0, 0x90, key, 127});
    player.render(std::min(held, length), a.player);
    player.send(channel, {0, 0x80, key, 0});
    player.render(length - static_cast<int64_t>(a.player.size()), a.player);
    return a;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * M_PI / static_cast<double>(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

// Power in the third-octave bands 25 Hz .. 20 kHz; -1 for a band without a bin.
std::vector<double> bandPowers(const std::vector<double>& x, int64_t from, int64_t length) {
    size_t n = 1;
    while (n < static_cast<size_t>(length)) n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (int64_t i = 0; i < length; ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(length));
        a[static_cast<size_t>(i)] = x[static_cast<size_t>(from + i)] * hann;
    }
    fft(a);
    std::vector<double> bands;
    for (int b = -16; b <= 13; ++b) {
        const double centre = 1000 * std::pow(2.0, b / 3.0);
        const double lo = centre * std::pow(2.0, -1 / 6.0), hi = centre * std::pow(2.0, 1 / 6.0);
        double p = 0;
        bool any = false;
        for (size_t k = 1; k < n / 2; ++k) {
            const double f = static_cast<double>(k) * kRate / static_cast<double>(n);
            if (f >= lo && f < hi) {
                p += std::norm(a[k]);
                any = true;
            }
        }
        bands.push_back(any ? p : -1);
    }
    return bands;
}

std::vector<double> envelope(const std::vector<double>& x, int64_t from, int64_t frames) {
    std::vector<double> e;
    for (int64_t f = 0; f < frames; ++f) {
        double s = 0;
        for (int64_t i = 0; i < kFrame; ++i) {
            const double v = x[static_cast<size_t>(from + f * kFrame + i)];
            s += v * v;
        }
        e.push_back(10 * std::log10(s / kFrame + 1e-30));
    }
    return e;
}

double dbfs(const std::vector<double>& x, int64_t from, int64_t length) {
    double s = 0;
    for (int64_t i = 0; i < length; ++i)
        s += x[static_cast<size_t>(from + i)] * x[static_cast<size_t>(from + i)];
    return 10 * std::log10(s / static_cast<double>(length) + 1e-30);
}

struct NoteFigures {
    int32_t track = 0;
    int64_t onset = 0;
    int64_t length = 0;
    uint8_t key = 0;
    uint16_t voice = 0;
    double chipDb = 0, playerDb = 0;
    double meanAbs = 0, meanSigned = 0;
    double correlation = 0;
    // The most the frames differ once the mean level difference is taken out.
    double envelopeApart = 0;
    bool silent = false;
};

NoteFigures compare(const std::vector<double>& chip, const std::vector<double>& player,
                    int64_t onset, int64_t length) {
    NoteFigures n;
    n.onset = onset;
    n.length = length;
    n.chipDb = dbfs(chip, onset, length);
    n.playerDb = dbfs(player, onset, length);
    if (n.chipDb < kSilent && n.playerDb < kSilent) {
        n.silent = true;
        n.correlation = 1;
        return n;
    }
    const std::vector<double> a = bandPowers(chip, onset, length);
    const std::vector<double> b = bandPowers(player, onset, length);
    double top = -1e9;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] >= 0)
            top = std::max({top, 10 * std::log10(a[i] + 1e-30), 10 * std::log10(b[i] + 1e-30)});
    double sumAbs = 0, sumSigned = 0;
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] < 0) continue;
        const double da = std::max(10 * std::log10(a[i] + 1e-30), top - kFloorRange);
        const double db = std::max(10 * std::log10(b[i] + 1e-30), top - kFloorRange);
        if (std::max(da, db) < top - kBandRange) continue;
        sumAbs += std::abs(db - da);
        sumSigned += db - da;
        ++count;
    }
    n.meanAbs = count ? sumAbs / count : 0;
    n.meanSigned = count ? sumSigned / count : 0;

    const int64_t frames = length / kFrame;
    std::vector<double> ea = envelope(chip, onset, frames);
    std::vector<double> eb = envelope(player, onset, frames);
    const double peak =
        std::max(*std::max_element(ea.begin(), ea.end()), *std::max_element(eb.begin(), eb.end()));
    for (double& v : ea) v = std::max(v, peak - kFloorRange);
    for (double& v : eb) v = std::max(v, peak - kFloorRange);
    auto meanOf = [](const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return s / static_cast<double>(v.size());
    };
    const double ma = meanOf(ea), mb = meanOf(eb);
    double sab = 0, saa = 0, sbb = 0, spreadA = 0, spreadB = 0;
    for (size_t i = 0; i < ea.size(); ++i) {
        sab += (ea[i] - ma) * (eb[i] - mb);
        saa += (ea[i] - ma) * (ea[i] - ma);
        sbb += (eb[i] - mb) * (eb[i] - mb);
        spreadA = std::max(spreadA, std::abs(ea[i] - ma));
        spreadB = std::max(spreadB, std::abs(eb[i] - mb));
        n.envelopeApart = std::max(n.envelopeApart, std::abs((eb[i] - mb) - (ea[i] - ma)));
    }
    if (spreadA <= kFlat && spreadB <= kFlat) {
        n.correlation = 1;
    } else if (saa > 0 && sbb > 0) {
        n.correlation = sab / std::sqrt(saa * sbb);
    }
    return n;
}

void writeWav(const std::string& path, const std::vector<double>& x, int64_t& clipped) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(x.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(kRate));
    u32(static_cast<uint32_t>(kRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    clipped = 0;
    for (double v : x) {
        const long s = std::lround(v * 32768);
        if (s > 32767 || s < -32768) ++clipped;
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(s, -32768L, 32767L))));
    }
}

// The figures behind one note alone: band levels and envelope frames both
// ways, and the band levels of the SoundFont's own points (the rendered
// note, its loop unrolled), before the player.
void showNote(const FmVoice& voice, uint8_t key, const Alone& a, int64_t window) {
    const voices::RenderedNote rendered = voices::renderNote(voice, key);
    std::vector<double> points;
    const auto loop = static_cast<size_t>(rendered.loopEnd - rendered.loopStart);
    for (size_t i = 0; points.size() < a.chip.size(); ++i) {
        size_t j = i;
        if (loop > 0 && j >= static_cast<size_t>(rendered.loopEnd))
            j = static_cast<size_t>(rendered.loopStart) +
                (j - static_cast<size_t>(rendered.loopStart)) % loop;
        points.push_back(j < rendered.points.size() ? rendered.points[j] / 32768.0 : 0.0);
    }
    std::printf(
        "  @%d key %d alone, %.0f ms: sample of %zu points, loop %d..%d, root %d%+d cents\n",
        voice.number + 1, key, static_cast<double>(window) * 1000 / kRate, rendered.points.size(),
        rendered.loopStart, rendered.loopEnd, rendered.rootKey, -rendered.pitchCorrection);
    const std::vector<double> c = bandPowers(a.chip, 0, window),
                              p = bandPowers(a.player, 0, window),
                              r = bandPowers(points, 0, window);
    std::printf("    band Hz   chip dB   sf2 dB  points dB\n");
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i] >= 0)
            std::printf("    %7.0f  %7.1f  %7.1f  %7.1f\n",
                        1000 * std::pow(2.0, (static_cast<double>(i) - 16) / 3.0),
                        10 * std::log10(c[i] + 1e-30), 10 * std::log10(p[i] + 1e-30),
                        10 * std::log10(r[i] + 1e-30));
    const std::vector<double> ec = envelope(a.chip, 0, window / kFrame),
                              ep = envelope(a.player, 0, window / kFrame);
    std::printf("    frame  chip dBFS  sf2 dBFS\n");
    for (size_t i = 0; i < ec.size(); ++i) std::printf("    %5zu  %8.1f  %8.1f\n", i, ec[i], ep[i]);
}

}  // namespace

int main(int argc, char** argv) try {
    std::string song, library, wavDir, notesPath;
    double seconds = 30;
    int show = -1;
    bool cut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--voices")
            library = value();
        else if (arg == "--seconds")
            seconds = std::stod(value());
        else if (arg == "--wav-dir")
            wavDir = value();
        else if (arg == "--notes")
            notesPath = value();
        else if (arg == "--cut")
            cut = true;
        else if (arg == "--show")
            show = std::stoi(value());
        else
            song = arg;
    }
    if (song.empty()) {
        std::cerr << "usage: tovo_how_close SONG.ZMD [--voices LIB.ZMD] [--seconds S] "
                     "[--wav-dir DIR] [--notes FILE.tsv] [--show N] [--cut]\n";
        return 2;
    }
    Options options;
    options.soundFont = true;
    if (!library.empty()) {
        options.voiceLibrary = readFile(library);
        options.voiceLibraryName = library;
    }
    ConversionRecord record;
    std::vector<uint8_t> smf;
    FmVoices voices;
    try {
        smf = convertBytes(readFile(song), options, song, record);
        voices = record.voices;
        if (!library.empty()) {
            ConversionRecord lib;
            convertBytes(options.voiceLibrary, Options{}, library, lib);
            voices = withLibraryVoices(record.voices, lib.voices);
        }
    } catch (const FatalError& failure) {
        std::cerr << song << ": the conversion failed: " << failure.in(tovo::Language::english)
                  << "\n";
        return 1;
    }
    if (record.soundFont.empty()) {
        std::cerr << song << ": no SoundFont\n" << record.texts.out;
        return 1;
    }
    const std::string sf2 = (wavDir.empty() ? std::string("/tmp") : wavDir) + "/how_close." +
                            std::to_string(::getpid()) + ".sf2";
    {
        std::ofstream out(sf2, std::ios::binary);
        out.write(reinterpret_cast<const char*>(record.soundFont.data()),
                  static_cast<std::streamsize>(record.soundFont.size()));
    }

    const SmfFile file = parseSmf(smf);
    TempoMap tempo;
    tempo.division = file.division;
    for (const SmfEvent& e : file.tracks[0].events)
        if (e.isMeta(0x51)) {
            const std::vector<uint8_t> p = e.payload();
            tempo.changes.push_back({e.tick, p[0] << 16 | p[1] << 8 | p[2]});
        }
    const auto end = static_cast<int64_t>(seconds * kRate);
    const int64_t length = end + kWindow;
    std::vector<Track> tracks;
    for (size_t i = 1; i < file.tracks.size() && i - 1 < record.trackTable.size(); ++i) {
        if (record.trackTable[i - 1].portWord != kFmPortWord) continue;
        Track t;
        t.smfTrack = static_cast<int32_t>(i);
        for (const SmfEvent& e : file.tracks[i].events) {
            if (e.kind != SmfEventKind::channel) continue;
            uint8_t kind = e.statusKind();
            if (kind == 0x90 && e.bytes[2] == 0) kind = 0x80;
            if (kind != 0x80 && kind != 0x90 && kind != 0xB0 && kind != 0xC0) continue;
            if (kind == 0xB0 && e.bytes[1] != 0 && e.bytes[1] != 32) continue;
            const auto sample = std::lround(tempo.seconds(e.tick) * kRate);
            if (sample >= length) break;
            t.channel = e.channel();
            t.events.push_back(
                {sample, kind, e.bytes[1], e.bytes.size() > 2 ? e.bytes[2] : uint8_t{0}});
        }
        tracks.push_back(std::move(t));
    }

    Player player(sf2);
    std::vector<NoteFigures> notes, alone;
    int64_t shortNotes = 0, undefined = 0;
    std::vector<double> chipMix(static_cast<size_t>(length)),
        playerMix(static_cast<size_t>(length));
    for (const Track& t : tracks) {
        const std::vector<double> chip = renderChip(t, voices, length);
        const std::vector<double> played = renderPlayer(t, player, length, cut);
        for (size_t s = 0; s < chipMix.size(); ++s) {
            chipMix[s] += chip[s];
            playerMix[s] += played[s];
        }
        uint8_t msb = 0, lsb = 0, program = 0;
        bool selected = false;
        std::vector<std::pair<int64_t, const Event*>> onsets;
        std::vector<uint16_t> voiceOf;
        for (const Event& e : t.events) {
            if (e.kind == 0xB0 && e.a == 0) msb = e.b;
            if (e.kind == 0xB0 && e.a == 32) lsb = e.b;
            if (e.kind == 0xC0) {
                program = e.a;
                selected = true;
            }
            if (e.kind == 0x90) {
                onsets.push_back({e.sample, &e});
                voiceOf.push_back(selected ? voiceSelected(msb, lsb, program) : 0xFFFF);
            }
        }
        for (size_t k = 0; k < onsets.size(); ++k) {
            const int64_t onset = onsets[k].first;
            if (onset >= end) break;
            if (k + 1 < onsets.size() && onsets[k + 1].first == onset)
                continue;  // a chord's lower key
            if (voiceOf[k] == 0xFFFF || !findFmVoice(voices, voiceOf[k])) {
                ++undefined;
                continue;
            }
            int64_t next = length;
            for (size_t m = k + 1; m < onsets.size(); ++m)
                if (onsets[m].first > onset) {
                    next = onsets[m].first;
                    break;
                }
            const int64_t window = std::min(kWindow, next - onset);
            if (window < kShortest) {
                ++shortNotes;
                continue;
            }
            NoteFigures n = compare(chip, played, onset, window);
            n.track = t.smfTrack;
            n.key = onsets[k].second->a;
            n.voice = voiceOf[k];
            notes.push_back(n);

            int64_t off = length;
            for (const Event& e : t.events)
                if (e.sample > onset && e.kind == 0x80 && e.a == n.key) {
                    off = e.sample;
                    break;
                }
            const Event select[3] = {{0, 0xB0, 0, static_cast<uint8_t>(voiceOf[k] >> 14)},
                                     {0, 0xB0, 32, static_cast<uint8_t>((voiceOf[k] >> 7) & 0x7F)},
                                     {0, 0xC0, static_cast<uint8_t>(voiceOf[k] & 0x7F), 0}};
            const Alone a = renderAlone(*findFmVoice(voices, voiceOf[k]), select, t.channel, n.key,
                                        off - onset, window, player);
            NoteFigures m = compare(a.chip, a.player, 0, window);
            // The first note of the voice asked for that misses alone.
            if (show == n.voice + 1 && !(m.meanAbs <= 3 && m.correlation >= 0.9)) {
                std::printf("  track %d at %.3f s:\n", n.track, static_cast<double>(onset) / kRate);
                showNote(*findFmVoice(voices, voiceOf[k]), n.key, a, window);
                show = -1;
            }
            m.track = n.track;
            m.onset = onset;
            m.key = n.key;
            m.voice = n.voice;
            alone.push_back(m);
        }
    }
    std::remove(sf2.c_str());

    auto within = [](const NoteFigures& n) { return n.silent || n.meanAbs <= 3; };
    auto follows = [](const NoteFigures& n) { return n.correlation >= 0.9; };
    auto summary = [&](const std::vector<const NoteFigures*>& list) {
        int64_t w = 0, f = 0, both = 0;
        std::vector<double> offsets;
        for (const NoteFigures* n : list) {
            w += within(*n);
            f += follows(*n);
            both += within(*n) && follows(*n);
            if (!n->silent) offsets.push_back(n->meanSigned);
        }
        std::sort(offsets.begin(), offsets.end());
        const double median = offsets.empty() ? 0 : offsets[offsets.size() / 2];
        const double all = list.empty() ? 1 : static_cast<double>(list.size());
        char line[160];
        std::snprintf(
            line, sizeof line,
            "%5zu notes  within 3 dB %5.1f%%  corr>=0.9 %5.1f%%  both %5.1f%%  median offset %+5.1f dB",
            list.size(), 100.0 * static_cast<double>(w) / all, 100.0 * static_cast<double>(f) / all,
            100.0 * static_cast<double>(both) / all, median);
        return std::string(line);
    };
    std::cout << song << ": " << tracks.size() << " FM tracks, first " << seconds << " s\n";
    std::cout << "  left out: " << shortNotes << " notes shorter than 30 ms before the next, "
              << undefined << " with no voice defined\n";
    for (const auto& [label, list] : {std::pair{"as played", &notes}, std::pair{"alone", &alone}}) {
        std::vector<const NoteFigures*> all;
        std::map<uint16_t, std::vector<const NoteFigures*>> byVoice;
        for (const NoteFigures& n : *list) {
            all.push_back(&n);
            byVoice[n.voice].push_back(&n);
        }
        char head[64];
        std::snprintf(head, sizeof head, "  %-9s all                    ", label);
        std::cout << head << summary(all) << "\n";
        for (const auto& [voice, some] : byVoice) {
            const FmVoice* v = findFmVoice(voices, voice);
            std::string name;
            for (uint8_t c : shownVoiceName(*v))
                name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
            if (name.size() > 16) name.resize(16);
            std::snprintf(head, sizeof head, "  %-9s @%-4d CON%d %-16s", label, voice + 1, v->con(),
                          name.c_str());
            std::cout << head << summary(some) << "\n";
        }
    }
    if (!notesPath.empty()) {
        std::ofstream out(notesPath);
        out << "track\tseconds\tkey\tvoice\tms\tchip_dbfs\tsf2_dbfs\tband_abs_db\tband_signed_db\tcorr"
               "\talone_chip_dbfs\talone_sf2_dbfs\talone_band_abs_db\talone_band_signed_db\talone_corr"
               "\tenv_apart_db\talone_env_apart_db\n";
        for (size_t i = 0; i < notes.size(); ++i) {
            const NoteFigures& n = notes[i];
            const NoteFigures& m = alone[i];
            char line[400];
            std::snprintf(
                line, sizeof line,
                "%d\t%.3f\t%d\t@%d\t%.0f\t%.1f\t%.1f\t%.3f\t%+.3f\t%.4f\t%.1f\t%.1f\t%.3f\t%+.3f\t%.4f\t%.2f\t%.2f\n",
                n.track, static_cast<double>(n.onset) / kRate, n.key, n.voice + 1,
                static_cast<double>(n.length) * 1000 / kRate, n.chipDb, n.playerDb, n.meanAbs,
                n.meanSigned, n.correlation, m.chipDb, m.playerDb, m.meanAbs, m.meanSigned,
                m.correlation, n.envelopeApart, m.envelopeApart);
            out << line;
        }
    }
    if (!wavDir.empty()) {
        // The tracks at the voices' own levels add up past full scale (the
        // driver's volumes are left out): the mixes are written 12 dB down.
        for (double& v : chipMix) v /= 4;
        for (double& v : playerMix) v /= 4;
        int64_t clipped = 0;
        writeWav(wavDir + "/direct.wav", chipMix, clipped);
        std::cout << "  direct.wav: " << clipped << " samples clipped\n";
        writeWav(wavDir + "/sf2.wav", playerMix, clipped);
        std::cout << "  sf2.wav: " << clipped << " samples clipped\n";
    }
    return 0;
} catch (const std::exception& failure) {
    std::cerr << "tovo_how_close: " << failure.what() << "\n";
    return 1;
}
