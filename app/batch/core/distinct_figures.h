// Figures a reader can tell apart: a value that lies beyond a bound, written with the
// decimals that show it, from the exact binary values compared. A check difference
// decided beyond --max-diff by a hundredth of a millimetre (or by one unit in the
// 64th bit) must not read "50.0 mm beyond 50 mm".
#pragma once

#include <string>

#include "numerics/extended_arithmetic.h"

namespace batch {

struct DistinctFigures {
  std::string value;  // with its decimals, trailing zeros kept: they are the ones needed
  std::string bound;  // with the same decimals, trailing zeros (and the point) dropped
};

// `value` and `bound` (finite, 0 <= bound < value) times 10^scale (scale >= 0),
// written from their exact values rounded half up to the fewest decimals, at least
// one, at which the value's text is the larger.
DistinctFigures distinctFigures(Extended value, Extended bound, int scale);

// A finite `value` >= 0 times 10^scale with one decimal, or with the fewest that
// show it is not 0, trailing zeros (and the point) dropped: "19", "1.4", "0.0003";
// "0" only for 0 itself. Two points 0.3 micrometres apart are not "0 mm apart".
std::string nonzeroFigure(Extended value, int scale);

// `text`, a decimal figure, without the trailing zeros of its decimals (and without
// its point when none is left).
std::string withoutTrailingZeros(std::string text);

}  // namespace batch
