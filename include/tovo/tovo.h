// tovo as a library: one ZMD file (Z-MUSIC v3 song data of the X68000) in
// memory in, one Standard MIDI File (format 1) out, with the texts the
// command would print. Nothing is thrown across this boundary, and
// conversions in different threads do not share anything.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tovo {

// The language of the texts in Result::out and Result::err. Japanese is the
// tool's historic wording (where the X68000 tool printed English, it stays
// English); english translates every text.
enum class Language { japanese, english };

// The encoding of the texts in Result::out and Result::err. UTF-8 by
// default; cp932 gives the tool's historic Shift-JIS bytes. ascii is for
// consoles that take nothing else: a character outside ASCII in the song's
// text (its title) is shown as the escapes of its cp932 bytes ("\x8B\xC8"),
// one in the tool's own texts as "?". The name given to convert() goes into
// the texts as its bytes stand, in every encoding (its control characters
// shown as ^X).
enum class TextEncoding { utf8, cp932, ascii };

// The exit statuses of the command, one per kind of failure; Result::status
// and SongInfo::status hold one of them as its number, and compare with the
// names as they stand (`result.status == tovo::Status::brokenZmd`).
enum class Status : int {
    ok = 0,              // converted, or the usage, tips, help or version printed
    notFound = 1,        // no source, source not found, MIDI file cannot be opened or put in place
    notZmd = 2,          // the file is not a ZMD file
    notVersion3 = 3,     // the file is not Z-MUSIC v3 data
    unreadable = 4,      // the source cannot be read, or is larger than 16 MiB
    writeFailed = 5,     // writing the MIDI file failed
    flushFailed = 6,     // flushing the MIDI file failed
    badSwitch = 7,       // a switch or long option refused (-e, -o, -c, --out-dir, --info ...)
    tooManySources = 8,  // more than one source given
    undefinedWave = 9,   // the song uses a wave shape it does not define
    outOfMemory = 10,    // the system refused memory, or the song needs more than its limit
    badSetting = 11,     // invalid -v, -t or -x, or the standard input without -o or -c
    bookkeepingFault = 12,  // internal memory bookkeeping fault
    brokenZmd = 13,         // a reference, count or length leads outside the file
    doesNotEnd = 14,        // the song does not end, grows too large, or cannot begin in time
    invalidData = 255,      // malformed -p/-m channel list, or an invalid MIDI data byte
};

// The number the process ends with.
constexpr int exitCode(Status status) {
    return static_cast<int>(status);
}

constexpr bool operator==(int status, Status named) {
    return status == exitCode(named);
}

// The bounds of one conversion, which stop a song that never ends or grows
// without end: the ticks of the song, the work it may take, the commands a
// track may run within one tick, and the bytes of memory (track buffers,
// texts, the tables that grow with the song) beyond the ZMD image. A song
// that reaches one ends with status 14 (10 for memory). The defaults hold
// every input to a few seconds and 512 MiB; a caller may set them lower.
struct Limits {
    int32_t songTicks = 1 << 22;
    int64_t work = int64_t{1} << 31;
    int32_t commandsInOneTick = 1 << 20;
    int64_t heap = int64_t{240} << 20;
    // The conversion's shortcuts (runs of ticks counted at once, planned
    // modulation steps, the note bookkeeping of the song's end, the slot
    // lanes) give the same bytes as the plain tick-by-tick model; false
    // runs the plain model, for tests that compare the two.
    bool shortcuts = true;
};

// -l: what becomes of a [do]..[loop] section.
enum class LoopMode {
    repeat,   // played Options::loopPasses times, the last pass fading out (-lN)
    marked,   // played once between loop marks for a sequencer (-l256)
    dropped,  // left out, and the time it takes with it (-l0)
};

// -i: the initialization codes the driver sends before it plays, embedded at
// the start of every channel.
enum class InitCodes {
    none,       // none (no -i)
    bendRange,  // only the pitch-bend range of 12 semitones (-i0)
    all,        // the whole set, Options::initSpacing ticks apart (-i, -iN)
};

// -t: the timer the song's tempo values count in (the switch's numbers).
enum class Timer { midi = 0, fmTimerB = 1, fmTimerA = 2 };

// -v: the Z-MUSIC version the song was written for (the switch's numbers);
// v2 converts as version 2 played it.
enum class ZmsVersion { v2 = 2, v3 = 3 };

// What the command's switches ask for. A count is read only with the mode
// that uses it; a value outside its enumeration, or a count the switches
// cannot give, is refused as the command refuses the switch.
struct Options {
    LoopMode loopMode = LoopMode::repeat;  // -l
    int32_t loopPasses = 2;        // -lN with repeat: 1 and more; from 250 up 249 are played
    int32_t fadeSpeed = 20;        // -f: speed of the closing fade-out; 0: none; -2 (-f alone): 20
    int32_t exclusiveSpacing = 0;  // -x: ticks before each exclusive of the common section
    Timer timer = Timer::midi;     // -t (the command's -v2 gives fmTimerB unless -t says)
    ZmsVersion zmsVersion = ZmsVersion::v3;  // -v
    bool roundTempo = false;                 // -u: round tempo values instead of truncating them
    int32_t keyOffSuppress = 0;              // -r: 0 off; otherwise tracks with @R send no note-off
    InitCodes initCodes = InitCodes::none;   // -i
    int32_t initSpacing = 0;                 // -iN with all: ticks between the codes, 0 and more
    bool statusEveryMessage = false;         // -s: no running status
    // Seed of the random values of the modulations; the command takes the
    // whole seconds it has run before it converts, which is almost always 0.
    uint32_t randomSeed = 0;
    // -p, -m: per channel 0..63 (port A..D x 16 + MIDI channel) 1 converted, 0 muted.
    std::array<uint8_t, 64> channelMask = allChannels();
    Language language = Language::english;           // of the texts the conversion prints
    TextEncoding textEncoding = TextEncoding::utf8;  // of the same texts
    Limits limits;
    // A SoundFont of the song's FM voices beside the MIDI file: every voice
    // the FM tracks select, at the bank and program the file selects it by,
    // rendered by the model of the FM chip (Result::soundFont). The MIDI
    // file then also carries the bend-range set-up of -i0 unless initCodes
    // asks for more, so that its bends sound at the driver's size.
    bool soundFont = false;
    // The bytes of another ZMD file whose FM voices stand in for those the
    // song uses without defining them (a voice library, a game's voice
    // file); the song's own definitions win. Read only with soundFont.
    std::vector<uint8_t> voiceLibrary{};
    std::string voiceLibraryName = "voices.zmd";  // names it in the messages

  private:
    static constexpr std::array<uint8_t, 64> allChannels() {
        std::array<uint8_t, 64> mask{};
        for (uint8_t& channel : mask) channel = 1;
        return mask;
    }
};

struct Result {
    int status = 0;            // 0 converted; otherwise the exit status the command gives
    std::vector<uint8_t> smf;  // the MIDI file; empty unless status is 0
    std::string out;           // texts the command prints on the standard output (in
                               // options.language and options.textEncoding)
    std::string err;           // texts for the error stream, the failure's message among them
    // With Options::soundFont: the .sf2 file, empty when the song has no FM
    // track or no used voice is defined (a remark in out then says why).
    std::vector<uint8_t> soundFont{};
    // The voices the FM tracks use that neither the song nor the voice
    // library defines, as the song's source numbers them (the @ number),
    // ascending; out lists them in one remark.
    std::vector<int32_t> missingVoices{};
};

// Converts the bytes of a ZMD file. `name` names the source in the messages.
Result convert(const std::vector<uint8_t>& zmd, const Options& options = {},
               const std::string& name = "song.zmd");

// A look inside a song without writing it (the command's --info): the
// facts of the conversion the options ask for, and of one pass through the
// song (the conversion with LoopMode::marked, which plays every [do]..[loop]
// section once between loop markers).
enum class SoundSource { fm, adpcm, midi, other, disabled };

// A voice or program a track selects: the @ number the song gives (the MIDI
// program change + 1) with the bank sent before it, -1 where none was.
struct ProgramUse {
    int32_t program = 0;
    int32_t bankMsb = -1;
    int32_t bankLsb = -1;
    friend bool operator==(const ProgramUse&, const ProgramUse&) = default;
};

// A [do]..[loop] section in the ticks and seconds of one pass; startTick -1:
// the track or song has none.
struct LoopSection {
    int32_t startTick = -1;
    int32_t endTick = -1;
    double startSeconds = 0;
    double endSeconds = 0;
    bool present() const { return startTick >= 0; }
};

struct TrackFacts {
    int32_t number = 0;  // 1.. in the song's track table
    SoundSource source = SoundSource::fm;
    uint16_t portWord = 0;             // as the track table gives it, the current port filled in
    int32_t port = -1;                 // MIDI port 0..3 (A..D); -1 for the other sources
    int32_t channel = 0;               // 1-based: FM 1..8, ADPCM 1..8, MIDI 1..16; other: the word
    std::string name;                  // the track's comment: the song's own bytes (cp932)
    int64_t notes = 0;                 // note-ons in the conversion
    std::vector<ProgramUse> programs;  // in the order of their first use
    LoopSection loop;
};

// An FM voice the song defines in its common section.
struct VoiceFacts {
    int32_t number = 0;      // as the song's source numbers it: the @ number
    int32_t program = 0;     // the program word that selects it: number - 1
    std::string name;        // the song's own bytes (cp932), trailing spaces left out
    int32_t connection = 0;  // the algorithm (CON) that joins its four operators, 0..7
};

struct SongInfo {
    int status = 0;        // 0, or the status the conversion would end with
    std::string err;       // the failure's message (as Result::err)
    std::string title;     // the song's own bytes (cp932); empty when it has none
    int32_t division = 0;  // ticks per quarter note
    int64_t ticks = 0;     // where the MIDI file of the conversion ends (its last event)
    double seconds = 0;
    bool onePassKnown = false;  // the one-pass conversion succeeded
    int64_t onePassTicks = 0;
    double onePassSeconds = 0;
    // The longest section of the tracks (among equal ones, the one most
    // tracks share), in which the shorter ones repeat.
    LoopSection loop;
    double tempoLowest = 120;  // beats per minute over the conversion
    double tempoHighest = 120;
    std::vector<TrackFacts> tracks;
    // The FM voices, in the order the song first defines them; a voice
    // defined again stands once, as its last definition gives it.
    std::vector<VoiceFacts> voices;
    int32_t voiceRecords = 0;  // definitions read, those defined again included
    // The conversion's remarks, one per line, as Result::out and Result::err
    // hold them; the title is not among them.
    std::vector<std::string> remarks;
};

// Looks inside the bytes of a ZMD file: two conversions, nothing written.
// The facts are read from their MIDI files, so they are those of the file
// `tovo` would write with these options. `name` names the song in messages.
SongInfo inspect(const std::vector<uint8_t>& zmd, const Options& options = {},
                 const std::string& name = "song.zmd");

}  // namespace tovo
