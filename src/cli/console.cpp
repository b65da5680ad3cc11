#include "cli/console.h"

#include <unistd.h>

#include <cstdarg>

#include "base/fatal.h"

namespace {

// The text as it leaves the process: the console's encoding applied to the
// texts, the names between their marks passed as they are, the marks dropped.
// Without a conversion (captured texts, cp932 terminals) only the marks go.
std::string forOutput(const Console& console, const std::string& text, bool convert) {
    return convertOutsideNames(text, [&](std::string_view plain) {
        return convert && console.toTerminal ? console.toTerminal(std::string(plain))
                                             : std::string(plain);
    });
}

void writeTo(Console& console, std::FILE* stream, const std::string& text) {
    const std::string bytes = forOutput(console, text, true);
    if (bytes.empty()) return;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    // Under -c the texts of the standard output share the error stream.
    if (stream == (console.smfOnStdout ? console.err : stdout))
        console.outLineOpen = bytes.back() != '\n';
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

namespace {

// The error stream as both its own texts and, under -c, those of the
// standard output reach it.
void writeErr(Console& console, const std::string& text) {
    if (console.captureErr) {
        console.captureErr->append(forOutput(console, text, false));
        return;
    }
    if (console.holdingErr) {
        console.heldErr += text;
        return;
    }
    writeTo(console, console.err, text);
}

}  // namespace

void printErr(Console& console, const std::string& text) {
    // On a terminal an error starts a line of its own, not behind a title or
    // remark that the standard output's texts left open there.
    if (!text.empty() && !console.holdingErr && openLineOnTerminal(console) &&
        (console.smfOnStdout || isatty(fileno(console.err)) == 1))
        endOpenLine(console);
    writeErr(console, text);
}

void printErr(Console& console, const texts::Text& text) {
    printErr(console, std::string(inLanguage(console, text)));
}

void printOut(Console& console, const std::string& text) {
    if (console.smfOnStdout) {
        writeErr(console, text);
        return;
    }
    if (console.captureOut) {
        console.captureOut->append(forOutput(console, text, false));
        return;
    }
    writeTo(console, stdout, text);
}

void printOut(Console& console, const texts::Text& text) {
    printOut(console, std::string(inLanguage(console, text)));
}

void printOutFilling(Console& console, texts::Text format, ...) {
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

bool openLineOnTerminal(const Console& console) {
    if (!console.outLineOpen || console.captureOut) return false;
    std::FILE* stream = console.smfOnStdout ? console.err : stdout;
    return isatty(fileno(stream)) == 1;
}

void printErrFilling(Console& console, texts::Text format, ...) {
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

void holdErrors(Console& console) {
    console.holdingErr = true;
}

void releaseErrors(Console& console) {
    console.holdingErr = false;
    std::string held;
    held.swap(console.heldErr);
    printErr(console, held);
}
