/*
 * Turns UTF-16 bytes into UTF-8 in three steps: decode() pairs bytes into code units, unit() joins
 * surrogate pairs, and putUtf8() writes the character. heldByte_ and high_ carry an unfinished
 * unit or pair from one decode() to the next, so blocks must come in input order, with finish()
 * after the last.
 */
#include "app/batch/io/utf16_decoder.h"

namespace batch {

namespace {

constexpr unsigned REPLACEMENT = 0xFFFD;

bool isHigh(unsigned u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(unsigned u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Does not check for surrogates; unit() replaces lone ones beforehand. For example, 0x105 takes
// two bytes, C4 85.
std::size_t putUtf8(unsigned c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

}  // namespace

// Leaves `order` untouched when there is no mark, and consumes nothing: a mark passed on to
// decode() comes out as EF BB BF.
bool utf16ByteOrderMark(const char* bytes, std::size_t size, ByteOrder& order) {
  if (size < 2) return false;
  const auto first = static_cast<unsigned char>(bytes[0]);
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (first == 0xFF && second == 0xFE) {
    order = ByteOrder::LittleEndian;
    return true;
  }
  if (first == 0xFE && second == 0xFF) {
    order = ByteOrder::BigEndian;
    return true;
  }
  return false;
}

std::size_t Utf16Decoder::unit(unsigned value, char* out) {
  std::size_t written = 0;
  if (high_) {
    if (isLow(value)) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const unsigned c = 0x10000 + ((high_ - 0xD800) << 10) + (value - 0xDC00);
      high_ = 0;
      return putUtf8(c, out);
    }
    // The waiting surrogate has no partner, but the new unit is still handled below; it may itself
    // be a high one. One call can thus write six bytes.
    high_ = 0;
    written = putUtf8(REPLACEMENT, out);
  }
  if (isHigh(value)) {
    high_ = value;
    return written;
  }
  return written + putUtf8(isLow(value) ? REPLACEMENT : value, out + written);
}

std::size_t Utf16Decoder::decode(const char* in, std::size_t size, char* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned byte = static_cast<unsigned char>(in[i]);
    if (heldByte_ < 0) {
      heldByte_ = static_cast<int>(byte);
      continue;
    }
    const unsigned held = static_cast<unsigned>(heldByte_);
    heldByte_ = -1;
    // The held byte came first, so it is the upper half in big-endian: 01 05 gives 0x0105, as 05
    // 01 does in little-endian.
    written += unit(bigEndian_ ? (held << 8) | byte : (byte << 8) | held, out + written);
  }
  return written;
}

std::size_t Utf16Decoder::finish(char* out) {
  std::size_t written = 0;
  // The surrogate came before the odd byte, so its replacement goes first.
  if (high_) written += putUtf8(REPLACEMENT, out);
  if (heldByte_ >= 0) written += putUtf8(REPLACEMENT, out + written);
  high_ = 0;
  heldByte_ = -1;
  return written;
}

}  // namespace batch
