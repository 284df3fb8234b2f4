// The text forms of numbers: reading one real from a character source, and writing
// one real right-aligned in a field of given width with given decimals.
//
// Both directions work in x87 extended arithmetic under the run's numeric
// environment and follow their rules bit for bit: the input is scaled by a
// table-driven power of ten before it is stored, and the output's digits are
// rounded twice (to 17 decimals of a value in [1, 16), then half-up to the asked
// count), so neither agrees with a correctly rounded conversion in every case.
// No routine here allocates; all work happens in fixed buffers sized by the limits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/io_error.h"

inline constexpr int NUMBER_TOKEN_MAX = 64;    // characters of one entry converted
inline constexpr int NUMBER_TEXT_MAX = 255;    // characters of one number text
inline constexpr int DECIMALS_MAX = 216;       // decimals written at most
inline constexpr int FIXED_EXPONENT_MAX = 35;  // largest decimal exponent in fixed notation
inline constexpr int SCALE_LIMIT = 5120;       // |n| from which 10^n is infinite or zero

// What a character source's readChar returns at end of input.
inline constexpr int END_OF_INPUT = -1;

struct TextToRealResult {
  long double value;
  // 0 when the whole token is a number; otherwise the 1-based position of the
  // first character that breaks the grammar (one past the end when it ends early).
  int errorPosition;
};

// Converts a token of at most NUMBER_TOKEN_MAX characters (any bytes). On failure the
// value is the mantissa accumulated before the offending character: finite, unsigned,
// unscaled. The exponent is taken at its full value however many digits it has.
TextToRealResult textToReal(const char* token, std::size_t length);

// x * 10^n for x >= 0, one table entry per table and one rounding per product (or
// quotient for n < 0), so the result is not always the nearest extended number.
// n >= SCALE_LIMIT gives +infinity, n <= -SCALE_LIMIT gives +0, x = 0 gives x. An
// extended overflow below that raises the overflow trap; underflow is gradual.
long double scaleByPowerOfTen(long double x, std::int64_t n);

struct NumberText {
  char text[NUMBER_TEXT_MAX + 1];  // NUL-terminated
  int length;
};

// The text of x in a field of `width` (at most 255 used) with `decimals` decimals;
// negative decimals select the exponent form.
NumberText realToText(long double x, int width, int decimals);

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

// Reads one number from a source with `int readChar()` (a byte 0..255 or
// END_OF_INPUT) and `void unreadChar()`. Leaves 106 pending on a token that is not
// a number (replacing any pending code) and still returns its value; at end of
// input before any token returns +0 and leaves nothing pending.
template <class Source>
long double readReal(Source& source);

// Writes realToText(x, width, decimals) right-aligned in `width` through
// `output.writeText(const char*, std::size_t)`. No line end.
template <class Output>
void writeReal(Output& output, long double x, int width, int decimals);

#include "console/number_text_inl.h"
