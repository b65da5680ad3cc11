// The user's locale, read once when the program starts: the language of the
// console texts and the encoding the terminal expects. Inside the program
// every text is cp932; the terminal's encoding is applied as the texts leave
// the process, and nowhere else.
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

// Japanese for a message locale of ja* and for C/POSIX, English for any
// other. The names are read as they stand, so the choice holds on a machine
// where the named locale is not installed.
tovo::Language messageLanguage(const LocaleVariables& variables);

// The codeset of the character-type locale (LC_ALL, LC_CTYPE, LANG). Where
// its name states UTF-8 or a Shift-JIS or ASCII codeset, that part of the
// name as it is spelt there ("ja_JP.UTF-8" gives "UTF-8", "en_US.utf8"
// "utf8"): the C library would report the same codeset. Otherwise what the
// C library reports when the locale is installed (setlocale, nl_langinfo),
// else the codeset part of its name. Empty when nothing names one.
std::string terminalCodeset(const LocaleVariables& variables);

// Turns cp932 text into the terminal's codeset. Under C/POSIX, under a
// Shift-JIS locale and where no codeset is known, the bytes pass unchanged,
// so scripts that run with LC_ALL=C see the tool's historic bytes. UTF-8
// comes from a built-in table made from glibc's iconv CP932 (the same
// bytes, without loading iconv's module); other codesets go through iconv.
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

    bool changesBytes() const { return builtInUtf8_ || converter_ != nullptr; }
    std::string encode(const std::string& cp932) const;

  private:
    // UTF-8 comes from the built-in table; other codesets from an iconv_t.
    // Neither: the bytes pass unchanged.
    bool builtInUtf8_ = false;
    void* converter_ = nullptr;
};

struct Console;

// Reads the locale and sets the console's language and encoding; returns the
// language, which the conversions are then given.
tovo::Language setUpTerminal(Console& console);
