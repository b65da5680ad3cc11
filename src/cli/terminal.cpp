#include "cli/terminal.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "cli/console.h"
#include "cli/load.h"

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

// "C", "POSIX" and their variants with a codeset or modifier (C.UTF-8).
bool isCLocale(const std::string& name) {
    return name.empty() || name == "C" || name == "POSIX" || startsWith(name, "C.") ||
           startsWith(name, "C@") || startsWith(name, "POSIX.") || startsWith(name, "POSIX@");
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
// family, and the C locale's ASCII, under which the tool has always printed
// its bytes as they stand.
bool takesBytesUnchanged(const std::string& codeset) {
    const std::string name = normalised(codeset);
    return name.empty() || name == "SJIS" || name == "SHIFTJIS" || name == "CP932" ||
           name == "WINDOWS31J" || name == "MSKANJI" || name == "ANSIX3.41968" || name == "ASCII" ||
           name == "USASCII";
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

// A cp932 character is two bytes when its first byte is a lead byte. A code
// that is no character is skipped by this length, whatever follows.
size_t characterLength(unsigned char first) {
    return isSjisLeadByte(first) ? 2 : 1;
}

#include "cli/cp932_unicode.inc"

constexpr uint16_t kNoCharacter = 0xFFFF;

// The character of a two-byte code, kNoCharacter where there is none.
uint16_t twoByteCharacter(unsigned char lead, unsigned char trail) {
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return kNoCharacter;
    size_t row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 0x1Fu;
    size_t column = trail < 0x7F ? trail - 0x40u : trail - 0x41u;
    return kCp932TwoByte[row * 188 + column];
}

void appendUtf8(std::string& out, uint16_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// cp932 to UTF-8 by the built-in table (glibc's CP932 mapping), with what
// iconv refuses handled as the iconv path does: a code that is no character
// becomes "?" and is skipped by characterLength, a lead byte that ends the
// text by itself alone.
std::string cp932ToUtf8(const std::string& cp932) {
    std::string out;
    out.reserve(cp932.size() + cp932.size() / 2);
    size_t i = 0;
    while (i < cp932.size()) {
        const auto first = static_cast<unsigned char>(cp932[i]);
        const size_t length = std::min(characterLength(first), cp932.size() - i);
        const uint16_t character =
            length == 1 ? kCp932SingleByte[first]
                        : twoByteCharacter(first, static_cast<unsigned char>(cp932[i + 1]));
        if (character == kNoCharacter) {
            out += '?';
        } else {
            appendUtf8(out, character);
        }
        i += length;
    }
    return out;
}

}  // namespace

LocaleVariables LocaleVariables::ofProcess() {
    return {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LC_CTYPE"),
            variable("LANG")};
}

tovo::Language messageLanguage(const LocaleVariables& v) {
    // As GNU gettext does, LANGUAGE counts only when the message locale is
    // not C/POSIX: LC_ALL=C always gives the historic texts, whatever a
    // desktop has put into LANGUAGE.
    const std::string locale = firstSet({&v.lcAll, &v.lcMessages, &v.lang});
    if (isCLocale(locale)) return tovo::Language::japanese;
    std::string list = v.language.empty() ? locale : v.language;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(start, end - start);
        if (!item.empty()) {
            return (startsWith(item, "ja") || isCLocale(item)) ? tovo::Language::japanese
                                                               : tovo::Language::english;
        }
        start = end + 1;
    }
    return tovo::Language::japanese;
}

std::string terminalCodeset(const LocaleVariables& v) {
    const std::string locale = firstSet({&v.lcAll, &v.lcCtype, &v.lang});
    const std::string named = codesetOfName(locale);
    // Loading the locale reads locale.alias and maps the locale's LC_CTYPE
    // file, a sixth of the instructions of a short run. The C library loads
    // a locale whose name states a codeset only when the locale's own
    // codeset is that one under another spelling, so for the codesets that
    // the encoder tells apart by name alone (UTF-8, and those whose bytes
    // pass unchanged) the name gives what loading would. Other spellings
    // reach iconv, which does not know every one the C library does
    // ("koi8t"), and a path names no codeset: those are asked for.
    if (!named.empty() && locale.find('/') == std::string::npos &&
        (isUtf8(named) || takesBytesUnchanged(named))) {
        return named;
    }
    if (std::setlocale(LC_CTYPE, "") != nullptr) return nl_langinfo(CODESET);
    // Not installed here: the name says what the terminal expects.
    return named;
}

TerminalEncoder::TerminalEncoder(const std::string& codeset, Through through) {
    if (takesBytesUnchanged(codeset)) return;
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
        size_t skip = std::min(characterLength(static_cast<unsigned char>(*in)), inLeft);
        in += skip;
        inLeft -= skip;
        output += '?';
    }
    return output;
}

tovo::Language setUpTerminal(Console& c) {
    LocaleVariables variables = LocaleVariables::ofProcess();
    c.language = messageLanguage(variables);
    auto encoder = std::make_shared<TerminalEncoder>(terminalCodeset(variables));
    if (encoder->changesBytes()) {
        c.toTerminal = [encoder](const std::string& text) { return encoder->encode(text); };
    }
    return c.language;
}
