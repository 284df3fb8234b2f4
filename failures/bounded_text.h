// Text built in a caller's fixed buffer, for failure messages and reports: they are
// made when memory or the stack may be short, so there is no heap and no stdio here.
#pragma once

#include <cstddef>
#include <cstdint>

// Appends to a caller's buffer of `capacity` bytes, terminator included. Whatever
// does not fit is dropped without a word: the text stops one short of the buffer's
// end, and the buffer always holds a terminated text (a capacity of 0 leaves the
// buffer untouched).
class BoundedText {
 public:
  BoundedText(char* buffer, std::size_t capacity) noexcept;
  template <std::size_t N>
  explicit BoundedText(char (&buffer)[N]) noexcept : BoundedText(buffer, N) {}

  BoundedText& put(char c) noexcept;
  // A NUL-terminated text.
  BoundedText& text(const char* s) noexcept;
  // Upper-case hexadecimal with at least `minDigits` digits (leading zeros added, at
  // most as many as the value's type has).
  BoundedText& hex(std::uintmax_t value, int minDigits) noexcept;
  // Signed decimal; every value has a magnitude, the most negative one too.
  BoundedText& decimal(std::int64_t value) noexcept;

  // Characters kept, terminator not counted.
  std::size_t length() const noexcept { return length_; }

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};
