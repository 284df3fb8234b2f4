// The tests' bridge between the host's long double and the engine's number.
//
// Test tables write their values as long double literals. With the x87 engine the
// two are one type. With the software engine on x86 the host's long double is the
// same 80-bit format and the bits are copied; on a processor whose long double is
// wider (a 128-bit quad, which holds every extended value exactly) the value is
// converted exactly, and one the extended format cannot hold is rounded to 64
// significant bits, to nearest with ties to even, as the x87's compiler rounds a
// literal (a decimal literal is rounded twice there, through the quad, which moves
// no value a test table holds).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numerics/extended_arithmetic.h"

#if !defined(WCIECIE_ENGINE_SOFT)

inline Extended fromHost(long double x) {
  return x;
}
inline long double toHost(Extended x) {
  return x;
}

#else

inline Extended fromHost(long double x) {
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    SoftExtended bits;
    std::memcpy(&bits.significand, &x, 8);
    std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
    return Extended::fromBits(bits);
  } else {
    const std::uint16_t sign = std::signbit(x) ? SOFT_SIGN : 0;
    if (std::isnan(x))
      return Extended::fromBits({0xC000000000000000u, std::uint16_t(sign | 0x7FFF)});
    if (std::isinf(x))
      return Extended::fromBits({0x8000000000000000u, std::uint16_t(sign | 0x7FFF)});
    if (x == 0) return Extended::fromBits({0, sign});
    const long double magnitude = std::fabs(x);
    int exponent = 0;
    (void)std::frexp(magnitude, &exponent);  // magnitude in [2^(exponent-1), 2^exponent)
    int field = exponent - 1 + SOFT_EXPONENT_BIAS;
    // The unit of the significand's last bit: of the binade for a normal number, the
    // smallest subnormal's below the normal range.
    const int unit = field >= 1 ? exponent - 64 : 1 - SOFT_EXPONENT_BIAS - 63;
    if (field < 1) field = 0;
    const long double scaled = std::ldexp(magnitude, -unit);  // exact: below 2^64
    const long double whole = std::floor(scaled);
    const long double rest = scaled - whole;
    auto significand = static_cast<std::uint64_t>(whole);
    // Rounded to nearest, ties to even, as a compiler rounds the literal for the x87.
    const std::uint64_t integerBit = std::uint64_t{1} << 63;
    if (rest > 0.5L || (rest == 0.5L && (significand & 1) != 0)) {
      ++significand;
      if (significand == 0) {  // carried into the next binade
        significand = integerBit;
        ++field;
      } else if (field == 0 && significand == integerBit) {
        field = 1;  // the largest subnormal rounded up to the smallest normal number
      }
    }
    if (field >= SOFT_EXPONENT_MAX) {
      significand = integerBit;
      field = SOFT_EXPONENT_MAX;
    }
    return Extended::fromBits({significand, static_cast<std::uint16_t>(sign | field)});
  }
}

inline long double toHost(Extended x) {
  const SoftExtended bits = x.bits();
  if constexpr (std::numeric_limits<long double>::digits == 64) {
    long double result = 0;
    std::memcpy(&result, &bits.significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + 8, &bits.signExponent, 2);
    return result;
  } else {
    const bool negative = bits.signExponent & SOFT_SIGN;
    const int field = bits.signExponent & 0x7FFF;
    long double magnitude;
    if (field == 0x7FFF)
      magnitude = (bits.significand << 1) != 0 ? std::numeric_limits<long double>::quiet_NaN()
                                               : std::numeric_limits<long double>::infinity();
    else
      magnitude = std::ldexp(static_cast<long double>(bits.significand),
                             (field == 0 ? 1 : field) - SOFT_EXPONENT_BIAS - 63);
    return negative ? -magnitude : magnitude;
  }
}

#endif

// A value by its two fields, sign and exponent above the 64-bit significand with
// its explicit integer bit: the same encoding on either engine.
inline Extended extendedFromFields(std::uint16_t signExponent, std::uint64_t significand) {
#if !defined(WCIECIE_ENGINE_SOFT)
  struct Layout {
    std::uint64_t significand;
    std::uint16_t signExponent;
    unsigned char padding[sizeof(long double) - 10];
  };
  return __builtin_bit_cast(long double, (Layout{significand, signExponent, {}}));
#else
  return Extended::fromBits({significand, signExponent});
#endif
}

// The same encoding, bit for bit: tells -0 from +0 and one NaN from another.
inline bool sameBits(Extended a, Extended b) {
  return extSignExponent(a) == extSignExponent(b) && extSignificand(a) == extSignificand(b);
}

// Neither an infinity nor a NaN.
inline bool extIsFinite(Extended x) {
  return (extSignExponent(x) & 0x7FFF) != 0x7FFF;
}

inline bool extSignBit(Extended x) {
  return (extSignExponent(x) & 0x8000) != 0;
}

// The format's limits, whatever the host's long double is: the largest finite
// number, the smallest normal one and the smallest subnormal one.
inline Extended extendedMax() {
  return extendedFromFields(0x7FFE, ~std::uint64_t{0});
}
inline Extended extendedMinNormal() {
  return extendedFromFields(1, std::uint64_t{1} << 63);
}
inline Extended extendedTrueMin() {
  return extendedFromFields(0, 1);
}
