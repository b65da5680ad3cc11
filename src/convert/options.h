// What the user asked of one conversion, decided once from the command line
// and never changed afterwards: the options type of the library.
#pragma once
#include "tovo/tovo.h"

using Options = tovo::Options;
