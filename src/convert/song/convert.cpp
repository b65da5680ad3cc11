#include "convert/song/convert.h"

#include <exception>
#include <string>
#include <utility>

#include "base/alloc.h"
#include "base/cp932.h"
#include "base/fatal.h"
#include "base/shown_name.h"
#include "base/texts.h"
#include "convert/options.h"
#include "convert/shortcuts/kept_notes.h"
#include "convert/song/common_section.h"
#include "convert/song/cutting.h"
#include "convert/song/song_end.h"
#include "convert/song/song_voices.h"
#include "convert/song/tick_loop.h"
#include "smf/outbuf.h"
#include "smf/writer.h"
#include "zmd/identity.h"
#include "zmd/wave.h"

namespace {

constexpr int32_t kTrackBufferSize = 16384;
constexpr int32_t kMarkReserve = 1024;
// An SMF division of 0 is meaningless to every player; a song without a
// timebase is written with the driver's usual 192 ticks per whole note.
constexpr uint16_t kDefaultDivision = 48;

// One record per entry of the track table, with its records and its chunk.
void makeTracks(Conversion& c, std::vector<TrackInfo>& ti, std::vector<TrackExtra>& tx) {
    int32_t n = c.trackCount;
    c.tracks.clear();
    c.tracks.resize(static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        Track& track = trackAt(c, i);
        track.number = i;
        track.info = ti[static_cast<size_t>(i) - 1];
        track.extra = tx[static_cast<size_t>(i) - 1];
        track.chunk = trackedAlloc(*c.memory, kTrackBufferSize, formatText("MTrk[%d]", i));
    }
}

// Every chunk gets room for what the cutting of marked passages inserts.
void reserveForMarks(Conversion& c) {
    for (int32_t k = 0; k <= c.trackCount; ++k) {
        TrackedBlock& buffer = chunkOf(c, k);
        trackedRealloc(buffer, capacityOf(buffer) + kMarkReserve, formatText("MTrk[%d]", k));
    }
}

// The records of the track table, in its order.
std::vector<TrackInfo> trackTableOf(const Conversion& c) {
    std::vector<TrackInfo> table;
    table.reserve(c.tracks.size());
    for (const Track& track : c.tracks) table.push_back(track.info);
    return table;
}

uint16_t divisionOf(const SongWork& song) {
    uint16_t division = static_cast<uint16_t>(song.wholeNoteTicks / 4);
    return division != 0 ? division : kDefaultDivision;
}

}  // namespace

SmfChunks convertImage(Conversion& c) {
    const std::string& name = c.sourceName;
    // The loader has checked the identity before reading on; an image given
    // in memory is checked here.
    if (c.zbuf.fileSize > kLargestSource)
        fatalExit(tovo::Status::unreadable, texts::sourceTooLarge, name.c_str(),
                  kLargestSource >> 20);
    checkIdentity(c.zbuf.bytes.data(), static_cast<size_t>(c.zbuf.fileSize), name);
    c.memory->heapLimit = c.memory->heapBytes + c.options.limits.heap;

    initSongWork(c.song);
    readZmdHeader(c.zbuf, c.header);
    takeHeaderValues(c.header, c.song);

    if (c.conductor.chunk.id == 0)
        c.conductor.chunk = trackedAlloc(*c.memory, kTrackBufferSize, "MTrk[0] tovo");
    if (c.mthd.id == 0) c.mthd = trackedAlloc(*c.memory, 14, "MThd tovo");
    CommonResult common = makeCommon(c, c.options.exclusiveSpacing);
    c.startTick = common.startTick;
    c.pendingDelta = common.pendingDelta;

    std::vector<TrackInfo> ti;
    std::vector<TrackExtra> tx;
    TrackTableResult table =
        walkTrackTable(c.zbuf, c.header, c.currentPort, c.options.channelMask, ti, tx);
    c.trackCount = table.trackCount;
    c.disabledCount = table.disabledCount;
    c.debug.clear();
    c.debugCapacity = 100;
    makeTracks(c, ti, tx);

    makeMTrk(c);

    if (!c.debug.empty()) {
        reserveForMarks(c);
        abstimesort(c);
        for (Track& track : c.tracks) chunkRewritten(track.work);  // chunks cut
    }
    alignTrackEnds(c);
    // The driver sets a bend range of 12 before it plays; a GM instrument
    // starts at 2, so without -i or -i0 every bend sounds a sixth of its size.
    if (endSoundingNotes(c) && c.options.initCodes == tovo::InitCodes::none)
        addOut(c.texts, texts::bendRangeNotSet);
    if (c.options.soundFont) makeSoundFontOfSong(c);

    writeMThd(c.mthd, static_cast<uint16_t>(c.trackCount - c.disabledCount + 1),
              divisionOf(c.song));
    // The chunks go to the file in the order of their numbers, the conductor first.
    std::vector<TrackedBlock> chunks;
    chunks.reserve(c.tracks.size() + 1);
    chunks.push_back(std::move(c.conductor.chunk));
    for (Track& track : c.tracks) chunks.push_back(std::move(track.chunk));
    SmfChunks smf = takeChunks(c.mthd, chunks, trackTableOf(c));
    releaseWaveMemory(c.waves);
    return smf;
}

namespace {

Zbuf imageOf(const std::vector<uint8_t>& file);
SmfChunks convertZbuf(Zbuf image, const Options& options, const std::string& name,
                      ConversionRecord& record);

// The FM voices of the voice library: its common section, read by a plain
// conversion of the file under the song's limits and language. Its
// failure is the song's, its message naming the library.
FmVoices voicesOfLibrary(const Options& song) {
    Options plain;
    plain.language = song.language;
    plain.textEncoding = song.textEncoding;
    plain.limits = song.limits;
    ConversionRecord library;
    library.texts.language = song.language;
    library.texts.asciiOnly = song.textEncoding == tovo::TextEncoding::ascii;
    convertZbuf(imageOf(song.voiceLibrary), plain, shownName(song.voiceLibraryName), library);
    return std::move(library.voices);
}

// One conversion of an image; its record is handed to the caller however it
// ends, a failure (FatalError) still passing on.
SmfChunks convertZbuf(Zbuf image, const Options& options, const std::string& name,
                      ConversionRecord& record) {
    // The library's caller may give values the command's switches never do.
    checkOptions(options);
    Conversion conversion;
    conversion.options = options;
    if (options.soundFont) {
        // The SoundFont's bends sound at the driver's range only with the
        // range set up in the file.
        if (options.initCodes == tovo::InitCodes::none)
            conversion.options.initCodes = tovo::InitCodes::bendRange;
        if (!options.voiceLibrary.empty()) conversion.libraryVoices = voicesOfLibrary(options);
    }
    conversion.sourceName = name;
    conversion.random.state = options.randomSeed;
    conversion.texts.language = options.language;
    conversion.texts.asciiOnly = options.textEncoding == tovo::TextEncoding::ascii;
    conversion.zbuf = std::move(image);
    struct HandOver {
        Conversion& from;
        ConversionRecord& to;
        ~HandOver() {
            to.texts = std::move(from.texts);
            to.memory = std::move(*from.memory);
            to.trackTable = trackTableOf(from);
            to.voices = std::move(from.voices);
            to.soundFont = std::move(from.soundFont);
            to.missingVoices = std::move(from.missingVoices);
        }
    } handOver{conversion, record};
    return convertImage(conversion);
}

Zbuf imageOf(const std::vector<uint8_t>& file) {
    Zbuf image;
    image.bytes.reserve(file.size() + 4);
    image.bytes = file;
    image.fileSize = static_cast<int64_t>(file.size());
    image.bytes.insert(image.bytes.end(), 4, 0xFF);
    return image;
}

}  // namespace

std::vector<uint8_t> convertBytes(const std::vector<uint8_t>& file, const Options& options,
                                  const std::string& name, ConversionRecord& record) {
    return convertZbuf(imageOf(file), options, name, record).join();
}

namespace {

// Runs a conversion (convert: a callable that may throw, given the record
// to fill) with its texts and its failure collected into the result.
template <typename Convert>
tovo::Result convertCollected(const Options& options, Convert convert) {
    tovo::Result result;
    try {
        ConversionRecord record;
        ConversionTexts& texts = record.texts;
        texts.language = options.language;
        texts.asciiOnly = options.textEncoding == tovo::TextEncoding::ascii;
        try {
            convert(result, record);
        } catch (const FatalError& failure) {
            result.status = failure.status & 0xFF;
            texts.err += failure.in(options.language);
        } catch (const std::exception&) {
            // What the standard library throws here is memory it could not
            // give (bad_alloc, length_error): the heap's own refusal.
            result.status = tovo::exitCode(tovo::Status::outOfMemory);
            addErr(texts, texts::mallocFailed);
        }
        result.out = std::move(texts.out);
        result.err = std::move(texts.err);
        result.soundFont = std::move(record.soundFont);
        for (uint16_t voice : record.missingVoices) result.missingVoices.push_back(voice + 1);
    } catch (...) {
        // Nothing crosses the library's boundary, not even a failure to
        // collect the texts themselves.
        result.status = tovo::exitCode(tovo::Status::outOfMemory);
    }
    if (result.status != tovo::Status::ok) {
        result.smf.clear();
        result.soundFont.clear();
    }
    return result;
}

}  // namespace

tovo::Result convertLoaded(Zbuf image, const Options& options, const std::string& name,
                           SmfChunks& smf) {
    tovo::Result result = convertCollected(options, [&](tovo::Result&, ConversionRecord& record) {
        smf = convertZbuf(std::move(image), options, name, record);
    });
    if (result.status != tovo::Status::ok) smf = SmfChunks{};
    return result;
}

// The collected texts (cp932, the names between their marks) in the
// encoding the caller asked for; the names pass as they were given.
std::string inEncoding(const std::string& text, tovo::TextEncoding encoding) {
    return convertOutsideNames(text, [encoding](std::string_view plain) {
        switch (encoding) {
            case tovo::TextEncoding::cp932: return std::string(plain);
            case tovo::TextEncoding::ascii: return cp932ToAscii(plain);
            case tovo::TextEncoding::utf8: break;
        }
        return cp932ToUtf8(plain);
    });
}

tovo::Result tovo::convert(const std::vector<uint8_t>& zmd, const tovo::Options& options,
                           const std::string& name) {
    const std::string shown = shownName(name);
    tovo::Result result =
        convertCollected(options, [&](tovo::Result& converted, ConversionRecord& record) {
            converted.smf = convertBytes(zmd, options, shown, record);
        });
    try {
        result.out = inEncoding(result.out, options.textEncoding);
        result.err = inEncoding(result.err, options.textEncoding);
    } catch (...) {
        // No memory for the converted texts: the heap's refusal, as above.
        result = tovo::Result{};
        result.status = tovo::exitCode(tovo::Status::outOfMemory);
    }
    return result;
}

tovo::Result convertForInspection(const std::vector<uint8_t>& zmd, const Options& options,
                                  const std::string& name, std::vector<TrackInfo>& trackTable,
                                  FmVoices& voices) {
    return convertCollected(options, [&](tovo::Result& result, ConversionRecord& record) {
        result.smf = convertBytes(zmd, options, name, record);
        trackTable = std::move(record.trackTable);
        voices = std::move(record.voices);
        std::string& out = record.texts.out;
        const auto& spans = record.texts.titleSpans;
        for (auto span = spans.rbegin(); span != spans.rend(); ++span)
            out.erase(span->first, span->second - span->first);
    });
}
