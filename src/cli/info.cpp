/*
 * Describes one song without converting it to a file, either as lines of text or as one JSON
 * object. inspectSong loads the image, has it analysed into a tovo::SongInfo and turns a
 * FatalError into a SongInfo that holds a status and message, so both kinds of output start from
 * the same structure. The text path goes through printInfo and the line builders, the JSON path
 * through songInfoJson and its helpers to printData. Song texts are cp932 and must be converted to
 * UTF-8 before jsonString sees them, while file names are only repaired by validUtf8.
 */
#include "cli/info.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/shown_name.h"
#include "base/texts.h"
#include "cli/console.h"
#include "cli/load.h"
#include "cli/terminal.h"
#include "convert/conversion_texts.h"
#include "convert/song/convert.h"

namespace {

// The characters of a track's name that a line shows.
constexpr size_t kShownNameCharacters = 64;

// ---- Text for a reader ----

template <typename... Args>
std::string formatted(const Console& console, texts::Format<Args...> format, Args... args) {
    return formatIn(format, console.language, args...);
}

// Gives the sound source part of a track line. A MIDI port is shown as a letter counted from 'A',
// so port 0 is A and port 1 is B. Sources without a case of their own show the raw port word
// instead; trackLine deals with disabled tracks before it calls this.
std::string sourceOf(const Console& console, const tovo::TrackFacts& track) {
    switch (track.source) {
        case tovo::SoundSource::fm: return formatted(console, texts::infoFm, track.channel);
        case tovo::SoundSource::adpcm: return formatted(console, texts::infoAdpcm, track.channel);
        case tovo::SoundSource::midi:
            return formatted(console, texts::infoMidi, 'A' + track.port, track.channel);
        default: return formatted(console, texts::infoOtherSource, track.portWord, track.channel);
    }
}

std::string trackLine(const Console& console, const tovo::TrackFacts& track) {
    // A disabled track ends here with its number alone; its notes, programs, loop and name are not
    // shown.
    if (track.source == tovo::SoundSource::disabled)
        return formatted(console, texts::infoTrackOff, track.number);
    std::string line =
        formatted(console, texts::infoTrack, track.number, sourceOf(console, track).c_str(),
                  static_cast<long long>(track.notes));
    // The pieces after the notes stand two spaces apart, the programs one.
    if (!track.programs.empty()) line += " ";
    for (const tovo::ProgramUse& use : track.programs) {
        // A negative bank half means that no value is known. Only when both halves are negative is
        // the program shown without its bank.
        line +=
            use.bankMsb < 0 && use.bankLsb < 0
                ? formatted(console, texts::infoProgram, use.program)
                : formatted(console, texts::infoProgramBank, use.program, use.bankMsb, use.bankLsb);
    }
    if (track.loop.present())
        line += formatted(console, texts::infoTrackLoop, track.loop.startTick, track.loop.endTick);
    if (!track.name.empty()) {
        line +=
            formatted(console, texts::infoTrackName,
                      shownSongText(track.name, kShownNameCharacters, console.language).c_str());
    }
    return line + "\n";
}

std::string voiceLine(const Console& console, const tovo::VoiceFacts& voice) {
    // The number, program and connection come first; the name follows in the same form as a
    // track's name and is left out when empty.
    std::string line =
        formatted(console, texts::infoVoice, voice.number, voice.program, voice.connection);
    if (!voice.name.empty()) {
        line +=
            formatted(console, texts::infoTrackName,
                      shownSongText(voice.name, kShownNameCharacters, console.language).c_str());
    }
    return line + "\n";
}

void printInfo(Console& console, const std::string& song, const tovo::SongInfo& info) {
    printOutF(console, texts::infoHeading, shownName(song).c_str());
    if (info.title.empty()) {
        printOut(console, texts::infoNoTitle);
    } else {
        printOutF(console, texts::infoTitle,
                  shownSongText(info.title, kShownTitleCharacters, console.language).c_str());
    }
    printOutF(console, texts::infoLength, info.seconds, static_cast<long long>(info.ticks),
              info.division);
    if (info.onePassKnown)
        printOutF(console, texts::infoOnePass, info.onePassSeconds,
                  static_cast<long long>(info.onePassTicks));
    // The lowest and highest tempo are equal when the tempo never differs, and one value is then
    // shown in place of a range.
    if (info.tempoLowest == info.tempoHighest) {
        printOutF(console, texts::infoTempoOne, info.tempoLowest);
    } else {
        printOutF(console, texts::infoTempo, info.tempoLowest, info.tempoHighest);
    }
    if (info.loop.present()) {
        printOutF(console, texts::infoLoop, info.loop.startSeconds, info.loop.endSeconds,
                  info.loop.startTick, info.loop.endTick);
    } else {
        printOut(console, texts::infoNoLoop);
    }
    printOutF(console, texts::infoTracks, static_cast<int>(info.tracks.size()));
    for (const tovo::TrackFacts& track : info.tracks) printOut(console, trackLine(console, track));
    const int voices = static_cast<int>(info.voices.size());
    // voiceRecords can exceed the number of listed voices, for example 5 records for 3 voices, and
    // then both numbers are shown. With equal counts the plain line is enough, and with no voices
    // and no records nothing is printed.
    if (info.voiceRecords > voices) {
        printOutF(console, texts::infoVoicesRedefined, voices, info.voiceRecords);
    } else if (voices != 0) {
        printOutF(console, texts::infoVoices, voices);
    }
    for (const tovo::VoiceFacts& voice : info.voices) printOut(console, voiceLine(console, voice));
    if (!info.remarks.empty()) {
        printOut(console, texts::infoRemarks);
        for (const std::string& remark : info.remarks)
            printOutF(console, texts::infoRemark, remark.c_str());
    }
}

// ---- JSON ----

// Bytes that are no UTF-8 (a file name in another encoding) become U+FFFD,
// so that every string of the output is valid JSON.
std::string validUtf8(const std::string& bytes) {
    // Walks the bytes one sequence at a time: a valid sequence is copied whole, anything else is
    // replaced byte by byte. Text that is already valid UTF-8 therefore comes out unchanged.
    std::string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte decides the length of the sequence. Length 0 marks bytes that cannot start
        // one: continuation bytes 0x80 to 0xBF, 0xC0 and 0xC1, which could only begin overlong
        // forms, and 0xF5 upwards, which would lie beyond U+10FFFF.
        size_t length = lead < 0x80                   ? 1
                        : lead >= 0xC2 && lead < 0xE0 ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
        // A sequence cut off by the end of the string is refused here, before the loop below reads
        // its continuation bytes; the loop relies on this to stay within the string.
        bool valid = length != 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        // After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one from
        // 0xA0 upwards would encode a surrogate (U+D800 to U+DFFF). Neither is valid UTF-8,
        // although the bit patterns fit.
        if (valid && length == 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            valid = !(lead == 0xE0 && second < 0xA0) && !(lead == 0xED && second >= 0xA0);
        }
        // The same check for four bytes: 0xF0 with a second byte below 0x90 is overlong, and 0xF4
        // with one from 0x90 upwards exceeds U+10FFFF.
        if (valid && length == 4) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            valid = !(lead == 0xF0 && second < 0x90) && !(lead == 0xF4 && second >= 0x90);
        }
        if (valid) {
            out.append(bytes, i, length);
            i += length;
        } else {
            // Only one byte is skipped, so that a good character right after a broken one
            // survives: E3 41 becomes U+FFFD followed by "A".
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// The encoder is built on first use and then shared by all the conversions to UTF-8 here. Its
// target is fixed, so the JSON does not depend on the encoding of the terminal.
const TerminalEncoder& utf8Encoder() {
    static const TerminalEncoder encoder("UTF-8");
    return encoder;
}

// The song's own cp932 text in UTF-8.
std::string songTextUtf8(const std::string& cp932) {
    return utf8Encoder().encode(cp932);
}

// A console text in UTF-8: its cp932 parts converted, the names that
// shownName marked taken as the bytes they are (made valid UTF-8).
std::string consoleTextUtf8(const std::string& text) {
    // validUtf8 runs last, over the joined text, because the marked names come through as raw
    // bytes.
    return validUtf8(convertOutsideNames(
        text, [](std::string_view plain) { return utf8Encoder().encode(std::string(plain)); }));
}

// A JSON string of UTF-8 text, its control characters escaped.
std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        // The unsigned value matters for the comparison below: where char is signed, the bytes of
        // a multi-byte character would be negative, count as control characters and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// Three decimals, so 120.5 becomes 120.500. The overload is chosen by type: an int argument would
// be ambiguous between double and int64_t, which is why callers write int64_t{...}.
std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string number(int64_t value) {
    return std::to_string(value);
}

// For values where a negative number means "not set": -1 becomes null, 0 stays 0.
std::string optional(int32_t value) {
    return value < 0 ? "null" : std::to_string(value);
}

std::string loopJson(const tovo::LoopSection& loop) {
    if (!loop.present()) return "null";
    return "{\"startTick\":" + number(int64_t{loop.startTick}) +
           ",\"endTick\":" + number(int64_t{loop.endTick}) +
           ",\"startSeconds\":" + number(loop.startSeconds) +
           ",\"endSeconds\":" + number(loop.endSeconds) + "}";
}

// The names go into the JSON between quotes without passing through jsonString, so they must stay
// free of characters that need escaping.
const char* sourceName(tovo::SoundSource source) {
    switch (source) {
        case tovo::SoundSource::fm: return "FM";
        case tovo::SoundSource::adpcm: return "ADPCM";
        case tovo::SoundSource::midi: return "MIDI";
        case tovo::SoundSource::disabled: return "disabled";
        default: return "other";
    }
}

std::string trackJson(const tovo::TrackFacts& track) {
    std::string out = "{\"track\":" + number(int64_t{track.number}) + ",\"source\":\"" +
                      sourceName(track.source) +
                      "\",\"portWord\":" + number(int64_t{track.portWord}) + ",\"port\":";
    // A negative port means that the track has none and becomes null; otherwise it is written as a
    // one-letter string, port 1 as "B". The raw value stays available as portWord.
    if (track.port < 0) {
        out += "null";
    } else {
        out += '"';
        out += static_cast<char>('A' + track.port);
        out += '"';
    }
    out += ",\"channel\":" + number(int64_t{track.channel});
    out += ",\"name\":" +
           (track.name.empty() ? std::string("null") : jsonString(songTextUtf8(track.name)));
    out += ",\"notes\":" + number(track.notes) + ",\"programs\":[";
    for (size_t i = 0; i < track.programs.size(); ++i) {
        const tovo::ProgramUse& use = track.programs[i];
        if (i != 0) out += ',';
        out += "{\"program\":" + number(int64_t{use.program}) +
               ",\"bankMsb\":" + optional(use.bankMsb) + ",\"bankLsb\":" + optional(use.bankLsb) +
               "}";
    }
    return out + "],\"loop\":" + loopJson(track.loop) + "}";
}

std::string voiceJson(const tovo::VoiceFacts& voice) {
    std::string out = "{\"number\":";
    out += number(int64_t{voice.number});
    out += ",\"program\":";
    out += number(int64_t{voice.program});
    out += ",\"name\":";
    out += voice.name.empty() ? std::string("null") : jsonString(songTextUtf8(voice.name));
    out += ",\"connection\":";
    out += number(int64_t{voice.connection});
    out += '}';
    return out;
}

// Strips the line ends around a message, since the JSON string needs none: "\nbad\r\n" becomes
// "bad". Line ends inside the text stay and are escaped later by jsonString.
std::string withoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    return text;
}

// The object for a song that failed has only the name, status and message. The status is cut to
// its low eight bits, as a process exit status is, so -1 is written as 255.
std::string failureJson(const std::string& song, int status, const std::string& message) {
    return "{\"song\":" + jsonString(validUtf8(song)) +
           ",\"status\":" + number(int64_t{status & 0xFF}) +
           ",\"error\":" + jsonString(consoleTextUtf8(withoutLineEnd(message))) + "}";
}

// Data for the standard output: with --json every other text of the run goes
// to the error stream (the console sends them there), this alone to stdout.
void printData(Console& console, const std::string& bytes) {
    // When the console captures its output, the data joins that buffer and nothing reaches stdout
    // from here.
    if (console.captureOut) {
        console.captureOut->append(bytes);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Flushed after each call, so that a reader at the other end of a pipe gets each object as
    // soon as its song is done.
    std::fflush(stdout);
}

}  // namespace

std::string songInfoJson(const std::string& song, const tovo::SongInfo& info) {
    // On failure the remaining fields of info carry nothing of use, so the short failure object
    // replaces the full one.
    if (info.status != tovo::Status::ok) return failureJson(song, info.status, info.err);
    std::string out = "{\"song\":" + jsonString(validUtf8(song)) + ",\"status\":0";
    out += ",\"title\":" +
           (info.title.empty() ? std::string("null") : jsonString(songTextUtf8(info.title)));
    out += ",\"division\":" + number(int64_t{info.division}) + ",\"ticks\":" + number(info.ticks) +
           ",\"seconds\":" + number(info.seconds) + ",\"onePass\":";
    // The key is written either way, with null when the length of one pass is not known, so that a
    // script finds the same keys for each song that succeeds.
    out += info.onePassKnown ? "{\"ticks\":" + number(info.onePassTicks) +
                                   ",\"seconds\":" + number(info.onePassSeconds) + "}"
                             : std::string("null");
    out += ",\"tempo\":{\"lowest\":" + number(info.tempoLowest) +
           ",\"highest\":" + number(info.tempoHighest) + "}";
    out += ",\"loop\":" + loopJson(info.loop) + ",\"tracks\":[";
    for (size_t i = 0; i < info.tracks.size(); ++i) {
        if (i != 0) out += ',';
        out += trackJson(info.tracks[i]);
    }
    out += "],\"voices\":[";
    for (size_t i = 0; i < info.voices.size(); ++i) {
        if (i != 0) out += ',';
        out += voiceJson(info.voices[i]);
    }
    out += "],\"voiceRecords\":" + number(int64_t{info.voiceRecords});
    out += ",\"remarks\":[";
    for (size_t i = 0; i < info.remarks.size(); ++i) {
        if (i != 0) out += ',';
        out += jsonString(consoleTextUtf8(info.remarks[i]));
    }
    return out + "]}";
}

int inspectSong(SwitchState& switches, Console& console, const std::string& song,
                const Options& options, bool json) {
    switches.sourceName = song;
    // Nothing is written: the standard input as source needs no destination
    // name here, which the loader asks for only so that a MIDI file has one.
    switches.destName = song == "-" ? song : std::string();
    // Declared outside the try block because both outcomes fill it: the analysis on success, the
    // handler on a FatalError.
    tovo::SongInfo info;
    try {
        Zbuf image = resolveAndLoad(switches);
        // Only the first fileSize bytes of the loaded buffer are the song; what may follow them is
        // not passed on. fileSize must not exceed the size of the buffer.
        std::vector<uint8_t> file(image.bytes.begin(), image.bytes.begin() + image.fileSize);
        info = inspectCollected(file, options, shownName(switches.sourceName));
    } catch (const FatalError& failure) {
        info = tovo::SongInfo{};
        info.status = failure.status;
        info.err = inLanguage(console, failure);
    }
    // Success and failure share this branch, since songInfoJson picks the object by the status.
    // The line end is added here and makes each song one line.
    if (json) {
        printData(console, songInfoJson(song, info) + "\n");
    } else if (info.status != tovo::Status::ok) {
        printErr(console, info.err);
        // Ends the message's line if it does not do so itself; an empty message gets no blank
        // line.
        if (!info.err.empty() && info.err.back() != '\n') printErr(console, std::string("\n"));
        printOutF(console, texts::songFailed, shownName(song).c_str(), info.status & 0xFF);
    } else {
        printInfo(console, song, info);
    }
    // The full status is returned; only the printed forms are cut to eight bits.
    return info.status;
}
