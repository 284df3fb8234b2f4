// Conversions between the software extended format and double and the 64-bit
// integers, each as the x87 load or store instruction does it: a load is exact, a
// store rounds once to nearest with ties to even.
#include <bit>
#include <cstdint>
#include <limits>

#include "numerics/soft_float.h"
#include "numerics/soft_float_fast.h"
#include "numerics/soft_float_pack.h"

using namespace soft_detail;

namespace {

constexpr int DOUBLE_BIAS = 1023;
constexpr std::uint64_t DOUBLE_FRACTION = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t DOUBLE_QUIET = std::uint64_t{1} << 51;
constexpr std::uint64_t DOUBLE_INFINITY = std::uint64_t{0x7FF} << 52;

// A magnitude with its top bit as the integer bit, `exponent` being the biased
// exponent of that bit.
SoftExtended fromMagnitude(std::uint16_t sign, std::uint64_t magnitude, int exponent) {
  if (magnitude == 0) return zero(sign);
  int shift = std::countl_zero(magnitude);
  return {magnitude << shift, static_cast<std::uint16_t>(sign | (exponent - shift))};
}

// A finite extended value rounded to double: its significand with the top bit set,
// and the unbiased exponent of that bit.
std::uint64_t roundToDouble(std::uint64_t significand, int power, unsigned& flags) {
  if (power > DOUBLE_BIAS) {  // 2^1024 or more: beyond every double
    flags |= soft_flag::OVERFLOW;
    return DOUBLE_INFINITY;
  }
  // 11 bits drop for a normal double; a subnormal loses one more for each power of
  // two below the smallest normal.
  int dropped = 11 + (power < 1 - DOUBLE_BIAS ? 1 - DOUBLE_BIAS - power : 0);
  u128 r = shiftRightSticky(static_cast<u128>(significand) << 64, dropped);
  auto kept = static_cast<std::uint64_t>(r >> 64);
  // The exponent field goes in below the kept bits' integer bit, so that a carry out
  // of the rounding moves into the exponent: to the next binade, from the largest
  // subnormal to the smallest normal, and past the largest double to infinity.
  std::uint64_t field = power < 1 - DOUBLE_BIAS ? 0 : std::uint64_t(power + DOUBLE_BIAS - 1) << 52;
  std::uint64_t bits = field + kept + roundsUp(kept, static_cast<std::uint64_t>(r));
  if ((bits & DOUBLE_INFINITY) == DOUBLE_INFINITY) flags |= soft_flag::OVERFLOW;
  return bits;
}

}  // namespace

double softToDouble(SoftExtended x, unsigned& flags) {
  if (double d; soft_fast::toDouble(x, d)) [[likely]]
    return d;
  std::uint64_t sign = static_cast<std::uint64_t>(signOf(x)) << 48;
  if (exponentOf(x) == EXPONENT_MASK) {
    if (isInfinity(x)) return __builtin_bit_cast(double, sign | DOUBLE_INFINITY);
    // A NaN keeps the top of its fraction, and is quieted.
    if (isSignalling(x)) flags |= soft_flag::INVALID;
    return __builtin_bit_cast(
        double, sign | DOUBLE_INFINITY | DOUBLE_QUIET | ((x.significand >> 11) & DOUBLE_FRACTION));
  }
  if (x.significand == 0) return __builtin_bit_cast(double, sign);
  int shift = std::countl_zero(x.significand);
  int power = scaleOf(x) - shift - SOFT_EXPONENT_BIAS;
  return __builtin_bit_cast(double, sign | roundToDouble(x.significand << shift, power, flags));
}

std::int64_t softToInt64(SoftExtended x, unsigned& flags) {
  if (std::int64_t n; soft_fast::toInt64(x, n)) [[likely]]
    return n;
  flags |= soft_flag::INVALID;
  return std::numeric_limits<std::int64_t>::min();
}

SoftExtended softFromDouble(double d, unsigned& flags) {
  auto bits = __builtin_bit_cast(std::uint64_t, d);
  auto sign = static_cast<std::uint16_t>((bits >> 48) & SOFT_SIGN);
  int field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & DOUBLE_FRACTION;
  if (field == 0x7FF) {
    SoftExtended special = infinity(sign);
    if (fraction != 0) {
      if (!(fraction & DOUBLE_QUIET)) flags |= soft_flag::INVALID;
      special.significand |= (fraction << 11) | QUIET_BIT;
    }
    return special;
  }
  if (field == 0)  // zero or subnormal: 2^-1074 per unit of the fraction
    return fromMagnitude(sign, fraction, SOFT_EXPONENT_BIAS - 1074 + 63);
  return {INTEGER_BIT | (fraction << 11),
          static_cast<std::uint16_t>(sign | (field - DOUBLE_BIAS + SOFT_EXPONENT_BIAS))};
}

SoftExtended softFromInt64(std::int64_t n) {
  auto magnitude = static_cast<std::uint64_t>(n);
  if (n < 0) magnitude = 0 - magnitude;
  return fromMagnitude(n < 0 ? SOFT_SIGN : 0, magnitude, SOFT_EXPONENT_BIAS + 63);
}

SoftExtended softFromUint64(std::uint64_t n) {
  return fromMagnitude(0, n, SOFT_EXPONENT_BIAS + 63);
}
