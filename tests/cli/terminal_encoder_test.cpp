// The console's encoding: UTF-8 from the built-in cp932 table, byte for byte
// what iconv's CP932 gave (the program printed through iconv before it had
// the table), ASCII from the same table, other codesets still through iconv,
// the codeset read from a locale name that states it, and the language of
// the texts by the gettext convention.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/terminal.h"

namespace {

std::string hex(const std::string& bytes) {
    std::string text;
    char cell[4];
    for (unsigned char byte : bytes) {
        std::snprintf(cell, sizeof cell, "%02X ", byte);
        text += cell;
    }
    return text.empty() ? "(none)" : text.substr(0, text.size() - 1);
}

// Every single byte and every pair of bytes: each code of the table, each
// lead byte with each trail byte (valid or not) and alone at the end, each
// byte after a one-byte character.
TEST(TerminalEncoder, Utf8IsWhatIconvCp932GaveForEveryByteAndEveryPair) {
    TerminalEncoder iconv("UTF-8", TerminalEncoder::Through::iconv);
    if (!iconv.changesBytes()) {
        GTEST_SKIP() << "this C library's iconv has no CP932 converter to compare the table with";
    }
    TerminalEncoder encoder("UTF-8");
    ASSERT_TRUE(encoder.changesBytes());
    int compared = 0;
    int differing = 0;
    int characters = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string cp932(1, static_cast<char>(first));
            if (second >= 0) cp932 += static_cast<char>(second);
            const std::string expected = iconv.encode(cp932);
            const std::string got = encoder.encode(cp932);
            ++compared;
            if (expected.find('?') == std::string::npos) ++characters;
            if (got != expected && ++differing <= 10) {
                ADD_FAILURE() << hex(cp932) << ": iconv gave " << hex(expected) << ", the table "
                              << hex(got);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(compared, 256 * 257);
    // The inputs iconv converts without a "?": a sanity bound on the
    // comparison itself (an iconv that refused everything would agree with a
    // table of nothing).
    EXPECT_GT(characters, 9000);
}

// The console shows a song's control bytes escaped before its text reaches
// the encoder; that is enough only while no other cp932 code becomes a
// control character on a UTF-8 terminal: no C1 control (U+0080..U+009F,
// which some cp932 tables give for the byte 0x80), and no C0 control or DEL
// but from the single bytes that are one.
TEST(TerminalEncoder, NoOtherCodeBecomesAControlCharacterInUtf8) {
    TerminalEncoder encoder("UTF-8");
    int controls = 0;
    for (int first = 0; first < 256; ++first) {
        for (int second = -1; second < 256; ++second) {
            std::string cp932(1, static_cast<char>(first));
            if (second >= 0) cp932 += static_cast<char>(second);
            bool escapedBefore = false;  // the console never passes these bytes on
            for (unsigned char byte : cp932) escapedBefore |= byte < 0x20 || byte == 0x7F;
            if (escapedBefore) continue;
            const std::string got = encoder.encode(cp932);
            for (size_t i = 0; i < got.size(); ++i) {
                auto byte = static_cast<unsigned char>(got[i]);
                auto next = static_cast<unsigned char>(i + 1 < got.size() ? got[i + 1] : 0);
                bool c1 = byte == 0xC2 && next >= 0x80 && next <= 0x9F;
                if ((byte < 0x20 || byte == 0x7F || c1) && ++controls <= 10)
                    ADD_FAILURE() << hex(cp932) << " gives " << hex(got);
            }
        }
    }
    EXPECT_EQ(controls, 0);
}

// Other codesets than UTF-8 are still converted by iconv.
TEST(TerminalEncoder, OtherCodesetsGoThroughIconv) {
    iconv_t converter = iconv_open("EUC-JP", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "this C library's iconv has no CP932 to EUC-JP converter";
    }
    iconv_close(converter);
    TerminalEncoder eucJp("EUC-JP");
    EXPECT_TRUE(eucJp.changesBytes());
    EXPECT_EQ(eucJp.encode("TITLE:\x8B\xC8\xB6"), "TITLE:\xB6\xCA\x8E\xB6");  // 曲 and halfwidth カ
    TerminalEncoder latin1("ISO-8859-1");
    EXPECT_EQ(latin1.encode("a\x8B\xC8z"), "a?z");
}

// Written out by hand, not taken from iconv, so that these hold on a machine
// without iconv's CP932 too.
TEST(TerminalEncoder, EncodesTheseTexts) {
    const struct {
        const char* what;
        const char* codeset;
        std::string cp932;
        std::string expected;
    } cases[] = {
        {"ASCII, with the backslash and tilde of cp932's single bytes", "UTF-8",
         "TITLE: a~b\\c\t!\n", "TITLE: a~b\\c\t!\n"},
        {"a NUL byte stays", "UTF-8", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"hiragana and katakana", "UTF-8", "\x82\xA0\x83\x41", "あア"},
        {"halfwidth katakana, single bytes", "UTF-8", "\xB6\xDF\xA1", "ｶﾟ｡"},
        {"kanji, one from each lead byte range", "UTF-8", "\x8B\xC8\xE0\x40\xEA\xA4", "曲漾熙"},
        {"cp932's own choices: wave dash, fullwidth minus, NEC and IBM rows", "UTF-8",
         "\x81\x60\x81\x7C\x87\x40\xFA\x40\xED\x40", "～－①ⅰ纊"},
        {"a two-byte UTF-8 character", "UTF-8", "\x81\x7E\x81\x8B", "×°"},
        {"a user-defined code, to the private use area", "UTF-8", "\xF0\x40\xF9\xFC",
         "\xEE\x80\x80\xEE\x9D\x97"},
        {"an unassigned two-byte code: one ? for both bytes", "UTF-8", "a\x85\x40z", "a?z"},
        {"a lead byte before a byte that is no trail byte: both go", "UTF-8", "\x81\x20X", "?X"},
        {"a lead byte before a byte past the trail bytes", "UTF-8", "\x9F\xFDX", "?X"},
        {"a lead byte that ends the text", "UTF-8", "ab\x81", "ab?"},
        {"a lead byte ending the text after a kanji", "UTF-8", "\x8B\xC8\xFC", "曲?"},
        {"bytes that are no character", "UTF-8",
         "\x80"
         "a\xA0"
         "b\xFD\xFE\xFF",
         "?a?b???"},
        {"another spelling of UTF-8", "utf8", "\x8B\xC8", "曲"},
        {"and another", "Utf_8", "\x8B\xC8", "曲"},
        {"Shift-JIS: the bytes as they are", "SHIFT_JIS", "\x8B\xC8\x81\x20\x80",
         "\x8B\xC8\x81\x20\x80"},
        {"ASCII: ASCII passes, β is spelt out, other characters and non-codes are ?",
         "ANSI_X3.4-1968", "v3\x83\xC0 \x8B\xC8\xB6~\\\x85\x40\x80z", "v3beta ??~\\??z"},
        {"ASCII under another name", "US-ASCII", "a\x82\xA0z", "a?z"},
        {"no codeset: the bytes as they are", "", "\x8B\xC8\x80", "\x8B\xC8\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalEncoder encoder(c.codeset);
        EXPECT_EQ(hex(encoder.encode(c.cp932)), hex(c.expected));
    }
}

// The process's own locale is set to C while each name is read, so that a
// codeset that came from the C library instead of the name would show
// ("ANSI_X3.4-1968").
class ProcessLocale {
  public:
    ProcessLocale() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        setenv("LC_ALL", "C", 1);
    }
    ~ProcessLocale() {
        for (size_t i = 0; i < std::size(kNames); ++i) {
            if (saved_[i]) {
                setenv(kNames[i], saved_[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
    }

  private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(TerminalCodeset, ANameStatingUtf8OrShiftJisGivesItsCodesetOthersAskTheCLibrary) {
    ProcessLocale inC;
    const struct {
        LocaleVariables variables;
        const char* codeset;
    } cases[] = {
        {{"", "", "", "", "ja_JP.UTF-8"}, "UTF-8"},
        {{"", "", "", "", "C.UTF-8"}, "UTF-8"},
        {{"", "", "", "", "en_US.utf8@euro"}, "utf8"},
        {{"", "", "", "ja_JP.SJIS", "en_US.UTF-8"}, "SJIS"},          // LC_CTYPE before LANG
        {{"", "C.UTF-8", "", "ja_JP.SJIS", "en_US.UTF-8"}, "UTF-8"},  // LC_ALL before both
        {{"", "", "ja_JP.SJIS", "", "C.UTF-8"}, "UTF-8"},             // LC_MESSAGES counts not
        // No codeset in the name, or one iconv may spell otherwise: the C
        // library's answer, here for the process's C locale.
        {{"", "", "", "", "ja_JP"}, "ANSI_X3.4-1968"},
        {{"", "", "", "", "de_DE.ISO-8859-1"}, "ANSI_X3.4-1968"},
        // C, POSIX and no locale: ASCII, without asking.
        {{"", "", "", "", ""}, "ANSI_X3.4-1968"},
        {{"", "C", "", "", "ja_JP.UTF-8"}, "ANSI_X3.4-1968"},
        {{"", "", "", "POSIX", ""}, "ANSI_X3.4-1968"},
        {{"", "", "", "", "C.UTF-8"}, "UTF-8"},
        {{"", "", "", "", "ja_JP.CP932"}, "CP932"},
        {{"", "", "", "", "ja_JP.Shift_JIS"}, "Shift_JIS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("LC_ALL=" + c.variables.lcAll + " LC_CTYPE=" + c.variables.lcCtype +
                     " LANG=" + c.variables.lang);
        EXPECT_EQ(terminalCodeset(c.variables), c.codeset);
    }
}

// The gettext convention: under C and POSIX (and without a locale) English,
// whatever LANGUAGE says; otherwise LANGUAGE's first entry in a language the
// program has, else the message locale's own language. The variables are
// LANGUAGE, LC_ALL, LC_MESSAGES, LC_CTYPE, LANG.
TEST(MessageLanguage, FollowsTheGettextConvention) {
    constexpr auto ja = tovo::Language::japanese;
    constexpr auto en = tovo::Language::english;
    const struct {
        LocaleVariables variables;
        tovo::Language language;
    } cases[] = {
        {{"", "", "", "", ""}, en},                           // no locale at all
        {{"", "C", "", "", ""}, en},                          // the historic texts before
        {{"", "", "", "", "POSIX"}, en},                      //
        {{"ja", "C", "", "", ""}, en},                        // LANGUAGE ignored under C
        {{"ja", "", "", "", "POSIX"}, en},                    // and under POSIX
        {{"", "", "", "", "C.UTF-8"}, en},                    // C.UTF-8 is English
        {{"ja", "", "", "", "C.UTF-8"}, ja},                  // but takes LANGUAGE
        {{"", "", "", "", "ja_JP.UTF-8"}, ja},                //
        {{"", "ja_JP.SJIS", "", "", "en_US.UTF-8"}, ja},      // LC_ALL before LANG
        {{"", "", "ja_JP.UTF-8", "", "en_US.UTF-8"}, ja},     // LC_MESSAGES before LANG
        {{"", "", "", "ja_JP.UTF-8", "en_US.UTF-8"}, en},     // LC_CTYPE does not count
        {{"", "en_US.UTF-8", "ja_JP.UTF-8", "", ""}, en},     // LC_ALL before LC_MESSAGES
        {{"en_GB:ja", "", "", "", "ja_JP.UTF-8"}, en},        // LANGUAGE before LANG
        {{"fr:de_DE:ja_JP", "", "", "", "en_US.UTF-8"}, ja},  // entries we lack passed over
        {{"fr:de", "", "", "", "ja_JP.UTF-8"}, ja},           // none we have: the locale
        {{"::C:ja", "", "", "", "ja_JP.UTF-8"}, en},          // C in the list: English
        {{"", "", "", "", "de_DE.UTF-8"}, en},                //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("LANGUAGE=" + c.variables.language + " LC_ALL=" + c.variables.lcAll +
                     " LC_MESSAGES=" + c.variables.lcMessages + " LC_CTYPE=" + c.variables.lcCtype +
                     " LANG=" + c.variables.lang);
        EXPECT_EQ(messageLanguage(c.variables), c.language);
    }
}

}  // namespace
