/*
 * Turns Windows-1250 bytes into characters and back, takes UTF-8 characters apart and puts them
 * together, and scans text for bytes that tell the encodings apart. One table of the upper half of
 * the code page serves both directions: a byte finds its character by index, a character finds its
 * byte by search. The conversion of a whole text chains that lookup and the UTF-8 writer byte by
 * byte, and stops at a byte the table has no character for. No call leaves state behind; converted
 * text is appended to the caller's string.
 */
#include "app/batch/core/text_encodings.h"

#include <cstdint>
#include <cstring>

#include "app/batch/core/quoted_text.h"

namespace batch {

namespace {

// The characters of Windows-1250 from 0x80 on; 0 where it has none.
constexpr std::uint16_t CP1250_UPPER[128] = {
    0x20ac, 0,      0x201a, 0,      0x201e, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x160,  0x2039,
    0x15a,  0x164,  0x17d,  0x179,  0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x161,  0x203a, 0x15b,  0x165,  0x17e,  0x17a,  0xa0,   0x2c7,  0x2d8,  0x141,
    0xa4,   0x104,  0xa6,   0xa7,   0xa8,   0xa9,   0x15e,  0xab,   0xac,   0xad,   0xae,   0x17b,
    0xb0,   0xb1,   0x2db,  0x142,  0xb4,   0xb5,   0xb6,   0xb7,   0xb8,   0x105,  0x15f,  0xbb,
    0x13d,  0x2dd,  0x13e,  0x17c,  0x154,  0xc1,   0xc2,   0x102,  0xc4,   0x139,  0x106,  0xc7,
    0x10c,  0xc9,   0x118,  0xcb,   0x11a,  0xcd,   0xce,   0x10e,  0x110,  0x143,  0x147,  0xd3,
    0xd4,   0x150,  0xd6,   0xd7,   0x158,  0x16e,  0xda,   0x170,  0xdc,   0xdd,   0x162,  0xdf,
    0x155,  0xe1,   0xe2,   0x103,  0xe4,   0x13a,  0x107,  0xe7,   0x10d,  0xe9,   0x119,  0xeb,
    0x11b,  0xed,   0xee,   0x10f,  0x111,  0x144,  0x148,  0xf3,   0xf4,   0x151,  0xf6,   0xf7,
    0x159,  0x16f,  0xfa,   0x171,  0xfc,   0xfd,   0x163,  0x2d9};

}  // namespace

const char* encodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Automatic:
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Windows1250:
      return "Windows-1250";
    case Encoding::Utf16Le:
      return "UTF-16LE";
    case Encoding::Utf16Be:
      return "UTF-16BE";
  }
  // Reached by a value outside the enumeration, as a cast could make; without it the function
  // would run off its end.
  return "UTF-8";
}

// Bytes below 0x80 stand for themselves, so byte 0 gives 0 as a real character; a caller must look
// at the byte to tell that from an undefined one.
std::uint16_t windows1250Character(unsigned char byte) {
  return byte < 0x80 ? byte : CP1250_UPPER[byte - 0x80];
}

unsigned char windows1250Byte(std::uint32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  // Characters below 0x80 have returned already, so the table's 0 entries match nothing here.
  // U+20AC sits at index 0 and gives 0x80.
  for (int i = 0; i < 128; ++i)
    if (CP1250_UPPER[i] == character) return static_cast<unsigned char>(0x80 + i);
  return 0;
}

// The view must hold exactly one character and not be empty: the length comes from its size, not
// from the lead byte. E2 82 AC keeps 2 from the lead, then takes in 0x02 and 0x2C, six bits each:
// 0x20AC.
std::uint32_t codePointOf(std::string_view character) {
  const std::size_t length = character.size();
  const auto lead = static_cast<unsigned char>(character[0]);
  if (length == 1) return lead;
  std::uint32_t value = length == 2   ? (lead & 0x1Fu)
                        : length == 3 ? (lead & 0x0Fu)
                                      : (lead & 0x07u);
  for (std::size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3Fu);
  return value;
}

// Picks the shortest form that holds the value. U+0142 takes two bytes: 0x142 >> 6 is 5, giving
// C5, and the low six bits are 2, giving 82.
void appendUtf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Every line of every input passes here, nearly always ASCII: the bytes are OR-ed
// a word at a time with no branch per byte.
bool holdsNonAscii(std::string_view text) {
  const char* at = text.data();
  std::size_t left = text.size();
  std::uint64_t seen = 0;
  for (; left >= 32; at += 32, left -= 32) {
    std::uint64_t words[4];
    // Copied rather than read through a cast pointer, since the text may start at any address.
    std::memcpy(words, at, 32);
    seen |= words[0] | words[1] | words[2] | words[3];
  }
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    seen |= word;
  }
  for (; left > 0; ++at, --left) seen |= static_cast<unsigned char>(*at);
  // The mask picks the top bit of each of the eight bytes, so the byte order of the machine does
  // not matter.
  return (seen & 0x8080808080808080u) != 0;
}

std::size_t firstNonUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = characterLength(text.substr(at));
    // Length 0 marks a malformed character. The offset returned is that of its first byte, even
    // when a later byte is the one that does not fit.
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

std::size_t appendWindows1250(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::uint16_t character = windows1250Character(byte);
    // A 0 for a byte other than 0 means undefined; a NUL in the text passes through as itself.
    if (character == 0 && byte != 0) return i;
    appendUtf8(character, out);
  }
  return std::string_view::npos;
}

}  // namespace batch
