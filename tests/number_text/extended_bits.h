// Helpers shared by the number text tests: extended values by their bits, and an
// in-memory character source and output with the interfaces readReal and
// writeReal work over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/host_extended.h"

struct ExtendedBits {
  std::uint16_t signAndExponent;
  std::uint64_t significand;
  bool operator==(const ExtendedBits&) const = default;
};

inline Extended fromBits(ExtendedBits bits) {
  return extendedFromFields(bits.signAndExponent, bits.significand);
}

inline ExtendedBits toBits(Extended x) {
  return {extSignExponent(x), extSignificand(x)};
}

// "SEEE:MMMMMMMMMMMMMMMM", as the reference vectors write an extended value.
inline std::string formatBits(Extended x) {
  const ExtendedBits bits = toBits(x);
  char text[32];
  std::snprintf(text, sizeof text, "%04X:%016llX", bits.signAndExponent,
                static_cast<unsigned long long>(bits.significand));
  return text;
}

inline Extended parseBits(const std::string& text) {
  const auto exponent = static_cast<std::uint16_t>(std::stoul(text.substr(0, 4), nullptr, 16));
  const std::uint64_t significand = std::stoull(text.substr(5), nullptr, 16);
  return fromBits({exponent, significand});
}

// Bytes from a string; end of input once they run out.
class StringSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}
  int readChar() {
    if (at_ == text_.size()) {
      lastWasEnd_ = true;
      return -1;
    }
    lastWasEnd_ = false;
    return static_cast<unsigned char>(text_[at_++]);
  }
  void unreadChar() {
    // Stepping back over end of input, or twice, is a caller's fault.
    if (lastWasEnd_ || at_ == 0 || stepped_ == at_) {
      misuse_ = true;
      return;
    }
    stepped_ = --at_;
  }
  std::string_view rest() const { return text_.substr(at_); }
  bool misused() const { return misuse_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t stepped_ = static_cast<std::size_t>(-1);
  bool lastWasEnd_ = false;
  bool misuse_ = false;
};

class StringOutput {
 public:
  void writeText(const char* bytes, std::size_t count) {
    text.append(bytes, count);
    ++calls;
  }
  std::string text;
  int calls = 0;
};
