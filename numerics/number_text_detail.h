// The inner stages of the number text, for the tests that check them one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "numerics/number_text.h"

namespace number_text_detail {

// The conversions as their rules define them, for every input. textToReal and
// realToText give the same results; they only take a shorter way for common inputs.
TextToRealResult textToRealReference(const char* token, std::size_t length);
NumberText realToTextReference(Extended x, int width, int decimals);

// The shorter ways on their own. Each returns false, touching nothing, for an input
// it does not take; for one it takes it gives exactly the reference's result (for
// reading: the value of a token without error).
bool textToRealFast(const char* token, std::size_t length, Extended& value);
bool realToTextFast(Extended x, int width, int decimals, NumberText& text);

// x * 10^n for x >= 0, one table entry per table and one rounding per product (or
// quotient for n < 0), so the result is not always the nearest extended number.
// n >= SCALE_LIMIT gives +infinity, n <= -SCALE_LIMIT gives +0, x = 0 gives x. An
// extended overflow below that raises the overflow trap; underflow is gradual.
Extended scaleByPowerOfTen(Extended x, std::int64_t n);

struct DecimalScaled {
  Extended y;  // in [1, 16), or 0 for 0
  int exponent;
};
// For finite x >= 0: x = y * 10^exponent, up to the roundings of the scaling.
DecimalScaled decimalScale(Extended x);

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
DigitString formDigits(Extended y, int count);

}  // namespace number_text_detail
