// The conversions of a printf format, read while compiling: what each takes
// from the arguments, in order. The console texts are checked by them: the
// two forms of a text take the same arguments (texts.h), and every call that
// fills a text gives what they take (text_format.h).
#pragma once
#include <cstddef>
#include <cstdint>

namespace texts {

// What a conversion takes from the arguments.
enum class Takes : uint8_t {
    integer,      // d i u o x X c, also with h or hh: an int after promotion
    longInteger,  // l with an integer conversion
    longLong,     // ll
    size,         // z
    floating,     // a e f g (either case): a double after promotion
    string,       // s
    pointer,      // p
    unsupported,  // anything else (n, L, j, t, wide characters, a cut conversion)
};

// The conversions of a format in order, and whether it holds no others.
struct Conversions {
    static constexpr size_t kMost = 16;
    Takes takes[kMost]{};
    size_t count = 0;
    bool supported = true;
};

constexpr bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr Conversions conversionsOf(const char* format) {
    Conversions found;
    const auto add = [&](Takes takes) {
        if (takes == Takes::unsupported || found.count == Conversions::kMost) {
            found.supported = false;
            return;
        }
        found.takes[found.count++] = takes;
    };
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (isFlag(*p)) ++p;
        if (*p == '*') {
            add(Takes::integer);
            ++p;
        }
        while (isDigit(*p)) ++p;
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                add(Takes::integer);
                ++p;
            }
            while (isDigit(*p)) ++p;
        }
        Takes integerKind = Takes::integer;
        bool lengthGiven = false;
        if (*p == 'h') {
            lengthGiven = true;
            if (*++p == 'h') ++p;
        } else if (*p == 'l') {
            lengthGiven = true;
            integerKind = Takes::longInteger;
            if (*++p == 'l') {
                integerKind = Takes::longLong;
                ++p;
            }
        } else if (*p == 'z') {
            lengthGiven = true;
            integerKind = Takes::size;
            ++p;
        }
        switch (*p) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X': add(integerKind); break;
            case 'c': add(lengthGiven ? Takes::unsupported : Takes::integer); break;
            case 'a':
            case 'A':
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G': add(lengthGiven ? Takes::unsupported : Takes::floating); break;
            case 's': add(lengthGiven ? Takes::unsupported : Takes::string); break;
            case 'p': add(lengthGiven ? Takes::unsupported : Takes::pointer); break;
            default: add(Takes::unsupported); return found;  // also a format cut after %
        }
    }
    return found;
}

// The two formats take the same arguments (integers of either signedness
// alike, as printf reads them).
constexpr bool sameConversions(const char* first, const char* second) {
    const Conversions a = conversionsOf(first);
    const Conversions b = conversionsOf(second);
    if (!a.supported || !b.supported || a.count != b.count) return false;
    for (size_t i = 0; i < a.count; ++i) {
        if (a.takes[i] != b.takes[i]) return false;
    }
    return true;
}

}  // namespace texts
