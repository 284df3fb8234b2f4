// The tests' bridge between the host's long double and the engine's number.
//
// Test tables write their values as long double literals. With the x87 engine the
// two are one type. With the software engine on x86 the host's long double is the
// same 80-bit format and the bits are copied; on a processor whose long double is
// wider (a 128-bit quad, which holds every extended value exactly) the value is
// converted exactly, and one the extended format cannot hold is truncated to 64
// significant bits, which no test table needs.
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
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    int field = exponent - 1 + SOFT_EXPONENT_BIAS;
    if (field < 1) {  // an extended subnormal
      significand = 1 - field < 64 ? significand >> (1 - field) : 0;
      field = 0;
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
