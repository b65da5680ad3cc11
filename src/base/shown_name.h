// A name in a text (a file name the user typed, the name a library caller
// gives a song): it goes into the text as the bytes it was given, outside
// the conversion of the text around it into UTF-8 or a terminal's encoding
// (a folder named in UTF-8 stays readable under a UTF-8 locale). Its
// control characters are shown as ^X (^? for DEL), so that a name cannot
// move the cursor or retitle the window. The name is set between two marks
// that are removed when the text is converted for whoever reads it.
#pragma once
#include <string>
#include <string_view>

// The marks around a shown name: shift out and shift in, control characters
// that no text of the program holds; a name cannot hold them either, since
// shownName escapes them, and song text reaches the texts escaped too.
inline constexpr char kNameStart = '\x0E';
inline constexpr char kNameEnd = '\x0F';

std::string shownName(std::string_view name);

// The text as it leaves: convert(plain) applied to everything outside the
// names, the names as they are, the marks dropped.
template <typename Convert>
std::string convertOutsideNames(std::string_view text, Convert convert) {
    std::string out;
    size_t position = 0;
    while (position < text.size()) {
        size_t start = text.find(kNameStart, position);
        out += convert(text.substr(position, start - position));
        if (start == std::string_view::npos) break;
        size_t end = text.find(kNameEnd, start + 1);
        out += text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
        if (end == std::string_view::npos) break;
        position = end + 1;
    }
    return out;
}
