#include "fast_path_inputs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>

#include "extended_bits.h"
#include "failures/failure.h"
#include "numerics/extended_arithmetic.h"
#include "numerics/number_text_detail.h"
#include "support/trap_flags.h"

using number_text_detail::realToTextFast;
using number_text_detail::realToTextReference;
using number_text_detail::textToRealFast;
using number_text_detail::textToRealReference;

namespace fast_path_inputs {

namespace {

__extension__ typedef unsigned __int128 Wide;

const char* const READ_FAMILIES_NAMED[READ_FAMILIES] = {
    "short decimals", "long mantissas",  "64-bit ties",   "batch numbers",
    "scale limits",   "zeros and signs", "grammar edges", "integer limits"};
const char* const WRITE_FAMILIES_NAMED[WRITE_FAMILIES] = {
    "batch numbers",          "random extended", "ties at the decimals",   "carries through nines",
    "powers of 10 and 2, 16", "largest taken",   "ties at the 18th digit", "zeros and subnormals"};

// A failure raised by the reference routine (the overflow of a far too large token):
// the comparison counts it as that routine's result.
struct Raised {
  bool overflow;
};

void throwRaised(const Exception& failure, CodeAddress) {
  throw Raised{std::string_view(failure.className()) == "EOverflow"};
}

void clearFlags() {
  clearExceptionFlags();
}

std::string bitsOf(Extended x) {
  return formatBits(x);
}

std::string printable(const Token& token) {
  std::string text = "\"";
  for (std::size_t i = 0; i < token.length; ++i) {
    const auto c = static_cast<unsigned char>(token.text[i]);
    if (c >= 32 && c < 127) {
      text += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text + "\"";
}

// Builds a token left to right.
class TokenBuilder {
 public:
  void put(char c) {
    if (token_.length < NUMBER_TOKEN_MAX) token_.text[token_.length++] = c;
  }
  void put(const char* text) {
    while (*text) put(*text++);
  }
  // The decimal digits of `value`, at least `minimumDigits` of them.
  void putInteger(std::uint64_t value, int minimumDigits = 1) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || count < minimumDigits);
    while (count > 0) put(digits[--count]);
  }
  // `digits` (most significant first) with a point before the last `fraction` of
  // them; no point when fraction is 0 unless `pointAnyway`.
  void putWithPoint(const char* digits, int count, int fraction, bool pointAnyway = false) {
    for (int i = 0; i < count; ++i) {
      if (i == count - fraction && (fraction > 0 || pointAnyway)) put('.');
      put(digits[i]);
    }
    if (fraction == 0 && pointAnyway) put('.');
  }
  Token& token() { return token_; }

 private:
  Token token_{{}, 0};
};

// 10^k exactly, k <= 19.
std::uint64_t powerOfTen(int k) {
  std::uint64_t p = 1;
  while (k-- > 0) p *= 10;
  return p;
}

Extended exactPowerOfTen(int k) {
  // The reference reading of "1e<k>" for small k is the table entry itself.
  char text[16];
  const int length = std::snprintf(text, sizeof text, "1e%d", k);
  return textToRealReference(text, static_cast<std::size_t>(length)).value;
}

}  // namespace

const char* readFamilyName(int family) {
  return READ_FAMILIES_NAMED[family];
}

const char* writeFamilyName(int family) {
  return WRITE_FAMILIES_NAMED[family];
}

namespace {

// The next extended value above a finite x >= 0 (larger magnitude), stepped on the
// encoding so that it is the engine's neighbour on every processor.
Extended stepUp(Extended x) {
  std::uint16_t field = extSignExponent(x) & 0x7FFF;
  std::uint64_t significand = extSignificand(x) + 1;
  if (significand == 0) {  // carried out of the significand: the next binade
    significand = std::uint64_t{1} << 63;
    ++field;
  } else if (field == 0 && significand == std::uint64_t{1} << 63) {
    field = 1;  // the largest subnormal's successor is the smallest normal
  }
  return extendedFromFields(field, significand);
}

// The next extended value below a finite x > 0.
Extended stepDown(Extended x) {
  std::uint16_t field = extSignExponent(x) & 0x7FFF;
  std::uint64_t significand = extSignificand(x);
  const std::uint64_t integerBit = std::uint64_t{1} << 63;
  if (significand == integerBit && field > 1) {
    significand = ~std::uint64_t{0};
    --field;
  } else if (significand == integerBit && field == 1) {
    significand = integerBit - 1;
    field = 0;
  } else {
    --significand;
  }
  return extendedFromFields(field, significand);
}

}  // namespace

Extended Generator::nearby(Extended x, int maxSteps) {
  const int steps =
      static_cast<int>(below(2 * static_cast<std::uint64_t>(maxSteps) + 1)) - maxSteps;
  // Toward +infinity or -infinity; from a zero of either sign, to the smallest
  // subnormal on the side of the step.
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) {
    if (extEqual(x, 0.0)) {
      x = extendedFromFields(steps < 0 ? 0x8000 : 0, 1);
      continue;
    }
    const bool awayFromZero = extSignBit(x) == (steps < 0);
    const Extended magnitude = extSignBit(x) ? extNegate(x) : x;
    const Extended stepped = awayFromZero ? stepUp(magnitude) : stepDown(magnitude);
    x = extSignBit(x) ? extNegate(stepped) : stepped;
  }
  return x;
}

Token Generator::token(int family) {
  TokenBuilder b;
  const auto putSign = [&] {
    switch (below(4)) {
      case 0:
        b.put('-');
        break;
      case 1:
        b.put('+');
        break;
      default:
        break;
    }
  };
  const auto putExponent = [&](long exponent) {
    b.put(below(2) ? 'e' : 'E');
    if (exponent < 0)
      b.put('-');
    else if (below(3) == 0)
      b.put('+');
    const int leadingZeros = below(8) == 0 ? static_cast<int>(below(5)) : 0;
    b.putInteger(static_cast<std::uint64_t>(exponent < 0 ? -exponent : exponent), 1 + leadingZeros);
  };
  char digits[32];
  const auto randomDigits = [&](int count) {
    for (int i = 0; i < count; ++i) digits[i] = static_cast<char>('0' + below(10));
  };

  switch (family) {
    case 0: {  // short decimals
      putSign();
      const int integerDigits = static_cast<int>(below(10));
      const int fraction = below(3) ? static_cast<int>(below(9)) : 0;
      randomDigits(integerDigits + fraction);
      b.putWithPoint(digits, integerDigits + fraction, fraction, fraction == 0 && below(8) == 0);
      if (below(3) == 0) putExponent(static_cast<long>(below(81)) - 40);
      break;
    }
    case 1: {  // long mantissas, on both sides of 19 digits
      putSign();
      const int count = 15 + static_cast<int>(below(8));
      if (below(4) == 0)
        std::memset(digits, '9', static_cast<std::size_t>(count));
      else
        randomDigits(count);
      if (below(4) == 0) digits[0] = '0';
      const int fraction = static_cast<int>(below(static_cast<std::uint64_t>(count) + 1));
      b.putWithPoint(digits, count, fraction);
      if (below(2)) putExponent(static_cast<long>(below(41)) - 20);
      break;
    }
    case 2: {  // m * 10^k exactly halfway between two 64-bit significands
      const int k = 1 + static_cast<int>(below(27));
      const Wide five = [&] {
        Wide p = 1;
        for (int i = 0; i < k; ++i) p *= 5;
        return p;
      }();
      const Wide low = ((Wide{1} << 64) + five - 1) / five;
      const Wide high = (Wide{1} << 65) / five;
      std::uint64_t m = static_cast<std::uint64_t>(low + random_() % (high - low + 1));
      m |= 1;  // odd: the product has 65 significant bits, the last one set
      m += below(8) == 0 ? below(3) - 1 : 0;
      if (below(8) == 0) b.put('-');
      // The point moved left by p digits and the exponent raised by as many.
      char text[24];
      const int count =
          std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(m));
      const int p = static_cast<int>(below(static_cast<std::uint64_t>(count) + 1));
      b.putWithPoint(text, count, p);
      putExponent(k + p);
      break;
    }
    case 3: {  // numbers of a batch: coordinates, angles, distances, standard errors
      if (below(8) == 0) b.put('-');
      switch (below(4)) {
        case 0:
          b.putInteger(below(10'000'000'001));
          b.put('.');
          b.putInteger(below(1000), 3);
          break;
        case 1:
          b.putInteger(below(400));
          b.put('.');
          b.putInteger(below(10'000), 4);
          break;
        case 2:
          b.putInteger(below(100'000));
          b.put('.');
          b.putInteger(below(1000), 3);
          break;
        default:
          b.putInteger(below(500));
          b.put('.');
          b.putInteger(below(10));
          break;
      }
      break;
    }
    case 4: {  // scales on both sides of the path's limit of 31
      putSign();
      const int count = 1 + static_cast<int>(below(19));
      randomDigits(count);
      if (digits[0] == '0') digits[0] = '1';
      static const int SCALES[] = {-34, -33, -32, -31, -30, -29, -1, 0, 1, 29, 30, 31, 32, 33, 34};
      const int scale = SCALES[below(std::size(SCALES))];
      const int fraction = static_cast<int>(below(static_cast<std::uint64_t>(count) + 1));
      b.putWithPoint(digits, count, fraction);
      putExponent(scale + fraction);
      break;
    }
    case 5: {  // zeros of both signs, at any scale, and the forms without digits
      static const char* const FORMS[] = {"0",    "0.", ".0", ".", "000000000000000000000000",
                                          "0.000"};
      putSign();
      if (below(6)) b.put(FORMS[below(std::size(FORMS))]);
      if (below(2)) putExponent(static_cast<long>(below(20001)) - 10000);
      if (b.token().length == 0) b.put('.');
      break;
    }
    case 6: {  // a valid token with one character broken, or cut short
      Token base = token(below(2) ? 0 : 3);
      static const char JUNK[] = "eE+-.0 x,\xff";
      const std::size_t at = below(base.length + 1);
      switch (below(3)) {
        case 0:  // replace
          if (at < base.length) base.text[at] = JUNK[below(sizeof JUNK)];
          break;
        case 1:  // insert
          if (base.length < NUMBER_TOKEN_MAX) {
            std::memmove(base.text + at + 1, base.text + at, base.length - at);
            base.text[at] = JUNK[below(sizeof JUNK)];
            ++base.length;
          }
          break;
        default:  // cut
          base.length = at;
          break;
      }
      return base;
    }
    default: {  // mantissas around 2^63, 2^64 and 10^19
      static const std::uint64_t CENTRES[] = {
          9'223'372'036'854'775'808ull, 18'446'744'073'709'551'615ull, 9'999'999'999'999'999'999ull,
          1'000'000'000'000'000'000ull};
      const std::uint64_t centre = CENTRES[below(std::size(CENTRES))];
      const std::uint64_t m = centre - below(4) + (centre == 18'446'744'073'709'551'615ull ? 0 : 2);
      putSign();
      b.putInteger(m);
      if (below(4) == 0) b.put('0');  // one digit more: 20 digits
      if (below(2)) putExponent(static_cast<long>(below(63)) - 31);
      break;
    }
  }
  return b.token();
}

WriteInput Generator::writeInput(int family) {
  const auto width = [&] {
    switch (below(16)) {
      case 0:
        return -static_cast<int>(below(5)) - 1;
      case 1:
        return 200 + static_cast<int>(below(100));
      case 2:
      case 3:
        return 20 + static_cast<int>(below(40));
      default:
        return static_cast<int>(below(21));
    }
  };
  const auto decimals = [&](int usual) {
    switch (below(16)) {
      case 0:
        return -1 - static_cast<int>(below(2));
      case 1:
        return static_cast<int>(below(21));
      default:
        return usual;
    }
  };
  const auto signed_ = [&](Extended x) { return below(4) == 0 ? extNegate(x) : x; };

  switch (family) {
    case 0: {  // numbers of a batch, as doubles
      static const struct {
        std::uint64_t range;
        int decimals;
      } KINDS[] = {{10'000'000'000, 3}, {4'000'000, 4}, {100'000'000, 3}, {5'000, 1}};
      const auto& kind = KINDS[below(std::size(KINDS))];
      const double value =
          static_cast<double>(below(kind.range)) / static_cast<double>(powerOfTen(kind.decimals));
      return {signed_(value), width(), decimals(kind.decimals)};
    }
    case 1: {  // any extended number the path might see, and somewhat beyond
      const std::uint64_t significand = random_() | 0x8000'0000'0000'0000ull;
      const auto exponentField = static_cast<std::uint16_t>(16383 - 70 + below(135));
      const Extended x = extendedFromFields(exponentField, significand);
      return {signed_(x), width(), decimals(static_cast<int>(below(17)))};
    }
    case 2: {  // halfway at the last decimal written: ...d5, and its neighbours
      const int d = static_cast<int>(below(7));
      const int integerDigits = static_cast<int>(below(11));
      const std::uint64_t n = below(powerOfTen(integerDigits + d)) * 10 + 5;
      Extended x = plainDiv(extFromUint64(n), exactPowerOfTen(d + 1));
      if (below(2)) x = storeDouble(x);  // as the dialogue's doubles
      return {signed_(nearby(x, 3)), width(), decimals(d)};
    }
    case 3: {  // nines up to the last decimal and beyond: the carry runs through them
      const int d = static_cast<int>(below(8));
      const int integerDigits = static_cast<int>(below(11));
      static const int LAST[] = {4, 5, 9};
      const std::uint64_t n = (powerOfTen(integerDigits + d) - 1) * 10 + LAST[below(3)];
      const Extended x = plainDiv(extFromUint64(n), exactPowerOfTen(d + 1));
      return {signed_(nearby(x, 4)), width(), decimals(d)};
    }
    case 4: {  // powers of ten (scaling estimates) and of two (binary exponents)
      Extended x;
      switch (below(3)) {
        case 0:
          x = exactPowerOfTen(static_cast<int>(below(29)) - 8);
          break;
        case 1:
          x = std::ldexp(1.0, static_cast<int>(below(85)) - 20);
          break;
        default:  // 16 * 10^k: where the scaled value needs one more round
          x = plainMul(16.0, exactPowerOfTen(static_cast<int>(below(18))));
          break;
      }
      return {signed_(nearby(x, 3)), width(), decimals(static_cast<int>(below(17)))};
    }
    case 5: {  // the largest values taken: 17 digits in all, and the first refused
      const int d = static_cast<int>(below(17));
      Extended x;
      switch (below(3)) {
        case 0:  // just below 10^(17 - d): 17 digits, rounding may carry to 18
          x = plainAdd(exactPowerOfTen(17 - d),
                       extNegate(plainDiv(extFromUint64(below(3)), exactPowerOfTen(d))));
          break;
        case 1:  // the binary limit of the path's scaling
          x = std::ldexp(1.0, 60);
          break;
        default:  // just above 10^(16 - d)
          x = exactPowerOfTen(16 - d);
          break;
      }
      return {signed_(nearby(x, 3)), width(), decimals(d)};
    }
    case 6: {  // y * 10^17 on a half, before the fistp rounds it to even
      Extended x;
      if (below(4) == 0) {
        // y = odd * 2^-18 with y * 10^17 = odd * 5^17 / 2 exact in 64 bits.
        x = std::ldexp(static_cast<double>(2 * below(12'089) + 1), -18);
      } else {
        // T + 1/2 for 10^17 <= T < 1.6 * 10^18, divided back: the product by 10^17
        // rounds to the half often enough, and the neighbours cover the rest.
        const std::uint64_t t = 100'000'000'000'000'000ull + below(1'500'000'000'000'000'000ull);
        x = plainDiv(plainAdd(extFromUint64(t), 0.5), exactPowerOfTen(17));
        x = nearby(x, 2);
        // Scaled up again: the path divides it back down with one rounding.
        if (below(2)) x = plainMul(x, exactPowerOfTen(static_cast<int>(below(9))));
      }
      return {signed_(x), width(), decimals(static_cast<int>(below(17)))};
    }
    default: {  // zeros, subnormals and the smallest normal numbers
      Extended x;
      switch (below(4)) {
        case 0:
          x = 0.0;
          break;
        case 1:  // 1 to 1000 times the smallest subnormal
          x = extendedFromFields(0, 1 + below(1000));
          break;
        case 2: {
          const std::uint64_t significand = random_() >> 1;  // no integer bit: subnormal
          x = extendedFromFields(0, significand);
          break;
        }
        default:  // around the smallest normal number
          x = nearby(extendedFromFields(1, std::uint64_t{1} << 63), 2);
          break;
      }
      return {below(2) ? extNegate(x) : x, width(), decimals(static_cast<int>(below(17)))};
    }
  }
}

bool compareRead(const Token& token, bool& tookFast, std::string& why) {
  clearFlags();
  Extended fastValue = 0.0;
  tookFast = textToRealFast(token.text, token.length, fastValue);
#if !defined(WCIECIE_ENGINE_SOFT)
  if (trapFlagsSet() != 0) {
    why = printable(token) + ": the fast path left a trap flag set";
    return false;
  }
#endif
  TextToRealResult reference{}, result{};
  bool referenceRaised = false, resultRaised = false;
  try {
    reference = textToRealReference(token.text, token.length);
  } catch (const Raised&) {
    referenceRaised = true;
  }
  try {
    result = textToReal(token.text, token.length);
  } catch (const Raised&) {
    resultRaised = true;
  }
  clearFlags();
  if (referenceRaised || resultRaised) {
    if (referenceRaised != resultRaised || tookFast) {
      why = printable(token) + ": raised a failure on one side only";
      return false;
    }
    return true;
  }
  if (!sameBits(result.value, reference.value) || result.errorPosition != reference.errorPosition) {
    why = printable(token) + ": textToReal gives " + bitsOf(result.value) + " at " +
          std::to_string(result.errorPosition) + ", the reference " + bitsOf(reference.value) +
          " at " + std::to_string(reference.errorPosition);
    return false;
  }
  if (tookFast && (reference.errorPosition != 0 || !sameBits(fastValue, reference.value))) {
    why = printable(token) + ": the fast path gives " + bitsOf(fastValue) + ", the reference " +
          bitsOf(reference.value) + " at " + std::to_string(reference.errorPosition);
    return false;
  }
  return true;
}

bool compareWrite(const WriteInput& input, bool& tookFast, std::string& why) {
  const auto describe = [&](const NumberText& got, const NumberText& expected) {
    return bitsOf(input.x) + " width " + std::to_string(input.width) + " decimals " +
           std::to_string(input.decimals) + ": \"" + got.text + "\" against the reference's \"" +
           expected.text + "\"";
  };
  const auto same = [](const NumberText& a, const NumberText& b) {
    return a.length == b.length && a.length >= 0 && a.length <= NUMBER_TEXT_MAX &&
           std::memcmp(a.text, b.text, static_cast<std::size_t>(a.length) + 1) == 0;
  };
  clearFlags();
  NumberText fastText;
  tookFast = realToTextFast(input.x, input.width, input.decimals, fastText);
#if !defined(WCIECIE_ENGINE_SOFT)
  if (trapFlagsSet() != 0) {
    why = bitsOf(input.x) + ": the fast path left a trap flag set";
    return false;
  }
#endif
  const NumberText reference = realToTextReference(input.x, input.width, input.decimals);
  const NumberText result = realToText(input.x, input.width, input.decimals);
  clearFlags();
  if (!same(result, reference)) {
    why = "realToText of " + describe(result, reference);
    return false;
  }
  if (tookFast && !same(fastText, reference)) {
    why = "the fast path for " + describe(fastText, reference);
    return false;
  }
  return true;
}

RunResult run(std::uint64_t countPerFamily, std::uint64_t seed, int reportLimit) {
  initNumericEnvironment();
  const FailureHandler previous = failureHandler();
  setFailureHandler(throwRaised);
  RunResult result;
  Generator generator(seed);
  int reported = 0;
  std::string why;
  const auto note = [&](Tally& tally, bool same, bool fast) {
    ++tally.inputs;
    if (fast) ++tally.fast;
    if (same) return;
    ++tally.mismatches;
    if (reported++ < reportLimit) result.firstDifferences += why + "\n";
  };
  for (std::uint64_t i = 0; i < countPerFamily; ++i) {
    for (int family = 0; family < READ_FAMILIES; ++family) {
      bool fast;
      const bool same = compareRead(generator.token(family), fast, why);
      note(result.read[family], same, fast);
    }
    for (int family = 0; family < WRITE_FAMILIES; ++family) {
      bool fast;
      const bool same = compareWrite(generator.writeInput(family), fast, why);
      note(result.write[family], same, fast);
    }
  }
  setFailureHandler(previous);
  return result;
}

}  // namespace fast_path_inputs
