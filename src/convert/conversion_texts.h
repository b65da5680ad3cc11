// The texts one conversion prints: remarks on the song and notices for the
// standard output, warnings for the error stream. They are collected, in the
// conversion's language, and whoever ran the conversion prints them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_format.h"
#include "base/texts.h"
#include "tovo/tovo.h"

struct ConversionTexts {
    std::string out;  // for the standard output
    std::string err;  // for the error stream
    int remarks = 0;  // remarks so far
    // Where each title stands in out (from, to): a look inside the song
    // shows the title apart from the remarks.
    std::vector<std::pair<size_t, size_t>> titleSpans;
    tovo::Language language = tovo::Language::japanese;
    // The texts go where only ASCII is shown: song text is escaped beyond it.
    bool asciiOnly = false;
};

// A song can make the converters remark on every tick; after this many
// remarks one line says that the rest are left out.
inline constexpr int kRemarkLimit = 100;

// Remarks of the converters on the song (unknown commands, a [loop] without
// [do], tempo warnings, titles), formatted, up to kRemarkLimit of them.
void remarkFilling(ConversionTexts& sink, texts::Text format, ...);
template <typename... Args>
void remarkF(ConversionTexts& sink, texts::Format<Args...> format, Args... args) {
    remarkFilling(sink, format.text(), args...);
}
// A notice for the standard output, not counted among the remarks.
void addOut(ConversionTexts& sink, const texts::Text& text);
void addOutF(ConversionTexts& sink, texts::Text format, ...);
// Warnings for the error stream.
void addErr(ConversionTexts& sink, const texts::Text& text);
void addErrFilling(ConversionTexts& sink, texts::Text format, ...);
template <typename... Args>
void addErrF(ConversionTexts& sink, texts::Format<Args...> format, Args... args) {
    addErrFilling(sink, format.text(), args...);
}

// The characters of a title that reach the console: a 16 MiB title would
// print 16 MiB.
inline constexpr size_t kShownTitleCharacters = 256;

// Text of the song as the console shows it, so that no byte of a song can
// steer the terminal (clear it, set its window title, rewrite a line): it
// is walked by cp932 characters; control bytes become visible, in caret
// form (ESC ^[, BEL ^G, a CR that ends no line ^M, DEL ^?), while line ends
// (LF, CR LF) stay; a byte that is no character (0x80, 0xA0, 0xFD..0xFF, a
// lead byte without its trail byte) shows as \xNN. With asciiOnly every
// character beyond ASCII shows so too, byte by byte (\x8B\xC8 for 曲), so
// that an ASCII console shows the song's own bytes instead of "?". After
// `limit` characters the rest is left out and an ellipsis stands for it.
std::string shownSongText(std::string_view text, size_t limit, tovo::Language language,
                          bool asciiOnly = false);
