// The chip model against reference output of the chip: 176 cases that each
// isolate one part, and the FM voices of the real songs played at three keys.
// Every case must give the same bytes; for a case that does not, the message
// says where it first departs and by how much.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "opm/opm.h"
#include "support/real_songs.h"
#include "support/sha256.h"
#include "support/test_environment.h"

namespace {

namespace fs = std::filesystem;

// Root of the reference data: the case lists, blocks.tsv and the samples directory are all looked
// up below it.
const fs::path kVectorDir = TOVO_SHARED_OPM_VECTORS_DIR;

struct RegisterWrite {
    uint32_t sample = 0;
    uint8_t address = 0;
    uint8_t value = 0;
};

// One case of a list file: the writes to replay, the number of frames to render, and the hash the
// rendered bytes must have.
struct VectorCase {
    std::string name;
    uint32_t samples = 0;
    // The order matters: render looks only at the next pending write, so sample numbers must not
    // fall, and a write at or past the frame count would hold back all that follow it.
    std::vector<RegisterWrite> writes;  // in file order
    std::string sha256;
};

// Reads one keyword per line and passes over unknown ones. A file that cannot be opened gives an
// empty list, which the count check in checkCases then reports.
std::vector<VectorCase> readCases(const fs::path& file) {
    std::vector<VectorCase> cases;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "case") {
            cases.emplace_back();
            words >> cases.back().name;
        } else if (cases.empty()) {
            continue;
        } else if (key == "samples") {
            words >> cases.back().samples;
        } else if (key == "sha256") {
            words >> cases.back().sha256;
        } else if (key == "w") {
            // Read as text because extracting into a uint8_t would take a single character. The
            // sample is decimal, the other two hexadecimal: "w 10 1B 02" is sample 10, address
            // 0x1B, value 2.
            std::string sample, address, value;
            words >> sample >> address >> value;
            cases.back().writes.push_back({static_cast<uint32_t>(std::stoul(sample)),
                                           static_cast<uint8_t>(std::stoul(address, nullptr, 16)),
                                           static_cast<uint8_t>(std::stoul(value, nullptr, 16))});
        }
    }
    return cases;
}

// Writes "at sample S" come after frame S-1 and before frame S.
std::vector<uint8_t> render(const VectorCase& c) {
    Opm chip;
    std::vector<uint8_t> bytes;
    // Two outputs of 16 bits make 4 bytes a frame.
    bytes.reserve(static_cast<size_t>(c.samples) * 4);
    size_t next = 0;
    for (uint32_t s = 0; s < c.samples; ++s) {
        // A loop, not a single test, since several writes may share one sample; they reach the
        // chip in file order.
        while (next < c.writes.size() && c.writes[next].sample == s) {
            chip.write(c.writes[next].address, c.writes[next].value);
            ++next;
        }
        const OpmFrame f = chip.clock();
        for (int16_t v : {f.out0, f.out1}) {
            // Low byte first, out0 before out1, whatever the host's byte order: -2 becomes FE FF.
            // The hashes depend on this layout.
            const auto u = static_cast<uint16_t>(v);
            bytes.push_back(static_cast<uint8_t>(u & 0xFF));
            bytes.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    return bytes;
}

// Maps a case name to its block hashes, where the position in the list is the block number.
// Without the file the map is empty, and describeMismatch falls back to saying there are no
// hashes.
std::map<std::string, std::vector<std::string>> readBlockHashes() {
    std::map<std::string, std::vector<std::string>> blocks;
    std::ifstream in(kVectorDir / "blocks.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, hash;
        words >> name;
        while (words >> hash) blocks[name].push_back(hash);
    }
    return blocks;
}

// Where a rendering departs from the reference: from the stored samples when
// there are any, else from the hashes of blocks of 4096 frames.
std::string describeMismatch(const VectorCase& c, const std::vector<uint8_t>& got,
                             const std::map<std::string, std::vector<std::string>>& blocks) {
    const fs::path stored = kVectorDir / "samples" / (c.name + ".s16");
    std::ostringstream why;
    why << c.name << ": ";
    if (fs::exists(stored)) {
        const std::vector<uint8_t> want = readBinaryFile(stored);
        // Equal lengths are settled first because the loop below indexes both buffers with the
        // same offset.
        if (want.size() != got.size()) {
            why << "length " << got.size() << " bytes, reference " << want.size();
            return why.str();
        }
        // The size stands for "no difference yet", as no offset in the loop can reach it.
        size_t first = want.size();
        int maxDiff = 0;
        for (size_t i = 0; i + 1 < want.size(); i += 2) {
            // The cast restores the sign: FE FF joins to 0xFFFE and becomes -2. The subtraction
            // below is done in int, so even 32767 - (-32768) fits.
            const auto a = static_cast<int16_t>(want[i] | (want[i + 1] << 8));
            const auto b = static_cast<int16_t>(got[i] | (got[i + 1] << 8));
            if (a != b && first == want.size()) first = i;
            maxDiff = std::max(maxDiff, std::abs(a - b));
        }
        // The offset counts bytes: 10 is frame 10 / 4 = 2 and output (10 / 2) % 2 = 1.
        why << "first differing frame " << first / 4 << " (output " << (first / 2) % 2
            << "), largest difference " << maxDiff;
        return why.str();
    }
    const auto it = blocks.find(c.name);
    if (it == blocks.end()) return why.str() + "no block hashes";
    constexpr size_t kBlockBytes = 4096 * 4;
    for (size_t b = 0; b < it->second.size(); ++b) {
        const size_t from = b * kBlockBytes;
        const size_t to = std::min(got.size(), from + kBlockBytes);
        // When the rendering ends before this block, from lies past to; the clamp then gives an
        // empty part instead of a reversed range. The last block may be shorter than the rest.
        const std::vector<uint8_t> part(got.begin() + static_cast<ptrdiff_t>(std::min(from, to)),
                                        got.begin() + static_cast<ptrdiff_t>(to));
        // The list is compared by the first 16 hex digits of each hash only.
        if (sha256Hex(part).substr(0, 16) != it->second[b]) {
            why << "first differing block of 4096 frames: " << b;
            return why.str();
        }
    }
    return why.str() + "blocks agree, whole differs";
}

// The expected count keeps a missing or shortened list from passing with few or no cases. The skip
// and the ASSERTs return from this function alone, so callers should do nothing after it.
void checkCases(const char* file, size_t expectedCount) {
    const std::string why = whyNoChipVectors();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::vector<VectorCase> cases = readCases(kVectorDir / file);
    ASSERT_EQ(cases.size(), expectedCount) << file;
    const auto blocks = readBlockHashes();
    size_t matched = 0;
    for (const VectorCase& c : cases) {
        // A missing or cut hash is a fault of the list, so it ends the run here instead of showing
        // up as a mismatch of the chip.
        ASSERT_EQ(c.sha256.size(), 64u) << c.name;
        const std::vector<uint8_t> got = render(c);
        if (sha256Hex(got) == c.sha256) {
            ++matched;
        } else {
            // Not fatal, so one run reports every case that departs.
            ADD_FAILURE() << describeMismatch(c, got, blocks);
        }
    }
    EXPECT_EQ(matched, cases.size());
}

TEST(OpmVectors, SyntheticCasesMatchSampleForSample) {
    checkCases("cases_synthetic.txt", 176);
}

TEST(OpmVectors, SongVoicesMatchSampleForSample) {
    checkCases("cases_voices.txt", 792);
}

}  // namespace
