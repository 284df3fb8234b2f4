// Reading and writing numbers: the token grammar, the table-driven decimal scaling
// and the two-stage rounding of the digits.
#include "numerics/number_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>

#include "numerics/extended_arithmetic.h"
#include "numerics/number_text_detail.h"
#include "numerics/powers_of_ten.h"

using number_text_detail::decimalScale;
using number_text_detail::DecimalScaled;
using number_text_detail::DigitString;
using number_text_detail::formDigits;
using number_text_detail::scaleByPowerOfTen;

namespace {

static_assert(std::size(POWERS_OF_TEN_FINE) == 32 && std::size(POWERS_OF_TEN_MID) == 15 &&
              std::size(POWERS_OF_TEN_COARSE) == 9);

constexpr long double INFINITE = std::numeric_limits<long double>::infinity();

// ---- Reading ---------------------------------------------------------------

// Any exponent beyond this acts alike (the scale is already past +-SCALE_LIMIT even
// after subtracting the fraction digits of a 64-character token), so accumulating
// stops growing here and no exponent text can overflow the integer.
constexpr std::int64_t EXPONENT_SATURATION = 1'000'000'000;

bool isDigit(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10u;
}

// m = m * 10 + d with each step rounded to 64 significant bits. While m fits in 64
// bits both steps are exact, so an integer accumulates the leading digits (all of a
// typical entry) and is converted once; only longer mantissas pay for the two
// extended roundings per digit. Neither step can overflow: a token has at most 64
// digits.
class Mantissa {
 public:
  void append(unsigned digit) {
    // Any 19 digits fit 64 bits: no overflow test on the common path.
    if (exactDigits_ < 19) {
      exact_ = exact_ * 10 + digit;
      ++exactDigits_;
      return;
    }
    appendBeyond19(digit);
  }
  long double value() const { return inExtended_ ? extended_ : static_cast<long double>(exact_); }

 private:
  // Out of line, so that the common path keeps the mantissa in registers.
  [[gnu::noinline]] void appendBeyond19(unsigned digit) {
    if (!inExtended_) {
      if (exact_ <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        exact_ = exact_ * 10 + digit;
        return;
      }
      extended_ = static_cast<long double>(exact_);
      inExtended_ = true;
    }
    extended_ = extended_ * 10.0L;
    extended_ = extended_ + static_cast<long double>(digit);
  }

  std::uint64_t exact_ = 0;
  int exactDigits_ = 0;
  long double extended_ = 0.0L;
  bool inExtended_ = false;
};

struct Cursor {
  const unsigned char* text;
  std::size_t length;
  std::size_t at = 0;

  bool atEnd() const { return at == length; }
  unsigned char peek() const { return text[at]; }
  bool take(char c) {
    if (atEnd() || text[at] != static_cast<unsigned char>(c)) return false;
    ++at;
    return true;
  }
  // The 1-based position of the character that breaks the grammar, or one past the end.
  int errorPosition() const { return static_cast<int>(at) + 1; }
};

// Digits of the mantissa; returns how many were taken.
[[gnu::always_inline]] inline std::int64_t takeDigits(Cursor& cursor, Mantissa& mantissa) {
  std::int64_t count = 0;
  for (; !cursor.atEnd() && isDigit(cursor.peek()); ++cursor.at, ++count)
    mantissa.append(cursor.peek() - '0');
  return count;
}

// "E" or "e", an optional sign, one or more digits up to the end of the token.
// Returns false at the first character that does not fit.
bool takeExponent(Cursor& cursor, std::int64_t& exponent) {
  if (!cursor.take('E') && !cursor.take('e')) return false;
  const bool negative = cursor.take('-');
  if (!negative) cursor.take('+');
  if (cursor.atEnd()) return false;
  std::int64_t magnitude = 0;
  for (; !cursor.atEnd(); ++cursor.at) {
    if (!isDigit(cursor.peek())) return false;
    magnitude = std::min(magnitude * 10 + (cursor.peek() - '0'), EXPONENT_SATURATION);
  }
  exponent = negative ? -magnitude : magnitude;
  return true;
}

// ---- Writing ---------------------------------------------------------------

constexpr int EXPONENT_DIGITS_MIN = 2;
constexpr int EXPONENT_DIGITS_MAX = 18;
constexpr int EXPONENT_FORM_OVERHEAD = 8;  // sign, point, "E", exponent sign, 4 digits
constexpr long double TEN_POW_17 = 1e17L;
constexpr std::int64_t TEN_POW_18 = 1'000'000'000'000'000'000;

// Packed: the ten bytes of the format, then the padding of the in-memory long double
// (six bytes on x86-64, two on 32-bit x86, where no padding may follow the fields).
struct [[gnu::packed]] ExtendedParts {
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  unsigned char padding[sizeof(long double) - 10];
};
static_assert(sizeof(ExtendedParts) == sizeof(long double));

int exponentField(long double x) {
  return std::bit_cast<ExtendedParts>(x).signAndExponent & 0x7FFF;
}

bool signBit(long double x) {
  return std::bit_cast<ExtendedParts>(x).signAndExponent & 0x8000;
}

// Told apart by their bits: a comparison with a signalling NaN would leave the
// invalid-operation flag behind for the next checked operation to find.
bool isNan(long double x) {
  return exponentField(x) == 0x7FFF && (std::bit_cast<ExtendedParts>(x).significand << 1) != 0;
}

// Rounds to an integer under the run's rounding mode (to nearest, ties to even), as
// the x87 integer store does. formDigits only passes values below 1.6e18, far inside
// the 64-bit range; a value outside it (or a NaN) would store the integer indefinite
// and set the invalid-operation flag, which a later, unrelated check would then
// report as its own. So the store is checked like every other operation that can
// raise the flag: such a value traps here, at this site.
std::int64_t roundToInteger(long double x) {
  std::int64_t result;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fistpll %[result]\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : [result] "=m"(result), "=a"(status), [site] "=r"(site)
               : "t"(x)
               : "st");
  x87_detail::check(status, site);
  return result;
}

// Writes `value` as `count` decimal digits with leading zeros, ending just before `end`.
void writeDecimal(char* end, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Builds a number text right-aligned in a field: the caller knows the length of the
// number first, so the blanks go in front and the characters are appended after.
class TextWriter {
 public:
  TextWriter(NumberText& text, int numberLength, int width) : text_(text) {
    const int blanks = width > numberLength ? width - numberLength : 0;
    std::memset(text_.text, ' ', static_cast<std::size_t>(blanks));
    text_.length = blanks + numberLength;
    text_.text[text_.length] = '\0';
    next_ = text_.text + blanks;
  }
  void put(char c) { *next_++ = c; }
  void put(const char* characters, int count) {
    std::memcpy(next_, characters, static_cast<std::size_t>(count));
    next_ += count;
  }
  char* reserve(int count) { return next_ += count; }

 private:
  NumberText& text_;
  char* next_;
};

NumberText specialText(long double x, int width) {
  const char* word = isNan(x) ? "Nan" : signBit(x) ? "-Inf" : "+Inf";
  const int length = static_cast<int>(std::strlen(word));
  NumberText text;
  TextWriter(text, length, width).put(word, length);
  return text;
}

// " d.ddddE+eeee": sign or blank, n digits, the exponent in exactly four digits.
NumberText exponentText(bool negative, long double y, int exponent, int width) {
  const int digitCount =
      std::clamp(width - EXPONENT_FORM_OVERHEAD, EXPONENT_DIGITS_MIN, EXPONENT_DIGITS_MAX);
  const DigitString digits = formDigits(y, digitCount);
  // A lead "1" (a carry, or y at 10 or more) opens the digits and moves the exponent.
  const bool leadIsDigit = digits.digits[0] == '1';
  if (leadIsDigit) ++exponent;
  const char* first = digits.digits + (leadIsDigit ? 0 : 1);

  NumberText text;
  TextWriter writer(text, digitCount + EXPONENT_FORM_OVERHEAD, width);
  writer.put(negative ? '-' : ' ');
  writer.put(first[0]);
  writer.put('.');
  writer.put(first + 1, digitCount - 1);
  writer.put('E');
  writer.put(exponent < 0 ? '-' : '+');
  writeDecimal(writer.reserve(4), static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent),
               4);
  return text;
}

NumberText fixedText(bool negative, long double y, int exponent, int width, int decimals) {
  int integerDigits = exponent + 1;
  const DigitString digits = formDigits(y, integerDigits + decimals);
  const bool leadIsDigit = digits.digits[0] == '1';
  if (leadIsDigit) ++integerDigits;
  const char* first = digits.digits + (leadIsDigit ? 0 : 1);

  const int length = (negative ? 1 : 0) + integerDigits + (decimals > 0 ? decimals + 1 : 0);
  NumberText text;
  TextWriter writer(text, length, width);
  if (negative) writer.put('-');
  writer.put(first, integerDigits);
  if (decimals > 0) {
    writer.put('.');
    writer.put(first + integerDigits, decimals);
  }
  return text;
}

}  // namespace

TextToRealResult textToReal(const char* token, std::size_t length) {
  Cursor cursor{reinterpret_cast<const unsigned char*>(token), length};
  const bool negative = cursor.take('-');
  if (!negative) cursor.take('+');
  Mantissa mantissa;
  // Something must follow the sign, even if it is only a point or an exponent.
  if (cursor.atEnd()) return {mantissa.value(), cursor.errorPosition()};

  takeDigits(cursor, mantissa);
  std::int64_t fractionDigits = 0;
  if (cursor.take('.')) fractionDigits = takeDigits(cursor, mantissa);
  std::int64_t exponent = 0;
  if (!cursor.atEnd() && !takeExponent(cursor, exponent))
    return {mantissa.value(), cursor.errorPosition()};

  const long double magnitude = scaleByPowerOfTen(mantissa.value(), exponent - fractionDigits);
  return {negative ? -magnitude : magnitude, 0};
}

namespace number_text_detail {

long double scaleByPowerOfTen(long double x, std::int64_t n) {
  if (x == 0.0L || n == 0) return x;
  if (n >= SCALE_LIMIT) return INFINITE;
  if (n <= -SCALE_LIMIT) return 0.0L;

  const bool up = n > 0;
  const std::int64_t k = up ? n : -n;
  const std::int64_t mid = (k / 32) % 16;
  const std::int64_t coarse = k / 512;
  // Products can leave the extended range and must trap there; quotients only
  // shrink towards zero, gradually, and cannot trap.
  if (up) {
    x = extMul(x, POWERS_OF_TEN_FINE[k % 32]);
    if (mid != 0) x = extMul(x, POWERS_OF_TEN_MID[mid - 1]);
    if (coarse != 0) x = extMul(x, POWERS_OF_TEN_COARSE[coarse - 1]);
  } else {
    x = x / POWERS_OF_TEN_FINE[k % 32];
    if (mid != 0) x = x / POWERS_OF_TEN_MID[mid - 1];
    if (coarse != 0) x = x / POWERS_OF_TEN_COARSE[coarse - 1];
  }
  return x;
}

DecimalScaled decimalScale(long double x) {
  int total = 0;
  while (x != 0.0L) {
    // 19728 / 65536 stands for log10 2; the estimate never overshoots, so each round
    // brings x closer to [1, 16) and the loop ends after a few rounds.
    const std::int32_t binaryExponent = exponentField(x) - 16383;
    const std::int32_t estimate = (binaryExponent * 19728) >> 16;
    if (estimate == 0) break;
    total += estimate;
    x = scaleByPowerOfTen(x, -estimate);
  }
  return {x, total};
}

DigitString formDigits(long double y, int count) {
  // First rounding: to a whole multiple of 10^-17 of y, ties to even.
  const long double scaled = y * TEN_POW_17;
  std::int64_t t = roundToInteger(scaled);

  DigitString result;
  char* digits = result.digits;
  digits[0] = '0';
  if (t >= TEN_POW_18) {
    digits[0] = '1';
    t -= TEN_POW_18;
  }
  writeDecimal(digits + 19, static_cast<std::uint64_t>(t), 18);

  if (count >= 18) {
    // Nothing finer than 10^-17 of y survives the first rounding.
    std::memset(digits + 19, '0', static_cast<std::size_t>(count - 18));
  } else if (digits[count + 1] >= '5') {
    // Second rounding: half-up on the decimal string, carrying leftwards.
    int at = count;
    while (digits[at] == '9') digits[at--] = '0';
    ++digits[at];
  }
  result.length = count + 1;
  digits[result.length] = '\0';
  return result;
}

}  // namespace number_text_detail

NumberText realToText(long double x, int width, int decimals) {
  width = std::min(width, NUMBER_TEXT_MAX);
  if (exponentField(x) == 0x7FFF) return specialText(x, width);

  const bool negative = signBit(x);
  const long double magnitude = negative ? -x : x;
  if (decimals < 0) {
    const DecimalScaled scaled = decimalScale(magnitude);
    return exponentText(negative, scaled.y, scaled.exponent, width);
  }
  decimals = std::min(decimals, DECIMALS_MAX);
  // Below 10 the value is its own y: no scaling, no rounding before the digits.
  if (magnitude < 10.0L) return fixedText(negative, magnitude, 0, width, decimals);
  const DecimalScaled scaled = decimalScale(magnitude);
  if (scaled.exponent > FIXED_EXPONENT_MAX)
    return exponentText(negative, scaled.y, scaled.exponent, width);
  return fixedText(negative, scaled.y, scaled.exponent, width, decimals);
}
