// Reading and writing numbers: the token grammar, the table-driven decimal scaling
// and the two-stage rounding of the digits.
#include "numerics/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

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

constexpr Extended INFINITE = extendedConstant(std::uint64_t{1} << 63, 16384 - 63);
constexpr Extended ZERO = extFromDouble(0.0);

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
  Extended value() const { return inExtended_ ? extended_ : extFromUint64(exact_); }

 private:
  // Out of line, so that the common path keeps the mantissa in registers.
  [[gnu::noinline]] void appendBeyond19(unsigned digit) {
    if (!inExtended_) {
      if (exact_ <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        exact_ = exact_ * 10 + digit;
        return;
      }
      extended_ = extFromUint64(exact_);
      inExtended_ = true;
    }
    extended_ = plainMul(extended_, extFromDouble(10.0));
    extended_ = plainAdd(extended_, extFromDouble(digit));
  }

  std::uint64_t exact_ = 0;
  int exactDigits_ = 0;
  Extended extended_{};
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
// 10^17 = 2^17 * 5^17 is exact as a double.
constexpr Extended TEN_POW_17 = extFromDouble(1e17);
constexpr std::int64_t TEN_POW_18 = 1'000'000'000'000'000'000;

int exponentField(const Extended& x) {
  return extSignExponent(x) & 0x7FFF;
}

bool signBit(const Extended& x) {
  return extSignExponent(x) & 0x8000;
}

// Told apart by their bits: a comparison with a signalling NaN would leave the
// invalid-operation flag behind for the next checked operation to find.
bool isNan(const Extended& x) {
  return exponentField(x) == 0x7FFF && (extSignificand(x) << 1) != 0;
}

// Rounds to an integer under the run's rounding mode (to nearest, ties to even), as
// the x87 integer store does. formDigits only passes values below 1.6e18, far inside
// the 64-bit range; a value outside it (or a NaN) traps here, at this site, as every
// checked store does.
std::int64_t roundToInteger(Extended x) {
  return storeInt64(x);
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

NumberText specialText(const Extended& x, int width) {
  const char* word = isNan(x) ? "Nan" : signBit(x) ? "-Inf" : "+Inf";
  const int length = static_cast<int>(std::strlen(word));
  NumberText text;
  TextWriter(text, length, width).put(word, length);
  return text;
}

// " d.ddddE+eeee": sign or blank, n digits, the exponent in exactly four digits.
NumberText exponentText(bool negative, Extended y, int exponent, int width) {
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

NumberText fixedText(bool negative, Extended y, int exponent, int width, int decimals) {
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

namespace number_text_detail {

TextToRealResult textToRealReference(const char* token, std::size_t length) {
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

  const Extended magnitude = scaleByPowerOfTen(mantissa.value(), exponent - fractionDigits);
  return {negative ? extNegate(magnitude) : magnitude, 0};
}

Extended scaleByPowerOfTen(Extended x, std::int64_t n) {
  if (extEqual(x, ZERO) || n == 0) return x;
  if (n >= SCALE_LIMIT) return INFINITE;
  if (n <= -SCALE_LIMIT) return ZERO;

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
    x = plainDiv(x, POWERS_OF_TEN_FINE[k % 32]);
    if (mid != 0) x = plainDiv(x, POWERS_OF_TEN_MID[mid - 1]);
    if (coarse != 0) x = plainDiv(x, POWERS_OF_TEN_COARSE[coarse - 1]);
  }
  return x;
}

DecimalScaled decimalScale(Extended x) {
  int total = 0;
  while (!extEqual(x, ZERO)) {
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

DigitString formDigits(Extended y, int count) {
  // First rounding: to a whole multiple of 10^-17 of y, ties to even.
  const Extended scaled = plainMul(y, TEN_POW_17);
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

NumberText realToTextReference(Extended x, int width, int decimals) {
  width = std::min(width, NUMBER_TEXT_MAX);
  if (exponentField(x) == 0x7FFF) return specialText(x, width);

  const bool negative = signBit(x);
  const Extended magnitude = negative ? extNegate(x) : x;
  if (decimals < 0) {
    const DecimalScaled scaled = decimalScale(magnitude);
    return exponentText(negative, scaled.y, scaled.exponent, width);
  }
  decimals = std::min(decimals, DECIMALS_MAX);
  // Below 10 the value is its own y: no scaling, no rounding before the digits.
  if (extLess(magnitude, extFromDouble(10.0)))
    return fixedText(negative, magnitude, 0, width, decimals);
  const DecimalScaled scaled = decimalScale(magnitude);
  if (scaled.exponent > FIXED_EXPONENT_MAX)
    return exponentText(negative, scaled.y, scaled.exponent, width);
  return fixedText(negative, scaled.y, scaled.exponent, width, decimals);
}

}  // namespace number_text_detail

// ---- Fast paths --------------------------------------------------------------
//
// Most numbers read and written are short: a handful of digits, a small exponent
// or none, a few decimals. For them the rules above reduce to one or two roundings
// that plain integer work and single x87 instructions reproduce exactly, without
// the general machinery (the mantissa kept for the error case, the three scaling
// tables, the digit string of the two-stage rounding). Each path accepts only inputs
// for which it performs the very same roundings, and hands everything else to the
// routines above; the differential tests hold the two against each other.

namespace {

// A mantissa of at most 19 digits is exact in 64 bits, and a scale of at most 31
// either way takes only the FINE entry: one product or one quotient, one rounding.
constexpr int FAST_READ_DIGITS_MAX = 19;
constexpr int FAST_READ_SCALE_MAX = 31;
// More exponent digits than this fall back: no scale this path accepts needs them,
// and the bound keeps the accumulated exponent far from overflow.
constexpr int FAST_READ_EXPONENT_DIGITS_MAX = 4;

[[gnu::always_inline]] inline bool readCommonNumber(const unsigned char* at, std::size_t length,
                                                    Extended& value) {
  const unsigned char* const end = at + length;
  if (at == end) return false;
  const bool negative = *at == '-';
  if (negative || *at == '+') ++at;
  // A lone sign is an error: the reference routine says where.
  if (at == end) return false;

  std::uint64_t mantissa = 0;
  const unsigned char* const integerStart = at;
  unsigned digit;
  // Wraps harmlessly when there are too many digits; the count below rejects those.
  while (at != end && (digit = static_cast<unsigned>(*at - '0')) < 10u) {
    mantissa = mantissa * 10 + digit;
    ++at;
  }
  int digitCount = static_cast<int>(at - integerStart);
  int fractionDigits = 0;
  if (at != end && *at == '.') {
    const unsigned char* const fractionStart = ++at;
    while (at != end && (digit = static_cast<unsigned>(*at - '0')) < 10u) {
      mantissa = mantissa * 10 + digit;
      ++at;
    }
    fractionDigits = static_cast<int>(at - fractionStart);
    digitCount += fractionDigits;
  }
  if (digitCount > FAST_READ_DIGITS_MAX) return false;

  int exponent = 0;
  if (at != end) {
    if (*at != 'e' && *at != 'E') return false;
    ++at;
    const bool exponentNegative = at != end && *at == '-';
    if (at != end && (exponentNegative || *at == '+')) ++at;
    const unsigned char* const exponentStart = at;
    unsigned magnitude = 0;
    while (at != end && (digit = static_cast<unsigned>(*at - '0')) < 10u) {
      magnitude = magnitude * 10 + digit;
      ++at;
    }
    // Not the end of the token (a stray character, or no exponent digits at all):
    // an error, located by the reference routine.
    if (at != end || at == exponentStart) return false;
    if (at - exponentStart > FAST_READ_EXPONENT_DIGITS_MAX) return false;
    exponent = exponentNegative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
  }

  // A zero mantissa stays zero at any scale, with the sign written.
  Extended magnitudeValue = ZERO;
  if (mantissa != 0) {
    const int scale = exponent - fractionDigits;
    if (scale > FAST_READ_SCALE_MAX || scale < -FAST_READ_SCALE_MAX) return false;
    magnitudeValue = extFromUint64(mantissa);
    // Neither can trap: the product stays below 10^50 and the quotient above 10^-31.
    if (scale > 0)
      magnitudeValue = plainMul(magnitudeValue, POWERS_OF_TEN_FINE[scale]);
    else if (scale < 0)
      magnitudeValue = plainDiv(magnitudeValue, POWERS_OF_TEN_FINE[-scale]);
  }
  value = negative ? extNegate(magnitudeValue) : magnitudeValue;
  return true;
}

// Fixed notation of at most this many digits after the lead of the digit string
// (the integer digits and the decimals, less a leading 1 of a scaled value of 10 or
// more) keeps the second rounding inside the 18 digits of the first, where it is
// plain integer arithmetic; longer texts fall back.
constexpr int FAST_WRITE_DIGITS_MAX = 17;
// Below 2^60 the first scaling estimate is at most 17: FINE entries only.
constexpr int FAST_WRITE_EXPONENT_FIELD_END = 16383 + 60;
constexpr int EXPONENT_BIAS = 16383;

constexpr std::uint64_t POWERS_OF_TEN_EXACT[] = {1,
                                                 10,
                                                 100,
                                                 1'000,
                                                 10'000,
                                                 100'000,
                                                 1'000'000,
                                                 10'000'000,
                                                 100'000'000,
                                                 1'000'000'000,
                                                 10'000'000'000,
                                                 100'000'000'000,
                                                 1'000'000'000'000,
                                                 10'000'000'000'000,
                                                 100'000'000'000'000,
                                                 1'000'000'000'000'000,
                                                 10'000'000'000'000'000,
                                                 100'000'000'000'000'000,
                                                 1'000'000'000'000'000'000};

// The digit integers divided here stay below 2^61: at most 1.6 * 10^18 from the
// first rounding plus half a unit of 10^17.
constexpr int DIVIDEND_BITS = 61;

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 Unsigned128;

// n / 10^k for n < 2^61 as a multiplication by a rounded-up reciprocal: with
// l = ceil(log2 10^k) and m = ceil(2^(61 + l) / 10^k), m * 10^k lies in
// [2^(61 + l), 2^(61 + l) + 2^l], which makes floor(n * m / 2^(61 + l)) the exact
// quotient for every n below 2^61 (Granlund and Montgomery, division by invariant
// integers, theorem 4.2). m fits 63 bits; the shift keeps the high word only.
struct Reciprocal {
  std::uint64_t multiplier;
  int shift;  // applied to the high 64 bits of the product
};

constexpr Reciprocal reciprocalOf(int k) {
  const std::uint64_t divisor = POWERS_OF_TEN_EXACT[k];
  int l = 0;
  while ((std::uint64_t{1} << l) < divisor) ++l;
  const Unsigned128 numerator = Unsigned128{1} << (DIVIDEND_BITS + l);
  return {static_cast<std::uint64_t>((numerator + divisor - 1) / divisor), DIVIDEND_BITS + l - 64};
}

template <std::size_t... K>
constexpr auto reciprocalTable(std::index_sequence<K...>) {
  return std::array<Reciprocal, sizeof...(K)>{reciprocalOf(static_cast<int>(K) + 1)...};
}

// For 10^1 to 10^18: l is at least 4, so every shift of the high word is positive.
constexpr auto RECIPROCALS = reciprocalTable(std::make_index_sequence<18>());
static_assert(RECIPROCALS[0].shift > 0);

[[gnu::always_inline]] inline std::uint64_t divideByPowerOfTen(std::uint64_t n, int k) {
  if (k == 0) return n;
  const Reciprocal r = RECIPROCALS[static_cast<std::size_t>(k - 1)];
  return static_cast<std::uint64_t>((Unsigned128{n} * r.multiplier) >> 64) >> r.shift;
}
#else
[[gnu::always_inline]] inline std::uint64_t divideByPowerOfTen(std::uint64_t n, int k) {
  return n / POWERS_OF_TEN_EXACT[k];
}
#endif

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes `value` as exactly `count` digits, leading zeros included, ending just
// before `end`; two digits per step.
[[gnu::always_inline]] inline void writeDigits(char* end, std::uint64_t value, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, DIGIT_PAIRS + 2 * (value % 100), 2);
    value /= 100;
  }
  if (count != 0) *--end = static_cast<char>('0' + value % 10);
}

constexpr char SIXTEEN_BLANKS[] = "                ";

[[gnu::always_inline]] inline bool writeCommonNumber(Extended x, int width, int decimals,
                                                     NumberText& text) {
  if (decimals < 0 || decimals >= FAST_WRITE_DIGITS_MAX) return false;
  const std::uint16_t signAndExponent = extSignExponent(x);
  const int field = signAndExponent & 0x7FFF;
  // Also keeps out infinities and NaNs, whose exponent field is all ones.
  if (field >= FAST_WRITE_EXPONENT_FIELD_END) return false;
  const bool negative = signAndExponent & 0x8000;
  Extended y = negative ? extNegate(x) : x;

  // The scaling of decimalScale, entry by entry. Below 10 the value is its own y, as
  // in the reference; up to 16 the first estimate is 0 as well, so an estimate
  // taken from 2 on (a positive binary exponent) scales exactly what it would.
  int exponent = 0;
  if (field > EXPONENT_BIAS) {
    exponent = ((field - EXPONENT_BIAS) * 19728) >> 16;
    if (exponent != 0) {
      y = plainDiv(y, POWERS_OF_TEN_FINE[exponent]);
      // The estimate never overshoots and falls short by less than a factor of
      // 10.01, so y is now below 21: one more round, of estimate 1, exactly when
      // its binary exponent is 4 or more, and then y is below 3.
      if (!extLess(y, extFromDouble(16.0))) {
        y = plainDiv(y, POWERS_OF_TEN_FINE[1]);
        ++exponent;
      }
    }
  }
  const int count = exponent + 1 + decimals;
  if (count > FAST_WRITE_DIGITS_MAX) return false;

  // First rounding, the same instructions as formDigits: y * 10^17 in extended, then
  // to an integer, ties to even. t < 1.6 * 10^18, lead digit included.
  const std::int64_t t = roundToInteger(plainMul(y, TEN_POW_17));
  // Second rounding, half-up at the last kept digit: adding half a unit of it and
  // cutting is the digit-string carry of formDigits. The integer part and the
  // decimals come out of the same sum by two independent divisions.
  const int dropped = 18 - count;
  const std::uint64_t sum = static_cast<std::uint64_t>(t) + 5 * POWERS_OF_TEN_EXACT[dropped - 1];
  const std::uint64_t integerPart = divideByPowerOfTen(sum, dropped + decimals);
  const std::uint64_t scaledDecimals = divideByPowerOfTen(sum, dropped);
  // A lead 1 (a carry, or y at 10 or more) is one more integer digit.
  const int integerDigits =
      exponent + 1 + (integerPart >= POWERS_OF_TEN_EXACT[exponent + 1] ? 1 : 0);

  const int length = (negative ? 1 : 0) + integerDigits + (decimals > 0 ? decimals + 1 : 0);
  const int blanks = width > length ? width - length : 0;
  // The blanks go first; the number is then written over the end of the field.
  if (blanks <= 16)
    std::memcpy(text.text, SIXTEEN_BLANKS, 16);
  else
    std::memset(text.text, ' ', static_cast<std::size_t>(blanks));
  text.length = blanks + length;
  char* const textEnd = text.text + text.length;
  *textEnd = '\0';
  if (negative) text.text[blanks] = '-';
  if (decimals > 0) {
    writeDigits(textEnd, scaledDecimals, decimals);
    textEnd[-decimals - 1] = '.';
    writeDigits(textEnd - decimals - 1, integerPart, integerDigits);
  } else {
    writeDigits(textEnd, integerPart, integerDigits);
  }
  return true;
}

}  // namespace

namespace number_text_detail {

bool textToRealFast(const char* token, std::size_t length, Extended& value) {
  return readCommonNumber(reinterpret_cast<const unsigned char*>(token), length, value);
}

bool realToTextFast(Extended x, int width, int decimals, NumberText& text) {
  return writeCommonNumber(x, std::min(width, NUMBER_TEXT_MAX), decimals, text);
}

}  // namespace number_text_detail

TextToRealResult textToReal(const char* token, std::size_t length) {
  Extended value;
  if (readCommonNumber(reinterpret_cast<const unsigned char*>(token), length, value))
    return {value, 0};
  return number_text_detail::textToRealReference(token, length);
}

NumberText realToText(Extended x, int width, int decimals) {
  // One object returned on every path, built in the caller's place: copying the
  // whole text out would cost as much as forming it.
  NumberText text;
  if (!writeCommonNumber(x, std::min(width, NUMBER_TEXT_MAX), decimals, text))
    text = number_text_detail::realToTextReference(x, width, decimals);
  return text;
}
