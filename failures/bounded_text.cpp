#include "failures/bounded_text.h"

namespace {
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
}  // namespace

BoundedText::BoundedText(char* buffer, std::size_t capacity) noexcept
    : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

BoundedText& BoundedText::put(char c) noexcept {
  if (length_ + 1 < capacity_) {
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
  }
  return *this;
}

BoundedText& BoundedText::text(const char* s) noexcept {
  while (*s) put(*s++);
  return *this;
}

// Digits are found least significant first and put most significant first, so a
// number cut at the buffer's end keeps its leading digits.
BoundedText& BoundedText::hex(std::uintmax_t value, int minDigits) noexcept {
  char digits[2 * sizeof value];
  int n = 0;
  do {
    digits[n++] = HEX_DIGITS[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (n < minDigits && n < static_cast<int>(sizeof digits)) digits[n++] = '0';
  while (n > 0) put(digits[--n]);
  return *this;
}

BoundedText& BoundedText::decimal(std::int64_t value) noexcept {
  // The magnitude in unsigned arithmetic, where negating the most negative value is
  // defined.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    put('-');
    magnitude = 0 - magnitude;
  }
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (n > 0) put(digits[--n]);
  return *this;
}
