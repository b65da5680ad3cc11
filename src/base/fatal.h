// The one way a conversion fails: a message for the error stream and a
// process status. fatalExit throws FatalError; only the entry point (and
// tests) catch it, print the message and end with the status.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <string>
#include <utility>

#include "base/text_format.h"
#include "base/texts.h"
#include "tovo/tovo.h"

struct FatalError {
    FatalError(tovo::Status status_, std::string message_, std::string english_ = {})
        : status(tovo::exitCode(status_)),
          message(std::move(message_)),
          english(std::move(english_)) {}

    int32_t status;       // the process status, a tovo::Status
    std::string message;  // cp932 bytes, printed as they stand
    std::string english;  // the English form, where it differs ("" = as message)

    const std::string& in(tovo::Language language) const {
        return language == tovo::Language::english && !english.empty() ? english : message;
    }
};

// printf-style; the message carries its own line end where it has one. The
// text is formatted in both of its forms; whoever prints it chooses. The
// compiler checks the arguments against the text's conversions.
[[noreturn]] void fatalExitFilling(tovo::Status status, texts::Text format, ...);
template <typename... Args>
[[noreturn]] void fatalExit(tovo::Status status, texts::Format<Args...> format, Args... args) {
    fatalExitFilling(status, format.text(), args...);
}
[[noreturn]] void fatalExit(tovo::Status status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Formats like printf into a std::string (cp932 bytes pass through).
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatTextV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// A text filled in one of its forms, its arguments checked by the compiler.
template <typename... Args>
std::string formatIn(texts::Format<Args...> format, tovo::Language language, Args... args) {
    return formatText(texts::formIn(format.text(), language), args...);
}
