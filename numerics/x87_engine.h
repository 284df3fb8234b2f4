// The x87 engine: extended arithmetic on the processor's own x87 unit, whose invalid
// operation, division by zero and overflow end the run exactly where a trapping x87
// would. Included through extended_arithmetic.h, which states the interface.
//
// How the traps are realised. The unit runs with every exception masked, and each
// operation that can raise one of the three is an inline-assembly statement that
// performs the instruction and reads the status word in the same statement. The
// compiler can neither move the operation away from its check nor fold it at
// compile time, and a store to double is checked in the very instruction pair that
// performs it (an unmasked x87 trap on a store would only surface at the next
// floating-point instruction, which may never come). When a check finds one of the
// three flags, the trap is raised at once, located at the checked instruction
// itself (see "How a check site keeps its identity" below).
//
// Operations that cannot raise one of the three (for instance the digit
// accumulation of the number reader, bounded far below the extended range) are the
// plain* operations: plain `long double` expressions, for which the compiler emits
// x87 instructions, rounded under the same control word.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "numerics/check_site.h"

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

// The engine's extended number is the x87's own.
using Extended = long double;

// Where a checked operation stands. Each operation here finds its own address (see
// check_site.h), so the caller's site is taken only to keep one interface with the
// software engine, which needs it; nothing of it reaches the code.
struct CheckSite {
  static constexpr CheckSite current() { return {}; }
};

// The value significand * 2^binaryExponent, for a significand with its top bit set
// that the format holds as it is: written as bits, so that no compiler rounds it.
constexpr Extended extendedConstant(std::uint64_t significand, int binaryExponent) {
  struct Bytes {
    unsigned char bytes[sizeof(long double)];
  };
  Bytes b{};
  const auto field = static_cast<std::uint16_t>(binaryExponent + 63 + 16383);
  for (int i = 0; i < 8; ++i) b.bytes[i] = static_cast<unsigned char>(significand >> (8 * i));
  b.bytes[8] = static_cast<unsigned char>(field);
  b.bytes[9] = static_cast<unsigned char>(field >> 8);
  return std::bit_cast<long double>(b);
}

// The sign and exponent field (sign in bit 15, biased exponent below), read from the
// stored value: two bytes, where a copy of the whole value would read it back wider
// than it was stored and stall.
[[gnu::always_inline]] inline std::uint16_t extSignExponent(const Extended& x) {
  std::uint16_t signAndExponent;
  __builtin_memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&x) + 8, 2);
  return signAndExponent;
}

// The 64-bit significand with its explicit integer bit.
[[gnu::always_inline]] inline std::uint64_t extSignificand(const Extended& x) {
  std::uint64_t significand;
  __builtin_memcpy(&significand, &x, 8);
  return significand;
}

// Exact loads: every double and every 64-bit integer is an extended number.
constexpr Extended extFromDouble(double d) {
  return d;
}
[[gnu::always_inline]] inline Extended extFromInt64(std::int64_t n) {
  return static_cast<long double>(n);
}
[[gnu::always_inline]] inline Extended extFromUint64(std::uint64_t n) {
  return static_cast<long double>(n);
}

// Unchecked operations, rounded like the checked ones below: for steps that cannot
// raise invalid operation, division by zero or overflow.
[[gnu::always_inline]] inline Extended plainAdd(Extended a, Extended b) {
  return a + b;
}
[[gnu::always_inline]] inline Extended plainMul(Extended a, Extended b) {
  return a * b;
}
[[gnu::always_inline]] inline Extended plainDiv(Extended a, Extended b) {
  return a / b;
}
// The sign changed (exact, never a trap).
[[gnu::always_inline]] inline Extended extNegate(Extended x) {
  return -x;
}
// Ordered comparisons of numbers that are not NaNs.
[[gnu::always_inline]] inline bool extLess(Extended a, Extended b) {
  return a < b;
}
[[gnu::always_inline]] inline bool extEqual(Extended a, Extended b) {
  return a == b;
}

// The control word the program runs under: invalid operation, division by zero and
// overflow unmasked; denormal, underflow and precision masked; 64-bit significand;
// round to nearest, ties to even; infinity control set.
inline constexpr std::uint16_t FPU_CONTROL_WORD = 0x1332;

// What is loaded in its place. The three unmasked exceptions are masked as well
// (bits 0, 2 and 3): they are detected by the checks described above, with the same
// kind and at the same operation. Bit 6 is reserved and reads back as 1 on current
// processors, so the word reads back as 0x137F.
inline constexpr std::uint16_t STATUS_TRAP_FLAGS = 0x000D;  // IE | ZE | OE
inline constexpr std::uint16_t LOADED_CONTROL_WORD = FPU_CONTROL_WORD | STATUS_TRAP_FLAGS;
inline constexpr std::uint16_t CONTROL_WORD_RESERVED_BIT = 0x0040;

// Empties the register stack, clears every exception flag and loads the word.
void initNumericEnvironment() noexcept;

// The control word in force now (for tests and diagnostics).
std::uint16_t currentControlWord() noexcept;

// Clears the exception flags, so that whatever unchecked code ran before (a library
// routine, say) cannot make the next check report a trap that is not its own.
inline void clearExceptionFlags() noexcept {
  asm volatile("fnclex");
}

namespace x87_detail {

inline constexpr std::uint16_t STATUS_INVALID = 0x0001;
inline constexpr std::uint16_t STATUS_ZERO_DIVIDE = 0x0004;
inline constexpr std::uint16_t STATUS_OVERFLOW = 0x0008;
inline constexpr std::uint16_t STATUS_C2 = 0x0400;

// Raised from a check that found a trap flag; `site` is the address of the checked
// instruction (see WCIECIE_CHECK_SITE below), which the failure report names.
[[noreturn, gnu::noinline, gnu::cold]] void raiseFloatTrap(std::uint16_t status,
                                                           std::uintptr_t site);

[[gnu::always_inline]] inline void check(std::uint16_t status, std::uintptr_t site) {
  if (status & STATUS_TRAP_FLAGS) [[unlikely]]
    raiseFloatTrap(status, site);
}

}  // namespace x87_detail

// a + b, a - b, a * b, a / b, each rounded once to the extended format.
[[gnu::always_inline]] inline long double extAdd(long double a, long double b, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("faddp\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(b), "u"(a)
               : "st(1)");
  x87_detail::check(status, site);
  return r;
}

[[gnu::always_inline]] inline long double extSub(long double a, long double b, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  // With the operand b on top, the assembler's fsubrp computes st(1) - st(0) = a - b.
  asm volatile(WCIECIE_CHECK_SITE("fsubrp\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(b), "u"(a)
               : "st(1)");
  x87_detail::check(status, site);
  return r;
}

[[gnu::always_inline]] inline long double extMul(long double a, long double b, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fmulp\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(b), "u"(a)
               : "st(1)");
  x87_detail::check(status, site);
  return r;
}

[[gnu::always_inline]] inline long double extDiv(long double a, long double b, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  // As with fsubrp: st(1) / st(0) = a / b.
  asm volatile(WCIECIE_CHECK_SITE("fdivrp\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(b), "u"(a)
               : "st(1)");
  x87_detail::check(status, site);
  return r;
}

// The x87 square root, correctly rounded to extended.
[[gnu::always_inline]] inline long double extSqrt(long double x, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fsqrt\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(x));
  x87_detail::check(status, site);
  return r;
}

// The x87 partial arctangent of (q, 1): arctan q in [-pi/2, pi/2].
[[gnu::always_inline]] inline long double extArctan(long double q, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fpatan\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(1.0L), "u"(q)
               : "st(1)");
  x87_detail::check(status, site);
  return r;
}

// The x87 sine and cosine. The instruction leaves an argument of magnitude 2^63 or
// more unreduced and says so in C2; the result is then +0. An infinite argument is
// an invalid operation.
[[gnu::always_inline]] inline long double extSin(long double x, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fsin\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(x));
  x87_detail::check(status, site);
  return (status & x87_detail::STATUS_C2) ? 0.0L : r;
}

[[gnu::always_inline]] inline long double extCos(long double x, CheckSite = {}) {
  long double r;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fcos\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : "=t"(r), "=a"(status), [site] "=r"(site)
               : "0"(x));
  x87_detail::check(status, site);
  return (status & x87_detail::STATUS_C2) ? 0.0L : r;
}

// Rounds an extended value to double as a store does: a finite value beyond the
// double range is an overflow here; infinities pass, tiny values become subnormal.
[[gnu::always_inline]] inline double storeDouble(long double x, CheckSite = {}) {
  double d;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fstpl %[d]\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : [d] "=m"(d), "=a"(status), [site] "=r"(site)
               : "t"(x)
               : "st");
  x87_detail::check(status, site);
  return d;
}

// Rounds to an integer under the run's rounding mode (to nearest, ties to even), as
// the x87 integer store does. A value outside the 64-bit range (or a NaN) would
// store the integer indefinite and set the invalid-operation flag, which a later,
// unrelated check would then report as its own; so the store is checked like every
// other operation that can raise the flag: such a value traps here, at this site.
[[gnu::always_inline]] inline std::int64_t storeInt64(long double x, CheckSite = {}) {
  std::int64_t result;
  std::uint16_t status;
  std::uintptr_t site;
  asm volatile(WCIECIE_CHECK_SITE("fistpll %[result]\n\tfnstsw %%ax") WCIECIE_CHECK_SITE_TAKE
               : [result] "=m"(result), "=a"(status), [site] "=r"(site)
               : "t"(x)
               : "st");
  x87_detail::check(status, site);
  return result;
}
