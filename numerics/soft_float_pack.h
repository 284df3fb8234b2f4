// The pieces every software extended operation is made of: taking an operand
// apart, rounding an exact result once into the format, and choosing the NaN that
// an operation on NaNs returns. Internal to the soft_float library.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "numerics/soft_float.h"

namespace soft_detail {

// GCC and clang have 128-bit integers on every target we build for (x86-64,
// aarch64, wasm32); __extension__ keeps -Wpedantic quiet about them.
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

inline constexpr std::uint64_t INTEGER_BIT = 0x8000000000000000u;
inline constexpr std::uint64_t QUIET_BIT = 0x4000000000000000u;
inline constexpr std::uint64_t HALF = 0x8000000000000000u;  // one half of the last place
inline constexpr int EXPONENT_MASK = 0x7FFF;

constexpr int exponentOf(SoftExtended x) {
  return x.signExponent & EXPONENT_MASK;
}
constexpr std::uint16_t signOf(SoftExtended x) {
  return x.signExponent & SOFT_SIGN;
}
constexpr bool isNaN(SoftExtended x) {
  return exponentOf(x) == EXPONENT_MASK && (x.significand << 1) != 0;
}
constexpr bool isSignalling(SoftExtended x) {
  return isNaN(x) && !(x.significand & QUIET_BIT);
}
constexpr bool isInfinity(SoftExtended x) {
  return exponentOf(x) == EXPONENT_MASK && (x.significand << 1) == 0;
}
constexpr bool isZero(SoftExtended x) {
  return exponentOf(x) == 0 && x.significand == 0;
}

constexpr SoftExtended infinity(std::uint16_t sign) {
  return {INTEGER_BIT, static_cast<std::uint16_t>(sign | EXPONENT_MASK)};
}
constexpr SoftExtended zero(std::uint16_t sign) {
  return {0, sign};
}

// The exponent a finite operand's significand is scaled by: a subnormal is scaled
// as the smallest normal is, only without its integer bit.
constexpr int scaleOf(SoftExtended x) {
  int e = exponentOf(x);
  return e + (e == 0);
}

constexpr int leadingZeros(u128 v) {
  auto high = static_cast<std::uint64_t>(v >> 64);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(v));
}

// v shifted right by n, with every bit shifted out folded into bit 0, so that the
// rounding that follows still sees whether the dropped part was zero.
constexpr u128 shiftRightSticky(u128 v, int n) {
  if (n <= 0) return v;
  if (n >= 128) return v != 0;
  return (v >> n) | static_cast<u128>((v << (128 - n)) != 0);
}

// n / d and n % d, where the quotient fits 64 bits (n's high half is below d). The
// compiler knows only a general 128-by-128 division, a library call; x86-64 divides
// 128 by 64 bits in one instruction, which faults only on a quotient too wide.
inline std::uint64_t divide128By64(u128 n, std::uint64_t d, std::uint64_t& remainder) {
#if defined(__x86_64__)
  std::uint64_t quotient;
  asm("divq %[d]"
      : "=a"(quotient), "=d"(remainder)
      : "a"(static_cast<std::uint64_t>(n)), "d"(static_cast<std::uint64_t>(n >> 64)), [d] "rm"(d)
      : "cc");
  return quotient;
#else
  const auto quotient = static_cast<std::uint64_t>(n / d);
  remainder = static_cast<std::uint64_t>(n) - quotient * d;
  return quotient;
#endif
}

// Round to nearest, ties to even: whether the kept part goes up by one place.
// Combined with bitwise operators, not branched on: whether the dropped part is
// above one half is as good as random, and a mispredicted branch would cost more
// than the rest of the rounding.
constexpr bool roundsUp(std::uint64_t kept, std::uint64_t dropped) {
  return (dropped > HALF) | ((dropped == HALF) & static_cast<bool>(kept & 1));
}

// Beyond the normal exponents: an overflow (an infinity, with the flag), or a
// result below the smallest normal, shifted to the subnormal scale and rounded
// there, once. Rounding up may carry into the integer bit, which makes it the
// smallest normal.
[[gnu::cold, gnu::noinline]] inline SoftExtended roundPackOutside(std::uint16_t sign, int exponent,
                                                                  u128 r, unsigned& flags) {
  if (exponent > 0) {
    flags |= soft_flag::OVERFLOW;
    return infinity(sign);
  }
  r = shiftRightSticky(r, 1 - exponent);
  auto significand = static_cast<std::uint64_t>(r >> 64);
  significand += roundsUp(significand, static_cast<std::uint64_t>(r));
  return {significand, static_cast<std::uint16_t>(sign | (significand >> 63))};
}

// The exact value r * 2^(exponent - 16383 - 127), with r's top bit set, rounded
// once into the format when the result is a normal number: `exponent` is the biased
// exponent of r's top bit. Nothing when the result leaves the normal exponents,
// before the rounding or through its carry.
[[gnu::always_inline]] inline std::optional<SoftExtended> roundPackNormal(std::uint16_t sign,
                                                                          int exponent, u128 r) {
  if (static_cast<unsigned>(exponent - 1) >= EXPONENT_MASK - 1) [[unlikely]]
    return std::nullopt;
  auto significand = static_cast<std::uint64_t>(r >> 64);
  significand += roundsUp(significand, static_cast<std::uint64_t>(r));
  if (significand == 0) [[unlikely]] {  // all ones rounded up: the next binade
    significand = INTEGER_BIT;
    if (++exponent == EXPONENT_MASK) return std::nullopt;
  }
  return SoftExtended{significand, static_cast<std::uint16_t>(sign | exponent)};
}

// The same, rounded once into the format whatever the exponent: an overflow or a
// subnormal result beyond the normal ones (a carry past the largest exponent is an
// overflow there too).
inline SoftExtended roundPack(std::uint16_t sign, int exponent, u128 r, unsigned& flags) {
  if (const std::optional<SoftExtended> normal = roundPackNormal(sign, exponent, r)) [[likely]]
    return *normal;
  return roundPackOutside(sign, exponent, r, flags);
}

// The NaN an operation returns when an operand is a NaN, as this processor's x87
// chooses it (found by trying the pairings on the unit itself):
// - one operand a NaN: that NaN;
// - both NaNs: the one with the larger significand, compared as it stands, before
//   quieting. The quiet bit is the highest bit below the integer bit, so a quiet
//   NaN always beats a signalling one, whatever their payloads;
// - equal significands with different signs: the positive one.
// The operand order does not matter, and a subtraction does not change the sign of
// a NaN it returns. The result is always quiet; a signalling operand is invalid.
[[gnu::cold, gnu::noinline]] inline SoftExtended pickNaN(SoftExtended a, SoftExtended b,
                                                         unsigned& flags) {
  if (isSignalling(a) || isSignalling(b)) flags |= soft_flag::INVALID;
  SoftExtended chosen;
  if (!isNaN(b)) {
    chosen = a;
  } else if (!isNaN(a)) {
    chosen = b;
  } else if (a.significand != b.significand) {
    chosen = a.significand > b.significand ? a : b;
  } else {
    chosen = a;
    chosen.signExponent &= b.signExponent;
  }
  chosen.significand |= QUIET_BIT;
  return chosen;
}

}  // namespace soft_detail
