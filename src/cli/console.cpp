#include "cli/console.h"

#include <unistd.h>

#include <cstdarg>

#include "base/fatal.h"

namespace {

// The marks around a shown name: shift out and shift in, control characters
// that no text of the program holds; a name cannot hold them either, since
// shownName escapes them, and song text reaches the console escaped too.
constexpr char kNameStart = '\x0E';
constexpr char kNameEnd = '\x0F';

// The text as it leaves the process: the console's encoding applied to the
// texts, the names between their marks passed as they are, the marks dropped.
// Without a conversion (captured texts, cp932 terminals) only the marks go.
std::string forOutput(const Console& console, const std::string& text, bool convert) {
    std::string out;
    size_t position = 0;
    while (position < text.size()) {
        size_t start = text.find(kNameStart, position);
        std::string plain = text.substr(position, start - position);
        out += convert && console.toTerminal ? console.toTerminal(plain) : plain;
        if (start == std::string::npos) break;
        size_t end = text.find(kNameEnd, start + 1);
        out += text.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (end == std::string::npos) break;
        position = end + 1;
    }
    return out;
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

std::string shownName(const std::string& name) {
    std::string shown(1, kNameStart);
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += '^';
            shown += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
        } else {
            shown += c;
        }
    }
    return shown + kNameEnd;
}

Console::~Console() {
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

void printOutF(Console& console, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(inLanguage(console, format), args);
    va_end(args);
    printOut(console, text);
}

void endOpenLine(Console& console) {
    if (console.outLineOpen) printOut(console, std::string("\n"));
}

bool openLineOnTerminal(const Console& console) {
    if (!console.outLineOpen || console.captureOut) return false;
    std::FILE* stream = console.smfOnStdout ? console.err : stdout;
    return isatty(fileno(stream)) == 1;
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
