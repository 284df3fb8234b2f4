// The inner stages of the number text, for the tests that check them one by one.
#pragma once

#include <cstdint>

#include "numerics/number_text.h"

namespace number_text_detail {

// x * 10^n for x >= 0, one table entry per table and one rounding per product (or
// quotient for n < 0), so the result is not always the nearest extended number.
// n >= SCALE_LIMIT gives +infinity, n <= -SCALE_LIMIT gives +0, x = 0 gives x. An
// extended overflow below that raises the overflow trap; underflow is gradual.
long double scaleByPowerOfTen(long double x, std::int64_t n);

struct DecimalScaled {
  long double y;  // in [1, 16), or 0 for 0
  int exponent;
};
// For finite x >= 0: x = y * 10^exponent, up to the roundings of the scaling.
DecimalScaled decimalScale(long double x);

// Characters of the longest digit string: lead, 36 integer digits, 216 decimals.
inline constexpr int DIGIT_STRING_MAX = 253;

// The lead character '0' or '1', then y * 10^17 rounded to an integer (ties to even)
// as 18 digits, then `count` - 18 zeros when count >= 18; when count < 18, rounded
// half-up to `count` digits after the lead character, the carry reaching the lead
// if need be. Always 1 + count characters, NUL-terminated.
struct DigitString {
  char digits[DIGIT_STRING_MAX + 1];
  int length;
};
// For 0 <= y < 16 and 1 <= count <= DIGIT_STRING_MAX - 1.
DigitString formDigits(long double y, int count);

}  // namespace number_text_detail
