/*
 * Computes reference sines, cosines and arctangents with MPFR, and builds rounded arguments for
 * tests. An operand is unpacked by load, reduced exactly in wide precision for sine and cosine,
 * evaluated to 64 bits, and returned to the extended format by pack. MPFR's ternary value, the
 * sign of the rounding error, goes to pack with the number, so that a subnormal result is not
 * rounded twice.
 */
#include "trig_model.h"

#include <mpfr.h>

#include <cstdint>

namespace trig_model {
namespace {

// Keeps the reduction exact: with pi to 66 bits and k not 0, x and k p/2 are multiples of 2^-65
// below 2^64, so their difference needs about 130 bits.
constexpr int WORK_BITS = 320;

// MPFR numbers freed at the end of their scope.
struct Number {
  mpfr_t v;
  explicit Number(int bits = WORK_BITS) { mpfr_init2(v, bits); }
  ~Number() { mpfr_clear(v); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
};

void load(mpfr_t out, SoftExtended x) {
  const int field = x.signExponent & SOFT_EXPONENT_MAX;
  const bool negative = (x.signExponent & SOFT_SIGN) != 0;
  if (field == SOFT_EXPONENT_MAX) {
    if ((x.significand << 1) == 0)
      mpfr_set_inf(out, negative ? -1 : 1);
    else
      mpfr_set_nan(out);
    return;
  }
  mpfr_set_uj(out, x.significand, MPFR_RNDN);  // exact: out has at least 64 bits
  // Subnormals share the exponent of field 1. The significand counts units of 2^-63, so 1.0 is
  // 2^63 scaled by 16383 - 16383 - 63 = -63.
  const long scale = (field == 0 ? 1 : field) - SOFT_EXPONENT_BIAS - 63;
  mpfr_mul_2si(out, out, scale, MPFR_RNDN);
  if (negative) mpfr_neg(out, out, MPFR_RNDN);
  if (mpfr_zero_p(out) && negative) mpfr_set_zero(out, -1);
}

// Rounds a (computed with `inexact` the ternary value of its own 64-bit rounding)
// into the format with gradual underflow, and packs it.
SoftExtended pack(mpfr_t y, int inexact) {
  const mpfr_exp_t oldMin = mpfr_get_emin();
  const mpfr_exp_t oldMax = mpfr_get_emax();
  // MPFR's significands lie in [1/2, 1), so the smallest subnormal, 2^-16445, has exponent -16444
  // here. mpfr_subnormalize relies on this minimum being in force.
  mpfr_set_emin(-16444);
  mpfr_set_emax(16384);
  inexact = mpfr_check_range(y, inexact, MPFR_RNDN);
  mpfr_subnormalize(y, inexact, MPFR_RNDN);
  SoftExtended out{0, static_cast<std::uint16_t>(mpfr_signbit(y) ? SOFT_SIGN : 0)};
  if (mpfr_inf_p(y)) {
    out = {std::uint64_t{1} << 63, static_cast<std::uint16_t>(out.signExponent | 0x7FFF)};
  } else if (!mpfr_zero_p(y)) {
    Number m(64);
    mpfr_abs(m.v, y, MPFR_RNDN);
    long biased = mpfr_get_exp(m.v) - 1 + SOFT_EXPONENT_BIAS;
    if (biased <= 0) {
      mpfr_mul_2si(m.v, m.v, 16382 + 63, MPFR_RNDN);
      biased = 0;
    } else {
      mpfr_mul_2si(m.v, m.v, 64 - mpfr_get_exp(m.v), MPFR_RNDN);
    }
    out.significand = mpfr_get_uj(m.v, MPFR_RNDN);
    out.signExponent = static_cast<std::uint16_t>(out.signExponent | biased);
  }
  // The exponent range is MPFR's shared state: left narrowed, it would bind later calculations
  // too.
  mpfr_set_emin(oldMin);
  mpfr_set_emax(oldMax);
  return out;
}

// The reduced argument r = x - k p/2 (exact) and k mod 4, p being pi to the
// reduction's bits.
unsigned reduce(mpfr_t r, SoftExtended x, const Reduction& how) {
  Number pi(400), piShort(how.piBits), halfPi(how.piBits), arg, quotient, k;
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_set(piShort.v, pi.v, how.truncatedPi ? MPFR_RNDZ : MPFR_RNDN);
  mpfr_div_2ui(halfPi.v, piShort.v, 1, MPFR_RNDN);
  load(arg.v, x);
  mpfr_div(quotient.v, arg.v, halfPi.v, MPFR_RNDN);
  mpfr_rint(k.v, quotient.v, how.truncatedMultiple ? MPFR_RNDZ : MPFR_RNDN);
  mpfr_mul(quotient.v, k.v, halfPi.v, MPFR_RNDN);       // exact: 64 + 66 bits < WORK_BITS
  mpfr_sub(r, arg.v, quotient.v, MPFR_RNDN);            // exact likewise
  if (mpfr_zero_p(k.v)) mpfr_set(r, arg.v, MPFR_RNDN);  // keeps the sign of -0
  const long kk = mpfr_get_si(k.v, MPFR_RNDN);
  // C++ remainders take the dividend's sign: k = -1 gives -1, then 3.
  return static_cast<unsigned>(((kk % 4) + 4) % 4);
}

}  // namespace

SoftExtended sineOrCosineWith(SoftExtended x, bool wantCosine, const Reduction& how) {
  Number arg;
  load(arg.v, x);
  Number bound(8);
  mpfr_set_ui_2exp(bound.v, 1, 63, MPFR_RNDN);
  if (mpfr_number_p(arg.v) && mpfr_cmpabs(arg.v, bound.v) >= 0) return SoftExtended{0, 0};
  Number r;
  // cos x = sin(x + pi/2), so a cosine starts one quadrant on; quadrants 0 to 3 give sin r, cos r,
  // -sin r, -cos r. For the cosine of the extended pi, k = 2 and the quadrant is 3: -cos(2^-64)
  // rounds to -1.
  const unsigned quadrant = (wantCosine ? 1u : 0u) + reduce(r.v, x, how);
  Number y(64);
  int inexact = (quadrant % 2 == 0) ? mpfr_sin(y.v, r.v, MPFR_RNDN) : mpfr_cos(y.v, r.v, MPFR_RNDN);
  if (quadrant % 4 >= 2) {
    mpfr_neg(y.v, y.v, MPFR_RNDN);
    // A value that was rounded up is, once negated, rounded down.
    inexact = -inexact;
  }
  return pack(y.v, inexact);
}

SoftExtended sine(SoftExtended x) {
  return sineOrCosineWith(x, false, Reduction{});
}
SoftExtended cosine(SoftExtended x) {
  return sineOrCosineWith(x, true, Reduction{});
}

SoftExtended arctangent(SoftExtended q) {
  Number arg, y(64);
  load(arg.v, q);
  const int inexact = mpfr_atan(y.v, arg.v, MPFR_RNDN);
  return pack(y.v, inexact);
}

SoftExtended fromScaled(long long sig, int exp2) {
  Number y(64);
  int inexact = mpfr_set_si_2exp(y.v, sig, exp2, MPFR_RNDN);
  return pack(y.v, inexact);
}

SoftExtended multipleOfQuarterPi66(long long k) {
  Number pi(400), pi66(66), y(64);
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_set(pi66.v, pi.v, MPFR_RNDN);
  Number exact;
  // Exact, at most 66 + 64 bits, so the only rounding is the later one to 64 bits.
  mpfr_mul_si(exact.v, pi66.v, k, MPFR_RNDN);
  mpfr_div_2ui(exact.v, exact.v, 2, MPFR_RNDN);
  const int inexact = mpfr_set(y.v, exact.v, MPFR_RNDN);
  return pack(y.v, inexact);
}

SoftExtended ratio(long long numerator, long long denominator) {
  Number exact, y(64);
  mpfr_set_si(exact.v, numerator, MPFR_RNDN);
  const int inexact = mpfr_div_si(y.v, exact.v, denominator, MPFR_RNDN);
  return pack(y.v, inexact);
}

SoftExtended piTimes(double numerator, double denominator) {
  Number pi, y(64);
  mpfr_const_pi(pi.v, MPFR_RNDN);
  mpfr_mul_d(pi.v, pi.v, numerator, MPFR_RNDN);
  mpfr_div_d(pi.v, pi.v, denominator, MPFR_RNDN);
  const int inexact = mpfr_set(y.v, pi.v, MPFR_RNDN);
  return pack(y.v, inexact);
}

SoftExtended stepped(SoftExtended x, int steps) {
  Number y(64);
  load(y.v, x);
  // At 64 bits of precision a step is one unit of the significand: one step down from 1 gives 1 -
  // 2^-64.
  for (int i = 0; i < steps; ++i) mpfr_nextabove(y.v);
  for (int i = 0; i > steps; --i) mpfr_nextbelow(y.v);
  return pack(y.v, 0);
}

}  // namespace trig_model
