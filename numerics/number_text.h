// The text forms of numbers: one token of text to a real, and one real to its text
// right-aligned in a field of given width with given decimals.
//
// The token textToReal reads, in EBNF (ISO 14977):
//
//   number   = [ sign ] , body ;
//   body     = digit , { digit } , [ "." , { digit } ] , [ exponent ]
//            | "." , { digit } , [ exponent ]
//            | exponent ;
//   exponent = ( "E" | "e" ) , [ sign ] , digit , { digit } ;
//   sign     = "+" | "-" ;
//   digit    = "0" | "1" | "2" | "3" | "4" | "5" | "6" | "7" | "8" | "9" ;
//
// The number is the whole token: no blank or other byte before, inside or after it
// (the stream reader, console/number_io.h, cuts tokens at blanks and control
// characters before they come here). The mantissa may have no digit at all: ".",
// "-." and "E5" are zeros. Refused: an empty token, a sign alone, two signs in a row
// ("+-1", "1e--5"), a second point, an exponent without digits ("1e", "1e+"), a
// decimal comma, "0x", "Inf", "NaN", and every other byte outside the grammar. Any
// number of digits is read, in the mantissa (up to the token's NUMBER_TOKEN_MAX
// characters) and in the exponent.
//
// Both directions work in the engine's extended arithmetic under the run's numeric
// environment and follow their rules bit for bit: the input is scaled by a
// table-driven power of ten before it is stored, and the output's digits are
// rounded twice (to 17 decimals of a value in [1, 16), then half-up to the asked
// count), so neither agrees with a correctly rounded conversion in every case.
// No routine here allocates, keeps state or touches a stream: all work happens in
// the caller's and fixed buffers sized by the limits, so any thread may call them
// under its own numeric environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numerics/extended_arithmetic.h"

inline constexpr int NUMBER_TOKEN_MAX = 64;    // characters of one entry converted
inline constexpr int NUMBER_TEXT_MAX = 255;    // characters of one number text
inline constexpr int DECIMALS_MAX = 216;       // decimals written at most
inline constexpr int FIXED_EXPONENT_MAX = 35;  // largest decimal exponent in fixed notation
inline constexpr int SCALE_LIMIT = 5120;       // |n| from which 10^n is infinite or zero

struct TextToRealResult {
  Extended value;
  // 0 when the whole token is a number; otherwise the 1-based position of the
  // first character that breaks the grammar (one past the end when it ends early).
  int errorPosition;
};

// Converts a token of at most NUMBER_TOKEN_MAX characters (any bytes). On failure the
// value is the mantissa accumulated before the offending character: finite, unsigned,
// unscaled. The exponent is taken at its full value however many digits it has.
TextToRealResult textToReal(const char* token, std::size_t length);

struct NumberText {
  char text[NUMBER_TEXT_MAX + 1];  // NUL-terminated
  int length;
};

// The text of x in a field of `width` (at most 255 used) with `decimals` decimals;
// negative decimals select the exponent form.
NumberText realToText(Extended x, int width, int decimals);

// The text without the blanks that right-align it in its field: a view into `text`,
// valid as long as `text` is. realToText(x, 0, d) still starts with a blank where
// the exponent form of a positive value does.
inline std::string_view trimmedText(const NumberText& text) {
  std::string_view view(text.text, static_cast<std::size_t>(text.length));
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return view;
}
