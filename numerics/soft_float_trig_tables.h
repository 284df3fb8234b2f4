// The constants of the software sine, cosine and arctangent, made by the compiler
// from series whose every step is an addition or a multiplication or division by a
// small integer, so no digit is typed in by hand. Each is computed one limb wider
// than it is used and then truncated, so it is within one unit of the last place.
#pragma once

#include <cstdint>

#include "numerics/soft_float_wide.h"

namespace soft_wide {

// Room for the longest table, the 512-bit one of the arctangent.
inline constexpr int MAX_TERMS = 64;

// 1/(2n+1)! for the sine and 1/(2n)! for the cosine, while the term is not below
// the last place: with z <= (pi/4)^2 the first term left out and everything after
// it add less than one unit.
template <int N>
constexpr Series<N, MAX_TERMS> factorialSeries(bool odd) {
  Series<N, MAX_TERMS> s;
  Wide<N + 1> term = one<N + 1>();
  std::uint64_t n = odd ? 1 : 0;  // term = 1/n!
  while (true) {
    const Wide<N> t = truncateTo<N>(term);
    if (isZero(t)) break;
    s.c[s.count++] = t;
    term = divSmall(divSmall(term, n + 1), n + 2);
    n += 2;
  }
  return s;
}

// 1/(2n+1) for the arctangent of |u| <= 1/60 (z <= 2^-11.8): the terms stop once
// z^n/(2n+1) is below the last place.
template <int N>
constexpr Series<N, MAX_TERMS> reciprocalOddSeries() {
  Series<N, MAX_TERMS> s;
  const int count = (64 * N + 2) / 11 + 2;
  for (int n = 0; n < count; ++n) s.c[s.count++] = truncateTo<N>(divSmall(one<N + 1>(), 2 * n + 1));
  return s;
}

template <int N>
inline constexpr Series<N, MAX_TERMS> SIN_SERIES = factorialSeries<N>(true);
template <int N>
inline constexpr Series<N, MAX_TERMS> COS_SERIES = factorialSeries<N>(false);
template <int N>
inline constexpr Series<N, MAX_TERMS> ATAN_SERIES = reciprocalOddSeries<N>();

// arctan(1/p) = sum (-1)^n / ((2n+1) p^(2n+1)).
template <int M>
constexpr Wide<M> arctanOfReciprocal(std::uint64_t p) {
  Wide<M> power = divSmall(one<M>(), p);
  Wide<M> sum;
  for (std::uint64_t n = 0; !isZero(power); ++n) {
    const Wide<M> term = divSmall(power, 2 * n + 1);
    sum = (n % 2 == 0) ? add(sum, term) : sub(sum, term);
    power = divSmall(power, p * p);
  }
  return sum;
}

// pi/2 = 8 arctan(1/5) - 2 arctan(1/239).
template <int N>
constexpr Wide<N> halfPi() {
  return truncateTo<N>(
      sub(mulSmall(arctanOfReciprocal<N + 1>(5), 8), mulSmall(arctanOfReciprocal<N + 1>(239), 2)));
}

template <int N>
inline constexpr Wide<N> HALF_PI = halfPi<N>();

// The arctangent's breakpoints j/32, j = 0..31, and arctan(j/32) by Euler's series
// arctan(a) = a/(1+a^2) * sum_n prod_{i<=n} (2i/(2i+1)) * (a^2/(1+a^2))^n, whose
// ratio is below 1/2 here; with a = j/32 every factor is a ratio of small integers.
inline constexpr int ATAN_BREAKPOINTS = 32;

template <int N>
constexpr Wide<N> arctanOfBreakpoint(std::uint64_t j) {
  const std::uint64_t den = 1024 + j * j;
  Wide<N + 1> term = mulSmall(divSmall(one<N + 1>(), den), 32 * j);
  Wide<N + 1> sum;
  for (std::uint64_t n = 1; !isZero(term); ++n) {
    sum = add(sum, term);
    term = mulSmall(divSmall(term, (2 * n + 1) * den), 2 * n * j * j);
  }
  return truncateTo<N>(sum);
}

template <int N>
struct ArctanTable {
  Wide<N> value[ATAN_BREAKPOINTS]{};
};

// Tabled at 128 and 256 bits. The 512-bit path, the last resort that arguments
// practically never reach, computes its breakpoint when it needs it: its table
// would take more steps than a compiler allows one constant expression.
template <int N>
constexpr ArctanTable<N> arctanTable() {
  static_assert(N <= 4);
  ArctanTable<N> t;
  for (std::uint64_t j = 1; j < ATAN_BREAKPOINTS; ++j) t.value[j] = arctanOfBreakpoint<N>(j);
  return t;
}

template <int N>
inline constexpr ArctanTable<N> ARCTAN_TABLE = arctanTable<N>();

// sin(j/64) and cos(j/64) for j = 0..50, the breakpoints of the 128-bit path over
// [0, pi66/4], each from the 192-bit series and truncated, within one unit.
inline constexpr int SIN_COS_BREAKPOINTS = 51;

struct SinCosTable {
  u128 sine[SIN_COS_BREAKPOINTS]{};
  u128 cosine[SIN_COS_BREAKPOINTS]{};
};

constexpr SinCosTable sinCosTable() {
  SinCosTable t;
  const auto& sines = SIN_SERIES<3>;
  const auto& cosines = COS_SERIES<3>;
  for (int j = 0; j < SIN_COS_BREAKPOINTS; ++j) {
    const Wide<3> a = shiftLeft(fromInteger<3>(static_cast<u128>(j)), 64 * 3 - 1 - 6);
    const Wide<3> z = mul(a, a);
    t.sine[j] = toU128(truncateTo<2>(mul(a, alternatingSeries(sines.c, sines.count, z))));
    t.cosine[j] = toU128(truncateTo<2>(alternatingSeries(cosines.c, cosines.count, z)));
  }
  return t;
}

inline constexpr SinCosTable SIN_COS_TABLE = sinCosTable();

}  // namespace soft_wide
