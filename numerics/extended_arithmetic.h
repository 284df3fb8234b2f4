// The numeric environment: x87 extended arithmetic whose invalid operation,
// division by zero and overflow end the run exactly where a trapping x87 would.
//
// How the traps are realised. The unit runs with every exception masked, and each
// operation that can raise one of the three is an inline-assembly statement that
// performs the instruction and reads the status word in the same statement. The
// compiler can neither move the operation away from its check nor fold it at
// compile time, and a store to double is checked in the very instruction pair that
// performs it (an unmasked x87 trap on a store would only surface at the next
// floating-point instruction, which may never come). When a check finds one of the
// three flags, the trap is raised at once with the check site as its location.
//
// Operations that cannot raise one of the three (for instance the digit
// accumulation of the number reader, bounded far below the extended range) may be
// written as plain `long double` expressions: the compiler emits x87 instructions
// for them, rounded under the same control word.
#pragma once

#include <cstdint>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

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

// Raised from a check that found a trap flag. `siteLine` only keeps the slow paths
// of different check sites apart, so the compiler cannot merge them and every site
// keeps its own code location (the return address of this call).
[[noreturn, gnu::noinline, gnu::cold]] void raiseFloatTrap(std::uint16_t status, unsigned siteLine);

[[gnu::always_inline]] inline void check(std::uint16_t status, unsigned siteLine) {
  if (status & STATUS_TRAP_FLAGS) [[unlikely]]
    raiseFloatTrap(status, siteLine);
}

}  // namespace x87_detail

// a + b, a - b, a * b, a / b, each rounded once to the extended format.
[[gnu::always_inline]] inline long double extAdd(long double a, long double b,
                                                 unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("faddp\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(b), "u"(a) : "st(1)");
  x87_detail::check(status, siteLine);
  return r;
}

[[gnu::always_inline]] inline long double extSub(long double a, long double b,
                                                 unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  // With the operand b on top, the assembler's fsubrp computes st(1) - st(0) = a - b.
  asm volatile("fsubrp\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(b), "u"(a) : "st(1)");
  x87_detail::check(status, siteLine);
  return r;
}

[[gnu::always_inline]] inline long double extMul(long double a, long double b,
                                                 unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("fmulp\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(b), "u"(a) : "st(1)");
  x87_detail::check(status, siteLine);
  return r;
}

[[gnu::always_inline]] inline long double extDiv(long double a, long double b,
                                                 unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  // As with fsubrp: st(1) / st(0) = a / b.
  asm volatile("fdivrp\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(b), "u"(a) : "st(1)");
  x87_detail::check(status, siteLine);
  return r;
}

// The x87 square root, correctly rounded to extended.
[[gnu::always_inline]] inline long double extSqrt(long double x, unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("fsqrt\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(x));
  x87_detail::check(status, siteLine);
  return r;
}

// The x87 partial arctangent of (q, 1): arctan q in [-pi/2, pi/2].
[[gnu::always_inline]] inline long double extArctan(long double q, unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("fpatan\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(1.0L), "u"(q) : "st(1)");
  x87_detail::check(status, siteLine);
  return r;
}

// The x87 sine and cosine. The instruction leaves an argument of magnitude 2^63 or
// more unreduced and says so in C2; the result is then +0. An infinite argument is
// an invalid operation.
[[gnu::always_inline]] inline long double extSin(long double x, unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("fsin\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(x));
  x87_detail::check(status, siteLine);
  return (status & x87_detail::STATUS_C2) ? 0.0L : r;
}

[[gnu::always_inline]] inline long double extCos(long double x, unsigned siteLine = __builtin_LINE()) {
  long double r;
  std::uint16_t status;
  asm volatile("fcos\n\tfnstsw %%ax" : "=t"(r), "=a"(status) : "0"(x));
  x87_detail::check(status, siteLine);
  return (status & x87_detail::STATUS_C2) ? 0.0L : r;
}

// Rounds an extended value to double as a store does: a finite value beyond the
// double range is an overflow here; infinities pass, tiny values become subnormal.
[[gnu::always_inline]] inline double storeDouble(long double x, unsigned siteLine = __builtin_LINE()) {
  double d;
  std::uint16_t status;
  asm volatile("fstpl %0\n\tfnstsw %%ax" : "=m"(d), "=a"(status) : "t"(x) : "st");
  x87_detail::check(status, siteLine);
  return d;
}
