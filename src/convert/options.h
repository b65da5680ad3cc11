// What the user asked of one conversion, decided once from the command line
// and never changed afterwards: the options type of the library.
#pragma once
#include <cstdint>

#include "tovo/tovo.h"

using Options = tovo::Options;

// The checks of the switches' values, one set for the command (on its
// switch table) and the library (on Options): a value the driver does not
// know ends the run with status 11 and the command's message.
// -v: 2 or 3.
void checkZmsVersion(int32_t version);
// -t: 0 (MIDI timer), 1 (FM timer B) or 2 (FM timer A).
void checkTimer(int32_t timer);
// -x: a number of ticks; the command refuses -x without one.
void checkExclusiveSpacing(int32_t spacing);
// Every field: the three above, and the others within what the switches can
// give (a loop mode and init codes of their enumerations, with the passes of
// a repeated section 1 and more and the spacing of the init codes 0 and
// more; -f a number or given without one, -r a number, a language of the
// enum, a channel mask of 0 and 1).
void checkOptions(const Options& options);

// The ticks between the init codes: -iN's N for the whole set, 0 otherwise.
int32_t initCodeSpacing(const Options& options);
