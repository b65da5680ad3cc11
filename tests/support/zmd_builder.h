// Builds ZMD images for tests: a header, the common section, a track table
// with its records and each track's command bytes. Labels and relative
// references let a test write jumps and repeats without counting offsets:
//
//     ZmdBuilder b;
//     b.header.tempo = 0xFFFF;
//     b.track({.portWord = 0x8002, .channel = 5})
//         .label("top").bytes({0x3C, 48, 40}).bytes({0xD0}).refBackward("top").end();
//     std::vector<uint8_t> image = b.build();
//
// Layout: header (80 bytes), track table, common section, then per track its
// extra record (when it has a comment) and its command bytes.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zmd/zbuf.h"

// The identity and the header values; overridable to build bad files.
struct ZmdHeaderSpec {
    uint8_t byte0 = 0x1A;
    std::string magic = "ZmuSiC";  // written as six bytes (cut or padded with 0)
    uint8_t version = 0x30;
    uint16_t timeSignature = 0;
    uint16_t keySignature = 0;
    uint16_t wholeNoteTicks = 192;
    uint16_t tempo = 120;
};

// One track-table record.
struct ZmdTrackRecord {
    uint8_t playState = 0;
    uint8_t noKeyOff = 0;
    uint8_t stepDivider = 0;
    uint16_t portWord = 0x8000;
    uint16_t channel = 0;
    std::optional<std::string> comment{};   // present: the track gets an extra record
    std::array<uint32_t, 3> extraValues{};  // the extra record's three numbers
    bool noData = false;                    // data reference 0
};

// An FM voice as the song's source writes it: one operator line, the
// operators in the source's order M1, C1, M2, C2.
struct ZmdVoiceOperator {
    uint8_t ar = 31, d1r = 0, d2r = 0, rr = 15, d1l = 0, tl = 0, ks = 0, mul = 1, dt1 = 0, dt2 = 0,
            ame = 0;
};

// The fields of one voice record (command 0x18), written in the record's
// layout by ZmdStream::voice.
struct ZmdVoiceRecord {
    uint16_t number = 0;  // as the record holds it: the source's number minus 1
    uint8_t unknown = 0;  // byte 2
    uint8_t af = 7;       // FB * 8 + CON
    uint8_t om = 15, wf = 0, sy = 0, lfrq = 0, pmd = 0, amd = 0, pms = 0, ams = 0, pan = 3;
    std::array<ZmdVoiceOperator, 4> operators{};  // M1, C1, M2, C2 as in the source
    std::string name = "";                        // padded with spaces to 16 bytes
};

// A run of bytes with labels and references, resolved when the image is built.
// Labels are shared by the whole image, so a track may refer into another.
class ZmdStream {
  public:
    ZmdStream& bytes(std::initializer_list<uint8_t> values);
    ZmdStream& bytes(const std::vector<uint8_t>& values);
    ZmdStream& u16(uint16_t value);  // big-endian
    ZmdStream& u32(uint32_t value);  // big-endian
    ZmdStream& text(const std::string& value);
    ZmdStream& end();  // the end command 0xFF
    // The command 0x18 and its 49-byte record.
    ZmdStream& voice(const ZmdVoiceRecord& record);
    ZmdStream& label(const std::string& name);
    // A 4-byte reference counted from the end of its field: forward holds
    // target - (field + 4), backward (field + 4) - target.
    ZmdStream& refForward(const std::string& name);
    ZmdStream& refBackward(const std::string& name);

  private:
    friend class ZmdBuilder;
    enum class Kind { bytes, label, forward, backward };
    struct Piece {
        Kind kind;
        std::vector<uint8_t> data;  // bytes
        std::string name;           // label or reference target
    };
    std::vector<Piece> pieces_;
};

class ZmdBuilder {
  public:
    ZmdHeaderSpec header;

    // The common section; left empty it is written as the end command alone.
    ZmdStream& common();
    // Adds a record to the track table and returns its command stream.
    ZmdStream& track(const ZmdTrackRecord& record = {});
    // No track table: the header's reference at offset 12 holds 0.
    ZmdBuilder& omitTrackTable();
    // The table's first word as given instead of the record count - 1.
    ZmdBuilder& countWord(uint16_t word);
    // Overwrites bytes at a file offset after everything else is laid out.
    ZmdBuilder& patch(int64_t offset, std::vector<uint8_t> values);

    std::vector<uint8_t> build();
    // A label's file offset in the image of the last build().
    int64_t positionOf(const std::string& label) const;

  private:
    ZmdStream common_;
    std::vector<ZmdTrackRecord> records_;
    std::deque<ZmdStream> tracks_;  // a deque keeps returned references valid
    bool omitTable_ = false;
    std::optional<uint16_t> countWord_;
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> patches_;
    std::map<std::string, int64_t> labels_;
};

// The loaded form of a built file: its bytes, four bytes 0xFF, its size.
Zbuf zbufOf(const std::vector<uint8_t>& file);

// A song of that many tracks on channels 1..16 in turn, each with that many
// notes of two ticks, gate one, their keys climbing by track and note.
std::vector<uint8_t> songOfNotes(int tracks, int notesPerTrack);

// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // Writes the bytes to a file of that name inside the directory; returns its path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::string path_;
};

// Makes the directory the current one and goes back on destruction.
class ScopedChdir {
  public:
    explicit ScopedChdir(const std::string& directory);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

  private:
    std::string previous_;
};
