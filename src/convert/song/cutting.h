// Cutting the passages marked with [!] and [@] out of the finished chunks:
// the time between the first two [@] marks leaves every track, the time from
// the first [!] mark to the next mark of its track (or the next unused [@]
// mark) leaves that track alone.
#pragma once
#include "convert/conversion.h"

// Sorts the marks stably by tick, with their keys (the ticks as the cutting
// moves them), and cuts the passages from the chunks. The marks that open and
// close a passage get kind 0. Prints the unpaired-[@] warning when the [@]
// marks do not come in pairs. When a chunk to be cut cannot be walked, the
// walk's message is printed and no passage at all is cut from then on.
void abstimesort(Conversion& c);
