/*
 * Escapes a name byte by byte between its marks.
 */
#include "base/shown_name.h"

std::string shownName(std::string_view name) {
    std::string shown(1, kNameStart);
    for (char c : name) {
        // Unsigned, since a negative char would compare below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += '^';
            // ESC, 0x1B, becomes ^[ (0x5B).
            shown += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
        } else {
            shown += c;
        }
    }
    return shown + kNameEnd;
}
