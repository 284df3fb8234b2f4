// The same operations done by this machine's x87, for the differential test: each
// one loads the control word the engine assumes (64-bit precision, round to
// nearest, every exception masked), clears the flags, performs the one instruction
// and reads the status word, all in one asm statement so that nothing else can set
// or clear a flag in between. x86 only.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>

#include "numerics/soft_float.h"

namespace x87_reference {

inline constexpr std::uint16_t CONTROL_WORD = 0x137F;
inline constexpr unsigned KEPT_FLAGS =
    soft_flag::INVALID | soft_flag::ZERO_DIVIDE | soft_flag::OVERFLOW;

// The 10-byte memory image of an extended value, as fldt and fstpt use it.
struct alignas(16) Image {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

template <typename T>
struct Result {
  T value;
  unsigned flags;
};

inline Image image(SoftExtended x) {
  return {x.significand, x.signExponent};
}
inline SoftExtended soft(const Image& i) {
  return {i.significand, i.signExponent};
}

// a op b with a in st(1) and b in st(0); the reversed forms of sub and div compute
// st(1) op st(0) under the AT&T mnemonics.
#define X87_REFERENCE_BINARY(name, instruction)                                    \
  inline Result<SoftExtended> name(SoftExtended a, SoftExtended b) {               \
    Image x = image(a), y = image(b), r{};                                         \
    std::uint16_t status;                                                          \
    asm volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[x]\n\tfldt %[y]\n\t" instruction \
                 "\n\tfstpt %[r]\n\tfnstsw %[sw]"                                  \
                 : [r] "=m"(r), [sw] "=m"(status)                                  \
                 : [x] "m"(x), [y] "m"(y), [cw] "m"(CONTROL_WORD)                  \
                 : "st", "st(1)", "memory");                                       \
    return {soft(r), status & KEPT_FLAGS};                                         \
  }
X87_REFERENCE_BINARY(add, "faddp")
X87_REFERENCE_BINARY(sub, "fsubrp")
X87_REFERENCE_BINARY(mul, "fmulp")
X87_REFERENCE_BINARY(div, "fdivrp")
#undef X87_REFERENCE_BINARY

// One operand loaded, the instruction, the result stored as T.
#define X87_REFERENCE_UNARY(name, T, instructions)                                             \
  inline Result<T> name(SoftExtended a) {                                                      \
    Image x = image(a);                                                                        \
    T r{};                                                                                     \
    std::uint16_t status;                                                                      \
    asm volatile("fldcw %[cw]\n\tfnclex\n\tfldt %[x]\n\t" instructions " %[r]\n\tfnstsw %[sw]" \
                 : [r] "=m"(r), [sw] "=m"(status)                                              \
                 : [x] "m"(x), [cw] "m"(CONTROL_WORD)                                          \
                 : "st", "memory");                                                            \
    return {r, status & KEPT_FLAGS};                                                           \
  }
X87_REFERENCE_UNARY(sqrtImage, Image, "fsqrt\n\tfstpt")
X87_REFERENCE_UNARY(toDouble, double, "fstpl")
X87_REFERENCE_UNARY(toInt64, std::int64_t, "fistpll")
#undef X87_REFERENCE_UNARY

inline Result<SoftExtended> sqrt(SoftExtended a) {
  Result<Image> r = sqrtImage(a);
  return {soft(r.value), r.flags};
}

inline Result<SoftExtended> fromDouble(double d) {
  Image r{};
  std::uint16_t status;
  asm volatile("fldcw %[cw]\n\tfnclex\n\tfldl %[d]\n\tfstpt %[r]\n\tfnstsw %[sw]"
               : [r] "=m"(r), [sw] "=m"(status)
               : [d] "m"(d), [cw] "m"(CONTROL_WORD)
               : "st", "memory");
  return {soft(r), status & KEPT_FLAGS};
}

inline SoftExtended fromInt64(std::int64_t n) {
  Image r{};
  asm volatile("fildll %[n]\n\tfstpt %[r]" : [r] "=m"(r) : [n] "m"(n) : "st", "memory");
  return soft(r);
}

// fild reads signed integers only: a value of 2^63 or more is loaded as n - 2^64
// and 2^64 added, which is exact in the 64-bit significand.
inline SoftExtended fromUint64(std::uint64_t n) {
  Image r{};
  static const std::uint32_t TWO_TO_64 = 0x5F800000;  // 2^64 as a float
  auto signedN = static_cast<std::int64_t>(n);
  if (signedN >= 0) return fromInt64(signedN);
  asm volatile("fildll %[n]\n\tfadds %[big]\n\tfstpt %[r]"
               : [r] "=m"(r)
               : [n] "m"(signedN), [big] "m"(TWO_TO_64)
               : "st", "memory");
  return soft(r);
}

// fucomi sets the flags as an unsigned comparison would, and the parity flag for
// an unordered pair.
inline SoftOrder compare(SoftExtended a, SoftExtended b) {
  Image x = image(a), y = image(b);
  std::uint8_t below, equal, unordered;
  asm volatile(
      "fldt %[x]\n\tfldt %[y]\n\tfucomip %%st(1), %%st\n\tfstp %%st(0)\n\t"
      "setb %[below]\n\tsete %[equal]\n\tsetp %[unordered]"
      : [below] "=q"(below), [equal] "=q"(equal), [unordered] "=q"(unordered)
      : [x] "m"(x), [y] "m"(y)
      : "st", "st(1)", "cc", "memory");
  if (unordered) return SoftOrder::Unordered;
  if (equal) return SoftOrder::Equal;
  // st(0) = b compared with st(1) = a: "below" means b < a.
  return below ? SoftOrder::Greater : SoftOrder::Less;
}

}  // namespace x87_reference

#endif
