#include "cli/terminal.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "base/cp932.h"
#include "cli/console.h"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The first of the names that is set, as the C library looks them up.
std::string firstSet(std::initializer_list<const std::string*> names) {
    for (const std::string* name : names) {
        if (!name->empty()) return *name;
    }
    return "";
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The C locale, under which gettext ignores LANGUAGE: "C" and "POSIX" as
// they stand (the C library names both "C"), and no locale at all. C.UTF-8
// is a locale of its own, and LANGUAGE counts under it.
bool isCLocale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX";
}

// C, POSIX and their forms with a codeset or modifier (C.UTF-8, POSIX@x).
bool isCFamily(const std::string& name) {
    return isCLocale(name) || startsWith(name, "C.") || startsWith(name, "C@") ||
           startsWith(name, "POSIX.") || startsWith(name, "POSIX@");
}

// Upper case without "-" and "_": UTF-8, utf8 and UTF_8 are one codeset.
std::string normalised(const std::string& codeset) {
    std::string result;
    for (char c : codeset) {
        if (c == '-' || c == '_') continue;
        result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return result;
}

// Codesets in which the texts' own bytes are already right: the Shift-JIS
// family.
bool takesBytesUnchanged(const std::string& codeset) {
    const std::string name = normalised(codeset);
    return name == "SJIS" || name == "SHIFTJIS" || name == "CP932" || name == "WINDOWS31J" ||
           name == "MSKANJI";
}

bool isUtf8(const std::string& codeset) {
    return normalised(codeset) == "UTF8";
}

// The codeset part of a locale name: "UTF-8" of "ja_JP.UTF-8@euro"; empty
// when the name has none.
std::string codesetOfName(const std::string& locale) {
    size_t dot = locale.find('.');
    if (dot == std::string::npos) return "";
    size_t at = locale.find('@', dot);
    return locale.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
}

// Codesets that take only ASCII: the C locale's, under its names.
bool isAscii(const std::string& codeset) {
    const std::string name = normalised(codeset);
    return name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII";
}

// The C locale's codeset as the C library names it.
constexpr const char* kAsciiCodeset = "ANSI_X3.4-1968";

// A language entry of LANGUAGE or a locale name: the texts it asks for, or
// none where it names a language the program has no texts in.
enum class Asks { japanese, english, neither };

Asks languageOf(const std::string& name) {
    if (startsWith(name, "ja")) return Asks::japanese;
    if (startsWith(name, "en") || name == "C" || name == "POSIX") return Asks::english;
    return Asks::neither;
}

}  // namespace

LocaleVariables LocaleVariables::ofProcess() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LC_CTYPE"),
            variable("LANG")};
}

tovo::Language messageLanguage(const LocaleVariables& v) {
    // As GNU gettext does: under C and POSIX the program's own (English)
    // texts, whatever a desktop has put into LANGUAGE; otherwise the first
    // entry of LANGUAGE in a language the program has, else the locale's.
    const std::string locale = firstSet({&v.lcAll, &v.lcMessages, &v.lang});
    if (isCLocale(locale)) return tovo::Language::english;
    size_t start = 0;
    while (start < v.language.size()) {
        size_t end = v.language.find(':', start);
        if (end == std::string::npos) end = v.language.size();
        const Asks asks = languageOf(v.language.substr(start, end - start));
        if (asks != Asks::neither) {
            return asks == Asks::japanese ? tovo::Language::japanese : tovo::Language::english;
        }
        start = end + 1;
    }
    return languageOf(locale) == Asks::japanese ? tovo::Language::japanese
                                                : tovo::Language::english;
}

std::string terminalCodeset(const LocaleVariables& v) {
    const std::string locale = firstSet({&v.lcAll, &v.lcCtype, &v.lang});
    const std::string named = codesetOfName(locale);
    if (isCFamily(locale) && named.empty()) return kAsciiCodeset;
    // Loading the locale reads locale.alias and maps the locale's LC_CTYPE
    // file, a sixth of the instructions of a short run. The C library loads
    // a locale whose name states a codeset only when the locale's own
    // codeset is that one under another spelling, so for the codesets that
    // the encoder tells apart by name alone (UTF-8, and those whose bytes
    // pass unchanged) the name gives what loading would. Other spellings
    // reach iconv, which does not know every one the C library does
    // ("koi8t"), and a path names no codeset: those are asked for.
    if (!named.empty() && locale.find('/') == std::string::npos &&
        (isUtf8(named) || takesBytesUnchanged(named) || isAscii(named))) {
        return named;
    }
    if (std::setlocale(LC_CTYPE, "") != nullptr) return nl_langinfo(CODESET);
    // Not installed here: the name says what the terminal expects; a name
    // without a codeset leaves the C library in the C locale, and ASCII.
    return named.empty() ? kAsciiCodeset : named;
}

TerminalEncoder::TerminalEncoder(const std::string& codeset, Through through) {
    // No codeset named: nothing to convert into (iconv would take "" for the
    // process's own locale).
    if (codeset.empty() || takesBytesUnchanged(codeset)) return;
    if (isAscii(codeset) && through == Through::choice) {
        ascii_ = true;
        return;
    }
    if (isUtf8(codeset) && through == Through::choice) {
        // The built-in table: opening iconv's CP932 loaded a shared C
        // library and its loader into this static program, a third of a
        // short run's instructions.
        builtInUtf8_ = true;
        return;
    }
    iconv_t converter = iconv_open(codeset.c_str(), "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) return;  // unknown codeset: bytes unchanged
    converter_ = converter;
}

TerminalEncoder::~TerminalEncoder() {
    if (converter_) iconv_close(static_cast<iconv_t>(converter_));
}

std::string TerminalEncoder::encode(const std::string& cp932) const {
    if (builtInUtf8_) return cp932ToUtf8(cp932);
    if (ascii_) return cp932ToAscii(cp932);
    if (!converter_) return cp932;
    iconv_t converter = static_cast<iconv_t>(converter_);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string input = cp932;
    std::string output;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<size_t>(out - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ or EINVAL: no cp932 character here, or none the codeset has.
        size_t skip = std::min(cp932CharacterLength(static_cast<uint8_t>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        output += '?';
    }
    return output;
}

tovo::Language setUpTerminal(Console& c) {
    LocaleVariables variables = LocaleVariables::ofProcess();
    c.language = messageLanguage(variables);
    const std::string codeset = terminalCodeset(variables);
    c.asciiTerminal = isAscii(codeset);
    auto encoder = std::make_shared<TerminalEncoder>(codeset);
    if (encoder->changesBytes()) {
        c.toTerminal = [encoder](const std::string& text) { return encoder->encode(text); };
    }
    return c.language;
}
