// The software trigonometry beside this machine's x87. Two things are checked
// here. First, the facts the reduction was built on: which approximation of pi the
// x87 reduces its sine and cosine arguments with, and which multiple of its half it
// takes, found by comparing fsin and fcos with the model built on each candidate for
// arguments between 2^61 and 2^63, where the reduction constant's error dominates.
// Second, how often the software results differ from the x87's in each range: they
// may (the x87's own kernels are not always correctly rounded), so the counts are
// printed, not asserted.
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "numerics/soft_float.h"
#include "trig_model.h"
#include "trig_ranges.h"

namespace {

long double toLongDouble(SoftExtended x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.signExponent, 2);
  return v;
}

SoftExtended fromLongDouble(long double v) {
  SoftExtended x{};
  std::memcpy(&x.significand, &v, 8);
  std::memcpy(&x.signExponent, reinterpret_cast<const char*>(&v) + 8, 2);
  return x;
}

// The x87's results as the engine reads them: an argument left unreduced (C2 set)
// is 0.
SoftExtended x87Sin(SoftExtended x) {
  long double r = toLongDouble(x);
  std::uint16_t status = 0;
  asm volatile("fsin\n\tfnstsw %1" : "+t"(r), "=a"(status));
  return (status & 0x0400) ? SoftExtended{0, 0} : fromLongDouble(r);
}

SoftExtended x87Cos(SoftExtended x) {
  long double r = toLongDouble(x);
  std::uint16_t status = 0;
  asm volatile("fcos\n\tfnstsw %1" : "+t"(r), "=a"(status));
  return (status & 0x0400) ? SoftExtended{0, 0} : fromLongDouble(r);
}

SoftExtended x87Arctan(SoftExtended q) {
  long double y = toLongDouble(q);
  long double r = 0;
  asm volatile("fld1\n\tfpatan" : "=t"(r) : "0"(y) : "st(1)");
  return fromLongDouble(r);
}

struct Candidate {
  const char* name;
  trig_model::Reduction how;
};

const Candidate CANDIDATES[] = {
    {"pi to 64 bits, truncated", {64, true, false}}, {"pi to 64 bits, rounded", {64, false, false}},
    {"pi to 65 bits, truncated", {65, true, false}}, {"pi to 65 bits, rounded", {65, false, false}},
    {"pi to 66 bits, rounded", {66, false, false}},  {"pi to 67 bits, rounded", {67, false, false}},
    {"pi to 68 bits, truncated", {68, true, false}}, {"pi to 69 bits, rounded", {69, false, false}},
    {"pi to 70 bits, rounded", {70, false, false}},
};

// pi to 66, 67 and 68 bits are one number (its bits 67 to 70 are 0001), so those
// candidates cannot be told apart and the shortest names them.
TEST(X87Reduction, ThePiOfTheX87IsPiRoundedTo66Bits) {
  std::mt19937_64 g(66);
  constexpr int ARGUMENTS = 1500;
  int agree[std::size(CANDIDATES)] = {};
  for (int i = 0; i < ARGUMENTS; ++i) {
    const SoftExtended x{g() | (std::uint64_t{1} << 63),
                         static_cast<std::uint16_t>(SOFT_EXPONENT_BIAS + 61 + i % 2)};
    const SoftExtended sinX87 = x87Sin(x);
    const SoftExtended cosX87 = x87Cos(x);
    for (std::size_t c = 0; c < std::size(CANDIDATES); ++c) {
      agree[c] += trig_model::sineOrCosineWith(x, false, CANDIDATES[c].how) == sinX87;
      agree[c] += trig_model::sineOrCosineWith(x, true, CANDIDATES[c].how) == cosX87;
    }
  }
  for (std::size_t c = 0; c < std::size(CANDIDATES); ++c) {
    std::printf("%-26s agrees with fsin and fcos in %4d of %d\n", CANDIDATES[c].name, agree[c],
                2 * ARGUMENTS);
    const bool pi66 = CANDIDATES[c].how.piBits >= 66 && CANDIDATES[c].how.piBits <= 68;
    if (pi66)
      EXPECT_GE(agree[c], 2 * ARGUMENTS * 95 / 100) << CANDIDATES[c].name;
    else
      EXPECT_LE(agree[c], 2 * ARGUMENTS * 5 / 100) << CANDIDATES[c].name;
  }
}

// Where the nearest multiple and the truncated quotient differ (the quotient's
// fraction above one half), the x87 takes the nearest.
TEST(X87Reduction, TheMultipleIsTheNearestOne) {
  std::mt19937_64 g(67);
  const trig_model::Reduction nearest{};
  const trig_model::Reduction truncated{66, false, true};
  int tried = 0, agreeNearest = 0, agreeTruncated = 0;
  while (tried < 1500) {
    const SoftExtended x{g() | (std::uint64_t{1} << 63),
                         static_cast<std::uint16_t>(SOFT_EXPONENT_BIAS + 20 + g() % 42)};
    const SoftExtended nearestSin = trig_model::sineOrCosineWith(x, false, nearest);
    const SoftExtended truncatedSin = trig_model::sineOrCosineWith(x, false, truncated);
    const SoftExtended nearestCos = trig_model::sineOrCosineWith(x, true, nearest);
    const SoftExtended truncatedCos = trig_model::sineOrCosineWith(x, true, truncated);
    if (nearestSin == truncatedSin && nearestCos == truncatedCos) continue;
    ++tried;
    agreeNearest += (nearestSin == x87Sin(x)) + (nearestCos == x87Cos(x));
    agreeTruncated += (truncatedSin == x87Sin(x)) + (truncatedCos == x87Cos(x));
  }
  std::printf(
      "where the two multiples give different results (%d arguments): the nearest "
      "agrees in %d of %d, the truncated in %d\n",
      tried, agreeNearest, 2 * tried, agreeTruncated);
  EXPECT_GE(agreeNearest, 2 * tried * 90 / 100);
  // The truncated quotient still often rounds to the same bits (its reduced
  // argument differs from the other by pi66/2, which is nearly pi/2).
  EXPECT_LE(agreeTruncated, 2 * tried * 75 / 100);
}

// The x87's result and invalid-operation flag for the operands that take no
// arithmetic: the software must give the same bits and the same flag.
struct X87Result {
  SoftExtended value;
  unsigned flags;
};

X87Result x87WithFlag(const char* op, SoftExtended x) {
  long double r = toLongDouble(x);
  std::uint16_t status = 0;
  asm volatile("fnclex" ::: "memory");
  if (op[0] == 's')
    asm volatile("fsin\n\tfnstsw %1" : "+t"(r), "=a"(status));
  else if (op[0] == 'c')
    asm volatile("fcos\n\tfnstsw %1" : "+t"(r), "=a"(status));
  else
    asm volatile("fld1\n\tfpatan\n\tfnstsw %1" : "+t"(r), "=a"(status) : : "st(1)");
  // C2 reports an unreduced argument after fsin and fcos only.
  const bool unreduced = op[0] != 'a' && (status & 0x0400) != 0;
  const SoftExtended value = unreduced ? SoftExtended{0, 0} : fromLongDouble(r);
  asm volatile("fnclex" ::: "memory");
  return {value, (status & 0x0001) ? soft_flag::INVALID : 0u};
}

TEST(X87Special, ZerosInfinitiesNaNsAndTheBoundAsTheX87) {
  const SoftExtended operands[] = {
      {0, 0},                                 // +0
      {0, 0x8000},                            // -0
      {1, 0x8000},                            // -smallest subnormal
      {std::uint64_t{1} << 63, 0x7FFF},       // +inf
      {std::uint64_t{1} << 63, 0xFFFF},       // -inf
      {0xC000000000000123u, 0x7FFF},          // quiet NaN
      {0xC000000000000123u, 0xFFFF},          // negative quiet NaN
      {0x8000000000000123u, 0x7FFF},          // signalling NaN
      {0x8000000000000123u, 0xFFFF},          // negative signalling NaN
      {std::uint64_t{1} << 63, 0x3FFF + 63},  // 2^63
      {~std::uint64_t{0}, 0xBFFF + 63},       // -(2^64 - 1)
      {std::uint64_t{1} << 63, 0x7FFE},       // the largest exponent
  };
  struct Function {
    const char* name;
    SoftExtended (*soft)(SoftExtended, unsigned&);
  };
  const Function functions[] = {{"sin", softSin}, {"cos", softCos}, {"arctan", softArctan}};
  for (const Function& f : functions) {
    for (const SoftExtended& x : operands) {
      unsigned flags = 0;
      const SoftExtended got = f.soft(x, flags);
      const X87Result want = x87WithFlag(f.name, x);
      EXPECT_EQ(got, want.value) << f.name << " of " << std::hex << x.signExponent << ":"
                                 << x.significand << " gave " << got.signExponent << ":"
                                 << got.significand << ", the x87 " << want.value.signExponent
                                 << ":" << want.value.significand;
      EXPECT_EQ(flags, want.flags)
          << f.name << " of " << std::hex << x.signExponent << ":" << x.significand;
    }
  }
}

int countDifferences(const trig_ranges::Range& range, std::uint64_t seed,
                     SoftExtended (*soft)(SoftExtended, unsigned&),
                     SoftExtended (*x87)(SoftExtended)) {
  std::mt19937_64 g(seed);
  int differ = 0;
  for (int i = 0; i < range.count; ++i) {
    const SoftExtended x = range.draw(g);
    unsigned flags = 0;
    differ += !(soft(x, flags) == x87(x));
  }
  return differ;
}

TEST(X87Differences, CountedPerFunctionAndRange) {
  std::printf("%-50s %9s %9s %9s %9s\n", "range", "arguments", "fsin", "fcos", "fpatan");
  std::uint64_t seed = 87;
  for (const trig_ranges::Range& range : trig_ranges::all()) {
    ++seed;
    std::printf("%-50s %9d %9d %9d %9d\n", range.name, range.count,
                countDifferences(range, seed, softSin, x87Sin),
                countDifferences(range, seed, softCos, x87Cos),
                countDifferences(range, seed, softArctan, x87Arctan));
  }
}

}  // namespace

#else
TEST(X87Reduction, NeedsAnX87) {
  GTEST_SKIP() << "no x87 on this processor";
}
#endif
