/*
 * Unpacks a voice record into single register fields and keeps the results in a set. The set's
 * vector holds the voices and its map leads from a voice number to a vector index, so the two must
 * change together. A voice passes through readFmVoice and keepFmVoice before findFmVoice can
 * return it.
 */
#include "zmd/voice.h"

#include <algorithm>

namespace {

// Byte offsets within the record.
constexpr ZPos kNumberAt = 0;
constexpr ZPos kUnknownAt = 2;
constexpr ZPos kLfrqAt = 3;
constexpr ZPos kPmdAt = 4;
constexpr ZPos kAmdAt = 5;
constexpr ZPos kLfoModeAt = 6;
constexpr ZPos kConnectionAt = 7;
constexpr ZPos kPmsAmsAt = 8;
// Six groups of four bytes, one group per operator register, in the order
// 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0.
constexpr ZPos kOperatorsAt = 9;
constexpr ZPos kNameAt = 33;
static_assert(kOperatorsAt + 6 * kFmOperators == kNameAt);
static_assert(kNameAt + kFmVoiceNameSize == kFmVoiceRecordSize);

constexpr uint8_t low(uint8_t byte, int bits) {
    return static_cast<uint8_t>(byte & ((1 << bits) - 1));
}
constexpr uint8_t field(uint8_t byte, int shift, int bits) {
    return low(static_cast<uint8_t>(byte >> shift), bits);
}

}  // namespace

FmVoice readFmVoice(const Zbuf& z, ZPos record) {
    // Checked against fileSize because the accessors would also accept the four guard bytes as
    // voice data. A record at 100 needs a file of at least 149 bytes.
    if (record < 0 || record + kFmVoiceRecordSize > z.fileSize)
        failOutsideImage(record < 0 ? record : std::max<ZPos>(record, z.fileSize));
    auto at = [&](ZPos offset) { return readU8(z, record + offset); };
    FmVoice v;
    v.number = readU16(z, record + kNumberAt);
    v.unknown = at(kUnknownAt);
    v.lfrq = at(kLfrqAt);
    v.pmd = low(at(kPmdAt), 7);
    v.amd = low(at(kAmdAt), 7);
    const uint8_t mode = at(kLfoModeAt);
    v.sy = field(mode, 7, 1);
    // Bits 6-3; bit 2 is dropped. A mode byte of 0xFA gives sy 1, om 15 and wf 2.
    v.om = field(mode, 3, 4);
    v.wf = low(mode, 2);
    v.connection = at(kConnectionAt);
    v.pmsAms = at(kPmsAmsAt);
    for (int32_t j = 0; j < kFmOperators; ++j) {
        // One operator's bytes lie four apart: for j = 1 the total level is at 9 + 4 + 1 = 14.
        auto group = [&](int g) { return at(kOperatorsAt + g * kFmOperators + j); };
        FmOperator& op = v.operators[static_cast<size_t>(j)];
        op.dt1 = field(group(0), 4, 3);
        op.mul = low(group(0), 4);
        op.tl = low(group(1), 7);
        op.ks = field(group(2), 6, 2);
        op.ar = low(group(2), 5);
        op.amsEn = field(group(3), 7, 1);
        op.d1r = low(group(3), 5);
        op.dt2 = field(group(4), 6, 2);
        op.d2r = low(group(4), 5);
        op.d1l = field(group(5), 4, 4);
        op.rr = low(group(5), 4);
    }
    for (int32_t k = 0; k < kFmVoiceNameSize; ++k) v.name[static_cast<size_t>(k)] = at(kNameAt + k);
    return v;
}

bool keepFmVoice(FmVoices& set, const FmVoice& voice) {
    ++set.records;
    // The size before the push is the index a new voice will get. For a known number try_emplace
    // changes nothing and yields the old index: numbers 5, 9, 5 leave two voices, the third record
    // overwriting index 0.
    auto [entry, added] = set.byNumber.try_emplace(voice.number, set.voices.size());
    if (added) {
        set.voices.push_back(voice);
    } else {
        set.voices[entry->second] = voice;
    }
    return added;
}

// The pointer leads into the vector, so a later keepFmVoice that adds a voice can invalidate it.
const FmVoice* findFmVoice(const FmVoices& set, uint16_t number) {
    auto entry = set.byNumber.find(number);
    return entry == set.byNumber.end() ? nullptr : &set.voices[entry->second];
}

std::vector<uint8_t> shownVoiceName(const FmVoice& voice) {
    std::vector<uint8_t> name;
    // A name may fill all 16 bytes without a zero.
    for (uint8_t byte : voice.name) {
        if (byte == 0) break;
        name.push_back(byte);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}
