// The fast paths of reading and writing against the reference routines, on a few
// million inputs biased towards where a shortcut would go wrong (see
// fast_path_inputs.h). Any difference in value, error position, text or left-over
// trap flag fails; so does a family of inputs that never reaches the fast path, or,
// for the families built across the paths' limits, never leaves it.
#include <gtest/gtest.h>

#include <cstdio>

#include "fast_path_inputs.h"

namespace {

using fast_path_inputs::RunResult;
using fast_path_inputs::Tally;

constexpr std::uint64_t INPUTS_PER_FAMILY = 250'000;
constexpr std::uint64_t SEED = 20261216;

void expectAgreement(const Tally& tally, const char* family, bool straddlesTheLimit) {
  EXPECT_EQ(tally.mismatches, 0u) << family;
  EXPECT_GT(tally.fast, 0u) << family << ": the fast path never taken";
  if (straddlesTheLimit) {
    EXPECT_LT(tally.fast, tally.inputs) << family << ": never refused";
  }
  std::printf("  %-24s %9llu inputs, %5.1f%% fast\n", family,
              static_cast<unsigned long long>(tally.inputs),
              100.0 * static_cast<double>(tally.fast) / static_cast<double>(tally.inputs));
}

TEST(FastPaths, AgreeWithTheReferenceRoutines) {
  const RunResult result = fast_path_inputs::run(INPUTS_PER_FAMILY, SEED, 20);
  EXPECT_EQ(result.firstDifferences, "");
  std::printf("reading:\n");
  for (int family = 0; family < fast_path_inputs::READ_FAMILIES; ++family)
    expectAgreement(result.read[family], fast_path_inputs::readFamilyName(family),
                    family == 1 || family == 4 || family == 6 || family == 7);
  std::printf("writing:\n");
  for (int family = 0; family < fast_path_inputs::WRITE_FAMILIES; ++family)
    expectAgreement(result.write[family], fast_path_inputs::writeFamilyName(family),
                    family == 1 || family == 4 || family == 5);
}

}  // namespace
