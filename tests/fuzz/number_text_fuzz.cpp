#include "number_text_fuzz.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/number_io.h"
#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text.h"
#include "numerics/number_text_detail.h"
#include "support/host_extended.h"
#include "support/trap_flags.h"

namespace {

struct CaughtFailure {
  bool overflow;
};

void throwCaughtFailure(const Exception& failure, CodeAddress) {
  throw CaughtFailure{std::string_view(failure.className()) == "EOverflow"};
}

void require(bool condition, const char* promise) {
  if (condition) return;
  std::fprintf(stderr, "number text fuzz: broken promise: %s\n", promise);
  std::abort();
}

class BytesSource {
 public:
  BytesSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int readChar() { return at_ < size_ ? data_[at_++] : -1; }
  void unreadChar() { --at_; }
  std::size_t position() const { return at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

class CountingOutput {
 public:
  void writeText(const char*, std::size_t count) { written += count; }
  std::size_t written = 0;
};

// textToReal takes a fast path for common tokens: whatever it returns or raises, the
// reference routine does too, and where the fast path alone takes a token, its value
// is the reference's for a token without error.
void compareReadingWithReference(const char* token, std::size_t length) {
  Extended fastValue = 0.0;
  const bool fast = number_text_detail::textToRealFast(token, length, fastValue);
  TextToRealResult reference{}, result{};
  bool referenceRaised = false, resultRaised = false;
  try {
    reference = number_text_detail::textToRealReference(token, length);
  } catch (const CaughtFailure&) {
    referenceRaised = true;
  }
  try {
    result = textToReal(token, length);
  } catch (const CaughtFailure&) {
    resultRaised = true;
  }
  require(referenceRaised == resultRaised, "textToReal raises where the reference does");
  require(!fast || !referenceRaised, "the fast path takes no token that raises");
  if (referenceRaised) return;
  require(
      sameBits(result.value, reference.value) && result.errorPosition == reference.errorPosition,
      "textToReal gives the reference's value and error position");
  require(!fast || (reference.errorPosition == 0 && sameBits(fastValue, reference.value)),
          "the fast path's value is the reference's");
}

void fuzzTextToReal(const std::uint8_t* data, std::size_t size) {
  const std::size_t length = size < NUMBER_TOKEN_MAX ? size : NUMBER_TOKEN_MAX;
  compareReadingWithReference(reinterpret_cast<const char*>(data), length);
  try {
    const TextToRealResult result = textToReal(reinterpret_cast<const char*>(data), length);
    require(result.errorPosition >= 0 && result.errorPosition <= static_cast<int>(length) + 1,
            "error position within the token or one past it");
    if (result.errorPosition != 0) {
      require(extIsFinite(result.value), "a failed token's value is finite");
      require(!extSignBit(result.value), "a failed token's value is unsigned");
      require(extLess(result.value, 1e64), "a failed token's value is below 10^64");
    }
  } catch (const CaughtFailure& failure) {
    require(failure.overflow, "the only failure of reading is the overflow trap");
  }
}

void fuzzReadReal(const std::uint8_t* data, std::size_t size) {
  BytesSource source(data, size);
  pendingIoError = 0;
  try {
    const Extended value = readReal(source);
    if (pendingIoError != 0) {
      require(pendingIoError == IO_INVALID_NUMBER, "a failed read leaves 106");
      require(extIsFinite(value), "a failed read gives a finite value");
    }
  } catch (const CaughtFailure& failure) {
    require(failure.overflow, "the only failure of reading is the overflow trap");
  }
  std::size_t skipped = 0;
  while (skipped < size && data[skipped] <= ' ') ++skipped;
  require(source.position() >= skipped || source.position() == size, "blanks are skipped");
  require(source.position() <= skipped + NUMBER_TOKEN_MAX, "a token is at most 64 characters");
  pendingIoError = 0;
}

// Only the encodings a double widens to, and the other canonical extended values:
// the explicit integer bit set exactly for normal numbers, infinities and NaNs.
Extended canonicalExtended(const std::uint8_t* bytes) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = significand << 8 | bytes[i];
  const auto signExponent = static_cast<std::uint16_t>(bytes[8] | bytes[9] << 8);
  const std::uint64_t integerBit = std::uint64_t{1} << 63;
  const bool normal = (signExponent & 0x7FFF) != 0;
  return extendedFromFields(signExponent,
                            normal ? significand | integerBit : significand & ~integerBit);
}

bool sameText(const NumberText& a, const NumberText& b) {
  return a.length == b.length && a.length >= 0 && a.length <= NUMBER_TEXT_MAX &&
         std::memcmp(a.text, b.text, static_cast<std::size_t>(a.length) + 1) == 0;
}

// realToText takes a fast path for ordinary magnitudes at few decimals: its text is
// the reference routine's, and so is the fast path's wherever it takes the value.
void compareWritingWithReference(Extended x, int width, int decimals) {
  NumberText fastText;
  const bool fast = number_text_detail::realToTextFast(x, width, decimals, fastText);
  const NumberText reference = number_text_detail::realToTextReference(x, width, decimals);
  require(sameText(realToText(x, width, decimals), reference),
          "realToText gives the reference's text");
  require(!fast || sameText(fastText, reference), "the fast path's text is the reference's");
}

void fuzzRealToText(const std::uint8_t* data, std::size_t size) {
  if (size < 12) return;
  const Extended x = canonicalExtended(data);
  const int width = static_cast<signed char>(data[10]) * 3;
  // An odd byte asks for the few decimals the fast path takes, an even one for any
  // count from -256 to 252.
  const int decimals =
      (data[11] & 1) ? (data[11] >> 1) % 20 : static_cast<signed char>(data[11]) * 2;
  compareWritingWithReference(x, width, decimals);
  try {
    const NumberText text = realToText(x, width, decimals);
    require(text.length > 0 && text.length <= NUMBER_TEXT_MAX, "a text of 1 to 255 characters");
    require(std::strlen(text.text) == static_cast<std::size_t>(text.length), "terminated text");
    require(width > NUMBER_TEXT_MAX || text.length >= width, "filled up to the width");
    for (int i = 0; i < text.length; ++i)
      require(std::strchr(" 0123456789.+-EInfNa", text.text[i]) != nullptr,
              "only number characters");
    CountingOutput output;
    writeReal(output, x, width, decimals);
    const std::size_t expected = width > text.length ? static_cast<std::size_t>(width)
                                                     : static_cast<std::size_t>(text.length);
    require(output.written == expected, "writeReal fills the whole field");
  } catch (const CaughtFailure&) {
    require(false, "writing a number never fails");
  }
}

}  // namespace

void prepareNumberTextFuzzing() {
  initNumericEnvironment();
  setFailureHandler(throwCaughtFailure);
}

void fuzzNumberText(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  switch (data[0] % 3) {
    case 0:
      fuzzTextToReal(data + 1, size - 1);
      break;
    case 1:
      fuzzReadReal(data + 1, size - 1);
      break;
    default:
      fuzzRealToText(data + 1, size - 1);
      break;
  }
#if !defined(WCIECIE_ENGINE_SOFT)
  // A flag left set would be found by the next checked operation of the program and
  // reported there, at the wrong place. A trap clears the flags it raised.
  require(trapFlagsSet() == 0, "no invalid-operation, zero-divide or overflow flag left set");
#endif
}
