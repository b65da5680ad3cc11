// The console texts are written readably in texts.h and turned into cp932 by
// the compiler. These tests check that turning once, character by character
// against iconv, and the checks the compiler makes of the texts' printf
// conversions; the texts themselves are not restated here (the end-to-end
// tests see their bytes on a Shift-JIS console).
#include "base/texts.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp932.h"
#include "base/cp932_literal.h"
#include "base/fatal.h"
#include "base/printf_conversions.h"
#include "base/text_format.h"
#include "support/zmd_builder.h"

namespace {

// ---- The literals, while compiling ----

static_assert(std::string_view("出力ファイル"_cp932) ==
              "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B");
static_assert(std::string_view("%s\tError: 1\n"_cp932) == "%s\tError: 1\n");
static_assert(std::string_view("ｱ～β"_cp932) == "\xB1\x81\x60\x83\xC0");  // single byte, pairs

// A conversion that stops the build: the compiler sees the same refusal.
bool refused(std::string_view utf8) {
    try {
        cp932_literal::toCp932(utf8);
        return false;
    } catch (const cp932_literal::NoCp932&) {
        return true;
    }
}

std::string utf8Of(uint32_t character) {
    std::string out;
    appendUtf8(out, static_cast<uint16_t>(character));
    return out;
}

// The bytes iconv converts the text to; "" when it refuses it.
std::string convertedBy(iconv_t converter, const std::string& text) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string input = text;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return {};
    return std::string(buffer, static_cast<size_t>(out - buffer));
}

std::string ourCp932(const std::string& utf8) {
    std::string out(cp932_literal::toCp932(utf8), '\0');
    cp932_literal::toCp932(utf8, out.data());
    return out;
}

// Every character of the Basic Multilingual Plane: what iconv encodes and
// decodes back to the same character the literals encode to the same bytes;
// everything else (no code, or only a stand-in for another character) stops
// the build.
TEST(Cp932Literal, EveryCharacterIsEncodedAsIconvEncodesIt) {
    iconv_t encoder = iconv_open("CP932", "UTF-8");
    iconv_t decoder = iconv_open("UTF-8", "CP932");
    if (encoder == reinterpret_cast<iconv_t>(-1) || decoder == reinterpret_cast<iconv_t>(-1))
        GTEST_SKIP() << "this C library's iconv has no CP932";
    int encoded = 0;
    int mismatches = 0;
    for (uint32_t character = 0; character <= 0xFFFF; ++character) {
        if (character >= 0xD800 && character <= 0xDFFF) continue;
        const std::string utf8 = utf8Of(character);
        std::string expected = convertedBy(encoder, utf8);
        if (!expected.empty() && convertedBy(decoder, expected) != utf8) expected.clear();
        const bool ourRefusal = refused(utf8);
        const std::string ours = ourRefusal ? std::string() : ourCp932(utf8);
        if (ourRefusal != expected.empty() || ours != expected) {
            if (++mismatches <= 5) ADD_FAILURE() << "U+" << std::hex << character;
        }
        if (!ourRefusal) ++encoded;
    }
    iconv_close(encoder);
    iconv_close(decoder);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(encoded, 9000);  // ASCII, the half-width kana and the two-byte characters
}

TEST(Cp932Literal, RefusesTextThatIsNoUtf8) {
    const struct {
        const char* name;
        std::string_view utf8;
    } cases[] = {
        {"a continuation byte first", "\x80"},
        {"a character cut short", "\xE3\x81"},
        {"a lead byte at the end", "A\xC3"},
        {"a lead byte before ASCII",
         "\xC3"
         "A"},
        {"beyond the Basic Multilingual Plane", "\xF0\x9F\x8E\xB5"},
        {"a character cp932 has no code for", "\xC3\xA9"},  // é
    };
    for (const auto& c : cases) EXPECT_TRUE(refused(c.utf8)) << c.name;
    EXPECT_FALSE(refused("\xE6\x9B\xB2"));  // 曲
}

// ---- The printf conversions, while compiling ----

// Each call that fills a text takes texts::Format<Args...>, which is made
// only where textTakes holds; these are the answers the build relies on.
static_assert(texts::textTakes<long long>(texts::brokenZmd));
static_assert(!texts::textTakes<int>(texts::brokenZmd));   // %lld wants a long long
static_assert(!texts::textTakes<long>(texts::brokenZmd));  // even of the same width
static_assert(texts::textTakes<const char*, const char*>(texts::destCantOpen));
static_assert(!texts::textTakes<const char*>(texts::destCantOpen));  // an argument short
static_assert(!texts::textTakes<std::string, const char*>(texts::destCantOpen));
static_assert(!texts::textTakes<int, const char*>(texts::destCantOpen));
static_assert(texts::textTakes<>(texts::mallocFailed));
static_assert(!texts::textTakes<int>(texts::mallocFailed));  // an argument too many
constexpr texts::Format<long long> kBrokenZmd = texts::brokenZmd;

// The two forms of a text are made to take the same arguments.
static_assert(texts::sameConversions("%s: %d\n", "%s %u"));
static_assert(!texts::sameConversions("%s: %d\n", "%d: %s\n"));
static_assert(!texts::sameConversions("%d", "%d %d"));

TEST(TextFormats, ConversionsAreReadInOrderWithWhatTheyTake) {
    using texts::Takes;
    const struct {
        const char* format;
        std::vector<Takes> takes;  // empty with supported false: refused
        bool supported;
    } cases[] = {
        {"no conversions, 100%% sure", {}, true},
        {"%d %i %u %x %X %o %c", std::vector<Takes>(7, Takes::integer), true},
        {"%hd %hhu", {Takes::integer, Takes::integer}, true},
        {"%ld %lu %lld %llX %zu",
         {Takes::longInteger, Takes::longInteger, Takes::longLong, Takes::longLong, Takes::size},
         true},
        {"%-5d|%05.2f|%+e|% g|%#x",
         {Takes::integer, Takes::floating, Takes::floating, Takes::floating, Takes::integer},
         true},
        {"%*s %.*s", {Takes::integer, Takes::string, Takes::integer, Takes::string}, true},
        {"%p %s", {Takes::pointer, Takes::string}, true},
        {"%n", {}, false},
        {"%Lf", {}, false},
        {"%ls", {}, false},
        {"%jd", {}, false},
        {"cut short %", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const texts::Conversions found = texts::conversionsOf(c.format);
        EXPECT_EQ(found.supported, c.supported);
        if (!c.supported) continue;
        EXPECT_EQ(std::vector<Takes>(found.takes, found.takes + found.count), c.takes);
    }
}

TEST(TextFormats, AFormatStandsForItsText) {
    EXPECT_EQ(&kBrokenZmd.text(), &texts::brokenZmd);
    EXPECT_EQ(formatIn(kBrokenZmd, tovo::Language::english, 12LL),
              "Error: broken ZMD file: position 12 lies outside the loaded image.\n");
}

TEST(TextFormats, ArgumentsAreMatchedByTheirPassedTypes) {
    EXPECT_TRUE(texts::formatTakes<uint8_t>("%.2X"));  // promoted to int
    EXPECT_TRUE(texts::formatTakes<char>("%c"));
    EXPECT_TRUE(texts::formatTakes<unsigned>("%d"));  // either signedness, as printf reads it
    EXPECT_TRUE(texts::formatTakes<float>("%.2f"));
    EXPECT_TRUE(texts::formatTakes<char*>("%s"));
    EXPECT_TRUE(texts::formatTakes<const void*>("%p"));
    EXPECT_FALSE(texts::formatTakes<double>("%d"));
    EXPECT_FALSE(texts::formatTakes<int>("%s"));
    EXPECT_FALSE(texts::formatTakes<long long>("%d"));
    EXPECT_FALSE(texts::formatTakes<int>("%ld"));
    EXPECT_FALSE(texts::formatTakes<int>("%zu"));
    EXPECT_FALSE(texts::formatTakes<const char*>("%p %s"));
}

// What the compiler says of a file that includes the texts and holds the
// line: whether it compiled, and its messages.
struct Compiled {
    bool ok;
    std::string messages;
};

Compiled compileLine(const std::string& line) {
    TempDir dir;
    const std::string source =
        "#include \"base/fatal.h\"\n#include \"convert/conversion_texts.h\"\n"
        "void probe(ConversionTexts& sink) {\n    (void)sink;\n    " +
        line + "\n}\n";
    const std::string file =
        dir.write("probe.cpp", std::vector<uint8_t>(source.begin(), source.end()));
    const std::string root = TOVO_SOURCE_DIR;
    const std::string command = std::string(TOVO_CXX_COMPILER) + " -std=c++20 -fsyntax-only -I" +
                                root + "/src -I" + root + "/include " + file + " > " + dir.path() +
                                "/messages.txt 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream messages(dir.path() + "/messages.txt");
    std::stringstream text;
    text << messages.rdbuf();
    return {status == 0, text.str()};
}

// The build stops at a call whose arguments a text's conversions do not
// take, at a text whose two forms differ, and at a character cp932 has no
// code for; the same lines with what the texts take compile.
TEST(TextFormats, AWrongArgumentStopsTheBuild) {
    if (std::system(nullptr) == 0) GTEST_SKIP() << "no shell to run the compiler";
    const struct {
        const char* line;
        const char* stop;  // nullptr: compiles
    } cases[] = {
        {"fatalExit(tovo::Status::brokenZmd, texts::brokenZmd, 12LL);", nullptr},
        {"fatalExit(tovo::Status::brokenZmd, texts::brokenZmd, 12);",
         "theTextsConversionsDoNotTakeTheseArguments"},
        {"remarkF(sink, texts::loopWithoutDo, 3);", nullptr},
        {"remarkF(sink, texts::loopWithoutDo);", "theTextsConversionsDoNotTakeTheseArguments"},
        {"remarkF(sink, texts::loopWithoutDo, \"3\");",
         "theTextsConversionsDoNotTakeTheseArguments"},
        {"fatalExit(tovo::Status::notFound, texts::readError, std::string(\"a\"));",
         "theTextsConversionsDoNotTakeTheseArguments"},
        {"constexpr texts::Text same{\"%d 曲\"_cp932, \"%d songs\"};", nullptr},
        {"constexpr texts::Text differ{\"%d 曲\"_cp932, \"%s songs\"};",
         "theTwoFormsOfTheTextTakeDifferentArguments"},
        {"constexpr const char* accent = \"é\"_cp932;", "a character cp932 has no code for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Compiled compiled = compileLine(c.line);
        if (c.stop == nullptr) {
            EXPECT_TRUE(compiled.ok) << compiled.messages;
        } else {
            EXPECT_FALSE(compiled.ok);
            EXPECT_NE(compiled.messages.find(c.stop), std::string::npos) << compiled.messages;
        }
    }
}

// ---- The table's source ----

std::string textsSource() {
    std::ifstream file(std::string(TOVO_SOURCE_DIR) + "/src/base/texts.h");
    std::stringstream content;
    content << file.rdbuf();
    // Comments quote texts; only the code counts.
    return std::regex_replace(content.str(), std::regex("//[^\n]*"), "");
}

bool beyondAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

// Kana, kanji and full-width forms: what an English text must not hold.
bool holdsJapanese(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if ((point >= 0x3000 && point <= 0x9FFF) || (point >= 0xFF00 && point <= 0xFFEF))
            return true;
        i += length;
    }
    return false;
}

const std::regex kLiteral(R"re("((?:[^"\\\n]|\\.)*)"(\w*))re");

// A literal beyond ASCII without the suffix would reach a Shift-JIS console
// as UTF-8 bytes.
TEST(Texts, EveryLiteralBeyondAsciiIsTurnedIntoCp932) {
    const std::string source = textsSource();
    int literals = 0;
    int marked = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), kLiteral), end; it != end; ++it) {
        ++literals;
        if ((*it)[2] == "_cp932") ++marked;
        if (beyondAscii((*it)[1])) {
            EXPECT_EQ((*it)[2], "_cp932") << (*it)[1];
        }
    }
    EXPECT_GT(literals, 200);
    EXPECT_GT(marked, 50);
}

// The English form of a text with two forms, read from its source: the
// literals after the comma at the top of the braces.
TEST(Texts, EveryEnglishFormIsEnglish) {
    const std::string source = textsSource();
    const std::regex opening(R"(\bText(?:\s+\w+)?\s*\{)");
    int pairs = 0;
    for (std::sregex_iterator it(source.begin(), source.end(), opening), end; it != end; ++it) {
        size_t at = static_cast<size_t>(it->position() + it->length());
        std::string english;
        bool afterComma = false;
        std::smatch literal;
        while (at < source.size() && source[at] != '}') {
            const char c = source[at];
            if (c == '"' &&
                std::regex_search(source.cbegin() + static_cast<std::ptrdiff_t>(at), source.cend(),
                                  literal, kLiteral, std::regex_constants::match_continuous)) {
                if (afterComma) english += literal[1];
                at += static_cast<size_t>(literal.length());
                continue;
            }
            if (c == ',') afterComma = true;
            ++at;
        }
        if (!afterComma) continue;
        ++pairs;
        EXPECT_FALSE(holdsJapanese(english)) << english;
    }
    EXPECT_GT(pairs, 50);
}

TEST(Texts, EveryHelpLineHasAnEnglishLineAndTheEndMarksStand) {
    int ends = 0;
    for (const texts::Text& line : texts::helpLines) {
        if (line.ja == nullptr) {
            EXPECT_EQ(line.en, nullptr);
            ++ends;
            continue;
        }
        ASSERT_NE(line.en, nullptr) << line.ja;
        EXPECT_FALSE(holdsJapanese(line.en)) << line.en;
    }
    EXPECT_EQ(ends, 2);  // the end of the usage text, the end of the tips
}

}  // namespace
