#include "cli/console.h"

#include <cstdarg>

#include "base/fatal.h"

namespace {
// Each thread keeps its own, so that conversions in two threads share nothing.
thread_local Console theConsole;

void writeTo(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    const std::string& bytes = theConsole.toTerminal ? theConsole.toTerminal(text) : text;
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    if (stream == stdout) theConsole.outLineOpen = text.back() != '\n';
}

}  // namespace

Console& console() { return theConsole; }

void resetConsole() {
    if (theConsole.errIsFile && theConsole.err) std::fclose(theConsole.err);
    theConsole = Console{};
}

const char* inLanguage(const texts::Text& text) {
    return texts::formIn(text, theConsole.language);
}

const std::string& inLanguage(const FatalError& failure) {
    return failure.in(theConsole.language);
}

void printErr(const std::string& text) {
    if (theConsole.captureErr) {
        theConsole.captureErr->append(text);
        return;
    }
    writeTo(theConsole.err, text);
}

void printErr(const texts::Text& text) {
    printErr(std::string(inLanguage(text)));
}

void printOut(const std::string& text) {
    if (theConsole.smfOnStdout) {
        printErr(text);
        return;
    }
    if (theConsole.captureOut) {
        theConsole.captureOut->append(text);
        return;
    }
    writeTo(stdout, text);
}

void printOut(const texts::Text& text) {
    printOut(std::string(inLanguage(text)));
}

void printOutF(texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(inLanguage(format), args);
    va_end(args);
    printOut(text);
}

void endOpenLine() {
    if (theConsole.outLineOpen) printOut(std::string("\n"));
}

void printErrF(texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(inLanguage(format), args);
    va_end(args);
    printErr(text);
}

bool redirectErrorStream(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "w");
    if (!file) return false;
    if (theConsole.errIsFile && theConsole.err) std::fclose(theConsole.err);
    theConsole.err = file;
    theConsole.errIsFile = true;
    theConsole.captureErr = nullptr;  // from now on the file receives the error texts
    return true;
}
