#include "app/batch/core/quoted_text.h"

namespace batch {

namespace {

bool isContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::size_t characterLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!isContinuation(byte(i))) return 0;
  return length;
}

namespace {

void appendEscapedByte(std::string& out, unsigned char c) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  out += "\\x";
  out += DIGITS[c >> 4];
  out += DIGITS[c & 0xF];
}

// Appends the escaped form of the characters of `text` that lie wholly within its
// first `limit` bytes; true when that was all of it.
bool appendEscaped(std::string& out, std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t length = characterLength(text.substr(at));
    const std::size_t unit = length == 0 ? 1 : length;
    if (at + unit > limit) return false;
    const auto lead = static_cast<unsigned char>(text[at]);
    const bool control = lead < 0x20 || lead == 0x7F;
    // U+0080 to U+009F are C2 80 to C2 9F.
    const bool c1Control =
        length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
    if (length == 0 || control || c1Control) {
      for (std::size_t i = 0; i < unit; ++i)
        appendEscapedByte(out, static_cast<unsigned char>(text[at + i]));
    } else {
      out.append(text, at, unit);
    }
    at += unit;
  }
  return true;
}

}  // namespace

std::string escapedText(std::string_view text) {
  std::string out;
  appendEscaped(out, text, text.size());
  return out;
}

std::string quotedField(std::string_view text) {
  std::string out;
  if (!appendEscaped(out, text, QUOTED_FIELD_MAX)) out += "...";
  return out;
}

}  // namespace batch
