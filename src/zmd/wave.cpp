#include "zmd/wave.h"

void resetWaveMemory() {}
void releaseWaveMemory() {}
