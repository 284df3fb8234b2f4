// The common case of the software extended operations, inline: normal operands
// giving a normal result. Nearly every operation of a survey computation is one, and
// for it the whole work is a few integer instructions, cheaper than the call to the
// out-of-line routine. Each function here returns false, leaving `out` alone, for
// every other case (zeros, subnormals, infinities, NaNs, an overflow or underflow,
// terms 64 places apart or more); the caller then calls the routine of soft_float.h,
// which handles them all and raises the flags. On the fast path no exception is ever
// raised, so there are no flags to look at.
//
// The out-of-line routines try these first themselves, so the rule for the common
// case is written once, and the tests of the routines cover it.
#pragma once

#include <cstdint>
#include <optional>

#include "numerics/soft_float.h"
#include "numerics/soft_float_pack.h"

namespace soft_fast {

using soft_detail::u128;

// An exponent field of a normal number: neither zero (zeros and subnormals) nor the
// largest (infinities and NaNs).
[[gnu::always_inline]] constexpr bool isNormalField(int field) {
  return static_cast<unsigned>(field - 1) < soft_detail::EXPONENT_MASK - 1;
}

// Two terms, the larger magnitude first, and the smaller one's significand aligned
// to the larger one's in two words, bHigh and bLow. Closer than 64 places, nothing
// of it is lost: the sum or difference is exact before its one rounding. The larger
// term's top bit is the high word's bit 63.
struct Aligned {
  std::uint16_t aSign, bSign;
  int aScale, bScale;
  std::uint64_t aSig, bSig;
  std::uint64_t bHigh, bLow;
};

// a + b or a - b of terms under 64 places apart, ordered and aligned, rounded once
// by `pack(sign, exponent, r)` (roundPack or roundPackNormal), which returns the
// result; a sum of two subnormals is exact and returned as it is.
template <typename Pack>
[[gnu::always_inline]] inline auto addAligned(const Aligned& t, Pack pack)
    -> decltype(pack(std::uint16_t{}, 0, u128{})) {
  using soft_detail::INTEGER_BIT;
  if (t.aSign == t.bSign) {
    const std::uint64_t high = t.aSig + t.bHigh;
    if (high < t.aSig) [[unlikely]] {  // a carry: one place to the right
      // bLow's bit 0 is always clear (it holds at most 63 bits shifted up from the
      // bottom), so this shift drops nothing.
      const std::uint64_t low = (high << 63) | (t.bLow >> 1);
      return pack(t.aSign, t.aScale + 1, (static_cast<u128>(high >> 1 | INTEGER_BIT) << 64) | low);
    }
    if (!(high & INTEGER_BIT)) [[unlikely]]  // two subnormals (or zeros): exact, maybe normal
      return SoftExtended{high, static_cast<std::uint16_t>(t.aSign | (high >> 63))};
    return pack(t.aSign, t.aScale, (static_cast<u128>(high) << 64) | t.bLow);
  }
  const std::uint64_t low = 0 - t.bLow;
  const std::uint64_t high = t.aSig - t.bHigh - (t.bLow != 0);
  const u128 r = (static_cast<u128>(high) << 64) | low;
  if (high & INTEGER_BIT) [[likely]]  // no leading bit cancelled
    return pack(t.aSign, t.aScale, r);
  if (r == 0) return soft_detail::zero(0);  // x - x is +0
  const int shift = soft_detail::leadingZeros(r);
  return pack(t.aSign, t.aScale - shift, r << shift);
}

// Orders two finite terms by magnitude (scales and significands as they stand) and
// aligns them when they are under 64 places apart; false when they are not, with
// the terms ordered but not aligned.
[[gnu::always_inline]] inline bool alignTerms(std::uint16_t aSign, int aScale, std::uint64_t aSig,
                                              std::uint16_t bSign, int bScale, std::uint64_t bSig,
                                              Aligned& t) {
  // Selected rather than branched on: which term is larger is as good as random
  // in a computation, and a mispredicted branch costs more than the whole sum.
  const bool swap = (static_cast<u128>(static_cast<unsigned>(aScale)) << 64 | aSig) <
                    (static_cast<u128>(static_cast<unsigned>(bScale)) << 64 | bSig);
  const std::uint16_t sign1 = swap ? bSign : aSign, sign2 = swap ? aSign : bSign;
  const int scale1 = swap ? bScale : aScale, scale2 = swap ? aScale : bScale;
  const std::uint64_t sig1 = swap ? bSig : aSig, sig2 = swap ? aSig : bSig;
  aSign = sign1;
  bSign = sign2;
  aScale = scale1;
  bScale = scale2;
  aSig = sig1;
  bSig = sig2;
  t = {aSign, bSign, aScale, bScale, aSig, bSig, 0, 0};
  const int distance = aScale - bScale;
  if (distance >= 64) [[unlikely]]
    return false;
  t.bHigh = bSig >> distance;
  t.bLow = (bSig << (63 - distance)) << 1;
  return true;
}

// a + b, b taken with the sign `bSign` (its own, or the opposite for a difference).
[[gnu::always_inline]] inline bool add(SoftExtended a, SoftExtended b, std::uint16_t bSign,
                                       SoftExtended& out) {
  using soft_detail::exponentOf;
  const int aField = exponentOf(a), bField = exponentOf(b);
  Aligned t;
  if (!isNormalField(aField) || !isNormalField(bField) ||
      !alignTerms(soft_detail::signOf(a), aField, a.significand, bSign, bField, b.significand, t))
      [[unlikely]]
    return false;
  const std::optional<SoftExtended> r = addAligned(t, [](std::uint16_t sign, int exponent, u128 r) {
    return soft_detail::roundPackNormal(sign, exponent, r);
  });
  if (!r) [[unlikely]]
    return false;
  out = *r;
  return true;
}

// a * b. Two normal significands have a product of 127 or 128 bits: the
// normalising shift is 0 or 1.
[[gnu::always_inline]] inline bool mul(SoftExtended a, SoftExtended b, SoftExtended& out) {
  using soft_detail::exponentOf;
  const int aField = exponentOf(a), bField = exponentOf(b);
  if (!isNormalField(aField) || !isNormalField(bField)) [[unlikely]]
    return false;
  const u128 product = static_cast<u128>(a.significand) * b.significand;
  const int shift = static_cast<int>(product >> 127) ^ 1;
  const std::optional<SoftExtended> r = soft_detail::roundPackNormal(
      soft_detail::signOf(a) ^ soft_detail::signOf(b),
      aField + bField - SOFT_EXPONENT_BIAS + 1 - shift, product << shift);
  if (!r) [[unlikely]]
    return false;
  out = *r;
  return true;
}

// To double, for a normal value within the normal doubles: the 64-bit significand
// rounded to 53 bits, ties to even. The exponent field goes in below the kept bits'
// integer bit, so that a carry out of the rounding moves into the exponent; a carry
// past the largest double is an overflow, left to the full routine.
[[gnu::always_inline]] inline bool toDouble(SoftExtended x, double& out) {
  constexpr int DOUBLE_BIAS = 1023;
  constexpr std::uint64_t DOUBLE_INFINITY = std::uint64_t{0x7FF} << 52;
  const int power = soft_detail::exponentOf(x) - SOFT_EXPONENT_BIAS;
  // power from 1 - 1023 to 1023, the normal doubles' binades
  if (static_cast<unsigned>(power + DOUBLE_BIAS - 1) > 2 * DOUBLE_BIAS - 1 ||
      !(x.significand & soft_detail::INTEGER_BIT)) [[unlikely]]
    return false;
  const std::uint64_t kept = x.significand >> 11;
  const std::uint64_t bits = (static_cast<std::uint64_t>(power + DOUBLE_BIAS - 1) << 52) + kept +
                             soft_detail::roundsUp(kept, x.significand << 53);
  if ((bits & DOUBLE_INFINITY) == DOUBLE_INFINITY) [[unlikely]]
    return false;
  out = __builtin_bit_cast(double, bits | static_cast<std::uint64_t>(soft_detail::signOf(x)) << 48);
  return true;
}

// To a 64-bit integer, rounded to nearest with ties to even, for every value that
// gives one: false exactly where the store is invalid (a NaN, an infinity, a value
// that rounds outside the range).
[[gnu::always_inline]] inline bool toInt64(SoftExtended x, std::int64_t& out) {
  const int power = soft_detail::exponentOf(x) - SOFT_EXPONENT_BIAS;
  const bool negative = soft_detail::signOf(x) != 0;
  if (power >= 63) [[unlikely]] {
    // 2^63 or more, an infinity or a NaN: only -2^63 itself fits.
    if (power != 63 || !negative || x.significand != soft_detail::INTEGER_BIT) return false;
    out = INT64_MIN;
    return true;
  }
  if (power < -1) {  // below one half (subnormals and zeros included)
    out = 0;
    return true;
  }
  // The integer part, and the fraction with its top bit at bit 63.
  std::uint64_t magnitude = (x.significand >> 1) >> (62 - power);
  const std::uint64_t fraction = x.significand << (power + 1);
  magnitude += soft_detail::roundsUp(magnitude, fraction);
  // A positive value below 2^63 may round to 2^63, which does not fit.
  if (!negative && magnitude > static_cast<std::uint64_t>(INT64_MAX)) [[unlikely]]
    return false;
  out = static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
  return true;
}

}  // namespace soft_fast
