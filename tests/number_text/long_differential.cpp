// The long run of the fast paths against the reference routines: the inputs of
// number_text_fast_path_test, as many as asked (10^9 by default), in rounds with
// seeds of their own so that progress shows and a round can be rerun alone.
//   number_text_long_differential [inputs] [seed]
// Exits 1 at the end of a run with any difference, and prints the first ones.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fast_path_inputs.h"

using fast_path_inputs::READ_FAMILIES;
using fast_path_inputs::RunResult;
using fast_path_inputs::Tally;
using fast_path_inputs::WRITE_FAMILIES;

namespace {

constexpr int FAMILIES = READ_FAMILIES + WRITE_FAMILIES;
constexpr std::uint64_t PER_FAMILY_PER_ROUND = 1'000'000;

void add(Tally& total, const Tally& round) {
  total.inputs += round.inputs;
  total.fast += round.fast;
  total.mismatches += round.mismatches;
}

void print(const char* path, const char* family, const Tally& t) {
  std::printf("%-8s %-26s %11llu inputs %11llu fast (%5.1f%%) %llu differences\n", path, family,
              static_cast<unsigned long long>(t.inputs), static_cast<unsigned long long>(t.fast),
              t.inputs ? 100.0 * static_cast<double>(t.fast) / static_cast<double>(t.inputs) : 0.0,
              static_cast<unsigned long long>(t.mismatches));
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t inputs = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000'000ull;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261216;
  const std::uint64_t perFamily = (inputs + FAMILIES - 1) / FAMILIES;
  const std::uint64_t rounds = (perFamily + PER_FAMILY_PER_ROUND - 1) / PER_FAMILY_PER_ROUND;
  std::printf("%llu inputs per family, %d families, %llu rounds, seed %llu\n",
              static_cast<unsigned long long>(perFamily), FAMILIES,
              static_cast<unsigned long long>(rounds), static_cast<unsigned long long>(seed));

  const auto start = std::chrono::steady_clock::now();
  RunResult total;
  std::uint64_t differences = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    const std::uint64_t count =
        round + 1 < rounds ? PER_FAMILY_PER_ROUND : perFamily - round * PER_FAMILY_PER_ROUND;
    // Each round its own stream: round r of seed s can be rerun alone.
    const std::uint64_t roundSeed = seed * 1'000'003 + round;
    const RunResult result = fast_path_inputs::run(count, roundSeed, 10);
    for (int f = 0; f < READ_FAMILIES; ++f) add(total.read[f], result.read[f]);
    for (int f = 0; f < WRITE_FAMILIES; ++f) add(total.write[f], result.write[f]);
    if (!result.firstDifferences.empty()) {
      std::printf("round %llu (seed %llu):\n%s", static_cast<unsigned long long>(round),
                  static_cast<unsigned long long>(roundSeed), result.firstDifferences.c_str());
    }
    std::uint64_t done = 0;
    differences = 0;
    for (const Tally& t : total.read) done += t.inputs, differences += t.mismatches;
    for (const Tally& t : total.write) done += t.inputs, differences += t.mismatches;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("round %llu/%llu: %llu inputs, %llu differences, %.0f s\n",
                static_cast<unsigned long long>(round + 1), static_cast<unsigned long long>(rounds),
                static_cast<unsigned long long>(done), static_cast<unsigned long long>(differences),
                seconds);
    std::fflush(stdout);
  }
  for (int f = 0; f < READ_FAMILIES; ++f)
    print("reading", fast_path_inputs::readFamilyName(f), total.read[f]);
  for (int f = 0; f < WRITE_FAMILIES; ++f)
    print("writing", fast_path_inputs::writeFamilyName(f), total.write[f]);
  std::printf("%s\n", differences == 0 ? "no difference" : "DIFFERENCES FOUND");
  return differences == 0 ? 0 : 1;
}
