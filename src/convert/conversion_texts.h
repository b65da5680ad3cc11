// The texts one conversion prints: remarks on the song and notices for the
// standard output, warnings for the error stream. They are collected, in the
// conversion's language, and whoever ran the conversion prints them.
#pragma once
#include <string>

#include "base/texts.h"
#include "tovo/tovo.h"

struct ConversionTexts {
    std::string out;  // for the standard output
    std::string err;  // for the error stream
    int remarks = 0;  // remarks so far
    tovo::Language language = tovo::Language::japanese;
};

// A song can make the converters remark on every tick; after this many
// remarks one line says that the rest are left out.
inline constexpr int kRemarkLimit = 100;

// Remarks of the converters on the song (unknown commands, a [loop] without
// [do], tempo warnings, titles), formatted, up to kRemarkLimit of them.
void remarkF(ConversionTexts& sink, texts::Text format, ...);
// A notice for the standard output, not counted among the remarks.
void addOut(ConversionTexts& sink, const texts::Text& text);
// Warnings for the error stream.
void addErr(ConversionTexts& sink, const texts::Text& text);
void addErrF(ConversionTexts& sink, texts::Text format, ...);
