// The software sine, cosine and arctangent on the operands a reader checks first:
// signed zeros, the bound 2^63 where the x87 stops reducing, infinities, NaNs, and
// the extended pi and pi/2, whose results follow from pi66 by hand: pi rounded to
// 64 bits is 0xC90FDAA22168C235 * 2^-62 and pi66 is 0x3243F6A8885A308D3 * 2^-64, so
// the extended pi exceeds pi66 by exactly 2^-64 and the extended pi/2 exceeds
// pi66/2 by 2^-65.
#include <gtest/gtest.h>

#include <cstdint>

#include "numerics/soft_float.h"

namespace {

constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
constexpr SoftExtended PLUS_ZERO{0, 0};
constexpr SoftExtended MINUS_ZERO{0, 0x8000};
constexpr SoftExtended ONE{TOP, 0x3FFF};
constexpr SoftExtended TWO_POW_63{TOP, 0x3FFF + 63};
constexpr SoftExtended BELOW_TWO_POW_63{~std::uint64_t{0}, 0x3FFF + 62};
constexpr SoftExtended PLUS_INF{TOP, 0x7FFF};
constexpr SoftExtended MINUS_INF{TOP, 0xFFFF};
constexpr SoftExtended QUIET_NAN{0xC000000000000123u, 0x7FFF};
constexpr SoftExtended MINUS_QUIET_NAN{0xC000000000000123u, 0xFFFF};
constexpr SoftExtended SIGNALLING_NAN{0x8000000000000123u, 0x7FFF};
constexpr SoftExtended PI{0xC90FDAA22168C235u, 0x4000};
constexpr SoftExtended HALF_PI{0xC90FDAA22168C235u, 0x3FFF};
constexpr SoftExtended MINUS_HALF_PI{0xC90FDAA22168C235u, 0xBFFF};
constexpr SoftExtended QUARTER_PI{0xC90FDAA22168C235u, 0x3FFE};
constexpr SoftExtended SMALLEST_SUBNORMAL{1, 0};
constexpr SoftExtended MINUS_TWO_POW_MINUS_40{TOP, 0x8000 | (0x3FFF - 40)};
constexpr SoftExtended MINUS_TWO_POW_MINUS_64{TOP, 0x8000 | (0x3FFF - 64)};
constexpr SoftExtended MINUS_TWO_POW_MINUS_65{TOP, 0x8000 | (0x3FFF - 65)};

enum class Function { Sin, Cos, Arctan };

struct Case {
  const char* what;
  Function function;
  SoftExtended operand;
  SoftExtended result;
  unsigned flags;
};

const Case CASES[] = {
    {"sin(+0) = +0", Function::Sin, PLUS_ZERO, PLUS_ZERO, 0},
    {"sin(-0) = -0", Function::Sin, MINUS_ZERO, MINUS_ZERO, 0},
    {"cos(-0) = 1", Function::Cos, MINUS_ZERO, ONE, 0},
    {"arctan(+0) = +0", Function::Arctan, PLUS_ZERO, PLUS_ZERO, 0},
    {"arctan(-0) = -0", Function::Arctan, MINUS_ZERO, MINUS_ZERO, 0},
    {"a subnormal's sine is itself", Function::Sin, SMALLEST_SUBNORMAL, SMALLEST_SUBNORMAL, 0},
    {"a subnormal's arctangent is itself", Function::Arctan, SMALLEST_SUBNORMAL, SMALLEST_SUBNORMAL,
     0},
    {"a tiny sine is its argument", Function::Sin, MINUS_TWO_POW_MINUS_40, MINUS_TWO_POW_MINUS_40,
     0},
    {"a tiny cosine is 1", Function::Cos, MINUS_TWO_POW_MINUS_40, ONE, 0},
    {"sin(2^63) is +0, unreduced", Function::Sin, TWO_POW_63, PLUS_ZERO, 0},
    {"cos(2^63) is +0, unreduced", Function::Cos, TWO_POW_63, PLUS_ZERO, 0},
    {"sin(-2^63) is +0 too", Function::Sin, SoftExtended{TOP, 0x8000 | (0x3FFF + 63)}, PLUS_ZERO,
     0},
    {"sin(inf) is invalid", Function::Sin, PLUS_INF, SOFT_INDEFINITE, soft_flag::INVALID},
    {"cos(-inf) is invalid", Function::Cos, MINUS_INF, SOFT_INDEFINITE, soft_flag::INVALID},
    {"arctan(+inf) = pi/2", Function::Arctan, PLUS_INF, HALF_PI, 0},
    {"arctan(-inf) = -pi/2", Function::Arctan, MINUS_INF, MINUS_HALF_PI, 0},
    {"arctan(1) = pi/4", Function::Arctan, ONE, QUARTER_PI, 0},
    {"a quiet NaN passes through sin", Function::Sin, MINUS_QUIET_NAN, MINUS_QUIET_NAN, 0},
    {"a quiet NaN passes through cos", Function::Cos, QUIET_NAN, QUIET_NAN, 0},
    {"a quiet NaN passes through arctan", Function::Arctan, QUIET_NAN, QUIET_NAN, 0},
    {"a signalling NaN is made quiet, invalid (sin)", Function::Sin, SIGNALLING_NAN, QUIET_NAN,
     soft_flag::INVALID},
    {"a signalling NaN is made quiet, invalid (cos)", Function::Cos, SIGNALLING_NAN, QUIET_NAN,
     soft_flag::INVALID},
    {"a signalling NaN is made quiet, invalid (arctan)", Function::Arctan, SIGNALLING_NAN,
     QUIET_NAN, soft_flag::INVALID},
    {"sin(pi) = -(pi - pi66) = -2^-64", Function::Sin, PI, MINUS_TWO_POW_MINUS_64, 0},
    {"cos(pi/2) = -(pi/2 - pi66/2) = -2^-65", Function::Cos, HALF_PI, MINUS_TWO_POW_MINUS_65, 0},
    {"sin(pi/2) = cos(2^-65) = 1", Function::Sin, HALF_PI, ONE, 0},
    {"cos(pi) = -cos(2^-64) = -1", Function::Cos, PI, SoftExtended{TOP, 0xBFFF}, 0},
    // cos x = 1 - x^2/2 + x^4/24 - ..., and the midpoint below 1 is 1 - 2^-65: these
    // two lie within 2^-126 of it, beyond what the 128-bit path can decide.
    {"cos(2^-32) = 1 (2^-130/24 above the midpoint)", Function::Cos, SoftExtended{TOP, 0x3FFF - 32},
     ONE, 0},
    {"cos(2^-32 + 2^-95) = 1 - 2^-64 (about 2^-127 below the midpoint)", Function::Cos,
     SoftExtended{TOP | 1, 0x3FFF - 32}, SoftExtended{~std::uint64_t{0}, 0x3FFE}, 0},
};

SoftExtended apply(Function f, SoftExtended x, unsigned& flags) {
  switch (f) {
    case Function::Sin:
      return softSin(x, flags);
    case Function::Cos:
      return softCos(x, flags);
    case Function::Arctan:
      return softArctan(x, flags);
  }
  return {};
}

TEST(SoftTrigCases, EachGivesItsResultAndFlags) {
  for (const Case& c : CASES) {
    unsigned flags = 0;
    const SoftExtended got = apply(c.function, c.operand, flags);
    EXPECT_EQ(got.signExponent, c.result.signExponent) << c.what;
    EXPECT_EQ(got.significand, c.result.significand) << c.what;
    EXPECT_EQ(flags, c.flags) << c.what;
  }
}

// Flags accumulate: a call adds its own and clears none.
TEST(SoftTrigCases, FlagsAreAddedNotReplaced) {
  unsigned flags = soft_flag::OVERFLOW;
  softSin(PLUS_INF, flags);
  EXPECT_EQ(flags, soft_flag::OVERFLOW | soft_flag::INVALID);
  softCos(ONE, flags);
  softArctan(ONE, flags);
  EXPECT_EQ(flags, soft_flag::OVERFLOW | soft_flag::INVALID);
}

// Just below the bound the argument is reduced: the result is no longer 0.
TEST(SoftTrigCases, TheLargestReducedArgumentGivesANonZeroResult) {
  unsigned flags = 0;
  EXPECT_NE(softSin(BELOW_TWO_POW_63, flags), PLUS_ZERO);
  EXPECT_NE(softCos(BELOW_TWO_POW_63, flags), PLUS_ZERO);
  EXPECT_EQ(flags, 0u);
}

}  // namespace
