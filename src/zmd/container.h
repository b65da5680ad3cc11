// The ZMD container: the 80-byte header, the track table and its records,
// the per-track extra record, and the one- or two-byte length encoding of the
// track commands.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "zmd/zbuf.h"

struct ZmdHeader {
    uint8_t versionByte = 0;
    ZPos commonSection = kNoPosition;
    ZPos trackTable = kNoPosition;
    ZPos ref16 = kNoPosition;
    uint32_t number20 = 0;
    ZPos ref24 = kNoPosition;
    ZPos ref32 = kNoPosition;
    ZPos ref36 = kNoPosition;
    uint32_t number40 = 0;
    uint32_t number44 = 0;
    uint16_t timeSignature = 0;
    uint16_t keySignature = 0;
    uint16_t wholeNoteTicks = 0;
    int16_t tempo = -1;
    uint32_t number60 = 0;
    uint32_t number64 = 0;
    uint32_t number68 = 0;
    std::array<uint8_t, 6> bytes72{};
};

// The portWord of a disabled track: it never runs, and its chunk is never
// written.
inline constexpr uint16_t kDisabledPortWord = 0x7FFF;
// MIDI port n (A..D) as a port word; 0 and 1 are the FM and ADPCM sound
// sources.
inline constexpr uint16_t kMidiPortA = 0x8000;
inline constexpr uint16_t kFmPortWord = 0x0000;

struct TrackInfo {
    uint8_t playState = 0;
    uint8_t noKeyOff = 0;
    uint8_t stepDivider = 0;
    uint16_t portWord = 0;
    int16_t channelId = 0;
    ZPos data = kNoPosition;
    ZPos extraRef = kNoPosition;  // position of the record's field at offset 12
};

struct TrackExtra {
    uint32_t value0 = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    ZPos text = kNoPosition;  // position of the text length; the text follows
};

// Fills the header copy and the song-wide time signature, timebase and tempo
// (0xFFFF reads as -1: no tempo). Returns 80, the first position after the
// header. A file shorter than the header is refused (status 13).
ZPos readZmdHeader(const Zbuf& z, ZmdHeader& header);

// The table's first word as a signed 16-bit value, plus 1.
int32_t trackCountOf(const Zbuf& z, ZPos table);

// The one- or two-byte length of the track commands; returns the bytes used.
// The two-byte values 0 and 0x7FFF read as 0x8000 and 0xFFFF. Every note
// reads two, nearly always of one byte: that case is inlined, and
// readLongStepLength reads the two-byte form (a first byte of 0x80 and up).
int32_t readLongStepLength(const Zbuf& z, ZPos position, uint16_t& value);
inline int32_t readStepLength(const Zbuf& z, ZPos position, uint16_t& value) {
    uint8_t first = readU8(z, position);
    if (first >= 0x80) return readLongStepLength(z, position, value);
    value = first;
    return 1;
}

struct TrackTableResult {
    int32_t trackCount = 0;      // n, the number of track-table records
    uint16_t disabledCount = 0;  // records whose portWord is 0x7FFF
};

// Reads track record `record` (its first byte's position) into info and extra:
// the port of 0xFFFF becomes the current port, MIDI ports add port x 16 to the
// channel word, references are resolved. Returns true for a disabled track.
bool readTrackRecord(const Zbuf& z, ZPos record, int32_t currentPort, TrackInfo& info,
                     TrackExtra& extra);

// 1 for each ChannelId 0..63 that is converted, 0 for a muted one.
using ChannelMask = std::array<uint8_t, 64>;

// A muted channel's track ends at once: its first command byte becomes 0xFF.
void applyChannelMask(Zbuf& z, const TrackInfo& info, const ChannelMask& mask);

// The driver's walk over the track table: fills ti and tx with one record per
// table entry and mutes the tracks of masked channels inside the image.
// A song without a track table has no performance track (n = 0); a negative
// count and a table reaching past the image are refused (status 13).
TrackTableResult walkTrackTable(Zbuf& z, const ZmdHeader& header, int32_t currentPort,
                                const ChannelMask& mask, std::vector<TrackInfo>& ti,
                                std::vector<TrackExtra>& tx);
