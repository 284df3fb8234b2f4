// The software engine: extended arithmetic computed with integer instructions
// (soft_float.h), so that every processor gives the x87's bits. Included through
// extended_arithmetic.h, which states the interface.
//
// A checked operation computes its result and the exceptions it raised; one of the
// three that end the run raises its trap at once. The trap names the operation's
// call site: each checked operation takes the caller's source location as a
// defaulted argument, and the address of that location's record, one of its own
// for every call in the source, is the location the report gives. Where a helper
// performs the operation for several callers, the helper's call is the site.
#pragma once

#include <bit>
#include <cstdint>

#include "numerics/soft_float.h"
#include "numerics/soft_float_fast.h"
#include "numerics/source_site.h"

using CheckSite = SourceSite;

class Extended {
 public:
  constexpr Extended() : bits_{0, 0} {}
  // Every double is an extended number: the load is exact, as the x87's is.
  constexpr Extended(double d) : bits_(exactFromDouble(d)) {}  // NOLINT: implicit, as on x87
  // A long double is not the engine's number (a 128-bit quad on some processors):
  // no silent conversion through double.
  Extended(long double) = delete;

  static constexpr Extended fromBits(SoftExtended bits) {
    Extended x;
    x.bits_ = bits;
    return x;
  }
  constexpr SoftExtended bits() const { return bits_; }

 private:
  static constexpr SoftExtended exactFromDouble(double d) {
    const auto b = __builtin_bit_cast(std::uint64_t, d);
    const auto sign = static_cast<std::uint16_t>((b >> 63) != 0 ? SOFT_SIGN : 0);
    const auto field = static_cast<int>((b >> 52) & 0x7FF);
    const std::uint64_t fraction = b & ((std::uint64_t{1} << 52) - 1);
    if (field == 0x7FF) {
      // An infinity, or a NaN made quiet as the load makes it.
      const std::uint64_t nan = fraction != 0 ? std::uint64_t{1} << 62 : 0;
      return {(std::uint64_t{1} << 63) | nan | (fraction << 11),
              static_cast<std::uint16_t>(sign | SOFT_EXPONENT_MAX)};
    }
    if (field == 0) {
      if (fraction == 0) return {0, sign};
      // A subnormal double is a normal extended number: fraction * 2^-1074.
      const int shift = std::countl_zero(fraction);
      return {fraction << shift, static_cast<std::uint16_t>(sign | (15372 - shift))};
    }
    return {(std::uint64_t{1} << 63) | (fraction << 11),
            static_cast<std::uint16_t>(sign | (field - 1023 + SOFT_EXPONENT_BIAS))};
  }

  SoftExtended bits_;
};

constexpr Extended extendedConstant(std::uint64_t significand, int binaryExponent) {
  return Extended::fromBits(
      {significand, static_cast<std::uint16_t>(binaryExponent + 63 + SOFT_EXPONENT_BIAS)});
}

inline std::uint16_t extSignExponent(const Extended& x) {
  return x.bits().signExponent;
}
inline std::uint64_t extSignificand(const Extended& x) {
  return x.bits().significand;
}

constexpr Extended extFromDouble(double d) {
  return Extended(d);
}
inline Extended extFromInt64(std::int64_t n) {
  return Extended::fromBits(softFromInt64(n));
}
inline Extended extFromUint64(std::uint64_t n) {
  return Extended::fromBits(softFromUint64(n));
}

// Nothing to set up: the engine has no state.
inline void initNumericEnvironment() noexcept {}
inline void clearExceptionFlags() noexcept {}

namespace soft_detail {

// Raised from a check that found a trap flag, located at the site's record.
[[noreturn, gnu::noinline, gnu::cold]] void raiseSoftTrap(unsigned flags, const CheckSite& site);

[[gnu::always_inline]] inline void check(unsigned flags, const CheckSite& site) {
  if (flags != 0) [[unlikely]]
    raiseSoftTrap(flags, site);
}

// An operation without an inline common case: the full routine on the operands'
// bits, its flags checked at the caller's site. The routine is a template argument,
// so that every operation calls its own directly. The operands come by reference:
// copies would only change how the compiler lays out the callers' code.
template <auto Full, typename... Operands>
[[gnu::always_inline]] inline auto checked(const CheckSite& site, const Operands&... operands) {
  unsigned flags = 0;
  const auto r = Full(operands..., flags);
  check(flags, site);
  return r;
}

// The inline common case first (soft_float_fast.h), which raises nothing; anything
// else through the full routine, checked.
template <typename T, typename Fast, typename Full>
[[gnu::always_inline]] inline T fastOrChecked(Fast fast, Full full, const CheckSite& site) {
  T r;
  if (fast(r)) [[likely]]
    return r;
  unsigned flags = 0;
  r = full(flags);
  check(flags, site);
  return r;
}

}  // namespace soft_detail

[[gnu::always_inline]] inline Extended extAdd(Extended a, Extended b,
                                              CheckSite site = CheckSite::current()) {
  const SoftExtended r = soft_detail::fastOrChecked<SoftExtended>(
      [&](SoftExtended& out) {
        return soft_fast::add(a.bits(), b.bits(), soft_detail::signOf(b.bits()), out);
      },
      [&](unsigned& flags) { return softAdd(a.bits(), b.bits(), flags); }, site);
  return Extended::fromBits(r);
}

[[gnu::always_inline]] inline Extended extSub(Extended a, Extended b,
                                              CheckSite site = CheckSite::current()) {
  const SoftExtended r = soft_detail::fastOrChecked<SoftExtended>(
      [&](SoftExtended& out) {
        return soft_fast::add(a.bits(), b.bits(), soft_detail::signOf(b.bits()) ^ SOFT_SIGN, out);
      },
      [&](unsigned& flags) { return softSub(a.bits(), b.bits(), flags); }, site);
  return Extended::fromBits(r);
}

[[gnu::always_inline]] inline Extended extMul(Extended a, Extended b,
                                              CheckSite site = CheckSite::current()) {
  const SoftExtended r = soft_detail::fastOrChecked<SoftExtended>(
      [&](SoftExtended& out) { return soft_fast::mul(a.bits(), b.bits(), out); },
      [&](unsigned& flags) { return softMul(a.bits(), b.bits(), flags); }, site);
  return Extended::fromBits(r);
}

[[gnu::always_inline]] inline Extended extDiv(Extended a, Extended b,
                                              CheckSite site = CheckSite::current()) {
  return Extended::fromBits(soft_detail::checked<softDiv>(site, a.bits(), b.bits()));
}

[[gnu::always_inline]] inline Extended extSqrt(Extended x, CheckSite site = CheckSite::current()) {
  return Extended::fromBits(soft_detail::checked<softSqrt>(site, x.bits()));
}

[[gnu::always_inline]] inline Extended extArctan(Extended q,
                                                 CheckSite site = CheckSite::current()) {
  return Extended::fromBits(soft_detail::checked<softArctan>(site, q.bits()));
}

// An argument of magnitude 2^63 or more gives +0, as the x87 engine reads it.
[[gnu::always_inline]] inline Extended extSin(Extended x, CheckSite site = CheckSite::current()) {
  return Extended::fromBits(soft_detail::checked<softSin>(site, x.bits()));
}

[[gnu::always_inline]] inline Extended extCos(Extended x, CheckSite site = CheckSite::current()) {
  return Extended::fromBits(soft_detail::checked<softCos>(site, x.bits()));
}

[[gnu::always_inline]] inline double storeDouble(Extended x,
                                                 CheckSite site = CheckSite::current()) {
  const double r = soft_detail::fastOrChecked<double>(
      [&](double& out) { return soft_fast::toDouble(x.bits(), out); },
      [&](unsigned& flags) { return softToDouble(x.bits(), flags); }, site);
  return r;
}

[[gnu::always_inline]] inline std::int64_t storeInt64(Extended x,
                                                      CheckSite site = CheckSite::current()) {
  const std::int64_t r = soft_detail::fastOrChecked<std::int64_t>(
      [&](std::int64_t& out) { return soft_fast::toInt64(x.bits(), out); },
      [&](unsigned& flags) { return softToInt64(x.bits(), flags); }, site);
  return r;
}

// Unchecked, for steps that cannot trap: the flags are not looked at.
inline Extended plainAdd(Extended a, Extended b) {
  if (SoftExtended r; soft_fast::add(a.bits(), b.bits(), soft_detail::signOf(b.bits()), r))
    return Extended::fromBits(r);
  unsigned ignored = 0;
  return Extended::fromBits(softAdd(a.bits(), b.bits(), ignored));
}
inline Extended plainMul(Extended a, Extended b) {
  if (SoftExtended r; soft_fast::mul(a.bits(), b.bits(), r)) return Extended::fromBits(r);
  unsigned ignored = 0;
  return Extended::fromBits(softMul(a.bits(), b.bits(), ignored));
}
inline Extended plainDiv(Extended a, Extended b) {
  unsigned ignored = 0;
  return Extended::fromBits(softDiv(a.bits(), b.bits(), ignored));
}

inline Extended extNegate(Extended x) {
  const SoftExtended b = x.bits();
  return Extended::fromBits(
      {b.significand, static_cast<std::uint16_t>(b.signExponent ^ SOFT_SIGN)});
}

inline bool extLess(Extended a, Extended b) {
  return softCompare(a.bits(), b.bits()) == SoftOrder::Less;
}
inline bool extEqual(Extended a, Extended b) {
  return softCompare(a.bits(), b.bits()) == SoftOrder::Equal;
}
