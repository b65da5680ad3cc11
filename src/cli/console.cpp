/*
 * Turns a text into its form for the console's language and sends it to a stream or a capture
 * string. The overloads that take a Text or a format end in the plain-string printOut or printErr,
 * which pick the destination. Only text bound for a real stream reaches writeTo, which converts,
 * writes and flushes it.
 */
#include "cli/console.h"

#include <cstdarg>

#include "base/fatal.h"

namespace {

void writeTo(Console& console, std::FILE* stream, const std::string& text) {
    // back() below needs a non-empty string.
    if (text.empty()) return;
    const std::string& bytes = console.toTerminal ? console.toTerminal(text) : text;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    // Judged on the text before conversion: "abc" sets the flag, "abc\n" clears it. Error-stream
    // and captured texts leave it as it was.
    if (stream == stdout) console.outLineOpen = text.back() != '\n';
}

}  // namespace

Console::~Console() {
    // The console owns only a file that redirectErrorStream opened; stderr stays open.
    if (errIsFile && err) std::fclose(err);
}

const char* inLanguage(const Console& console, const texts::Text& text) {
    return texts::formIn(text, console.language);
}

const std::string& inLanguage(const Console& console, const FatalError& failure) {
    return failure.in(console.language);
}

void printErr(Console& console, const std::string& text) {
    if (console.captureErr) {
        console.captureErr->append(text);
        return;
    }
    writeTo(console, console.err, text);
}

void printErr(Console& console, const texts::Text& text) {
    printErr(console, std::string(inLanguage(console, text)));
}

void printOut(Console& console, const std::string& text) {
    // Tested before captureOut, so with both set the text lands in captureErr or the error stream.
    if (console.smfOnStdout) {
        printErr(console, text);
        return;
    }
    if (console.captureOut) {
        console.captureOut->append(text);
        return;
    }
    writeTo(console, stdout, text);
}

void printOut(Console& console, const texts::Text& text) {
    printOut(console, std::string(inLanguage(console, text)));
}

// The format must stay a by-value parameter: va_start on a reference is undefined.
void printOutF(Console& console, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(inLanguage(console, format), args);
    va_end(args);
    printOut(console, text);
}

void endOpenLine(Console& console) {
    // writeTo clears the flag as this newline goes out, so a second call prints nothing.
    if (console.outLineOpen) printOut(console, std::string("\n"));
}

void printErrF(Console& console, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(inLanguage(console, format), args);
    va_end(args);
    printErr(console, text);
}

bool redirectErrorStream(Console& console, const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "w");
    // Returning before any change keeps the previous error stream in use.
    if (!file) return false;
    if (console.errIsFile && console.err) std::fclose(console.err);
    console.err = file;
    console.errIsFile = true;
    console.captureErr = nullptr;  // from now on the file receives the error texts
    return true;
}
