#include "app/batch/core/distinct_figures.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace batch {

namespace {

// A decimal number >= 0 as its digits, the last `decimals` of them after the point.
struct Decimal {
  std::string digits;
  std::size_t decimals = 0;
};

// A natural number in limbs of nine decimal digits, the lowest first: the exact value
// of an extended number needs up to some 16500 digits, far beyond any machine word,
// and limbs of a power of ten turn into digits without a division.
constexpr std::uint32_t LIMB = 1000000000;
using Natural = std::vector<std::uint32_t>;

// n * factor, factor below 2^32: a limb times it plus the carry stays below 2^64.
void multiply(Natural& n, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::uint32_t& limb : n) {
    const std::uint64_t product = limb * factor + carry;
    limb = static_cast<std::uint32_t>(product % LIMB);
    carry = product / LIMB;
  }
  while (carry != 0) {
    n.push_back(static_cast<std::uint32_t>(carry % LIMB));
    carry /= LIMB;
  }
}

// n * base^count, in steps of the largest power of base that keeps `multiply` exact.
void multiplyByPower(Natural& n, std::uint64_t base, std::uint64_t step, int stepCount,
                     long count) {
  for (; count >= stepCount; count -= stepCount) multiply(n, step);
  std::uint64_t rest = 1;
  for (; count > 0; --count) rest *= base;
  multiply(n, rest);
}

std::string digitsOf(const Natural& n) {
  std::string text = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    text.append(9 - limb.size(), '0');
    text += limb;
  }
  return text;
}

// The exact value of `x` (finite, not negative): its significand times a power of
// two, written as significand * 5^k / 10^k for a negative power.
Decimal exactValue(Extended x) {
  const std::uint64_t significand = extSignificand(x);
  const int field = extSignExponent(x) & 0x7FFF;
  // The unit of the significand's last bit: 2^(field - bias - 63), a subnormal's
  // field of 0 counting as 1.
  const long power = static_cast<long>(std::max(field, 1)) - 16383 - 63;
  Natural n{static_cast<std::uint32_t>(significand % LIMB),
            static_cast<std::uint32_t>(significand / LIMB % LIMB),
            static_cast<std::uint32_t>(significand / LIMB / LIMB)};
  while (n.size() > 1 && n.back() == 0) n.pop_back();
  Decimal value;
  if (power >= 0) {
    multiplyByPower(n, 2, std::uint64_t{1} << 31, 31, power);
  } else {
    multiplyByPower(n, 5, 1220703125, 13, -power);  // 5^13
    value.decimals = static_cast<std::size_t>(-power);
  }
  value.digits = digitsOf(n);
  // At least one digit before the point.
  if (value.digits.size() <= value.decimals)
    value.digits.insert(0, value.decimals + 1 - value.digits.size(), '0');
  return value;
}

Decimal scaled(Decimal value, int scale) {
  const std::size_t shift = static_cast<std::size_t>(scale);
  if (value.decimals >= shift) {
    value.decimals -= shift;
  } else {
    value.digits.append(shift - value.decimals, '0');
    value.decimals = 0;
  }
  return value;
}

// Rounded half up to `decimals` decimals.
Decimal rounded(const Decimal& value, std::size_t decimals) {
  Decimal result = value;
  if (value.decimals <= decimals) {
    result.digits.append(decimals - value.decimals, '0');
    result.decimals = decimals;
    return result;
  }
  const std::size_t kept = value.digits.size() - (value.decimals - decimals);
  const bool up = value.digits[kept] >= '5';
  result.digits.resize(kept);
  result.decimals = decimals;
  if (up) {
    std::size_t i = kept;
    while (i > 0 && result.digits[i - 1] == '9') result.digits[--i] = '0';
    if (i == 0)
      result.digits.insert(result.digits.begin(), '1');
    else
      ++result.digits[i - 1];
  }
  return result;
}

std::string textOf(const Decimal& value) {
  std::string text = value.digits;
  const std::size_t whole = text.size() - value.decimals;
  std::size_t zeros = 0;
  while (zeros + 1 < whole && text[zeros] == '0') ++zeros;
  if (value.decimals > 0) text.insert(whole, 1, '.');
  return text.substr(zeros);
}

}  // namespace

std::string withoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

namespace {

// a > b, both with the same decimals.
bool greater(const Decimal& a, const Decimal& b) {
  const std::string aText = textOf(a), bText = textOf(b);
  if (aText.size() != bText.size()) return aText.size() > bText.size();
  return aText > bText;
}

}  // namespace

DistinctFigures distinctFigures(Extended value, Extended bound, int scale) {
  const Decimal exactValueText = scaled(exactValue(value), scale);
  const Decimal exactBound = scaled(exactValue(bound), scale);
  // Both are exact at the longer of their decimals, and the value is the larger: the
  // search ends there at the latest.
  const std::size_t last = std::max<std::size_t>({exactValueText.decimals, exactBound.decimals, 1});
  for (std::size_t decimals = 1;; ++decimals) {
    const Decimal v = rounded(exactValueText, decimals);
    const Decimal b = rounded(exactBound, decimals);
    if (greater(v, b) || decimals >= last) return {textOf(v), withoutTrailingZeros(textOf(b))};
  }
}

}  // namespace batch

namespace batch {

std::string nonzeroFigure(Extended value, int scale) {
  if (extEqual(value, extFromDouble(0.0))) return "0";
  return withoutTrailingZeros(distinctFigures(value, extFromDouble(0.0), scale).value);
}

}  // namespace batch
