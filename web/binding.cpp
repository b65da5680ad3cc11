// The page's door into the converter: one call with the song's bytes and the
// switches as a plain object, one object back with the status, the MIDI file
// and the console texts as UTF-8 bytes (the library's own encoding of them,
// from the same table the command prints UTF-8 with; the page decodes them).
// A second call looks inside the song for the player (its loop section, the
// tracks' instruments). With soundFont set, the result also carries the
// SoundFont of the song's FM voices, which the player plays its FM tracks
// with.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tovo/tovo.h"

namespace {

using emscripten::val;

// A copy in a JavaScript-owned array: a view into the module's memory would
// be invalidated by the next conversion that grows it.
val bytesOut(const uint8_t* data, size_t size) {
    val array = val::global("Uint8Array").new_(size);
    array.call<void>("set", val(emscripten::typed_memory_view(size, data)));
    return array;
}

int32_t intField(const val& options, const char* name, int32_t fallback) {
    val field = options[name];
    return field.isNumber() ? field.as<int32_t>() : fallback;
}

bool boolField(const val& options, const char* name) {
    val field = options[name];
    return !field.isUndefined() && field.as<bool>();
}

// The page's loopPasses and initCodes are the numbers of -l and -i: -l0
// drops the section, -l256 marks it; -i as -1 none, 0 the bend range alone,
// -2 (the switch alone) or N the whole set, N ticks apart.
void setLoop(tovo::Options& o, int32_t l) {
    if (l == 0) {
        o.loopMode = tovo::LoopMode::dropped;
    } else if (l == 256) {
        o.loopMode = tovo::LoopMode::marked;
    } else {
        o.loopMode = tovo::LoopMode::repeat;
        o.loopPasses = l;
    }
}

void setInitCodes(tovo::Options& o, int32_t i) {
    if (i == -1) {
        o.initCodes = tovo::InitCodes::none;
    } else if (i == 0) {
        o.initCodes = tovo::InitCodes::bendRange;
    } else {
        o.initCodes = tovo::InitCodes::all;
        o.initSpacing = i < 0 ? 0 : i;
    }
}

// options: {loopPasses, fadeSpeed, initCodes, zmsVersion, statusEveryMessage,
// channelMask: 64 numbers (port A..D x 16), 1 converted, 0 left out,
// english: texts in English, soundFont: make the SoundFont of the FM voices
// too}; a field left out keeps the command's default.
tovo::Options readOptions(const val& options) {
    tovo::Options o;
    setLoop(o, intField(options, "loopPasses", o.loopPasses));
    o.fadeSpeed = intField(options, "fadeSpeed", o.fadeSpeed);
    setInitCodes(o, intField(options, "initCodes", -1));
    o.zmsVersion = static_cast<tovo::ZmsVersion>(intField(options, "zmsVersion", 3));
    // The command's -v2 reads tempo values for FM timer B unless -t says
    // otherwise; the page has no timer control, so it follows that default.
    bool v2 = o.zmsVersion == tovo::ZmsVersion::v2;
    o.timer = static_cast<tovo::Timer>(intField(options, "timer", v2 ? 1 : 0));
    o.statusEveryMessage = boolField(options, "statusEveryMessage");
    val mask = options["channelMask"];
    if (!mask.isUndefined() && mask["length"].as<int>() == 64) {
        for (int channel = 0; channel < 64; ++channel)
            o.channelMask[channel] = mask[channel].as<int>() != 0 ? 1 : 0;
    }
    o.language = boolField(options, "english") ? tovo::Language::english : tovo::Language::japanese;
    o.textEncoding = tovo::TextEncoding::utf8;
    o.soundFont = boolField(options, "soundFont");
    return o;
}

std::vector<uint8_t> songBytes(const val& zmd) {
    return emscripten::convertJSArrayToNumberVector<uint8_t>(zmd);
}

val convert(const val& zmd, const val& options, const std::string& name) {
    tovo::Result r = tovo::convert(songBytes(zmd), readOptions(options), name);
    val result = val::object();
    result.set("status", r.status);
    result.set("smf", bytesOut(r.smf.data(), r.smf.size()));
    result.set("out", bytesOut(reinterpret_cast<const uint8_t*>(r.out.data()), r.out.size()));
    result.set("err", bytesOut(reinterpret_cast<const uint8_t*>(r.err.data()), r.err.size()));
    result.set("soundFont", bytesOut(r.soundFont.data(), r.soundFont.size()));
    return result;
}

val textBytes(const std::string& text) {
    return bytesOut(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

val loopOut(const tovo::LoopSection& loop) {
    val section = val::object();
    section.set("startTick", loop.startTick);
    section.set("endTick", loop.endTick);
    section.set("startSeconds", loop.startSeconds);
    section.set("endSeconds", loop.endSeconds);
    return section;
}

const char* sourceName(tovo::SoundSource source) {
    switch (source) {
    case tovo::SoundSource::fm: return "fm";
    case tovo::SoundSource::adpcm: return "adpcm";
    case tovo::SoundSource::midi: return "midi";
    case tovo::SoundSource::disabled: return "disabled";
    case tovo::SoundSource::other: break;
    }
    return "other";
}

// What the player shows beside a song: its [do]..[loop] section, and per
// track the sound source, the programs it selects and the FM voices the
// song defines. The song's own texts (track and voice names) stay cp932
// bytes, as in the MIDI file.
val inspect(const val& zmd, const val& options, const std::string& name) {
    tovo::SongInfo info = tovo::inspect(songBytes(zmd), readOptions(options), name);
    val result = val::object();
    result.set("status", info.status);
    result.set("division", info.division);
    result.set("seconds", info.seconds);
    result.set("loop", loopOut(info.loop));
    val tracks = val::array();
    for (const tovo::TrackFacts& track : info.tracks) {
        val t = val::object();
        t.set("number", track.number);
        t.set("source", std::string(sourceName(track.source)));
        t.set("port", track.port);
        t.set("channel", track.channel);
        t.set("name", textBytes(track.name));
        t.set("notes", static_cast<double>(track.notes));
        val programs = val::array();
        for (const tovo::ProgramUse& use : track.programs) {
            val p = val::object();
            p.set("program", use.program);
            p.set("bankMsb", use.bankMsb);
            p.set("bankLsb", use.bankLsb);
            programs.call<void>("push", p);
        }
        t.set("programs", programs);
        tracks.call<void>("push", t);
    }
    result.set("tracks", tracks);
    val voices = val::array();
    for (const tovo::VoiceFacts& voice : info.voices) {
        val v = val::object();
        v.set("number", voice.number);
        v.set("name", textBytes(voice.name));
        voices.call<void>("push", v);
    }
    result.set("voices", voices);
    return result;
}

}  // namespace

EMSCRIPTEN_BINDINGS(tovo) {
    emscripten::function("convert", &convert);
    emscripten::function("inspect", &inspect);
}
