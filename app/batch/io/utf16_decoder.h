// UTF-16 text, as a spreadsheet saves "Unicode text", turned into UTF-8 as it is
// read, so that everything after the line reader sees the same bytes whichever way
// the file was saved. The input comes in blocks of any size: a code unit, or a
// surrogate pair, may be split between two of them.
#pragma once

#include <cstddef>

namespace batch {

enum class ByteOrder { LittleEndian, BigEndian };

// The byte order a UTF-16 byte order mark at the start of `bytes` names; false
// when `bytes` does not start with one (FF FE little-endian, FE FF big-endian).
bool utf16ByteOrderMark(const char* bytes, std::size_t size, ByteOrder& order);

// The most UTF-8 bytes one decode() of `size` bytes writes: three for each code
// unit, and one character held back from the block before.
constexpr std::size_t maxDecodedBytes(std::size_t size) {
  return 3 * (size / 2 + 2);
}

class Utf16Decoder {
 public:
  explicit Utf16Decoder(ByteOrder order) : bigEndian_(order == ByteOrder::BigEndian) {}
  // Decodes `size` bytes into `out` (room for maxDecodedBytes(size)), returns the
  // bytes written. A byte or a high surrogate at the end of the block is kept for
  // the next one. A surrogate without its partner becomes U+FFFD.
  std::size_t decode(const char* in, std::size_t size, char* out);
  // The end of the input: an odd last byte, or a high surrogate still waiting for
  // its partner, becomes U+FFFD (room for 6 bytes).
  std::size_t finish(char* out);

 private:
  std::size_t unit(unsigned value, char* out);

  bool bigEndian_;
  int heldByte_ = -1;  // the first byte of a code unit, -1 when none
  unsigned high_ = 0;  // a high surrogate waiting for its low one, 0 when none
};

}  // namespace batch
