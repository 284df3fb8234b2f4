// Wide fixed-point numbers for the software sine, cosine and arctangent, and the
// one rounding of their results to the extended format.
//
// A Wide<N> is N 64-bit limbs, least significant first, read as a fixed-point
// number with one integer bit: the value is the integer W times 2^-(64N-1), so it
// lies in [0, 2). Every operation truncates; the kernels count one unit in the last
// place (2^-(64N-1)) for each truncation when they state their error bounds.
//
// The same code runs at 128 bits (the common path) and at 256 and 512 bits (the
// path taken when a 128-bit result lies too close to a rounding midpoint), so
// every routine here is a template on N and usable at compile time, where the
// kernels' tables are made.
#pragma once

#include <bit>
#include <cstdint>

#include "numerics/soft_float.h"

namespace soft_wide {

// The compilers of every target (GNU and Clang) have 128-bit integers.
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

template <int N>
struct Wide {
  std::uint64_t w[N]{};
};

template <int N>
constexpr Wide<N> one() {
  Wide<N> r;
  r.w[N - 1] = std::uint64_t{1} << 63;
  return r;
}

template <int N>
constexpr bool isZero(const Wide<N>& a) {
  for (int i = 0; i < N; ++i)
    if (a.w[i] != 0) return false;
  return true;
}

// a >= b
template <int N>
constexpr bool notBelow(const Wide<N>& a, const Wide<N>& b) {
  for (int i = N - 1; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] > b.w[i];
  return true;
}

template <int N>
constexpr Wide<N> add(const Wide<N>& a, const Wide<N>& b) {
  Wide<N> r;
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const u128 s = u128{a.w[i]} + b.w[i] + carry;
    r.w[i] = static_cast<std::uint64_t>(s);
    carry = static_cast<std::uint64_t>(s >> 64);
  }
  return r;
}

// a - b, wrapping; the callers only subtract a smaller value.
template <int N>
constexpr Wide<N> sub(const Wide<N>& a, const Wide<N>& b) {
  Wide<N> r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < N; ++i) {
    const std::uint64_t d = a.w[i] - b.w[i];
    const std::uint64_t under = (a.w[i] < b.w[i]) ? 1 : 0;
    r.w[i] = d - borrow;
    borrow = under | ((d < borrow) ? 1 : 0);
  }
  return r;
}

// The product of two values, truncated: (A * B) >> (64N - 1).
template <int N>
constexpr Wide<N> mul(const Wide<N>& a, const Wide<N>& b) {
  std::uint64_t p[2 * N]{};
  for (int i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < N; ++j) {
      const u128 t = u128{a.w[i]} * b.w[j] + p[i + j] + carry;
      p[i + j] = static_cast<std::uint64_t>(t);
      carry = static_cast<std::uint64_t>(t >> 64);
    }
    p[i + N] = carry;
  }
  Wide<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = (p[i + N - 1] >> 63) | (p[i + N] << 1);
  return r;
}

// a * m for a small m; the caller keeps the product below 2.
template <int N>
constexpr Wide<N> mulSmall(const Wide<N>& a, std::uint64_t m) {
  Wide<N> r;
  std::uint64_t carry = 0;
  for (int i = 0; i < N; ++i) {
    const u128 t = u128{a.w[i]} * m + carry;
    r.w[i] = static_cast<std::uint64_t>(t);
    carry = static_cast<std::uint64_t>(t >> 64);
  }
  return r;
}

// a / d, truncated.
template <int N>
constexpr Wide<N> divSmall(const Wide<N>& a, std::uint64_t d) {
  Wide<N> r;
  u128 rest = 0;
  for (int i = N - 1; i >= 0; --i) {
    const u128 cur = (rest << 64) | a.w[i];
    r.w[i] = static_cast<std::uint64_t>(cur / d);
    rest = cur % d;
  }
  return r;
}

template <int N>
constexpr Wide<N> shiftLeft(const Wide<N>& a, int s) {
  Wide<N> r;
  const int limbs = s / 64;
  const int bits = s % 64;
  for (int i = N - 1; i >= limbs; --i) {
    std::uint64_t v = a.w[i - limbs] << bits;
    if (bits != 0 && i - limbs - 1 >= 0) v |= a.w[i - limbs - 1] >> (64 - bits);
    r.w[i] = v;
  }
  return r;
}

template <int N>
constexpr Wide<N> shiftRight(const Wide<N>& a, int s) {
  Wide<N> r;
  if (s >= 64 * N) return r;
  const int limbs = s / 64;
  const int bits = s % 64;
  for (int i = 0; i + limbs < N; ++i) {
    std::uint64_t v = a.w[i + limbs] >> bits;
    if (bits != 0 && i + limbs + 1 < N) v |= a.w[i + limbs + 1] << (64 - bits);
    r.w[i] = v;
  }
  return r;
}

template <int N>
constexpr int leadingZeros(const Wide<N>& a) {
  for (int i = N - 1; i >= 0; --i)
    if (a.w[i] != 0) return (N - 1 - i) * 64 + std::countl_zero(a.w[i]);
  return 64 * N;
}

// The integer v as the low limbs of a Wide (so read as v * 2^-(64N-1)).
template <int N>
constexpr Wide<N> fromInteger(u128 v) {
  Wide<N> r;
  r.w[0] = static_cast<std::uint64_t>(v);
  if constexpr (N > 1) r.w[1] = static_cast<std::uint64_t>(v >> 64);
  return r;
}

// The first N limbs of a wider value: truncation to fewer bits.
template <int N, int M>
constexpr Wide<N> truncateTo(const Wide<M>& a) {
  static_assert(M >= N);
  Wide<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = a.w[i + M - N];
  return r;
}

// Horner's scheme for c[0] - z*(c[1] - z*(c[2] - ...)), the alternating series
// of the kernels. Every partial sum stays positive because c[i] > z * c[i+1] for
// each table and range used, so the arithmetic stays unsigned. With z < 1 an error
// already in the sum shrinks at every step: the result is within 2 units per term
// of the exact polynomial of the tabled coefficients.
template <int N, int K>
constexpr Wide<N> alternatingSeries(const Wide<N> (&c)[K], int count, const Wide<N>& z) {
  Wide<N> acc = c[count - 1];
  for (int i = count - 2; i >= 0; --i) acc = sub(c[i], mul(z, acc));
  return acc;
}

// A coefficient table: the terms of a series while they are not below the last
// place of the format.
template <int N, int K>
struct Series {
  Wide<N> c[K]{};
  int count = 0;
};

// Rounds y * 2^exponent (y read as a value in [1, 2) once shifted so its top bit
// is set) to the extended format, to nearest with ties to even. The exact value is
// within `margin` units of y's last place; if that interval holds a rounding
// midpoint the result is not decided and the function returns false, unless
// `last` says no wider attempt follows. The results of the kernels are never
// subnormal, never overflow.
template <int N>
constexpr bool roundToExtended(Wide<N> y, int exponent, bool negative, std::uint64_t margin,
                               bool last, SoftExtended& out) {
  const int lead = leadingZeros(y);
  y = shiftLeft(y, lead);
  exponent -= lead;
  std::uint64_t significand = y.w[N - 1];
  // The bits below the significand, minus one half of its last place.
  Wide<N> rest = y;
  rest.w[N - 1] = 0;
  Wide<N> half;
  half.w[N - 2] = std::uint64_t{1} << 63;
  const bool above = notBelow(rest, half);
  const Wide<N> distance = above ? sub(rest, half) : sub(half, rest);
  bool near = true;
  for (int i = 1; i < N; ++i)
    if (distance.w[i] != 0) near = false;
  if (distance.w[0] > margin) near = false;
  if (near && !last) return false;
  const bool tie = isZero(distance);
  const bool up = tie ? (significand & 1) != 0 : above;
  if (up) {
    ++significand;
    if (significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  out.significand = significand;
  out.signExponent = static_cast<std::uint16_t>(
      (negative ? SOFT_SIGN : 0) | static_cast<unsigned>(exponent + SOFT_EXPONENT_BIAS));
  return true;
}

// The 128-bit common path works on plain 128-bit integers in the same format
// (one integer bit, 127 fraction bits), and on 64-bit fractions (64 fraction bits)
// for the small inner terms of its series, whose errors the powers of z scale down.
constexpr u128 toU128(const Wide<2>& a) {
  return (u128{a.w[1]} << 64) | a.w[0];
}

constexpr Wide<2> fromU128(u128 v) {
  Wide<2> r;
  r.w[0] = static_cast<std::uint64_t>(v);
  r.w[1] = static_cast<std::uint64_t>(v >> 64);
  return r;
}

inline constexpr u128 ONE_128 = u128{1} << 127;

// (a * b) >> 127, below the exact product by less than 2 units: the product of
// the two low halves, below one unit, is left out.
constexpr u128 mul128(u128 a, u128 b) {
  const std::uint64_t a1 = static_cast<std::uint64_t>(a >> 64), a0 = static_cast<std::uint64_t>(a);
  const std::uint64_t b1 = static_cast<std::uint64_t>(b >> 64), b0 = static_cast<std::uint64_t>(b);
  const u128 cross1 = u128{a1} * b0;
  const u128 cross2 = u128{a0} * b1;
  const u128 middle = u128{static_cast<std::uint64_t>(cross1)} +
                      static_cast<std::uint64_t>(cross2);  // bits 64 to 191
  const u128 high = u128{a1} * b1 + (cross1 >> 64) + (cross2 >> 64) + (middle >> 64);
  return (high << 1) | (static_cast<std::uint64_t>(middle) >> 63);
}

// a (127 fraction bits) times q (64 fraction bits), truncated to 127 fraction bits.
constexpr u128 mul128By64(u128 a, std::uint64_t q) {
  const u128 low = u128{static_cast<std::uint64_t>(a)} * q;
  const u128 high = u128{static_cast<std::uint64_t>(a >> 64)} * q;
  return high + (low >> 64);
}

// The 64-bit fraction of a (127 fraction bits, below 1).
constexpr std::uint64_t fraction64(u128 a) {
  return static_cast<std::uint64_t>(a >> 63);
}

// c[0] - z c[1] + z^2 c[2] - ... in 64-bit fractions, by pairs: with p_i =
// c[2i] - z c[2i+1] (positive, the coefficients falling faster than z), the sum is
// p_0 + z^2 (p_1 + z^2 (p_2 + ...)), whose chain of products is half as long as
// Horner's. Each product truncates by less than 2^-64, a few in all.
template <int K>
constexpr std::uint64_t alternatingSeries64(const std::uint64_t (&c)[K], std::uint64_t z) {
  const auto product = [](std::uint64_t a, std::uint64_t b) {
    return static_cast<std::uint64_t>((u128{a} * b) >> 64);
  };
  const std::uint64_t z2 = product(z, z);
  const auto pair = [&](int i) { return i + 1 < K ? c[i] - product(z, c[i + 1]) : c[i]; };
  int i = ((K - 1) / 2) * 2;
  std::uint64_t acc = pair(i);
  for (i -= 2; i >= 0; i -= 2) acc = pair(i) + product(z2, acc);
  return acc;
}

// roundToExtended for the 128-bit path, never the last attempt.
constexpr bool roundToExtended128(u128 y, int exponent, bool negative, std::uint64_t margin,
                                  SoftExtended& out) {
  const std::uint64_t high = static_cast<std::uint64_t>(y >> 64);
  const int lead =
      high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(y));
  y <<= lead;
  exponent -= lead;
  std::uint64_t significand = static_cast<std::uint64_t>(y >> 64);
  const std::uint64_t rest = static_cast<std::uint64_t>(y);
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  const std::uint64_t distance = rest >= half ? rest - half : half - rest;
  if (distance <= margin) return false;
  // Rounding up added without a branch: rest above or below one half is as good as
  // random.
  significand += static_cast<std::uint64_t>(rest > half);
  if (significand == 0) {
    significand = half;
    ++exponent;
  }
  out.significand = significand;
  out.signExponent = static_cast<std::uint16_t>(
      (negative ? SOFT_SIGN : 0) | static_cast<unsigned>(exponent + SOFT_EXPONENT_BIAS));
  return true;
}

// Terms first to first + K - 1 of a 128-bit table, as 64-bit fractions.
template <int K, int M>
constexpr auto fractions64(const Series<2, M>& s, int first) {
  struct Table {
    std::uint64_t c[K];
  } t{};
  for (int i = 0; i < K; ++i) t.c[i] = fraction64(toU128(s.c[first + i]));
  return t;
}

// An operand's parts.
struct Unpacked {
  bool negative;
  int exponentField;  // biased, 0 to 0x7FFF
  std::uint64_t significand;
};

constexpr Unpacked unpack(SoftExtended x) {
  return {(x.signExponent & SOFT_SIGN) != 0, x.signExponent & SOFT_EXPONENT_MAX, x.significand};
}

// A NaN operand gives itself made quiet; a signalling one is an invalid operation.
constexpr SoftExtended quietNaN(SoftExtended x, unsigned& flags) {
  constexpr std::uint64_t quietBit = std::uint64_t{1} << 62;
  if ((x.significand & quietBit) == 0) flags |= soft_flag::INVALID;
  return {x.significand | quietBit, x.signExponent};
}

constexpr bool isNaN(const Unpacked& u) {
  return u.exponentField == SOFT_EXPONENT_MAX && (u.significand << 1) != 0;
}

}  // namespace soft_wide
