// Every software operation against this machine's x87 on ten million operand sets
// each, biased towards the hard cases (see operand_source.h): result bits and the
// invalid, zero-divide and overflow flags must all agree. The long run
// (soft_arith_long_differential) takes the same streams further.
#include "differential.h"

#include <gtest/gtest.h>

#include <cstdio>

#if defined(__x86_64__) || defined(__i386__)

namespace {

using soft_operands::Operation;

constexpr std::uint64_t OPERANDS = 10'000'000;
constexpr std::uint64_t SEED = 20261216;

class AgainstTheX87 : public testing::TestWithParam<Operation> {};

TEST_P(AgainstTheX87, SameBitsAndFlags) {
  const soft_operands::Tally tally = soft_operands::compareWithX87(GetParam(), OPERANDS, SEED, 10);
  EXPECT_EQ(tally.operands, OPERANDS);
  EXPECT_EQ(tally.mismatches, 0u) << tally.firstMismatches;
  std::printf("  %llu operand sets, %llu raised a flag on the x87\n",
              static_cast<unsigned long long>(tally.operands),
              static_cast<unsigned long long>(tally.flagged));
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, AgainstTheX87,
                         testing::ValuesIn(soft_operands::ALL_OPERATIONS),
                         [](const testing::TestParamInfo<Operation>& info) {
                           return std::string(soft_operands::name(info.param));
                         });

}  // namespace

#endif
