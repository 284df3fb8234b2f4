// Extended arithmetic in software: the 80-bit format of the x87, computed with
// integer instructions only, so that every processor gives the same bits.
//
// A value is held in the x87's own layout: a 64-bit significand whose top bit is
// the explicit integer bit, and a 16-bit word with the sign in bit 15 and the
// exponent, biased by 16383, in bits 14 to 0. Only the encodings the x87 itself
// produces are operands here: normal numbers (integer bit set, exponent 1 to
// 0x7FFE), zeros and subnormals (exponent 0, integer bit clear), infinities and
// NaNs (exponent 0x7FFF, integer bit set).
//
// Every operation rounds its exact result once, to nearest with ties to even, to a
// 64-bit significand with gradual underflow, as the x87 does under a control word
// of 64-bit precision and round to nearest. It returns the result the x87 leaves
// with every exception masked, and adds to `flags` the exceptions it raised, in the
// bits of the x87 status word. Only the three exceptions that end a run are kept:
// invalid operation, division by zero and overflow.
//
// No routine keeps state or allocates: any thread may call any of them.
#pragma once

#include <cstdint>

struct SoftExtended {
  std::uint64_t significand;   // bit 63: the explicit integer bit
  std::uint16_t signExponent;  // bit 15: sign; bits 14-0: exponent biased by 16383

  friend constexpr bool operator==(const SoftExtended&, const SoftExtended&) = default;
};

namespace soft_flag {
inline constexpr unsigned INVALID = 0x0001;
inline constexpr unsigned ZERO_DIVIDE = 0x0004;
inline constexpr unsigned OVERFLOW = 0x0008;
}  // namespace soft_flag

inline constexpr std::uint16_t SOFT_EXPONENT_BIAS = 16383;
inline constexpr std::uint16_t SOFT_EXPONENT_MAX = 0x7FFF;  // infinities and NaNs
inline constexpr std::uint16_t SOFT_SIGN = 0x8000;

// The x87's default NaN ("real indefinite"), the result of an invalid operation on
// operands that are not NaNs.
inline constexpr SoftExtended SOFT_INDEFINITE{0xC000000000000000u, 0xFFFF};

// a + b, a - b, a * b, a / b and the square root of a, each rounded once.
// Invalid: an operand that is a signalling NaN, inf - inf, 0 * inf, 0 / 0,
// inf / inf, the square root of a number below zero (the root of -0 is -0).
// Division by zero: a finite non-zero number divided by zero. Overflow: a finite
// result beyond the format (the result is then an infinity).
SoftExtended softAdd(SoftExtended a, SoftExtended b, unsigned& flags);
SoftExtended softSub(SoftExtended a, SoftExtended b, unsigned& flags);
SoftExtended softMul(SoftExtended a, SoftExtended b, unsigned& flags);
SoftExtended softDiv(SoftExtended a, SoftExtended b, unsigned& flags);
SoftExtended softSqrt(SoftExtended a, unsigned& flags);

// Sine and cosine. An argument of magnitude 2^63 or more gives +0 and no flag (the
// x87 leaves it unreduced, and the engine reads that as 0). An infinite argument is
// an invalid operation. Otherwise the argument is reduced exactly by the multiple
// of pi66/2 nearest to it, where pi66 is the 66-bit approximation of pi that the
// x87 reduces with, and the sine or cosine of the reduced argument is rounded once.
SoftExtended softSin(SoftExtended x, unsigned& flags);
SoftExtended softCos(SoftExtended x, unsigned& flags);

// The arctangent of q, correctly rounded, in [-pi/2, pi/2]: what the x87's partial
// arctangent gives for (q, 1), with its signs of zeros and infinities.
SoftExtended softArctan(SoftExtended q, unsigned& flags);

// To double, rounded once (subnormals included). A finite value beyond the double
// range is an overflow (the result is an infinity); a signalling NaN is invalid.
double softToDouble(SoftExtended x, unsigned& flags);

// To a 64-bit integer, rounded to nearest with ties to even. A NaN, an infinity or a
// value that rounds outside the range is invalid, and the result is then INT64_MIN.
std::int64_t softToInt64(SoftExtended x, unsigned& flags);

// Exact loads. A signalling NaN double is invalid, and loads as its quiet form.
SoftExtended softFromDouble(double d, unsigned& flags);
SoftExtended softFromInt64(std::int64_t n);
SoftExtended softFromUint64(std::uint64_t n);

// Ordered comparison, as the x87's compare instructions see it: a NaN compares
// unordered, and +0 equals -0.
enum class SoftOrder { Less, Equal, Greater, Unordered };
SoftOrder softCompare(SoftExtended a, SoftExtended b);
