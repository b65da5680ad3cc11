/*
 * Fills printf formats into strings and throws failures as FatalError; the variadic functions all
 * go through formatTextV, which measures before it writes.
 */
#include "base/fatal.h"

#include <cstdarg>
#include <cstdio>

std::string formatTextV(const char* format, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it reads a copy and args stays fresh for writing.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    // One extra byte holds vsnprintf's closing 0: "%d" with 42 needs 3, and resize leaves 2.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

void fatalExit(tovo::Status status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = formatTextV(format, args);
    va_end(args);
    throw FatalError{status, std::move(message)};
}

void fatalExitFilling(tovo::Status status, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // Taken before the first form uses up args.
    va_copy(again, args);
    std::string message = formatTextV(format.ja, args);
    std::string english = formatTextV(format.en, again);
    va_end(again);
    va_end(args);
    throw FatalError{status, std::move(message), std::move(english)};
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(format, args);
    va_end(args);
    return text;
}
