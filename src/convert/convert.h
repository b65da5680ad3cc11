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
};

// One conversion of a file's bytes with the options (and their limits); failures
// end it through fatalExit (FatalError), as everywhere below the library's
// entry.
std::vector<uint8_t> convertBytes(const std::vector<uint8_t>& file, const Options& options,
                                  const std::string& name, ConversionRecord& record);

// tovo::convert for a look inside the song: the track table comes back too,
// and the titles are left out of result.out.
tovo::Result convertForInspection(const std::vector<uint8_t>& zmd, const Options& options,
                                  const std::string& name, std::vector<TrackInfo>& trackTable);

// The library's entry (tovo::convert) for an image the caller has loaded
// (the file's bytes and the four guard bytes), taken over without a copy;
// the SMF is left in its chunks, so that the command writes it without
// joining it first. result.smf stays empty.
tovo::Result convertLoaded(Zbuf image, const Options& options, const std::string& name,
                           SmfChunks& smf);
