// The shape of cp932 (Shift-JIS) text, which every console text and every
// text of a song is: a character is one byte, or a lead byte and a trail
// byte.
#pragma once
#include <cstdint>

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
