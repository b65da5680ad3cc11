#include "zmd/container.h"

#include "base/fatal.h"
#include "base/texts.h"

namespace {

constexpr int64_t kHeaderSize = 80;
constexpr ZPos kRecordSize = 16;
constexpr ZPos kRecordsOffset = 2;
constexpr uint16_t kCurrentPort = 0xFFFF;
constexpr uint16_t kMidiPortD = 0x8003;
constexpr int32_t kChannelCount = 64;

// A header reference the converter keeps but never follows. It is resolved
// without testing its target, so that a stray value in an unused field does
// not refuse a file; any later read through it is checked as every read is.
ZPos keptReference(const Zbuf& z, ZPos field) {
    uint32_t value = readU32(z, field);
    return value == 0 ? kNoPosition : field + 4 + static_cast<ZPos>(value);
}

// The extra record: three numbers, then the comment's length and the comment.
// The comment must lie inside the image, so that its reader may trust it.
void readTrackExtra(const Zbuf& z, ZPos extraRecord, TrackExtra& extra) {
    extra.value0 = readU32(z, extraRecord);
    extra.value1 = readU32(z, extraRecord + 4);
    extra.value2 = readU32(z, extraRecord + 8);
    extra.text = extraRecord + 12;
    uint32_t length = readU32(z, extra.text);
    if (!insideImage(z, extra.text + 4, length)) failOutsideImage(extra.text + 4 + length - 1);
}

}  // namespace

ZPos readZmdHeader(const Zbuf& z, ZmdHeader& header) {
    if (z.fileSize < kHeaderSize)
        fatalExit(tovo::Status::brokenZmd, texts::zmdHeaderTooShort,
                  static_cast<long long>(z.fileSize));
    header.versionByte = readU8(z, 7);
    header.commonSection = resolveForward(z, 8);
    header.trackTable = resolveForward(z, 12);
    header.ref16 = keptReference(z, 16);
    header.number20 = readU32(z, 20);
    header.ref24 = keptReference(z, 24);
    header.ref32 = keptReference(z, 32);
    header.ref36 = keptReference(z, 36);
    header.number40 = readU32(z, 40);
    header.number44 = readU32(z, 44);
    header.timeSignature = readU16(z, 48);
    header.keySignature = readU16(z, 52);
    header.wholeNoteTicks = readU16(z, 54);
    header.tempo = static_cast<int16_t>(readU16(z, 56));
    header.number60 = readU32(z, 60);
    header.number64 = readU32(z, 64);
    header.number68 = readU32(z, 68);
    for (size_t i = 0; i < header.bytes72.size(); ++i)
        header.bytes72[i] = readU8(z, 72 + static_cast<ZPos>(i));
    return kHeaderSize;
}

int32_t trackCountOf(const Zbuf& z, ZPos table) {
    return static_cast<int32_t>(static_cast<int16_t>(readU16(z, table))) + 1;
}

int32_t readLongStepLength(const Zbuf& z, ZPos position, uint16_t& value) {
    uint8_t first = readU8(z, position);
    uint16_t twoBytes = static_cast<uint16_t>((first - 0x80) << 8 | readU8(z, position + 1));
    if (twoBytes == 0) {
        twoBytes = 0x8000;
    } else if (twoBytes == 0x7FFF) {
        twoBytes = 0xFFFF;
    }
    value = twoBytes;
    return 2;
}

bool readTrackRecord(const Zbuf& z, ZPos record, int32_t currentPort, TrackInfo& info,
                     TrackExtra& extra) {
    info = TrackInfo{};
    extra = TrackExtra{};
    info.playState = readU8(z, record);
    info.noKeyOff = readU8(z, record + 1);
    info.stepDivider = readU8(z, record + 2);

    info.portWord = readU16(z, record + 4);
    bool disabled = info.portWord == kDisabledPortWord;
    if (info.portWord == kCurrentPort)
        info.portWord = static_cast<uint16_t>(kMidiPortA + static_cast<uint32_t>(currentPort));

    uint16_t channelWord = readU16(z, record + 6);
    if (info.portWord >= kMidiPortA && info.portWord <= kMidiPortD)
        channelWord = static_cast<uint16_t>(channelWord + (info.portWord - kMidiPortA) * 16);
    info.channelId = static_cast<int16_t>(channelWord);

    // A track without data starts at the first guard byte after the file,
    // which is the end command, so it ends at once.
    info.data = resolveForward(z, record + 8);
    if (info.data == kNoPosition) info.data = z.fileSize;

    info.extraRef = record + 12;
    ZPos extraRecord = resolveForward(z, info.extraRef);
    if (extraRecord != kNoPosition) readTrackExtra(z, extraRecord, extra);
    return disabled;
}

void applyChannelMask(Zbuf& z, const TrackInfo& info, const ChannelMask& mask) {
    // The mask covers the ChannelIds 0..63 only; a track on another channel
    // (a device that is not a MIDI port A..D) is always converted.
    if (info.channelId < 0 || info.channelId >= kChannelCount) return;
    if (mask[static_cast<size_t>(info.channelId)] == 0) writeU8(z, info.data, 0xFF);
}

TrackTableResult walkTrackTable(Zbuf& z, const ZmdHeader& header, int32_t currentPort,
                                const ChannelMask& mask, std::vector<TrackInfo>& ti,
                                std::vector<TrackExtra>& tx) {
    TrackTableResult result;
    ti.clear();
    tx.clear();
    // A song without a track table is its common section alone.
    if (header.trackTable == kNoPosition) return result;

    int32_t n = trackCountOf(z, header.trackTable);
    if (n < 0) fatalExit(tovo::Status::brokenZmd, texts::zmdNegativeTrackCount, n);
    // The whole table must lie in the image before any track is set up.
    ZPos tableEnd = header.trackTable + kRecordsOffset + kRecordSize * n;
    if (!insideImage(z, header.trackTable, tableEnd - header.trackTable))
        failOutsideImage(tableEnd - 1);

    result.trackCount = n;
    ti.resize(static_cast<size_t>(n));
    tx.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        ZPos record = header.trackTable + kRecordsOffset + kRecordSize * i;
        TrackInfo& info = ti[static_cast<size_t>(i)];
        if (readTrackRecord(z, record, currentPort, info, tx[static_cast<size_t>(i)]))
            ++result.disabledCount;
        applyChannelMask(z, info, mask);
    }
    return result;
}
