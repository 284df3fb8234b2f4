// The software sine, cosine and arctangent against their model evaluated by MPFR,
// bit for bit, over a million arguments drawn from the ranges where faults hide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include "numerics/soft_float.h"
#include "numerics/soft_float_trig_paths.h"
#include "trig_model.h"
#include "trig_ranges.h"

namespace {

using Subject = std::function<SoftExtended(SoftExtended, unsigned&)>;

// The first `count` arguments of the range (all of them by default).
int runRange(const trig_ranges::Range& range, const char* what, const Subject& subject,
             SoftExtended (*model)(SoftExtended), std::uint64_t seed, int count = -1) {
  if (count < 0) count = range.count;
  std::mt19937_64 g(seed);
  int differences = 0;
  for (int i = 0; i < count; ++i) {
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
  std::printf("%-12s %-48s %7d arguments, %d differ\n", what, range.name, count, differences);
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

// The 256- and 512-bit paths alone, on the first arguments of the range: the usual
// path reaches them for about one argument in ten thousand.
TEST_P(AgainstModel, TheWiderPathsAloneAgreeBitForBit) {
  const trig_ranges::Range& range = trig_ranges::all()[static_cast<std::size_t>(GetParam())];
  const std::uint64_t seed = 0x5eed0000u + static_cast<std::uint64_t>(GetParam());
  constexpr int COUNT = 3000;
  struct Width {
    const char* suffix;
    SoftWidePath path;
  };
  for (const Width& w :
       {Width{"/256", SoftWidePath::Only256}, Width{"/512", SoftWidePath::Only512}}) {
    const auto on = [&w](SoftExtended (*f)(SoftExtended, unsigned&, SoftWidePath)) {
      return [f, &w](SoftExtended x, unsigned& flags) { return f(x, flags, w.path); };
    };
    EXPECT_EQ(runRange(range, (std::string("sin") + w.suffix).c_str(), on(softSinOnPath),
                       trig_model::sine, seed, COUNT),
              0);
    EXPECT_EQ(runRange(range, (std::string("cos") + w.suffix).c_str(), on(softCosOnPath),
                       trig_model::cosine, seed, COUNT),
              0);
    EXPECT_EQ(runRange(range, (std::string("arctan") + w.suffix).c_str(), on(softArctanOnPath),
                       trig_model::arctangent, seed, COUNT),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, AgainstModel,
                         ::testing::Range(0, static_cast<int>(trig_ranges::all().size())));

}  // namespace
