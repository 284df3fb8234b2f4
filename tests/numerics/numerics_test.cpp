// The numeric environment: each of the three traps at exactly the operation that a
// trapping x87 would stop at, and nothing for the conditions it lets pass.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "numerics/angle_constants.h"
#include "numerics/extended_arithmetic.h"
#include "support/failure_capture.h"
#include "support/host_extended.h"

namespace {

constexpr long double INF = std::numeric_limits<long double>::infinity();
constexpr long double TWO_POW_63 = 9223372036854775808.0L;

// Values reach the operations through a volatile so the tests exercise the
// operations at run time, as the program does.
Extended runtime(long double x) {
  volatile long double v = x;
  return fromHost(v);
}

enum class Outcome { Passes, InvalidOp, ZeroDivide, Overflow };

struct TrapCase {
  const char* name;
  Extended (*operation)();
  Outcome outcome;
};

const char* classOf(Outcome o) {
  switch (o) {
    case Outcome::InvalidOp:
      return "EInvalidOp";
    case Outcome::ZeroDivide:
      return "EZeroDivide";
    case Outcome::Overflow:
      return "EOverflow";
    case Outcome::Passes:
      break;
  }
  return "";
}

const char* messageOf(Outcome o) {
  switch (o) {
    case Outcome::InvalidOp:
      return "Invalid floating point operation";
    case Outcome::ZeroDivide:
      return "Floating point division by zero";
    case Outcome::Overflow:
      return "Floating point overflow";
    case Outcome::Passes:
      break;
  }
  return "";
}

const TrapCase TRAP_CASES[] = {
    {"zero over zero", [] { return extDiv(runtime(0), runtime(0)); }, Outcome::InvalidOp},
    {"negative zero over zero", [] { return extDiv(runtime(-0.0L), runtime(0)); },
     Outcome::InvalidOp},
    {"one over zero", [] { return extDiv(runtime(1), runtime(0)); }, Outcome::ZeroDivide},
    {"minus one over minus zero", [] { return extDiv(runtime(-1), runtime(-0.0L)); },
     Outcome::ZeroDivide},
    {"infinity over zero", [] { return extDiv(runtime(INF), runtime(0)); }, Outcome::Passes},
    {"infinity over infinity", [] { return extDiv(runtime(INF), runtime(-INF)); },
     Outcome::InvalidOp},
    {"infinity minus infinity", [] { return extSub(runtime(INF), runtime(INF)); },
     Outcome::InvalidOp},
    {"infinity plus minus infinity", [] { return extAdd(runtime(INF), runtime(-INF)); },
     Outcome::InvalidOp},
    {"infinity plus infinity", [] { return extAdd(runtime(INF), runtime(INF)); }, Outcome::Passes},
    {"zero times infinity", [] { return extMul(runtime(0), runtime(INF)); }, Outcome::InvalidOp},
    {"extended product overflow", [] { return extMul(runtime(1e4000L), runtime(1e4000L)); },
     Outcome::Overflow},
    {"extended sum overflow",
     [] { return extAdd(runtime(toHost(extendedMax())), runtime(toHost(extendedMax()))); },
     Outcome::Overflow},
    {"extended quotient overflow", [] { return extDiv(runtime(1e4000L), runtime(1e-4000L)); },
     Outcome::Overflow},
    {"underflow to zero", [] { return extMul(runtime(1e-4000L), runtime(1e-4000L)); },
     Outcome::Passes},
    {"inexact", [] { return extDiv(runtime(1), runtime(3)); }, Outcome::Passes},
    {"square of largest double", [] { return extMul(runtime(1.7e308L), runtime(1.7e308L)); },
     Outcome::Passes},
    {"store beyond double range",
     [] { return extFromDouble(storeDouble(runtime(1e300L * 1e10L))); }, Outcome::Overflow},
    {"store of negative beyond range", [] { return extFromDouble(storeDouble(runtime(-2e308L))); },
     Outcome::Overflow},
    {"store of infinity", [] { return extFromDouble(storeDouble(runtime(-INF))); },
     Outcome::Passes},
    {"store of tiny value", [] { return extFromDouble(storeDouble(runtime(1e-320L))); },
     Outcome::Passes},
    {"store below underflow", [] { return extFromDouble(storeDouble(runtime(1e-400L))); },
     Outcome::Passes},
    {"sine of infinity", [] { return extSin(runtime(INF)); }, Outcome::InvalidOp},
    {"cosine of minus infinity", [] { return extCos(runtime(-INF)); }, Outcome::InvalidOp},
    {"sine out of range", [] { return extSin(runtime(TWO_POW_63)); }, Outcome::Passes},
    {"square root of infinity", [] { return extSqrt(runtime(INF)); }, Outcome::Passes},
    {"square root of minus one", [] { return extSqrt(runtime(-1)); }, Outcome::InvalidOp},
    {"arctangent of infinity", [] { return extArctan(runtime(INF)); }, Outcome::Passes},
};

class TrapTest : public FailureTest, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(TrapTest, RaisesExactlyTheTrapOfAnX87) {
  const TrapCase& c = GetParam();
  if (c.outcome == Outcome::Passes) {
    EXPECT_NO_THROW((void)c.operation());
    return;
  }
  const RaisedFailure failure = captureFailure([&] { (void)c.operation(); });
  EXPECT_EQ(failure.className, classOf(c.outcome));
  EXPECT_EQ(failure.message, messageOf(c.outcome));
  EXPECT_NE(failure.where, 0u);
}

INSTANTIATE_TEST_SUITE_P(Operations, TrapTest, ::testing::ValuesIn(TRAP_CASES),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

class NumericEnvironment : public FailureTest {};

#if !defined(WCIECIE_ENGINE_SOFT)
// The x87 unit's own state; the software engine has none.
TEST_F(NumericEnvironment, LoadsTheWordWithTheThreeTrapsDetectedByChecks) {
  initNumericEnvironment();
  const std::uint16_t loaded = currentControlWord();
  // Bit 6 is reserved and may read back as 1.
  EXPECT_EQ(loaded & ~CONTROL_WORD_RESERVED_BIT, LOADED_CONTROL_WORD & ~CONTROL_WORD_RESERVED_BIT);
  // Apart from the three masks, the word is the program's own.
  EXPECT_EQ((loaded ^ FPU_CONTROL_WORD) & ~CONTROL_WORD_RESERVED_BIT, STATUS_TRAP_FLAGS);
}
#endif

TEST_F(NumericEnvironment, ATrapLeavesNoFlagBehind) {
  (void)captureFailure([] { (void)extDiv(runtime(1), runtime(0)); });
  // The next harmless operation must not report the earlier trap again.
  EXPECT_EQ(toHost(extAdd(runtime(1), runtime(2))), 3.0L);
}

TEST_F(NumericEnvironment, ExtendedPrecisionAndTiesToEven) {
  // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: even wins, so it is 1.
  EXPECT_EQ(toHost(extAdd(runtime(1), runtime(0x1p-64L))), 1.0L);
  // 1 + 3 * 2^-64 is a tie between 1 + 2^-63 and 1 + 2^-62: even is 1 + 2^-62.
  EXPECT_EQ(toHost(extAdd(runtime(1), runtime(0x3p-64L))), 1.0L + 0x1p-62L);
  // An extended sum is not rounded to double.
  EXPECT_EQ(toHost(extAdd(runtime(1), runtime(0x1p-60L))), 1.0L + 0x1p-60L);
  // The store rounds to double, to nearest with ties to even.
  EXPECT_EQ(storeDouble(runtime(1.0L + 0x1p-53L)), 1.0);
  EXPECT_EQ(storeDouble(runtime(1.0L + 0x3p-53L)), 1.0 + 0x1p-51);
}

TEST_F(NumericEnvironment, SineAndCosineOfTheX87) {
  EXPECT_EQ(toHost(extSin(runtime(0))), 0.0L);
  EXPECT_EQ(toHost(extCos(runtime(0))), 1.0L);
  // Beyond 2^63 the instruction gives up and the result is +0 for either sign.
  for (long double x : {TWO_POW_63, -TWO_POW_63, 1e30L, -1e300L}) {
    EXPECT_EQ(toHost(extSin(runtime(x))), 0.0L) << static_cast<double>(x);
    EXPECT_FALSE(extSignBit(extSin(runtime(x))));
    EXPECT_EQ(toHost(extCos(runtime(x))), 0.0L) << static_cast<double>(x);
  }
  // Just below 2^63 the argument is still reduced, and the result is not 0.
  const long double below = TWO_POW_63 - 1024.0L;
  EXPECT_NE(toHost(extSin(runtime(below))), 0.0L);
  EXPECT_NE(toHost(extCos(runtime(below))), 0.0L);
  // At 200 grads the 66-bit reduction of the instruction gives about 1.63e-19.
  const long double sin200 = toHost(extSin(extMul(RADIANS_PER_GRAD, runtime(200))));
  EXPECT_GT(sin200, 1.62e-19L);
  EXPECT_LT(sin200, 1.64e-19L);
}

TEST_F(NumericEnvironment, ArctangentAndSquareRoot) {
  EXPECT_EQ(toHost(extArctan(runtime(0))), 0.0L);
  EXPECT_EQ(toHost(extArctan(runtime(INF))) * 2, toHost(extArctan(runtime(1))) * 4);
  EXPECT_EQ(toHost(extSqrt(runtime(250000))), 500.0L);
  // The square root of 2 correctly rounded to 64 bits: the bit after the last is 0.
  EXPECT_EQ(toHost(extSqrt(runtime(2))), toHost(extendedConstant(0xB504F333F9DE6484, -63)));
}

TEST_F(NumericEnvironment, ConstantsHoldTheirStoredValues) {
  char text[64];
  std::snprintf(text, sizeof text, "%.20Lg", toHost(GRADS_PER_RADIAN));
  EXPECT_STREQ(text, "63.661977236758134305");
  std::snprintf(text, sizeof text, "%.20Lg", toHost(RADIANS_PER_GRAD));
  EXPECT_STREQ(text, "0.015707963267948966192");
  // The exact binary values, as hexadecimal fractions.
  EXPECT_EQ(toHost(GRADS_PER_RADIAN), 0xF.EA5DD5C5A4A6111p+2L);
  EXPECT_EQ(toHost(RADIANS_PER_GRAD), 0x8.0ADFC90B938CE36p-9L);
}

// Each check site keeps its own location: the same site gives the same address,
// two sites give two addresses.
[[gnu::noinline]] Extended divideHere(Extended a, Extended b) {
  return extDiv(a, b);
}
[[gnu::noinline]] Extended divideTwice(Extended a, Extended b, Extended c) {
  return extDiv(extDiv(a, b), c);
}

TEST_F(NumericEnvironment, TrapLocationsIdentifyTheirSite) {
  const RaisedFailure first = captureFailure([] { divideHere(runtime(1), runtime(0)); });
  const RaisedFailure again = captureFailure([] { divideHere(runtime(2), runtime(0)); });
  EXPECT_EQ(first.where, again.where);
  const RaisedFailure outer =
      captureFailure([] { divideTwice(runtime(1), runtime(1), runtime(0)); });
  const RaisedFailure inner =
      captureFailure([] { divideTwice(runtime(1), runtime(0), runtime(1)); });
  EXPECT_NE(outer.where, inner.where);
  EXPECT_NE(outer.where, first.where);
}

}  // namespace
