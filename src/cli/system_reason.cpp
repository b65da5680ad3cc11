#include "cli/system_reason.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cli/terminal.h"

namespace {

// The console's own rule (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
bool asksForJapanese() {
    return messageLanguage(LocaleVariables::ofProcess()) == tovo::Language::japanese;
}

// Text in the codeset to cp932; nothing when a character has no cp932 form.
std::optional<std::string> toCp932(const std::string& text, const char* codeset) {
    iconv_t converter = iconv_open("CP932", codeset);
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string input = text;
    std::string output(text.size() * 2 + 8, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
    output.resize(output.size() - outLeft);
    return output;
}

std::string reasonIn(locale_t locale, int error) {
    const char* text = strerror_l(error, locale);
    return text ? text : "";
}

}  // namespace

SystemReason systemReason(int error) {
    SystemReason reason;
    locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    reason.en = c ? reasonIn(c, error) : std::strerror(error);
    if (c) freelocale(c);
    reason.ja = reason.en;
    if (!asksForJapanese()) return reason;
    // The user's own locale, as the environment names it; not installed
    // here, the English reason stands.
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return reason;
    std::string local = reasonIn(user, error);
    // The C library gives the text in the codeset of the locale's character
    // type, which a static program's nl_langinfo_l does not always report
    // right; the terminal's codeset is that one, as the locale names it.
    std::string codeset = terminalCodeset(LocaleVariables::ofProcess());
    if (codeset.empty()) {
        const char* reported = nl_langinfo_l(CODESET, user);
        codeset = reported ? reported : "";
    }
    std::optional<std::string> cp932 = toCp932(local, codeset.c_str());
    freelocale(user);
    if (cp932 && !cp932->empty()) reason.ja = *cp932;
    return reason;
}
