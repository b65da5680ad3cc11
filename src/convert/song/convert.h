// One conversion, from a loaded image to the bytes of the MIDI file: the
// library's entry (tovo::convert, include/tovo/tovo.h) and the steps behind
// it. Nothing here reads the command line or prints on its own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "smf/writer.h"
#include "tovo/tovo.h"
#include "zmd/zbuf.h"

// Converts a loaded image with its options and returns the SMF's chunks
// (identity check, header, common section, tracks, marks, MThd).
SmfChunks convertImage(Conversion& conversion);

// What a conversion leaves behind besides its SMF, also when it fails: the
// texts it collected and the account of its memory.
struct ConversionRecord {
    ConversionTexts texts;
    AllocationTable memory;
    std::vector<TrackInfo> trackTable;  // as the tick loop took it, in table order
    FmVoices voices;                    // the FM voices of the common section
    std::vector<uint8_t> soundFont;     // with options.soundFont, as the conversion made it
    std::vector<uint16_t> missingVoices;
};

// One conversion of a file's bytes with the options (and their limits); failures
// end it through fatalExit (FatalError), as everywhere below the library's
// entry.
std::vector<uint8_t> convertBytes(const std::vector<uint8_t>& file, const Options& options,
                                  const std::string& name, ConversionRecord& record);

// tovo::inspect with its texts as the conversion collects them: cp932, the
// names between their marks, for the command line's console to print.
tovo::SongInfo inspectCollected(const std::vector<uint8_t>& zmd, const Options& options,
                                const std::string& name);

// The collected texts (cp932, the names between their marks) in the
// encoding a caller of the library asked for.
std::string inEncoding(const std::string& text, tovo::TextEncoding encoding);

// tovo::convert for a look inside the song: the track table and the song's
// FM voices come back too, and the titles are left out of result.out.
tovo::Result convertForInspection(const std::vector<uint8_t>& zmd, const Options& options,
                                  const std::string& name, std::vector<TrackInfo>& trackTable,
                                  FmVoices& voices);

// The library's entry (tovo::convert) for an image the caller has loaded
// (the file's bytes and the four guard bytes), taken over without a copy;
// the SMF is left in its chunks, so that the command writes it without
// joining it first. result.smf stays empty. The texts stay as collected,
// cp932 with the names between their marks (name is given marked, by
// shownName), for the command's console to put into the terminal's
// encoding; options.textEncoding only says whether that takes ASCII alone.
tovo::Result convertLoaded(Zbuf image, const Options& options, const std::string& name,
                           SmfChunks& smf);
