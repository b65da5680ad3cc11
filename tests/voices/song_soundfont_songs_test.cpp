// The real songs' voices as SoundFonts: every song that defines voices gives
// a bank the strict reader accepts, within the size bound, that FluidSynth
// and TiMidity++ load without a complaint, whose every preset sounds in both,
// and that plays the opening of the song's MIDI file audibly (in FluidSynth
// at the voices' levels and without clipping).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "support/convert.h"
#include "support/real_songs.h"
#include "support/run_tool.h"
#include "support/sf2_reader.h"
#include "support/smf_reader.h"
#include "support/test_environment.h"
#include "voices/render.h"
#include "voices/song_soundfont.h"

using namespace voices;

namespace {

// The voices the MIDI file selects and the keys it plays with each: the
// voice number is the program word of the bank select and program change.
std::vector<VoiceUse> usesOf(const SmfFile& file) {
    std::map<uint16_t, std::bitset<128>> keys;
    for (const SmfTrack& track : file.tracks) {
        std::array<uint16_t, 16> bankWord{}, voice{};
        std::array<bool, 16> chosen{};
        for (const SmfEvent& e : track.events) {
            if (e.kind != SmfEventKind::channel) continue;
            const uint8_t ch = e.channel();
            if (e.statusKind() == 0xB0 && e.bytes[1] == 0)
                bankWord[ch] = static_cast<uint16_t>((bankWord[ch] & 0x7F) | e.bytes[2] << 7);
            if (e.statusKind() == 0xB0 && e.bytes[1] == 32)
                bankWord[ch] = static_cast<uint16_t>((bankWord[ch] & ~0x7F) | e.bytes[2]);
            if (e.statusKind() == 0xC0) {
                voice[ch] = static_cast<uint16_t>(bankWord[ch] << 7 | e.bytes[1]);
                chosen[ch] = true;
                keys[voice[ch]];
            }
            if (e.statusKind() == 0x90 && e.bytes[2] != 0 && chosen[ch])
                keys[voice[ch]].set(e.bytes[1]);
        }
    }
    std::vector<VoiceUse> uses;
    for (const auto& [v, k] : keys)
        uses.push_back({v, static_cast<uint16_t>(v >> 7), static_cast<uint8_t>(v & 0x7F), k});
    return uses;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void putVarLen(std::vector<uint8_t>& out, uint32_t v) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7) bytes.push_back(static_cast<uint8_t>(0x80 | (v & 0x7F)));
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
}

void putTrack(std::vector<uint8_t>& file, const std::vector<uint8_t>& events) {
    const auto n = static_cast<uint32_t>(events.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                 static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    file.insert(file.end(), events.begin(), events.end());
}

std::vector<uint8_t> smfHeader(uint16_t tracks, uint16_t division) {
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            1,
            static_cast<uint8_t>(tracks >> 8),
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division)};
}

// The song's MIDI file up to the tick, its notes that sound on ended there:
// a player renders the opening alone.
std::vector<uint8_t> opening(const SmfFile& song, int64_t endTick) {
    std::vector<uint8_t> file = smfHeader(static_cast<uint16_t>(song.tracks.size()), song.division);
    for (const SmfTrack& track : song.tracks) {
        std::vector<uint8_t> events;
        int64_t last = 0;
        for (const SmfEvent& e : track.events) {
            if (e.tick > endTick || e.isMeta(0x2F)) break;
            putVarLen(events, static_cast<uint32_t>(e.tick - last));
            last = e.tick;
            events.insert(events.end(), e.bytes.begin(), e.bytes.end());
        }
        putVarLen(events, static_cast<uint32_t>(endTick - last));
        for (uint8_t ch = 0; ch < 16; ++ch)
            events.insert(events.end(), {static_cast<uint8_t>(0xB0 | ch), 123, 0, 0});
        events.insert(events.end(), {0xFF, 0x2F, 0x00});
        putTrack(file, events);
    }
    return file;
}

// One note of every use after the other, half a second apart, each held a
// quarter of a second at a key the use plays, on the first channel.
std::vector<uint8_t> eachVoice(const std::vector<VoiceUse>& uses) {
    std::vector<uint8_t> events;
    for (const VoiceUse& u : uses) {
        uint8_t key = 60;
        for (uint8_t k = 0; k < 128; ++k)
            if (u.keys.test(k)) {
                key = k;
                break;
            }
        const uint8_t rest = events.empty() ? 0 : 48;
        events.insert(events.end(), {rest, 0xB0, 0x00, static_cast<uint8_t>(u.bank), 0x00, 0xC0,
                                     u.program, 0x00, 0x90, key, 100, 48, 0x80, key, 0});
    }
    events.insert(events.end(), {48, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = smfHeader(1, 96);
    putTrack(file, events);
    return file;
}

// The left channel of a 16-bit WAV file.
std::vector<int16_t> leftChannel(const std::string& wav) {
    const auto u32 = [&](size_t i) {
        uint32_t v = 0;
        for (size_t b = 0; b < 4; ++b)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(wav[i + b])) << (8 * b);
        return v;
    };
    std::vector<int16_t> left;
    uint32_t channels = 0;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 16 <= wav.size()) channels = u32(at + 10) & 0xFFFF;
        if (id == "data" && channels != 0) {
            const size_t frames = std::min<size_t>(size, wav.size() - at - 8) / (2 * channels);
            for (size_t f = 0; f < frames; ++f) {
                const size_t i = at + 8 + f * 2 * channels;
                left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[i]) |
                                                    static_cast<uint8_t>(wav[i + 1]) << 8));
            }
            return left;
        }
        at += 8 + size + (size % 2);
    }
    return left;
}

// The two independent players that must take the song's bank: each renders
// the MIDI file with it at 44 100 points a second, without reverb or chorus.
// The levels are FluidSynth's: TiMidity++ gives the envelopes' sustain and
// its gain its own reading, so from it the bank must only load without a
// complaint and sound every voice.
struct Player {
    const char* name;
    const char* program;
    const char* command;  // run in the folder of bank.sf2 and song.mid, writes out.wav
    bool levels;          // the voices' levels and the song's headroom are checked too
};
const Player kPlayers[] = {
    {"FluidSynth", "fluidsynth",
     "fluidsynth -ni -R 0 -C 0 -r 44100 -F out.wav -T wav bank.sf2 song.mid", true},
    {"TiMidity", "timidity",
     "printf 'soundfont bank.sf2\\n' > bank.cfg && "
     "timidity -c bank.cfg -EFreverb=0 -EFchorus=0 -Ow -s 44100 -o out.wav song.mid",
     false},
};

// Renders the MIDI file with the bank in the player; what it said goes to
// said.
std::vector<int16_t> playIn(const Player& player, const std::filesystem::path& dir,
                            const std::vector<uint8_t>& bank, const std::vector<uint8_t>& midi,
                            std::string& said) {
    writeFile(dir / "bank.sf2", bank);
    writeFile(dir / "song.mid", midi);
    const std::string command =
        "cd '" + dir.string() + "' && " + player.command + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    said = readFileBytes(dir / "out.txt") + readFileBytes(dir / "err.txt");
    if (status != 0) said += "\n(exit status " + std::to_string(status) + ")";
    return leftChannel(readFileBytes(dir / "out.wav"));
}

// Whether a player's words report a problem with the bank or the file.
bool complains(const std::string& said) {
    for (const char* word : {"arning", "rror", "No instrument", "an't", "not found", "exit status"})
        if (said.find(word) != std::string::npos) return true;
    return false;
}

std::vector<std::filesystem::path> songsWithVoices() {
    std::vector<std::filesystem::path> songs;
    for (const auto& path : realSongs(TOVO_SHARED_ZMD_DIR))
        if (!runMakeCommon(readBinaryFile(path)).c.voices.voices.empty()) songs.push_back(path);
    return songs;
}

TEST(SongSoundFontRealSongs, EverySongsVoicesPlayInTwoPlayersWithinTheBound) {
    const std::string why = whyNoRealSongs();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovo-song-sf2-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::filesystem::path> songs = songsWithVoices();
    ASSERT_FALSE(songs.empty());
    for (const auto& path : songs) {
        SCOPED_TRACE(path.filename().string());
        const std::vector<uint8_t> image = readBinaryFile(path);
        const FmVoices voices = runMakeCommon(image).c.voices;
        const ConversionRun run = convertInProcess(image);
        ASSERT_EQ(run.status, 0);
        std::vector<VoiceUse> uses = usesOf(run.file);
        const bool library = uses.empty();
        if (library) {
            // A library of voices and no tracks: every voice at three keys.
            for (const FmVoice& v : voices.voices) {
                uses.push_back({v.number,
                                static_cast<uint16_t>(v.number >> 7),
                                static_cast<uint8_t>(v.number & 0x7F),
                                {}});
                for (size_t k : {48, 60, 72}) uses.back().keys.set(k);
            }
        }
        // Every voice of a library at three keys takes more work than a
        // conversion may (2^31 units, about 1.5 s); a song's own voices less.
        const SongSoundFont made = makeSongSoundFont(voices, uses, int64_t{1} << 32);
        if (!library) {
            EXPECT_LT(made.work, int64_t{1} << 31);
        }
        ASSERT_EQ(made.fault, Fault::none) << faultName(made.fault);
        EXPECT_EQ(made.missing, std::vector<uint16_t>{});
        Sf2File file;
        ASSERT_EQ(readSf2(made.bytes, file), "");
        // A song of up to 13 voices stays below 2 MB; any bank below the
        // bound of kMaxNotes notes.
        if (uses.size() <= 13) {
            EXPECT_LT(made.bytes.size(), size_t{2} << 20);
        }
        EXPECT_LT(made.bytes.size(),
                  static_cast<size_t>(kMaxNotes) * (kMaxNotePoints + 46) * 2 + (size_t{1} << 20));
        std::printf("%s: %zu voices, %zu notes, %zu bytes, work %lld\n", path.filename().c_str(),
                    uses.size(), file.samples.size(), made.bytes.size(),
                    static_cast<long long>(made.work));

        // The loudest point of each voice's samples: a preset played must
        // come near its own level (FluidSynth's gain is a fifth), however
        // quiet the voice is on the chip.
        // A voice of a deep tremolo may sit in its quiet half all along the
        // note; its level is not compared.
        std::map<std::pair<uint16_t, uint16_t>, int> ownPeak;
        std::set<std::pair<uint16_t, uint16_t>> tremolo;
        for (const Sf2Preset& p : file.presets)
            for (const Sf2Zone& pz : p.zones)
                for (const Sf2Generator& g : pz.generators)
                    if (g.op == 41)
                        for (const Sf2Zone& iz : file.instruments.at(g.amount).zones)
                            for (const Sf2Generator& ig : iz.generators) {
                                if (ig.op == 13 && static_cast<int16_t>(ig.amount) >= 120)
                                    tremolo.insert({p.bank, p.program});
                                if (ig.op == 53) {
                                    const Sf2Sample& s = file.samples.at(ig.amount);
                                    int& peak = ownPeak[{p.bank, p.program}];
                                    for (uint32_t i = s.start; i < s.end; ++i)
                                        peak = std::max(peak, std::abs(int{file.points.at(i)}));
                                }
                            }
        for (const Player& player : kPlayers) {
            SCOPED_TRACE(player.name);
            if (!whyNoPlayer(player.program).empty()) continue;
            // Every preset sounds, in a quarter of a second of its note.
            std::string said;
            const std::vector<int16_t> each =
                playIn(player, dir, made.bytes, eachVoice(uses), said);
            EXPECT_FALSE(complains(said)) << said;
            for (size_t i = 0; i < uses.size(); ++i) {
                int peak = 0;
                for (size_t p = i * 22050 + 441; p < i * 22050 + 11025 && p < each.size(); ++p)
                    peak = std::max(peak, std::abs(int{each[p]}));
                const int own = ownPeak[{uses[i].bank, uses[i].program}];
                EXPECT_GT(peak, 0) << "voice " << uses[i].voice << " is silent";
                if (player.levels && !tremolo.contains({uses[i].bank, uses[i].program})) {
                    EXPECT_GT(peak, own / 50)
                        << "voice " << uses[i].voice << " plays far below its level " << own;
                }
            }
            if (library) continue;
            // The song's opening, sixteen whole notes, loud and unclipped.
            const std::vector<int16_t> song =
                playIn(player, dir, made.bytes,
                       opening(run.file, int64_t{run.file.division} * 4 * 16), said);
            EXPECT_FALSE(complains(said)) << said;
            int peak = 0;
            for (int16_t v : song) peak = std::max(peak, std::abs(int{v}));
            EXPECT_GT(peak, 1000) << "the song is all but silent";
            if (player.levels) {
                EXPECT_LT(peak, 32000) << "the song clips";
            }
        }
    }
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
