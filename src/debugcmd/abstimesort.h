// Cutting the passages marked with [!] and [@] out of the finished chunks.
#pragma once
#include "engine/conversion.h"

void abstimesort(Conversion& c);
