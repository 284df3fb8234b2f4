// The four operations and the square root of the software extended format.
//
// Each operation forms its exact result (or enough of it: the quotient and the root
// keep a remainder that says whether anything was dropped) in a 128-bit integer and
// rounds it once with roundPack. Operands with the largest exponent (infinities and
// NaNs), and the zeros where they change the answer, leave the short path for a
// separate cold routine.
#include <cmath>
#include <utility>

#include "numerics/soft_float.h"
#include "numerics/soft_float_fast.h"
#include "numerics/soft_float_pack.h"

using namespace soft_detail;

namespace {

// Infinities and NaNs in a sum; `bSign` is the sign b is added with.
[[gnu::cold, gnu::noinline]] SoftExtended addSpecial(SoftExtended a, SoftExtended b,
                                                     std::uint16_t bSign, unsigned& flags) {
  if (isNaN(a) || isNaN(b)) return pickNaN(a, b, flags);
  if (isInfinity(a) && isInfinity(b) && signOf(a) != bSign) {
    flags |= soft_flag::INVALID;  // inf - inf
    return SOFT_INDEFINITE;
  }
  return isInfinity(a) ? a : infinity(bSign);
}

// a + b for terms whose exponents are 64 or more apart (|a| >= |b|): the smaller
// term only nudges the rounding, through a sticky bit.
[[gnu::noinline]] SoftExtended addFarApart(std::uint16_t aSign, int aScale, std::uint64_t aSig,
                                           std::uint16_t bSign, int bScale, std::uint64_t bSig,
                                           unsigned& flags) {
  // Bit 127 is left free for the carry of a sum; the smaller term keeps a sticky
  // bit for what it loses in the alignment. The difference cancels at most one
  // leading bit, so the sticky bit stays far below the rounding position.
  u128 larger = static_cast<u128>(aSig) << 63;
  u128 smaller = shiftRightSticky(static_cast<u128>(bSig) << 63, aScale - bScale);
  u128 r = aSign == bSign ? larger + smaller : larger - smaller;
  int shift = leadingZeros(r);
  return roundPack(aSign, aScale + 1 - shift, r << shift, flags);
}

// a + b, where b carries the sign `bSign` (its own, or the opposite for a
// difference).
SoftExtended addSigned(SoftExtended a, SoftExtended b, std::uint16_t bSign, unsigned& flags) {
  if (SoftExtended out; soft_fast::add(a, b, bSign, out)) [[likely]]
    return out;
  if (exponentOf(a) == EXPONENT_MASK || exponentOf(b) == EXPONENT_MASK) [[unlikely]]
    return addSpecial(a, b, bSign, flags);
  // The larger magnitude first: the difference is then never negative, and takes
  // the larger operand's sign.
  soft_fast::Aligned t;
  if (!soft_fast::alignTerms(signOf(a), scaleOf(a), a.significand, bSign, scaleOf(b), b.significand,
                             t)) [[unlikely]]
    return addFarApart(t.aSign, t.aScale, t.aSig, t.bSign, t.bScale, t.bSig, flags);
  return soft_fast::addAligned(t, [&](std::uint16_t sign, int exponent, u128 r) {
    return roundPack(sign, exponent, r, flags);
  });
}

[[gnu::cold, gnu::noinline]] SoftExtended mulSpecial(SoftExtended a, SoftExtended b,
                                                     unsigned& flags) {
  if (isNaN(a) || isNaN(b)) return pickNaN(a, b, flags);
  if (isZero(a) || isZero(b)) {  // 0 * inf
    flags |= soft_flag::INVALID;
    return SOFT_INDEFINITE;
  }
  return infinity(signOf(a) ^ signOf(b));
}

[[gnu::cold, gnu::noinline]] SoftExtended divSpecial(SoftExtended a, SoftExtended b,
                                                     unsigned& flags) {
  if (isNaN(a) || isNaN(b)) return pickNaN(a, b, flags);
  std::uint16_t sign = signOf(a) ^ signOf(b);
  bool aInfinite = isInfinity(a), bInfinite = isInfinity(b);
  if ((aInfinite && bInfinite) || (isZero(a) && isZero(b))) {
    flags |= soft_flag::INVALID;
    return SOFT_INDEFINITE;
  }
  if (aInfinite) return infinity(sign);
  if (bInfinite || isZero(a)) return zero(sign);
  flags |= soft_flag::ZERO_DIVIDE;  // finite, non-zero, over zero
  return infinity(sign);
}

// A finite non-zero operand with its significand shifted up to bit 63; the
// returned scale goes below 1 for a subnormal.
struct Normalized {
  std::uint64_t significand;
  int scale;
};
Normalized normalize(SoftExtended x) {
  int shift = std::countl_zero(x.significand);
  return {x.significand << shift, scaleOf(x) - shift};
}

// floor(sqrt(n)) and n minus its square. The floating-point square root only
// guesses; the integer steps after it make the answer exact, so that it does not
// depend on the guess and is the same on every processor.
struct RootRemainder {
  std::uint64_t root;
  u128 remainder;
};
RootRemainder integerSqrt(u128 n) {
  double guess = std::sqrt(static_cast<double>(static_cast<std::uint64_t>(n >> 64)) * 0x1p64);
  std::uint64_t root = guess >= 0x1p64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(guess);
  // One Newton step from a 53-bit guess leaves the root within one of the answer.
  // The guess is within 2^12 of the root, so the excess n - root^2 stays below 2^78
  // in magnitude: its top bits, shifted down 20 places, fit an int64 and convert
  // to double directly.
  auto excess = static_cast<i128>(n - static_cast<u128>(root) * root);
  double correction = static_cast<double>(static_cast<std::int64_t>(excess >> 20)) * 0x1p20 /
                      (2.0 * static_cast<double>(root));
  root += static_cast<std::uint64_t>(static_cast<std::int64_t>(correction));
  while (static_cast<u128>(root) * root > n) --root;
  while (root != ~std::uint64_t{0} && static_cast<u128>(root + 1) * (root + 1) <= n) ++root;
  return {root, n - static_cast<u128>(root) * root};
}

}  // namespace

SoftExtended softAdd(SoftExtended a, SoftExtended b, unsigned& flags) {
  return addSigned(a, b, signOf(b), flags);
}

SoftExtended softSub(SoftExtended a, SoftExtended b, unsigned& flags) {
  return addSigned(a, b, signOf(b) ^ SOFT_SIGN, flags);
}

SoftExtended softMul(SoftExtended a, SoftExtended b, unsigned& flags) {
  if (SoftExtended out; soft_fast::mul(a, b, out)) [[likely]]
    return out;
  if (exponentOf(a) == EXPONENT_MASK || exponentOf(b) == EXPONENT_MASK) [[unlikely]]
    return mulSpecial(a, b, flags);
  std::uint16_t sign = signOf(a) ^ signOf(b);
  u128 r = static_cast<u128>(a.significand) * b.significand;
  if (r == 0) [[unlikely]]
    return zero(sign);
  // Subnormal operands need no normalizing first: the product is exact, and the
  // count of its leading zeros covers theirs.
  int shift = leadingZeros(r);
  return roundPack(sign, scaleOf(a) + scaleOf(b) - SOFT_EXPONENT_BIAS + 1 - shift, r << shift,
                   flags);
}

SoftExtended softDiv(SoftExtended a, SoftExtended b, unsigned& flags) {
  if (exponentOf(a) == EXPONENT_MASK || exponentOf(b) == EXPONENT_MASK || isZero(a) || isZero(b))
      [[unlikely]]
    return divSpecial(a, b, flags);
  std::uint16_t sign = signOf(a) ^ signOf(b);
  Normalized x = normalize(a), y = normalize(b);
  // The dividend is placed so that the quotient has exactly 64 bits, its top bit
  // set: the high half stays below the divisor, so the division is a single
  // 128-by-64 step.
  bool atLeastOne = x.significand >= y.significand;
  u128 dividend = static_cast<u128>(x.significand) << (atLeastOne ? 63 : 64);
  std::uint64_t remainder;
  const std::uint64_t quotient = divide128By64(dividend, y.significand, remainder);
  // The remainder against half the divisor gives the round bit, and whether any
  // remains the sticky bit. It is never exactly half the divisor: a quotient that
  // needs a 65th bit would need a divisor that is a power of two, which divides
  // exactly.
  // (Bitwise, not branched on: how the remainder compares is as good as random.)
  const std::uint64_t below = static_cast<std::uint64_t>(remainder != 0) |
                              static_cast<std::uint64_t>(remainder > y.significand - remainder)
                                  << 63;
  int exponent = x.scale - y.scale + SOFT_EXPONENT_BIAS - (atLeastOne ? 0 : 1);
  return roundPack(sign, exponent, (static_cast<u128>(quotient) << 64) | below, flags);
}

SoftExtended softSqrt(SoftExtended a, unsigned& flags) {
  if (exponentOf(a) == EXPONENT_MASK || isZero(a) || signOf(a)) [[unlikely]] {
    if (isNaN(a)) return pickNaN(a, a, flags);
    if (isZero(a) || a == infinity(0)) return a;  // the root of -0 is -0
    flags |= soft_flag::INVALID;                  // below zero, -inf included
    return SOFT_INDEFINITE;
  }
  Normalized x = normalize(a);
  // An even power of two comes out of the root whole: an odd one leaves a factor 2
  // in the significand, which then spans [2, 4).
  int power = x.scale - SOFT_EXPONENT_BIAS;
  bool odd = power & 1;
  RootRemainder r = integerSqrt(static_cast<u128>(x.significand) << (odd ? 64 : 63));
  // The exact root is never half-way between two integers; it lies above
  // root + 1/2 exactly when the remainder exceeds the root.
  std::uint64_t significand = r.root + (r.remainder > r.root);
  int exponent = (power >> 1) + SOFT_EXPONENT_BIAS;
  if (significand == 0) {  // rounded up to the next power of two
    significand = INTEGER_BIT;
    ++exponent;
  }
  return {significand, static_cast<std::uint16_t>(exponent)};
}

SoftOrder softCompare(SoftExtended a, SoftExtended b) {
  if (isNaN(a) || isNaN(b)) return SoftOrder::Unordered;
  if (isZero(a) && isZero(b)) return SoftOrder::Equal;
  // Sign apart, the encodings order as their values: the exponent, then the
  // significand (a subnormal's is below every normal's).
  auto magnitude = [](SoftExtended x) {
    return (static_cast<u128>(x.signExponent & EXPONENT_MASK) << 64) | x.significand;
  };
  if (signOf(a) != signOf(b)) return signOf(a) ? SoftOrder::Less : SoftOrder::Greater;
  u128 ma = magnitude(a), mb = magnitude(b);
  if (ma == mb) return SoftOrder::Equal;
  return (ma < mb) != (signOf(a) != 0) ? SoftOrder::Less : SoftOrder::Greater;
}
