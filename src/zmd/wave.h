// The song's wave shapes for the LFOs: numbered lists of 16-bit samples with
// a loop type, defined in the common section. The samples stay in the image.
#pragma once
#include <cstdint>

void resetWaveMemory();
void releaseWaveMemory();
