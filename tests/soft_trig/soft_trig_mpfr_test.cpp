// The software sine, cosine and arctangent against their model evaluated by MPFR,
// bit for bit, over a million arguments drawn from the ranges where faults hide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "numerics/soft_float.h"
#include "trig_model.h"
#include "trig_ranges.h"

namespace {

int runRange(const trig_ranges::Range& range, const char* what,
             SoftExtended (*subject)(SoftExtended, unsigned&), SoftExtended (*model)(SoftExtended),
             std::uint64_t seed) {
  std::mt19937_64 g(seed);
  int differences = 0;
  for (int i = 0; i < range.count; ++i) {
    const SoftExtended x = range.draw(g);
    unsigned flags = 0;
    const SoftExtended got = subject(x, flags);
    const SoftExtended want = model(x);
    if (!(got == want) || flags != 0) {
      if (++differences <= 5)
        ADD_FAILURE() << what << " of " << std::hex << x.signExponent << ":" << x.significand
                      << " gave " << got.signExponent << ":" << got.significand << " flags "
                      << flags << ", the model " << want.signExponent << ":" << want.significand;
    }
  }
  std::printf("%-8s %-38s %7d arguments, %d differ\n", what, range.name, range.count, differences);
  return differences;
}

class AgainstModel : public ::testing::TestWithParam<int> {};

TEST_P(AgainstModel, SineCosineAndArctangentAgreeBitForBit) {
  const trig_ranges::Range& range = trig_ranges::all()[static_cast<std::size_t>(GetParam())];
  const std::uint64_t seed = 0x5eed0000u + static_cast<std::uint64_t>(GetParam());
  EXPECT_EQ(runRange(range, "sin", softSin, trig_model::sine, seed), 0);
  EXPECT_EQ(runRange(range, "cos", softCos, trig_model::cosine, seed), 0);
  EXPECT_EQ(runRange(range, "arctan", softArctan, trig_model::arctangent, seed), 0);
}

INSTANTIATE_TEST_SUITE_P(Ranges, AgainstModel,
                         ::testing::Range(0, static_cast<int>(trig_ranges::all().size())));

}  // namespace
