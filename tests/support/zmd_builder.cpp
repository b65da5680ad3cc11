/*
 * Assembles song images in memory and sets up scratch directories for tests. A stream only
 * collects pieces, raw bytes, labels and references, and nothing is resolved until build() runs.
 * Its first pass gives each piece a position and records the labels; its second writes the bytes,
 * so a reference may name a label that comes later or in another track. Both passes must agree on
 * the size of each piece. Patches go in last and can overwrite anything, header included.
 */
#include "support/zmd_builder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

constexpr int64_t kHeaderSize = 80;
constexpr int64_t kRecordSize = 16;
// Three 32-bit values and the comment's length; the comment's text follows them.
constexpr int64_t kExtraSize = 16;

// Big-endian; keeps the low 16 bits of the value. Both setters write in place, so the vector must
// already reach past the field.
void setU16(std::vector<uint8_t>& out, int64_t at, uint32_t value) {
    out[static_cast<size_t>(at)] = static_cast<uint8_t>(value >> 8);
    out[static_cast<size_t>(at + 1)] = static_cast<uint8_t>(value);
}

void setU32(std::vector<uint8_t>& out, int64_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(at + i)] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The value of a forward reference whose field lies at `field`.
uint32_t forwardValue(int64_t field, int64_t target) {
    // Counted from the end of the 4-byte field: a field at 12 that points to 80 holds 80 - 16 =
    // 64. A target right behind the field gives 0.
    int64_t value = target - (field + 4);
    if (value < 0) throw std::logic_error("forward reference to a position before its field");
    return static_cast<uint32_t>(value);
}

}  // namespace

ZmdStream& ZmdStream::bytes(std::initializer_list<uint8_t> values) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again without end.
    return bytes(std::vector<uint8_t>(values));
}

ZmdStream& ZmdStream::bytes(const std::vector<uint8_t>& values) {
    pieces_.push_back(Piece{Kind::bytes, values, {}});
    return *this;
}

ZmdStream& ZmdStream::u16(uint16_t value) {
    return bytes({static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

ZmdStream& ZmdStream::u32(uint32_t value) {
    return bytes({static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

ZmdStream& ZmdStream::text(const std::string& value) {
    return bytes(std::vector<uint8_t>(value.begin(), value.end()));
}

ZmdStream& ZmdStream::end() {
    return bytes({0xFF});
}

// Packs 9 bytes of voice settings, 6 groups of 4 operator bytes and a 16-byte name: 49 bytes after
// the command. Fields are shifted together without masking, so a value beyond its bit width spills
// into its neighbour: an af of 64 would set a bit of pan.
ZmdStream& ZmdStream::voice(const ZmdVoiceRecord& v) {
    auto byte = [](int value) { return static_cast<uint8_t>(value); };
    std::vector<uint8_t> out = {0x18,
                                byte(v.number >> 8),
                                byte(v.number),
                                v.unknown,
                                v.lfrq,
                                byte(0x80 | v.pmd),
                                v.amd,
                                byte(v.sy << 7 | v.om << 3 | v.wf),
                                byte(v.pan << 6 | v.af),
                                byte(v.pms << 4 | v.ams)};
    // The record's groups hold the operators in register order: the
    // source's lines 1, 3, 2, 4.
    constexpr int kRegisterOrder[4] = {0, 2, 1, 3};
    // Appends one byte for each operator, so the order of the calls below fixes the record's
    // layout.
    auto group = [&](auto value) {
        for (int line : kRegisterOrder) out.push_back(byte(value(v.operators[line])));
    };
    group([](const ZmdVoiceOperator& o) { return o.dt1 << 4 | o.mul; });
    group([](const ZmdVoiceOperator& o) { return o.tl; });
    group([](const ZmdVoiceOperator& o) { return o.ks << 6 | o.ar; });
    group([](const ZmdVoiceOperator& o) { return o.ame << 7 | o.d1r; });
    group([](const ZmdVoiceOperator& o) { return o.dt2 << 6 | o.d2r; });
    group([](const ZmdVoiceOperator& o) { return o.d1l << 4 | o.rr; });
    std::string name = v.name;
    // Cuts a longer name as well, which keeps the record's length fixed.
    name.resize(16, ' ');
    out.insert(out.end(), name.begin(), name.end());
    return bytes(out);
}

// Takes no room in the image: the label stands where the next piece begins.
ZmdStream& ZmdStream::label(const std::string& name) {
    pieces_.push_back(Piece{Kind::label, {}, name});
    return *this;
}

ZmdStream& ZmdStream::refForward(const std::string& name) {
    pieces_.push_back(Piece{Kind::forward, {}, name});
    return *this;
}

// The direction is checked in build(), which throws if the label lies beyond the end of the field.
// With a label at 99, four bytes and then the field at 103, the value is 107 - 99 = 8.
ZmdStream& ZmdStream::refBackward(const std::string& name) {
    pieces_.push_back(Piece{Kind::backward, {}, name});
    return *this;
}

ZmdStream& ZmdBuilder::common() {
    return common_;
}

// Records and streams grow together, so the same index in both means the same track. The record is
// copied; later changes to the caller's own have no effect.
ZmdStream& ZmdBuilder::track(const ZmdTrackRecord& record) {
    records_.push_back(record);
    tracks_.emplace_back();
    return tracks_.back();
}

// Drops the table alone: the tracks' comments and commands are still written, and the common
// section moves up to offset 80.
ZmdBuilder& ZmdBuilder::omitTrackTable() {
    omitTable_ = true;
    return *this;
}

// Changes the word only; the table still holds one record for each track.
ZmdBuilder& ZmdBuilder::countWord(uint16_t word) {
    countWord_ = word;
    return *this;
}

ZmdBuilder& ZmdBuilder::patch(int64_t offset, std::vector<uint8_t> values) {
    patches_.emplace_back(offset, std::move(values));
    return *this;
}

// Knows no label before build() has run its first pass; build() itself resolves references through
// it.
int64_t ZmdBuilder::positionOf(const std::string& label) const {
    auto found = labels_.find(label);
    if (found == labels_.end()) throw std::logic_error("unknown label " + label);
    return found->second;
}

std::vector<uint8_t> ZmdBuilder::build() {
    // A separate stream, so that common_ stays empty and commands added after one build() don't
    // end up behind a stray end command in the next.
    ZmdStream endOnly;
    endOnly.end();
    const ZmdStream& commonStream = common_.pieces_.empty() ? endOnly : common_;

    // First pass: where everything goes, and where the labels stand.
    labels_.clear();
    int64_t position = kHeaderSize;
    // Advances the position past a stream and returns its start. Sizes here must match what emit
    // writes, 4 bytes for a reference of either direction.
    auto place = [&](const ZmdStream& stream) {
        int64_t start = position;
        for (const ZmdStream::Piece& piece : stream.pieces_) {
            switch (piece.kind) {
                case ZmdStream::Kind::label:
                    if (!labels_.emplace(piece.name, position).second)
                        throw std::logic_error("label defined twice: " + piece.name);
                    break;
                case ZmdStream::Kind::bytes:
                    position += static_cast<int64_t>(piece.data.size());
                    break;
                default: position += 4; break;
            }
        }
        return start;
    };
    const int64_t tableStart = position;
    // The count word and 16 bytes a record: two tracks take 34 bytes, so the common section starts
    // at 114.
    if (!omitTable_) position += 2 + kRecordSize * static_cast<int64_t>(records_.size());
    const int64_t commonStart = place(commonStream);
    std::vector<int64_t> extraStart(records_.size(), 0);
    std::vector<int64_t> dataStart(records_.size(), 0);
    for (size_t i = 0; i < records_.size(); ++i) {
        // Tests for presence, not length: an empty comment still gets its 16-byte extra record.
        if (records_[i].comment) {
            extraStart[i] = position;
            position += kExtraSize + static_cast<int64_t>(records_[i].comment->size());
        }
        dataStart[i] = place(tracks_[i]);
    }

    // Second pass: the bytes.
    std::vector<uint8_t> out(static_cast<size_t>(position), 0);
    auto emit = [&](const ZmdStream& stream, int64_t at) {
        for (const ZmdStream::Piece& piece : stream.pieces_) {
            if (piece.kind == ZmdStream::Kind::label) continue;
            if (piece.kind == ZmdStream::Kind::bytes) {
                for (uint8_t byte : piece.data) out[static_cast<size_t>(at++)] = byte;
                continue;
            }
            int64_t target = positionOf(piece.name);
            if (piece.kind == ZmdStream::Kind::forward) {
                setU32(out, at, forwardValue(at, target));
            } else {
                int64_t value = at + 4 - target;
                if (value < 0) throw std::logic_error("backward reference to a later label");
                setU32(out, at, static_cast<uint32_t>(value));
            }
            at += 4;
        }
    };

    out[0] = header.byte0;
    for (size_t i = 0; i < 6; ++i)
        out[1 + i] = i < header.magic.size() ? static_cast<uint8_t>(header.magic[i]) : 0;
    out[7] = header.version;
    setU32(out, 8, forwardValue(8, commonStart));
    setU32(out, 12, omitTable_ ? 0 : forwardValue(12, tableStart));
    setU16(out, 48, header.timeSignature);
    setU16(out, 52, header.keySignature);
    setU16(out, 54, header.wholeNoteTicks);
    setU16(out, 56, header.tempo);

    if (!omitTable_) {
        // Three tracks give 2; with no tracks the subtraction wraps and the word is 0xFFFF.
        uint16_t count = countWord_ ? *countWord_ : static_cast<uint16_t>(records_.size() - 1);
        setU16(out, tableStart, count);
        for (size_t i = 0; i < records_.size(); ++i) {
            const ZmdTrackRecord& r = records_[i];
            int64_t at = tableStart + 2 + kRecordSize * static_cast<int64_t>(i);
            out[static_cast<size_t>(at)] = r.playState;
            out[static_cast<size_t>(at + 1)] = r.noKeyOff;
            out[static_cast<size_t>(at + 2)] = r.stepDivider;
            setU16(out, at + 4, r.portWord);
            setU16(out, at + 6, r.channel);
            // With noData only the reference is 0; the track's stream is still laid out and
            // written.
            setU32(out, at + 8, r.noData ? 0 : forwardValue(at + 8, dataStart[i]));
            setU32(out, at + 12, r.comment ? forwardValue(at + 12, extraStart[i]) : 0);
        }
    }
    emit(commonStream, commonStart);
    for (size_t i = 0; i < records_.size(); ++i) {
        if (const auto& comment = records_[i].comment) {
            int64_t at = extraStart[i];
            for (int k = 0; k < 3; ++k)
                setU32(out, at + 4 * k, records_[i].extraValues[static_cast<size_t>(k)]);
            // The text has no terminator, so this length alone marks its end.
            setU32(out, at + 12, static_cast<uint32_t>(comment->size()));
            for (size_t k = 0; k < comment->size(); ++k)
                out[static_cast<size_t>(at + kExtraSize) + k] = static_cast<uint8_t>((*comment)[k]);
        }
        emit(tracks_[i], dataStart[i]);
    }

    // Applied in the order of the calls, so a later patch wins where two overlap. One that reaches
    // past the end lengthens the image, with zeros in the gap; labels don't move.
    for (const auto& [offset, values] : patches_) {
        size_t end = static_cast<size_t>(offset) + values.size();
        if (end > out.size()) out.resize(end, 0);
        for (size_t k = 0; k < values.size(); ++k) out[static_cast<size_t>(offset) + k] = values[k];
    }
    return out;
}

Zbuf zbufOf(const std::vector<uint8_t>& file) {
    Zbuf z;
    z.bytes = file;
    z.bytes.insert(z.bytes.end(), 4, 0xFF);
    // Taken from the file, so the four appended bytes lie beyond the stated size.
    z.fileSize = static_cast<int64_t>(file.size());
    return z;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovo-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, hence the writable string, which afterwards holds the
    // real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code doesn't throw on a failed removal; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string file = path_ + "/" + name;
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too, since writing to a stream that didn't open leaves it failed.
    if (!stream) throw std::runtime_error("cannot write " + file);
    return file;
}

// The old directory is saved before the change. The current directory belongs to the whole
// process, so nested objects must go in reverse order.
ScopedChdir::ScopedChdir(const std::string& directory)
    : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(directory);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::vector<uint8_t> songOfNotes(int tracks, int notesPerTrack) {
    ZmdBuilder b;
    for (int t = 0; t < tracks; ++t) {
        ZmdTrackRecord record;
        // Channels are stored from 0, so the 17th track shares channel 0 with the first.
        record.channel = static_cast<uint16_t>(t % 16);
        // Keys run from 0x30 to 0x47 and wrap after 24 steps: track 1 starts at 0x31 and its note
        // 23 is back at 0x30.
        ZmdStream& track = b.track(record);
        for (int n = 0; n < notesPerTrack; ++n)
            track.bytes({static_cast<uint8_t>(0x30 + (n + t) % 24), 2, 1});
        track.end();
    }
    return b.build();
}
