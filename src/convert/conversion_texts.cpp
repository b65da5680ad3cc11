/*
 * Appends texts in the conversion's language to its two collecting strings, capping only the
 * remarks.
 */
#include "convert/conversion_texts.h"

#include <cstdarg>

#include "base/fatal.h"

// The format comes by value because va_start must not be given a reference parameter.
void remarkF(ConversionTexts& sink, texts::Text format, ...) {
    if (sink.remarks > kRemarkLimit) return;
    // Remark 101 is replaced by the notice; later ones return above, so the counter rests at 101.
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

void addErr(ConversionTexts& sink, const texts::Text& text) {
    sink.err += texts::formIn(text, sink.language);
}

void addErrF(ConversionTexts& sink, texts::Text format, ...) {
    va_list args;
    va_start(args, format);
    sink.err += formatTextV(texts::formIn(format, sink.language), args);
    va_end(args);
}
