// The two constants that turn grads into radians and back, exactly as the program's
// arithmetic model stores them: significand and binary exponent, bit for bit.
#pragma once

#include "numerics/extended_arithmetic.h"

// 200 / pi, one unit in the last place below the extended number nearest to it.
inline constexpr Extended GRADS_PER_RADIAN = extendedConstant(0xFEA5DD5C5A4A6111, -58);
// pi / 200, the extended number nearest to it.
inline constexpr Extended RADIANS_PER_GRAD = extendedConstant(0x80ADFC90B938CE36, -69);
