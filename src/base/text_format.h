// The printf conversions of the console texts, checked by the compiler: a
// call that fills a text takes a texts::Format<Args...>, made from the text
// while compiling, which reads both forms of the text and stops the build
// when their conversions do not take the call's arguments, one by one.
//
//     fatalExit(tovo::Status::brokenZmd, texts::brokenZmd, position);
//     // brokenZmd says %lld: position must be a long long, or the build stops
//
// A text chosen while the program runs is checked where it is chosen, by
// keeping it as a Format of the arguments it will be filled with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/printf_conversions.h"
#include "base/texts.h"

namespace texts {

// Whether an argument of type T (as it is passed, after decay) is what the
// conversion takes. Integers of either signedness pass for each other, as
// printf reads them; enumerations and class values never pass.
template <typename T>
constexpr bool argumentFits(Takes takes) {
    using U = std::remove_cv_t<T>;
    switch (takes) {
        case Takes::integer: return std::is_integral_v<U> && sizeof(U) <= sizeof(int);
        case Takes::longInteger: return std::is_same_v<U, long> || std::is_same_v<U, unsigned long>;
        case Takes::longLong:
            return std::is_same_v<U, long long> || std::is_same_v<U, unsigned long long>;
        case Takes::size: return std::is_same_v<U, size_t> || std::is_same_v<U, ptrdiff_t>;
        case Takes::floating: return std::is_same_v<U, double> || std::is_same_v<U, float>;
        case Takes::string: return std::is_same_v<U, const char*> || std::is_same_v<U, char*>;
        case Takes::pointer: return std::is_pointer_v<U> || std::is_same_v<U, std::nullptr_t>;
        default: return false;
    }
}

template <typename... Args>
constexpr bool formatTakes(const char* format) {
    const Conversions found = conversionsOf(format);
    if (!found.supported || found.count != sizeof...(Args)) return false;
    size_t at = 0;
    return (argumentFits<std::decay_t<Args>>(found.takes[at++]) && ...);
}

// Both forms of the text take these arguments.
template <typename... Args>
constexpr bool textTakes(const Text& text) {
    return formatTakes<Args...>(text.ja) && formatTakes<Args...>(text.en);
}

// Called only where a check fails, so that the build stops at the call with
// this name in its message.
void theTextsConversionsDoNotTakeTheseArguments();

template <typename... Args>
class FormatOf {
  public:
    consteval FormatOf(const Text& text) : text_(&text) {
        if (!textTakes<Args...>(text)) theTextsConversionsDoNotTakeTheseArguments();
    }
    constexpr const Text& text() const { return *text_; }

  private:
    const Text* text_;
};

// As a parameter beside the arguments (Args... args) it takes its types from
// them: `void say(texts::Format<Args...> format, Args... args)`.
template <typename... Args>
using Format = FormatOf<std::type_identity_t<Args>...>;

}  // namespace texts
