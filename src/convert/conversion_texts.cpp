/*
 * Appends messages to the out and err strings of a sink, each in the sink's language, and turns
 * raw song bytes into text fit for a console. Only remarks are counted and limited; notices and
 * warnings are always added.
 */
#include "convert/conversion_texts.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "base/cp932.h"
#include "base/fatal.h"

// The format is passed by value because va_start must not be given a reference parameter.
void remarkFilling(ConversionTexts& sink, texts::Text format, ...) {
    if (sink.remarks > kRemarkLimit) return;
    // Remark 101 raises the count past the limit and adds the notice instead of its own text; from
    // then on the check above returns first, so the notice appears once and the count stops
    // growing.
    if (++sink.remarks > kRemarkLimit) {
        addOut(sink, texts::remarksLeftOut);
        return;
    }
    va_list args;
    va_start(args, format);
    sink.out += formatTextV(texts::formIn(format, sink.language), args);
    va_end(args);
}

void addOut(ConversionTexts& sink, const texts::Text& text) {
    sink.out += texts::formIn(text, sink.language);
}

void addOutF(ConversionTexts& sink, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    sink.out += formatTextV(texts::formIn(format, sink.language), args);
    va_end(args);
}

void addErr(ConversionTexts& sink, const texts::Text& text) {
    sink.err += texts::formIn(text, sink.language);
}

void addErrFilling(ConversionTexts& sink, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    sink.err += formatTextV(texts::formIn(format, sink.language), args);
    va_end(args);
}

namespace {

constexpr uint8_t kDelete = 0x7F;

// The visible form of one control byte, or "" for a byte the console may
// take as it stands; `next` is the byte after it (0 at the end).
std::string controlEscape(uint8_t byte, uint8_t next) {
    if (byte == '\n' || (byte == '\r' && next == '\n')) return {};
    if (byte == kDelete) return "^?";
    // Adding 0x40 gives the caret letter: 0x07 becomes 0x47, shown as ^G.
    if (byte < 0x20) return {'^', static_cast<char>(byte + 0x40)};
    return {};
}

}  // namespace

std::string shownSongText(std::string_view text, size_t limit, tovo::Language language,
                          bool asciiOnly) {
    std::string shown;
    size_t characters = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Tested only while bytes remain, so a text of exactly limit characters gets no ellipsis.
        if (characters == limit) {
            shown += texts::formIn(texts::songTextCut, language);
            break;
        }
        auto byte = static_cast<uint8_t>(text[i]);
        // The 0 that stands in after the last byte is no trail byte, so a lead byte at the very
        // end falls through to the hex escape.
        auto next = static_cast<uint8_t>(i + 1 < text.size() ? text[i + 1] : 0);
        if (isCp932LeadByte(byte) && isCp932TrailByte(next)) {
            if (asciiOnly) {
                shown += hexEscapeOf(byte) + hexEscapeOf(next);
            } else {
                shown.append(text.substr(i, 2));
            }
            i += 2;
        } else {
            std::string escape = !isCp932SingleCharacter(byte) || (asciiOnly && byte >= 0x80)
                                     ? hexEscapeOf(byte)
                                     : controlEscape(byte, next);
            // An empty escape means that the byte is shown as it is.
            if (escape.empty()) shown += static_cast<char>(byte);
            shown += escape;
            ++i;
        }
        // A two-byte character counts once, and so does an escape, however many columns it takes.
        ++characters;
    }
    return shown;
}
