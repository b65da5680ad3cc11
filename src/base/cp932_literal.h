// Console texts are written in the source as UTF-8 and reach the console as
// cp932 (Shift-JIS) bytes: the suffix _cp932 turns a UTF-8 literal into its
// cp932 bytes while compiling, by the table of iconv's encoding
// (cp932_from_unicode.inc), so that a reader of the source sees the words.
//
//     const char* text = "出力ファイル"_cp932;  // "\x8Fo\x97\xCD\x83t..."
//
// A character cp932 has no code for, or a literal that is no UTF-8, stops
// the build.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cp932_literal {

struct Cp932Code {
    uint16_t character;  // Unicode, beyond ASCII
    uint16_t code;       // one byte below 0x100, else lead byte and trail byte
};

#include "base/cp932_from_unicode.inc"

// Thrown while compiling, where it stops the build with its text.
struct NoCp932 {
    const char* why;
};

// The Unicode character that starts at text[at] and the bytes it takes.
struct Decoded {
    uint32_t character;
    size_t length;
};

constexpr Decoded decodeUtf8(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) -> uint32_t {
        if (at + i >= text.size()) throw NoCp932{"a UTF-8 character is cut short"};
        const auto value = static_cast<uint8_t>(text[at + i]);
        if (i > 0 && (value & 0xC0) != 0x80) throw NoCp932{"a byte that is no UTF-8"};
        return value;
    };
    const uint32_t first = byte(0);
    if (first < 0x80) return {first, 1};
    if ((first & 0xE0) == 0xC0) return {(first & 0x1F) << 6 | (byte(1) & 0x3F), 2};
    if ((first & 0xF0) == 0xE0)
        return {(first & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
    throw NoCp932{"a byte that is no UTF-8, or a character beyond the BMP"};
}

// The cp932 code of a character beyond ASCII.
constexpr uint16_t codeOf(uint32_t character) {
    size_t low = 0;
    size_t high = std::size(kCp932FromUnicode);
    while (low < high) {
        const size_t middle = (low + high) / 2;
        if (kCp932FromUnicode[middle].character < character) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == std::size(kCp932FromUnicode) || kCp932FromUnicode[low].character != character)
        throw NoCp932{"a character cp932 has no code for"};
    return kCp932FromUnicode[low].code;
}

// Writes the cp932 bytes of the UTF-8 text to out (when given) and returns
// their number.
constexpr size_t toCp932(std::string_view utf8, char* out = nullptr) {
    size_t written = 0;
    const auto put = [&](uint32_t value) {
        if (out != nullptr) out[written] = static_cast<char>(static_cast<uint8_t>(value));
        ++written;
    };
    for (size_t at = 0; at < utf8.size();) {
        const Decoded decoded = decodeUtf8(utf8, at);
        at += decoded.length;
        if (decoded.character < 0x80) {
            put(decoded.character);
            continue;
        }
        const uint16_t code = codeOf(decoded.character);
        if (code >= 0x100) put(code >> 8);
        put(code & 0xFF);
    }
    return written;
}

// A string literal as a template argument.
template <size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Utf8Literal text>
consteval auto cp932Array() {
    std::array<char, toCp932(text.view()) + 1> bytes{};
    toCp932(text.view(), bytes.data());
    return bytes;
}

// The bytes, ended by 0, one copy in the program for each literal.
template <Utf8Literal text>
inline constexpr auto kCp932Of = cp932Array<text>();

}  // namespace cp932_literal

template <cp932_literal::Utf8Literal text>
constexpr const char* operator""_cp932() {
    return cp932_literal::kCp932Of<text>.data();
}
