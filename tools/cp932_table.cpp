// Writes src/base/cp932_unicode.inc: the Unicode character of every cp932
// single byte and two-byte code, as glibc's iconv ("CP932" to "UTF-8") gives
// it on the machine it runs on. The program prints its texts in UTF-8 from
// this table instead of opening iconv, so the table must be exactly what
// iconv said; the unit test tests/cli/terminal_encoder_test.cpp checks it
// against iconv again wherever iconv has CP932.
//
// Given "from-unicode", it writes src/base/cp932_from_unicode.inc instead:
// the cp932 code of every character beyond ASCII that iconv ("UTF-8" to
// "CP932") encodes and decodes back to the same character, sorted by the
// character, so that the console texts can be written readably in the source
// and turned into cp932 by the compiler (base/cp932_literal.h).
//
// Built and run by hand, not by the project's build:
//
//   g++ -std=c++20 -O2 -Wall -o /tmp/cp932_table tools/cp932_table.cpp
//   /tmp/cp932_table > src/base/cp932_unicode.inc
//   /tmp/cp932_table from-unicode > src/base/cp932_from_unicode.inc
//
// It stops with a message, and writes no table, when iconv does something
// the table cannot express: a code giving more than one character, a
// character outside the Basic Multilingual Plane, a trail byte outside the
// table's ranges that iconv accepts.
#include <gnu/libc-version.h>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kNoCharacter = 0xFFFF;

bool isLeadByte(int byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool isTrailByte(int byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "cp932_table: %s\n", why.c_str());
    std::exit(1);
}

std::string hexBytes(const std::string& bytes) {
    std::string text;
    char cell[8];
    for (unsigned char byte : bytes) {
        std::snprintf(cell, sizeof cell, "%s%02X", text.empty() ? "" : " ", byte);
        text += cell;
    }
    return text;
}

// Decodes one UTF-8 character that fills the whole text; -1 otherwise.
long decodeOne(const std::string& utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1 && p[0] < 0x80) return p[0];
    if (utf8.size() == 2 && (p[0] & 0xE0) == 0xC0) return ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (utf8.size() == 3 && (p[0] & 0xF0) == 0xE0)
        return ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return -1;
}

// The character of one code, or kNoCharacter when iconv refuses the code as
// a whole (EILSEQ, or EINVAL for a code cut short).
uint16_t characterOf(iconv_t converter, const std::string& code) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string input = code;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[32];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    size_t written = static_cast<size_t>(out - buffer);
    if (result == static_cast<size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL) fail("iconv failed on " + hexBytes(code));
        if (inLeft != code.size() || written != 0)
            fail("iconv took part of " + hexBytes(code) + " and refused the rest");
        return kNoCharacter;
    }
    if (inLeft != 0) fail("iconv left bytes of " + hexBytes(code));
    long character = decodeOne(std::string(buffer, written));
    if (character < 0) fail(hexBytes(code) + " gives no single character of the BMP");
    if (character == kNoCharacter || (character >= 0xD800 && character <= 0xDFFF))
        fail(hexBytes(code) + " gives a character the table cannot hold");
    return static_cast<uint16_t>(character);
}

// Prints values in rows of rowLength, each row headed by its label and
// broken into lines of lineLength values.
void printTable(const char* name, const std::vector<uint16_t>& values, size_t rowLength,
                size_t lineLength, const std::vector<std::string>& labels) {
    std::printf("constexpr uint16_t %s[%zu] = {\n", name, values.size());
    for (size_t row = 0; row * rowLength < values.size(); ++row) {
        std::printf("    // %s\n", labels[row].c_str());
        for (size_t i = 0; i < rowLength; ++i) {
            std::printf("%s0x%04X,%s", i % lineLength == 0 ? "    " : " ",
                        values[row * rowLength + i],
                        (i % lineLength == lineLength - 1 || i + 1 == rowLength) ? "\n" : "");
        }
    }
    std::printf("};\n");
}

// The UTF-8 bytes of a character of the Basic Multilingual Plane.
std::string utf8Of(long character) {
    std::string out;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

// The cp932 bytes iconv gives for the text, or "" when it refuses them.
std::string encodedBy(iconv_t converter, const std::string& utf8) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string input = utf8;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[32];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL) fail("iconv failed on " + hexBytes(utf8));
        return {};
    }
    if (inLeft != 0) fail("iconv left bytes of " + hexBytes(utf8));
    return std::string(buffer, static_cast<size_t>(out - buffer));
}

int writeFromUnicode() {
    iconv_t encoder = iconv_open("CP932", "UTF-8");
    iconv_t decoder = iconv_open("UTF-8", "CP932");
    if (encoder == reinterpret_cast<iconv_t>(-1) || decoder == reinterpret_cast<iconv_t>(-1))
        fail("this iconv has no CP932");
    for (long character = 0; character < 0x80; ++character) {
        if (encodedBy(encoder, utf8Of(character)) != std::string(1, static_cast<char>(character)))
            fail("ASCII does not stay itself");
    }
    std::vector<std::pair<long, unsigned>> entries;
    int oneWay = 0;
    for (long character = 0x80; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) continue;
        const std::string code = encodedBy(encoder, utf8Of(character));
        if (code.empty()) continue;
        if (code.size() > 2) fail(hexBytes(utf8Of(character)) + " gives more than two bytes");
        if (characterOf(decoder, code) != character) {
            ++oneWay;  // a stand-in that decodes to another character
            continue;
        }
        unsigned value = static_cast<uint8_t>(code[0]);
        if (code.size() == 2) value = value << 8 | static_cast<uint8_t>(code[1]);
        entries.emplace_back(character, value);
    }
    iconv_close(encoder);
    iconv_close(decoder);
    std::printf(
        "// Generated by tools/cp932_table.cpp from-unicode (its head says how to\n"
        "// run it) from iconv \"CP932\" of glibc %s; do not edit. The cp932 code\n"
        "// of each character beyond ASCII that iconv encodes and decodes back to\n"
        "// itself (%zu characters; %d more it encodes only as a stand-in for\n"
        "// another character), sorted by the character: {character, code}, a\n"
        "// code below 0x100 being a single byte.\n",
        gnu_get_libc_version(), entries.size(), oneWay);
    std::printf("constexpr Cp932Code kCp932FromUnicode[%zu] = {\n", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        std::printf("%s{0x%04lX, 0x%04X},%s", i % 4 == 0 ? "    " : " ", entries[i].first,
                    entries[i].second, (i % 4 == 3 || i + 1 == entries.size()) ? "\n" : "");
    }
    std::printf("};\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "from-unicode") return writeFromUnicode();
    if (argc != 1) fail("usage: cp932_table [from-unicode]");
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) fail("this iconv has no CP932");

    std::vector<uint16_t> single(256);
    for (int byte = 0; byte < 256; ++byte) {
        single[byte] = isLeadByte(byte)
                           ? kNoCharacter
                           : characterOf(converter, std::string(1, static_cast<char>(byte)));
    }

    std::vector<uint16_t> pairs;
    std::vector<std::string> leadLabels;
    int characters = 0;
    for (int lead = 0; lead < 256; ++lead) {
        if (!isLeadByte(lead)) continue;
        if (characterOf(converter, std::string(1, static_cast<char>(lead))) != kNoCharacter)
            fail("a lead byte alone is a character");
        char label[32];
        std::snprintf(label, sizeof label, "lead byte 0x%02X", lead);
        leadLabels.push_back(label);
        for (int trail = 0; trail < 256; ++trail) {
            std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            uint16_t character = characterOf(converter, code);
            if (!isTrailByte(trail)) {
                if (character != kNoCharacter) fail("iconv accepts " + hexBytes(code));
                continue;
            }
            pairs.push_back(character);
            if (character != kNoCharacter) ++characters;
        }
    }
    iconv_close(converter);

    std::printf(
        "// Generated by tools/cp932_table.cpp (its head says how to run it) from\n"
        "// iconv \"CP932\" of glibc %s; do not edit. The Unicode character of\n"
        "// each cp932 code, 0xFFFF where iconv refuses the code (%d two-byte\n"
        "// codes are characters).\n"
        "//\n"
        "// Single bytes, by value (a lead byte alone is no character):\n",
        gnu_get_libc_version(), characters);
    std::vector<std::string> singleLabels;
    char label[64];
    for (int row = 0; row < 16; ++row) {
        std::snprintf(label, sizeof label, "0x%X0-0x%XF", row, row);
        singleLabels.push_back(label);
    }
    printTable("kCp932SingleByte", single, 16, 8, singleLabels);
    std::printf(
        "\n// Two-byte codes: lead bytes 0x81-0x9F then 0xE0-0xFC, each with its 188\n"
        "// trail bytes 0x40-0x7E then 0x80-0xFC.\n");
    printTable("kCp932TwoByte", pairs, 188, 12, leadLabels);
    return 0;
}
