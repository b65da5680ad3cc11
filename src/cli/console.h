// Where the program's texts go: its own, and those a conversion collected.
// Texts meant for the standard output go to the error stream instead when
// the SMF itself is written to the standard output (-c), so that the output
// holds the SMF and nothing else. Tests capture both streams in memory. Each
// run of the program has its console; nothing of it is shared.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "base/fatal.h"
#include "base/shown_name.h"
#include "base/text_format.h"
#include "base/texts.h"
#include "tovo/tovo.h"

struct Console {
    Console() = default;
    ~Console();  // closes an -e file
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    std::FILE* err = stderr;            // the error stream; -e reopens it onto a file
    bool errIsFile = false;             // true once -e has redirected it
    bool smfOnStdout = false;           // -c: standard-output texts go to the error stream
    std::string* captureOut = nullptr;  // when set, texts are collected here instead
    std::string* captureErr = nullptr;
    tovo::Language language = tovo::Language::japanese;  // which form of each text is printed
    // Texts are cp932 up to here; the command-line program sets this to turn
    // them into the terminal's encoding as they leave the process. Captured
    // texts stay cp932.
    std::function<std::string(const std::string&)> toTerminal;
    // The terminal takes ASCII alone (C, POSIX): the conversions then show
    // the song's text with escapes for what is not ASCII.
    bool asciiTerminal = false;
    // The last text written where the standard output's texts go ends
    // without a line end.
    bool outLineOpen = false;
    // While the -e file is not yet decided on, texts for the error stream
    // wait here, to go into the file or onto the error stream after all.
    bool holdingErr = false;
    std::string heldErr;
};

// The form of the text in the console's language.
const char* inLanguage(const Console& console, const texts::Text& text);
// A failure's message in the console's language.
const std::string& inLanguage(const Console& console, const FatalError& failure);

// Texts for the standard output (banner, notices).
void printOut(Console& console, const std::string& text);
void printOut(Console& console, const texts::Text& text);
// Formatted, printed as printOut prints.
void printOutFilling(Console& console, texts::Text format, ...);
template <typename... Args>
void printOutF(Console& console, texts::Format<Args...> format, Args... args) {
    printOutFilling(console, format.text(), args...);
}
// Ends a line left open on the standard output (a title is printed without
// a line end), so that the next text starts a line of its own.
void endOpenLine(Console& console);
// True when such a line is open on a terminal (where the texts of the
// standard output go: the standard output, or with -c the error stream).
bool openLineOnTerminal(const Console& console);
// Texts for the error stream (warnings, fatal messages).
void printErr(Console& console, const std::string& text);
void printErr(Console& console, const texts::Text& text);
void printErrFilling(Console& console, texts::Text format, ...);
template <typename... Args>
void printErrF(Console& console, texts::Format<Args...> format, Args... args) {
    printErrFilling(console, format.text(), args...);
}

// Reopens the error stream onto a file (created or truncated); false on failure.
bool redirectErrorStream(Console& console, const std::string& fileName);
// Texts for the error stream are kept back from now on, until released; the
// release prints them where the error stream then goes.
void holdErrors(Console& console);
void releaseErrors(Console& console);

// File names go into console texts through shownName (base/shown_name.h):
// the bytes the user typed, outside the conversion into the terminal's
// encoding.
