// The software sine, cosine and arctangent with a chosen path, for the tests.
//
// Each function first tries its 128-bit path and goes on to 256 and then 512 bits
// only when a result lies too close to a rounding midpoint, which ordinary
// arguments almost never do. So that the wider paths are checked all the same,
// these entry points take one of them alone, its rounding as final.
#pragma once

#include "numerics/soft_float.h"

enum class SoftWidePath { Usual, Only256, Only512 };

SoftExtended softSinOnPath(SoftExtended x, unsigned& flags, SoftWidePath path);
SoftExtended softCosOnPath(SoftExtended x, unsigned& flags, SoftWidePath path);
SoftExtended softArctanOnPath(SoftExtended q, unsigned& flags, SoftWidePath path);
