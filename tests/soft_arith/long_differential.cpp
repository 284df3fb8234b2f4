// The long run of the software operations against the x87: the streams of
// soft_arith_test's differential test, 10^9 operand sets per operation by default,
// in rounds with seeds of their own so that a round can be rerun alone.
//   soft_arith_long_differential [operand sets per operation] [seed]
// Exits 1 at the end of a run with any difference, and prints the first ones.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "differential.h"

int main(int argc, char** argv) {
  const std::uint64_t perOperation =
      argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000'000ull;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261216;
  constexpr std::uint64_t PER_ROUND = 10'000'000;
  std::uint64_t differences = 0;
  for (soft_operands::Operation op : soft_operands::ALL_OPERATIONS) {
    std::uint64_t done = 0, flagged = 0;
    for (std::uint64_t round = 0; done < perOperation; ++round) {
      const std::uint64_t count = perOperation - done < PER_ROUND ? perOperation - done : PER_ROUND;
      // Round 0 of the default seed is the stream of the test in the default run.
      const std::uint64_t roundSeed = seed + round * 1'000'003;
      const soft_operands::Tally tally = soft_operands::compareWithX87(op, count, roundSeed, 10);
      done += tally.operands;
      flagged += tally.flagged;
      differences += tally.mismatches;
      if (tally.mismatches != 0)
        std::printf("%s round %llu (seed %llu):\n%s", soft_operands::name(op),
                    static_cast<unsigned long long>(round),
                    static_cast<unsigned long long>(roundSeed), tally.firstMismatches.c_str());
    }
    std::printf("%-12s %llu operand sets, %llu flagged by the x87\n", soft_operands::name(op),
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(flagged));
    std::fflush(stdout);
  }
  std::printf("%llu differences\n", static_cast<unsigned long long>(differences));
  return differences == 0 ? 0 : 1;
}
