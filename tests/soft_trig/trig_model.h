// The model the software sine, cosine and arctangent must follow, evaluated with
// MPFR: the argument reduced exactly by the multiple of pi66/2 nearest to it (pi66
// being pi rounded to 66 bits, taken here from MPFR's own pi), then the sine or
// cosine rounded once; the arctangent rounded once. Results are rounded to nearest
// even to 64 bits in the extended exponent range, subnormals included.
#pragma once

#include "numerics/soft_float.h"

namespace trig_model {

// The reduction the model uses: pi rounded (or truncated) to piBits bits, and the
// multiple of its half nearest to the argument (or the truncated quotient). The
// defaults are the model; the others are the candidates it was chosen among.
struct Reduction {
  int piBits = 66;
  bool truncatedPi = false;
  bool truncatedMultiple = false;
};
SoftExtended sineOrCosineWith(SoftExtended x, bool cosine, const Reduction& how);

SoftExtended sine(SoftExtended x);
SoftExtended cosine(SoftExtended x);
SoftExtended arctangent(SoftExtended q);

// Arguments for the tests, each rounded once to the format: sig * 2^exp2, and
// k * pi66/4.
SoftExtended fromScaled(long long sig, int exp2);
SoftExtended multipleOfQuarterPi66(long long k);
// numerator / denominator rounded once.
SoftExtended ratio(long long numerator, long long denominator);
// pi * numerator / denominator rounded once (a survey angle in radians).
SoftExtended piTimes(double numerator, double denominator);

// The neighbour `steps` places away in the direction of +infinity (negative: of
// -infinity), for finite non-zero x away from the exponent range's ends.
SoftExtended stepped(SoftExtended x, int steps);

}  // namespace trig_model
