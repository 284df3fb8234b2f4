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

inline constexpr int NUMBER_TOKEN_MAX = 64;     // characters of one entry converted
inline constexpr int NUMBER_TEXT_MAX = 255;     // characters of one number text
inline constexpr int DECIMALS_MAX = 216;        // decimals written at most
inline constexpr int FIXED_EXPONENT_MAX = 35;   // largest decimal exponent in fixed notation
inline constexpr int SCALE_LIMIT = 5120;        // |n| from which 10^n is infinite or zero

// What a character source's readChar returns at end of input.
inline constexpr int END_OF_INPUT = -1;

struct TextToRealResult {
  long double value;
  // 0 when the whole token is a number; otherwise the 1-based position of the
  // first character that breaks the grammar (one past the end when it ends early).
  int errorPosition;
};

// Converts a token of `length` characters (any bytes). On failure the value is the
// mantissa accumulated before the offending character: finite, unsigned, unscaled.
TextToRealResult textToReal(const char* token, std::size_t length);

// x * 10^n for x >= 0; n of any size is taken at its full value (the caller
// saturates it; anything beyond +-SCALE_LIMIT acts alike). Overflow of the extended
// range raises the overflow trap.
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
DecimalScaled decimalScale(long double x);

// Lead character '0' or '1', 18 digits, then `count` - 18 zeros when count >= 18;
// rounded half-up to `count` digits after the lead character when count < 18.
struct DigitString {
  char digits[253 + 1];
  int length;  // 1 + max(count, 18) when count >= 18; 1 + count otherwise
};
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
