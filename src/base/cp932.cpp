/*
 * Decodes cp932 text character by character through lookup tables and writes it out as UTF-8 or
 * ASCII. Both converters hand a callback to the same walk, so they split a text alike and differ
 * only in what they append. A code without a character reaches the callback as a sentinel, which
 * becomes a question mark.
 */
#include "base/cp932.h"

#include <algorithm>
#include <cstdio>

namespace {

#include "base/cp932_unicode.inc"

constexpr uint16_t kNoCharacter = 0xFFFF;

// The character of a two-byte code, kNoCharacter where there is none.
uint16_t twoByteCharacter(uint8_t lead, uint8_t trail) {
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return kNoCharacter;
    // Leads 81..9F give rows 0..30, E0..FC rows 31..59; columns close the gap at trail 7F, hence
    // 188 a row. 83 C0 is row 2, column 127: entry 503.
    size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    size_t column = trail < 0x7F ? trail - 0x40u : trail - 0x41u;
    return kCp932TwoByte[row * 188 + column];
}

// Calls take(character, bytes) for each cp932 character of the text, with
// kNoCharacter for a code that is no character.
template <typename Take>
void eachCharacter(std::string_view cp932, Take take) {
    size_t i = 0;
    while (i < cp932.size()) {
        const auto first = static_cast<uint8_t>(cp932[i]);
        // Cut to 1 for a lead byte that ends the text, so that i + 1 is read only where it exists.
        const size_t length = std::min(cp932CharacterLength(first), cp932.size() - i);
        const uint16_t character =
            length == 1 ? kCp932SingleByte[first]
                        : twoByteCharacter(first, static_cast<uint8_t>(cp932[i + 1]));
        take(character, cp932.substr(i, length));
        i += length;
    }
}

// β (cp932 83 C0), in the banner and the version text.
constexpr uint16_t kGreekSmallBeta = 0x03B2;

}  // namespace

void appendUtf8(std::string& out, uint16_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        // U+03B2 gives CE B2.
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    eachCharacter(cp932, [&](uint16_t character, std::string_view) {
        // Tested first, as appendUtf8 would encode the sentinel as three bytes.
        if (character == kNoCharacter) {
            out += '?';
        } else {
            appendUtf8(out, character);
        }
    });
    return out;
}

std::string cp932ToAscii(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size());
    eachCharacter(cp932, [&](uint16_t character, std::string_view) {
        if (character < 0x80) {
            out += static_cast<char>(character);
        } else if (character == kGreekSmallBeta) {
            out += "beta";
        } else {
            out += '?';
        }
    });
    return out;
}

std::string hexEscapeOf(uint8_t byte) {
    // Backslash, x, two digits and the terminating null.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    return text;
}
