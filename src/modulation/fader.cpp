#include "modulation/fader.h"

// The fader body comes with the modulation engine.
void faderStep(Conversion&, int32_t) {}
