// The shape of cp932 (Shift-JIS) text, which every console text and every
// text of a song is: a character is one byte, or a lead byte and a trail
// byte. And the forms the texts take outside: UTF-8 and ASCII.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline bool isCp932LeadByte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// A trail byte is never a control byte (C0 or DEL).
inline bool isCp932TrailByte(uint8_t byte) {
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Single bytes that are no character: 0x80 (which some tables take for the
// C1 control U+0080), 0xA0 and 0xFD..0xFF.
inline bool isCp932SingleCharacter(uint8_t byte) {
    return byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF);
}

// The bytes a character takes: two after a lead byte, else one. A code that
// is no character is skipped by this length too, whatever follows.
inline size_t cp932CharacterLength(uint8_t first) {
    return isCp932LeadByte(first) ? 2 : 1;
}

// cp932 to UTF-8 by the built-in table (glibc's CP932 mapping, without
// loading iconv): a code that is no character becomes "?" (one for the lead
// byte and the byte after it, or for a single byte; a lead byte that ends
// the text stands alone), as iconv's refusals were handled.
std::string cp932ToUtf8(std::string_view cp932);

// Appends the UTF-8 bytes of a character of the Basic Multilingual Plane.
void appendUtf8(std::string& out, uint16_t character);

// cp932 to ASCII: ASCII passes; the one character of the tool's own English
// texts that is not ASCII, the β of its name, is spelt "beta"; every other
// character, and every code that is no character, becomes "?" (counted as
// cp932ToUtf8 counts them). Song text is escaped before it gets here
// (shownSongText), so no byte of a song is lost to a "?".
std::string cp932ToAscii(std::string_view cp932);

// The "\xNN" escape of one byte.
std::string hexEscapeOf(uint8_t byte);
