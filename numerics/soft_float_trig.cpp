// Sine and cosine of the software extended format: the exact reduction by the
// x87's own approximation of pi/2, then one rounding of the sine or cosine of the
// reduced argument.
#include "numerics/soft_float.h"
#include "numerics/soft_float_trig_paths.h"
#include "numerics/soft_float_trig_tables.h"
#include "numerics/soft_float_wide.h"

namespace {

using soft_wide::i128;
using soft_wide::u128;
using soft_wide::Wide;

// pi66 = PI66 / 2^64: pi rounded to a 66-bit significand (the bits after the 66th
// start 0001..., so rounding and truncating agree). The x87 reduces its sine and
// cosine arguments with this constant and with no other: for arguments between
// 2^61 and 2^63, where the error of the reduction constant dominates, the x87's
// fsin and fcos agree with the model built on this constant in about 99 cases out of
// 100 (the rest differ in the last bit, the x87's own kernel being not quite
// correctly rounded), and with pi to 64, 65, 69 or 70 bits, rounded or truncated,
// in none. The same comparison chose the multiple: the integer nearest to
// x/(pi66/2). Where it and the truncated quotient give different results, the
// nearest agrees with the x87 in 96 cases of 100, the truncated quotient in 54. The
// tests X87Reduction.* of soft_trig_x87_test keep both facts checked on x86 machines.
constexpr u128 PI66 = (u128{0x3} << 64) | 0x243F6A8885A308D3u;

// floor(2^129 / PI66), an estimate of 2/pi66 below 2^64 used to guess the multiple.
constexpr std::uint64_t inverseHalfPi66() {
  const u128 all = ~u128{0};
  u128 q = all / PI66;
  u128 r = all % PI66 + 1;
  if (r == PI66) {
    ++q;
    r = 0;
  }
  return static_cast<std::uint64_t>(2 * q + ((2 * r >= PI66) ? 1 : 0));
}
constexpr std::uint64_t INVERSE_HALF_PI66 = inverseHalfPi66();

// The compiler's pi/2, rounded to 66 bits, must be pi66/2: the two sources of pi
// check each other.
static_assert([] {
  const Wide<2> h = soft_wide::HALF_PI<2>;
  const u128 top = (u128{h.w[1]} << 64 | h.w[0]) >> 61;  // 67 bits of pi/2
  return ((top + 1) >> 1) == PI66;
}());

// |r| = fixed * 2^-127, exact (r is a multiple of 2^-65, or x itself, a multiple
// of 2^-95 here), with |r| <= pi66/4.
struct Reduced {
  u128 fixed;
  bool negative;
  unsigned quadrant;  // the multiple k of pi66/2, modulo 4
};

// x = significand * 2^(exponent-63), 2^-32 <= x < 2^63.
Reduced reduce(std::uint64_t significand, int exponent) {
  if (exponent < -2) return {u128{significand} << (exponent + 64), false, 0};
  // X = x * 2^65 is an integer below 2^128, and so is k * PI66 for the multiple k;
  // their difference is below PI66 / 2, so wrapping arithmetic gives it exactly.
  const u128 scaled = u128{significand} << (exponent + 2);
  std::uint64_t k = 0;
  if (exponent >= 0) {
    // x / (pi66/2) = product / 2^(127 - exponent), rounded.
    const u128 product = u128{significand} * INVERSE_HALF_PI66;
    k = ((static_cast<std::uint64_t>(product >> 64) >> (62 - exponent)) + 1) >> 1;
  }
  // The estimate is off by at most 2; move to the nearest multiple. PI66 is odd,
  // so the remainder is never exactly half of it.
  const i128 half = static_cast<i128>(PI66 >> 1);
  i128 rest = static_cast<i128>(scaled - u128{k} * PI66);
  while (rest > half) {
    rest -= static_cast<i128>(PI66);
    ++k;
  }
  while (rest < -half) {
    rest += static_cast<i128>(PI66);
    --k;
  }
  const bool negative = rest < 0;
  return {static_cast<u128>(negative ? -rest : rest) << 62, negative, static_cast<unsigned>(k & 3)};
}

// sin or cos of |r| to N limbs. Error bound: r is exact (its bits lie well inside
// the format), z = r^2 is within one unit, the series within 2 units per term plus
// one for its tail (the tables hold at most 50 terms), the product with r one more
// and the normalisation doubles units at most once: under 2^8 units. The rounding
// test keeps a margin of 2^12 units.
// Kept out of line: the common path stays small without their large frames.
template <int N>
[[gnu::noinline]] bool sinCosKernel(const Reduced& r, bool cosine, bool negative, bool last,
                                    SoftExtended& out) {
  const Wide<N> magnitude = soft_wide::fromInteger<N>(r.fixed);
  const Wide<N> fixed = soft_wide::shiftLeft(magnitude, 64 * N - 128);
  const Wide<N> z = soft_wide::mul(fixed, fixed);
  constexpr std::uint64_t margin = 1u << 12;
  if (cosine) {
    const auto& s = soft_wide::COS_SERIES<N>;
    return soft_wide::roundToExtended(soft_wide::alternatingSeries(s.c, s.count, z), 0, negative,
                                      margin, last, out);
  }
  const auto& s = soft_wide::SIN_SERIES<N>;
  const Wide<N> series = soft_wide::alternatingSeries(s.c, s.count, z);
  const int lead = soft_wide::leadingZeros(magnitude);
  const Wide<N> normalised = soft_wide::shiftLeft(magnitude, lead);
  // magnitude = normalised * 2^(64N-1-lead), read as values with one integer bit.
  return soft_wide::roundToExtended(soft_wide::mul(normalised, series), 64 * N - 128 - lead,
                                    negative, margin, last, out);
}

// The common path, in 128-bit integers: r = j/64 + b with |b| <= 1/128, then
// sin(r) = sin(j/64) cos(b) + cos(j/64) sin(b) and cos(r) likewise from the table,
// with sin(b)/b and cos(b) as 1 - z (c1 - z Q(z)), z = b^2 <= 2^-14, and Q, whose
// terms the factor z^2 <= 2^-28 scales down, in 64-bit fractions.
// Error bound: Q within 2^-60 gives at most 2^-88 in cos(b) and in sin(b)/b, every
// 128-bit product and the table add a few units of 2^-127, so the result is within
// 2^-87 absolutely; for j >= 1 it is at least sin(1/128) > 2^-7, for j = 0 the sine
// is b times sin(b)/b and the cosine near 1: within 2^-80 relatively, under 2^48
// units of the normalised result. The rounding test keeps a margin of 2^50 units, so
// about one argument in 8000 goes on to the 256-bit kernel.
constexpr auto SIN_INNER = soft_wide::fractions64<4>(soft_wide::SIN_SERIES<2>, 2);
constexpr auto COS_INNER = soft_wide::fractions64<4>(soft_wide::COS_SERIES<2>, 2);
constexpr u128 SIN_C1 = soft_wide::toU128(soft_wide::SIN_SERIES<2>.c[1]);
constexpr u128 COS_C1 = soft_wide::toU128(soft_wide::COS_SERIES<2>.c[1]);

bool sinCosFast(const Reduced& r, bool cosine, bool negative, SoftExtended& out) {
  using soft_wide::mul128;
  using soft_wide::ONE_128;
  constexpr std::uint64_t margin = std::uint64_t{1} << 50;
  const u128 fixed = r.fixed;
  const unsigned j = static_cast<unsigned>(((fixed >> 120) + 1) >> 1);
  const u128 a = u128{j} << 121;
  const bool below = fixed < a;
  const u128 b = below ? a - fixed : fixed - a;
  const u128 z = mul128(b, b);
  const std::uint64_t z64 = soft_wide::fraction64(z);
  // z Xs = 1 - sin(b)/b and z Xc = 1 - cos(b).
  const auto sinDeficit = [&] {
    return mul128(
        z, SIN_C1 - soft_wide::mul128By64(z, soft_wide::alternatingSeries64(SIN_INNER.c, z64)));
  };
  const auto cosDeficit = [&] {
    return mul128(
        z, COS_C1 - soft_wide::mul128By64(z, soft_wide::alternatingSeries64(COS_INNER.c, z64)));
  };
  if (j == 0) {
    if (cosine)
      return soft_wide::roundToExtended128(ONE_128 - cosDeficit(), 0, negative, margin, out);
    const int lead = soft_wide::leadingZeros(soft_wide::fromU128(b));
    return soft_wide::roundToExtended128(mul128(b << lead, ONE_128 - sinDeficit()), -lead, negative,
                                         margin, out);
  }
  const u128 sinA = soft_wide::SIN_COS_TABLE.sine[j];
  const u128 cosA = soft_wide::SIN_COS_TABLE.cosine[j];
  // sin(a + b) = sin a + b cos a - sin a (z Xc) - b cos a (z Xs), and the cosine
  // likewise; the products with b start before the series are done. The terms are
  // summed modulo 2^128, which is exact since the sum lies in [0, 2).
  const u128 first = cosine ? cosA : sinA;
  const u128 second = mul128(b, cosine ? sinA : cosA);
  const u128 towardSecond = mul128(second, sinDeficit());
  const u128 value = first - mul128(first, cosDeficit()) +
                     ((below != cosine) ? towardSecond - second : second - towardSecond);
  return soft_wide::roundToExtended128(value, 0, negative, margin, out);
}

SoftExtended sinCosOfReduced(const Reduced& r, bool cosine, bool negative, SoftWidePath path) {
  SoftExtended out{};
  if (path == SoftWidePath::Only256) {
    sinCosKernel<4>(r, cosine, negative, true, out);
    return out;
  }
  if (path == SoftWidePath::Only512) {
    sinCosKernel<8>(r, cosine, negative, true, out);
    return out;
  }
  if (sinCosFast(r, cosine, negative, out)) return out;
  if (sinCosKernel<4>(r, cosine, negative, false, out)) return out;
  sinCosKernel<8>(r, cosine, negative, true, out);
  return out;
}

constexpr SoftExtended ONE{std::uint64_t{1} << 63, SOFT_EXPONENT_BIAS};

// The common part of sine and cosine: special operands, the tiny ones, the ones
// the x87 leaves unreduced, then the reduction and the kernel.
SoftExtended sinOrCos(SoftExtended x, bool cosine, unsigned& flags, SoftWidePath path) {
  const soft_wide::Unpacked u = soft_wide::unpack(x);
  if (u.exponentField == SOFT_EXPONENT_MAX) {
    if (soft_wide::isNaN(u)) return soft_wide::quietNaN(x, flags);
    flags |= soft_flag::INVALID;
    return SOFT_INDEFINITE;
  }
  const int exponent = u.exponentField - SOFT_EXPONENT_BIAS;
  // Below 2^-32, x^2/2 is under half a unit of 1 and x^3/6 under half a unit of x
  // (zeros and subnormals included): the results are 1 and x.
  if (exponent < -32 || u.significand == 0) return cosine ? ONE : x;
  if (exponent >= 63) return SoftExtended{0, 0};
  const Reduced r = reduce(u.significand, exponent);
  // sin(k pi/2 + r) and cos(k pi/2 + r) by the quadrant k mod 4; sine is odd.
  if (cosine) {
    const bool useCos = (r.quadrant & 1) == 0;
    const bool flip = r.quadrant == 1 || r.quadrant == 2;
    return sinCosOfReduced(r, useCos, flip != (!useCos && r.negative), path);
  }
  const bool useCos = (r.quadrant & 1) != 0;
  const bool flip = r.quadrant >= 2;
  return sinCosOfReduced(r, useCos, (flip != (!useCos && r.negative)) != u.negative, path);
}

}  // namespace

SoftExtended softSin(SoftExtended x, unsigned& flags) {
  return sinOrCos(x, false, flags, SoftWidePath::Usual);
}

SoftExtended softCos(SoftExtended x, unsigned& flags) {
  return sinOrCos(x, true, flags, SoftWidePath::Usual);
}

SoftExtended softSinOnPath(SoftExtended x, unsigned& flags, SoftWidePath path) {
  return sinOrCos(x, false, flags, path);
}

SoftExtended softCosOnPath(SoftExtended x, unsigned& flags, SoftWidePath path) {
  return sinOrCos(x, true, flags, path);
}
