// The user's locale, read once when the program starts: the language of the
// console texts and the encoding the terminal expects, by the gettext
// convention (C and POSIX mean English and ASCII). Inside the program every
// text is cp932; the terminal's encoding is applied as the texts leave the
// process, and nowhere else.
#pragma once
#include <memory>
#include <string>

#include "tovo/tovo.h"

// The variables that decide; empty when unset.
struct LocaleVariables {
    std::string language;    // LANGUAGE
    std::string lcAll;       // LC_ALL
    std::string lcMessages;  // LC_MESSAGES
    std::string lcCtype;     // LC_CTYPE
    std::string lang;        // LANG

    static LocaleVariables ofProcess();
};

// The gettext convention: the message locale is the first set of LC_ALL,
// LC_MESSAGES, LANG. Under C and POSIX (or none) the texts are English and
// LANGUAGE is ignored; otherwise the first entry of LANGUAGE (a list such as
// "fr:ja") in a language the program has (ja..., en..., C, POSIX) decides,
// and without one the locale: Japanese for ja*, English for any other,
// C.UTF-8 among them. The names are read as they stand, so the choice holds
// on a machine where the named locale is not installed.
tovo::Language messageLanguage(const LocaleVariables& variables);

// The codeset of the character-type locale (LC_ALL, LC_CTYPE, LANG). Where
// its name states UTF-8 or a Shift-JIS or ASCII codeset, that part of the
// name as it is spelt there ("ja_JP.UTF-8" gives "UTF-8", "en_US.utf8"
// "utf8"): the C library would report the same codeset. Otherwise what the
// C library reports when the locale is installed (setlocale, nl_langinfo),
// else the codeset part of its name. C, POSIX, no locale, and a name
// without a codeset that is not installed: the C locale's ASCII
// ("ANSI_X3.4-1968").
std::string terminalCodeset(const LocaleVariables& variables);

// Turns cp932 text into the terminal's codeset. Under a Shift-JIS locale
// the bytes pass unchanged: the tool's historic bytes. UTF-8 comes from a
// built-in table made from glibc's iconv CP932 (the same bytes, without
// loading iconv's module), ASCII (C, POSIX) from the same table
// (cp932ToAscii); other codesets go through iconv, and one iconv does not
// know passes the bytes unchanged.
// A byte sequence that is no cp932 character (a broken title), or a
// character the codeset lacks, becomes "?": the "?" stands for the lead
// byte and the byte after it, or for a single byte (a lead byte that ends
// the text stands alone).
class TerminalEncoder {
  public:
    enum class Through { choice, iconv };
    // Through::iconv takes iconv for UTF-8 too, as every codeset went before
    // the table: what the table is checked against.
    explicit TerminalEncoder(const std::string& codeset, Through through = Through::choice);
    ~TerminalEncoder();
    TerminalEncoder(const TerminalEncoder&) = delete;
    TerminalEncoder& operator=(const TerminalEncoder&) = delete;

    bool changesBytes() const { return builtInUtf8_ || ascii_ || converter_ != nullptr; }
    std::string encode(const std::string& cp932) const;

  private:
    // UTF-8 and ASCII come from the built-in table; other codesets from an
    // iconv_t. None: the bytes pass unchanged.
    bool builtInUtf8_ = false;
    bool ascii_ = false;
    void* converter_ = nullptr;
};

struct Console;

// Reads the locale and sets the console's language and encoding (and
// whether the terminal takes ASCII alone); returns the language, which the
// conversions are then given.
tovo::Language setUpTerminal(Console& console);
