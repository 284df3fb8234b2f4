// Numbers over the console streams: thin adapters that collect a token from a
// character source for textToReal and hand realToText's text to an output.
#pragma once

#include <algorithm>
#include <cstddef>

#include "console/io_error.h"
#include "numerics/number_text.h"

// What a character source's readChar returns at end of input.
inline constexpr int END_OF_INPUT = -1;

namespace number_io_detail {

inline bool isTokenCharacter(int c) {
  return c > ' ';
}

// Skips blanks, control characters and line ends, then collects at most
// NUMBER_TOKEN_MAX characters above 32. Returns the token's length, or -1 when the
// input ended before any token character.
template <class Source>
int collectToken(Source& source, char (&token)[NUMBER_TOKEN_MAX + 1]) {
  int c;
  do {
    c = source.readChar();
    if (c == END_OF_INPUT) return -1;
  } while (!isTokenCharacter(c));
  source.unreadChar();

  int length = 0;
  while (length < NUMBER_TOKEN_MAX) {
    c = source.readChar();
    if (c == END_OF_INPUT) break;
    if (!isTokenCharacter(c)) {
      // The blank or line end after a number belongs to whatever reads next.
      source.unreadChar();
      break;
    }
    token[length++] = static_cast<char>(c);
  }
  token[length] = '\0';
  return length;
}

inline constexpr char BLANKS[64] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace number_io_detail

// Reads one number from a source with `int readChar()` (a byte 0..255 or
// END_OF_INPUT) and `void unreadChar()`. Leaves 106 pending on a token that is not
// a number (replacing any pending code) and still returns its value; at end of
// input before any token returns +0 and leaves nothing pending.
template <class Source>
Extended readReal(Source& source) {
  char token[NUMBER_TOKEN_MAX + 1];
  const int length = number_io_detail::collectToken(source, token);
  // Input that ends before an entry reads as zero: the dialogue goes on with it.
  if (length < 0) return extFromDouble(0.0);

  const TextToRealResult result = textToReal(token, static_cast<std::size_t>(length));
  if (result.errorPosition != 0) pendingIoError = IO_INVALID_NUMBER;
  return result.value;
}

// Writes realToText(x, width, decimals) right-aligned in `width` through
// `output.writeText(const char*, std::size_t)`. No line end.
template <class Output>
void writeReal(Output& output, Extended x, int width, int decimals) {
  const NumberText text = realToText(x, width, decimals);
  // realToText pads fields of up to NUMBER_TEXT_MAX itself; only wider ones get
  // their remaining blanks here.
  for (int missing = width - text.length; missing > 0;) {
    const int chunk = std::min(missing, static_cast<int>(sizeof number_io_detail::BLANKS));
    output.writeText(number_io_detail::BLANKS, static_cast<std::size_t>(chunk));
    missing -= chunk;
  }
  output.writeText(text.text, static_cast<std::size_t>(text.length));
}
