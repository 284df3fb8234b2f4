// The arctangent of the software extended format, correctly rounded: what the
// x87's partial arctangent gives for the quotient q over 1.
#include "numerics/soft_float.h"
#include "numerics/soft_float_pack.h"
#include "numerics/soft_float_trig_paths.h"
#include "numerics/soft_float_trig_tables.h"
#include "numerics/soft_float_wide.h"

namespace {

using soft_wide::u128;
using soft_wide::Wide;

// 1/a for a in [1, 2): a 64-bit first guess from one integer division, then
// Newton's steps y = y (2 - a y), each doubling the correct bits; one step more
// than needed leaves only the truncations, a few units.
template <int N>
Wide<N> reciprocal(const Wide<N>& a) {
  const std::uint64_t top = a.w[N - 1];  // a * 2^63
  // 2^127 / top is 2^64 / a, in (2^63, 2^64]; one below keeps it in 64 bits.
  std::uint64_t ignored;
  const std::uint64_t guess = soft_detail::divide128By64(~u128{0} >> 1, top, ignored);
  Wide<N> y;
  y.w[N - 1] = guess >> 1;  // 1/a with one integer bit
  for (int bits = 62; bits < 64 * N + 64; bits *= 2) {
    // a y is near 1, so 2 - a y, which wraps past the format's top at 2, is read
    // correctly from the wrapped difference.
    const Wide<N> correction = soft_wide::sub(Wide<N>{}, soft_wide::mul(a, y));
    y = soft_wide::mul(y, correction);
  }
  return y;
}

constexpr SoftExtended HALF_PI_ROUNDED{0xC90FDAA22168C235u, SOFT_EXPONENT_BIAS};

// arctan(t) for 2^-32 <= t < 2^63 or so, of either form: t = significand *
// 2^(exponent-63). Error bound: the reduction t -> (t - c)/(1 + t c) to |u| <=
// 1/60 costs the reciprocal's few units and two products, the series 2 units per
// term, the table and pi/2 one unit each; the sum is within 2^7 units, and the
// normalisation of a result not below arctan(1/64) multiplies that by at most 2^6.
// The rounding test keeps a margin of 2^14 units.
template <int N>
[[gnu::noinline]] bool arctanKernel(std::uint64_t significand, int exponent, bool negative,
                                    bool last, SoftExtended& out) {
  constexpr std::uint64_t margin = 1u << 14;
  const auto& series = soft_wide::ATAN_SERIES<N>;
  const bool inverted = exponent > 0 || (exponent == 0 && significand != std::uint64_t{1} << 63);
  Wide<N> t;
  if (!inverted) {
    t = soft_wide::shiftLeft(soft_wide::fromInteger<N>(significand), exponent - 63 + 64 * N - 1);
  } else {
    // 1/t = (1/m) 2^-exponent with m = significand / 2^63 in [1, 2).
    const Wide<N> m = soft_wide::shiftLeft(soft_wide::fromInteger<N>(significand), 64 * N - 64);
    t = soft_wide::shiftRight(reciprocal(m), exponent);
  }
  // The breakpoint c = j/32 nearest to t, at most 31/32 so that 1 + t c < 2.
  std::uint64_t j = ((t.w[N - 1] >> 57) + 1) >> 1;
  if (j > soft_wide::ATAN_BREAKPOINTS - 1) j = soft_wide::ATAN_BREAKPOINTS - 1;
  if (j == 0 && !inverted) {
    // arctan(t) = t (1 - t^2/3 + ...), kept relative for small t.
    const Wide<N> z = soft_wide::mul(t, t);
    const Wide<N> sum = soft_wide::alternatingSeries(series.c, series.count, z);
    const int lead = soft_wide::leadingZeros(t);
    return soft_wide::roundToExtended(soft_wide::mul(soft_wide::shiftLeft(t, lead), sum), -lead,
                                      negative, margin, last, out);
  }
  Wide<N> value;
  if (j == 0) {
    const Wide<N> z = soft_wide::mul(t, t);
    value = soft_wide::mul(t, soft_wide::alternatingSeries(series.c, series.count, z));
  } else {
    const Wide<N> c = soft_wide::shiftLeft(soft_wide::fromInteger<N>(j), 64 * N - 6);
    const bool below = !soft_wide::notBelow(t, c);
    const Wide<N> difference = below ? soft_wide::sub(c, t) : soft_wide::sub(t, c);
    const Wide<N> denominator = soft_wide::add(soft_wide::one<N>(), soft_wide::mul(t, c));
    const Wide<N> u = soft_wide::mul(difference, reciprocal(denominator));
    const Wide<N> z = soft_wide::mul(u, u);
    const Wide<N> part = soft_wide::mul(u, soft_wide::alternatingSeries(series.c, series.count, z));
    Wide<N> base;
    if constexpr (N <= 4)
      base = soft_wide::ARCTAN_TABLE<N>.value[j];
    else
      base = soft_wide::arctanOfBreakpoint<N>(j);
    value = below ? soft_wide::sub(base, part) : soft_wide::add(base, part);
  }
  if (inverted) value = soft_wide::sub(soft_wide::HALF_PI<N>, value);
  return soft_wide::roundToExtended(value, 0, negative, margin, last, out);
}

// 1/a for a in [1, 2) in 128-bit integers: the 64-bit guess and one Newton step,
// within 2^-123.
u128 reciprocal128(u128 a) {
  const std::uint64_t top = static_cast<std::uint64_t>(a >> 64);
  std::uint64_t ignored;
  const u128 y = u128{soft_detail::divide128By64(~u128{0} >> 1, top, ignored)} << 63;
  return soft_wide::mul128(y, u128{0} - soft_wide::mul128(a, y));
}

// The common path, in 128-bit integers, the same reduction as arctanKernel with
// arctan(u)/u = 1 - z (1/3 - z Q(z)), z = u^2 <= 2^-11.8, and Q, whose terms the
// factor z^2 scales down, in 64-bit fractions. Error bound: Q within 2^-60 gives
// 2^-84 in arctan(u)/u and so 2^-90 in arctan(u); the reciprocals (2^-123) and the
// products (a few units of 2^-127) add little; the sum is within 2^-89 of a result
// not below arctan(1/64) > 2^-6, or for small t within 2^-83 relatively: under 2^45
// units of the normalised result. The rounding test keeps a margin of 2^48 units.
constexpr auto ATAN_INNER = soft_wide::fractions64<6>(soft_wide::ATAN_SERIES<2>, 2);
constexpr u128 ATAN_C1 = soft_wide::toU128(soft_wide::ATAN_SERIES<2>.c[1]);

u128 arctanOverU(u128 u) {
  using soft_wide::mul128;
  const u128 z = mul128(u, u);
  const std::uint64_t inner =
      soft_wide::alternatingSeries64(ATAN_INNER.c, soft_wide::fraction64(z));
  return soft_wide::ONE_128 - mul128(z, ATAN_C1 - soft_wide::mul128By64(z, inner));
}

bool arctanFast(std::uint64_t significand, int exponent, bool negative, SoftExtended& out) {
  using soft_wide::mul128;
  constexpr std::uint64_t margin = std::uint64_t{1} << 48;
  const bool inverted = exponent > 0 || (exponent == 0 && significand != std::uint64_t{1} << 63);
  u128 t;
  if (!inverted)
    t = u128{significand} << (exponent + 64);
  else
    t = exponent >= 128 ? 0 : reciprocal128(u128{significand} << 64) >> exponent;
  std::uint64_t j = static_cast<std::uint64_t>(((t >> 121) + 1) >> 1);
  if (j > soft_wide::ATAN_BREAKPOINTS - 1) j = soft_wide::ATAN_BREAKPOINTS - 1;
  if (j == 0 && !inverted) {
    const int lead = soft_wide::leadingZeros(soft_wide::fromU128(t));
    return soft_wide::roundToExtended128(mul128(t << lead, arctanOverU(t)), -lead, negative, margin,
                                         out);
  }
  u128 value;
  if (j == 0) {
    value = mul128(t, arctanOverU(t));
  } else {
    const u128 c = u128{j} << 122;
    const bool below = t < c;
    const u128 difference = below ? c - t : t - c;
    const u128 u = mul128(difference, reciprocal128(soft_wide::ONE_128 + mul128(t, c)));
    const u128 part = mul128(u, arctanOverU(u));
    const u128 base = soft_wide::toU128(soft_wide::ARCTAN_TABLE<2>.value[j]);
    value = below ? base - part : base + part;
  }
  if (inverted) value = soft_wide::toU128(soft_wide::HALF_PI<2>) - value;
  return soft_wide::roundToExtended128(value, 0, negative, margin, out);
}

}  // namespace

SoftExtended softArctanOnPath(SoftExtended q, unsigned& flags, SoftWidePath path) {
  const soft_wide::Unpacked u = soft_wide::unpack(q);
  if (u.exponentField == SOFT_EXPONENT_MAX) {
    if (soft_wide::isNaN(u)) return soft_wide::quietNaN(q, flags);
    SoftExtended r = HALF_PI_ROUNDED;
    if (u.negative) r.signExponent |= SOFT_SIGN;
    return r;
  }
  const int exponent = u.exponentField - SOFT_EXPONENT_BIAS;
  // Below 2^-32, q^3/3 is under half a unit of q (zeros and subnormals included).
  if (exponent < -32 || u.significand == 0) return q;
  SoftExtended out{};
  if (path == SoftWidePath::Only256) {
    arctanKernel<4>(u.significand, exponent, u.negative, true, out);
    return out;
  }
  if (path == SoftWidePath::Only512) {
    arctanKernel<8>(u.significand, exponent, u.negative, true, out);
    return out;
  }
  if (arctanFast(u.significand, exponent, u.negative, out)) return out;
  if (arctanKernel<4>(u.significand, exponent, u.negative, false, out)) return out;
  arctanKernel<8>(u.significand, exponent, u.negative, true, out);
  return out;
}

SoftExtended softArctan(SoftExtended q, unsigned& flags) {
  return softArctanOnPath(q, flags, SoftWidePath::Usual);
}
