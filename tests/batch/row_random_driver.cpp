// Stands in for libFuzzer where clang's runtime is missing: feeds the row case with
// mutated field-book lines and random bytes for a bounded time.
//   batch_row_random_fuzz [seconds] [seed]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include "row_fuzz.h"

namespace {

const char* const SEEDS[] = {
    "1 5000 5000 5300 5400 60 55",
    "201;5000,000;5000,000;5300,000;5400,000;46,5841;101,0569;10;10",
    "2,5000,5000,5300,5400,60,55,,",
    "nr xa ya xb yb alpha beta m_alpha m_beta",
    "NR;A;B;ALPHA;BETA",
    "201 102 101 46.5841 101.0569 10 10 # check",
    "n14 3226 8516 2639 8665 1.599e308 1.473e308",
    "n15 5000 5000 5300 5400 50 1180591620717411303424",
    "n12 5000 1e99999 5300 5400 60 55",
    "p\t5000\t5000\t5000\t5000\t60\t55",
    "x 1e-5000 -0 .5 5. 200 0",
};

std::string mutate(std::string text, std::mt19937_64& random) {
  static const char ROW_BYTES[] = "0123456789.,;+-eE \t#\"x";
  const int edits = 1 + static_cast<int>(random() % 5);
  for (int i = 0; i < edits; ++i) {
    const auto pick = [&] {
      return random() % 8 == 0 ? static_cast<char>(random() % 256)
                               : ROW_BYTES[random() % (sizeof ROW_BYTES - 1)];
    };
    const std::size_t at = text.empty() ? 0 : random() % (text.size() + 1);
    switch (random() % 5) {
      case 0:
        text.insert(at, 1, pick());
        break;
      case 1:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 2:
        text.insert(at, std::string(random() % 70, '9'));
        break;
      case 3:
        text.insert(at, SEEDS[random() % std::size(SEEDS)]);
        break;
      default:
        if (at < text.size()) text[at] = pick();
        break;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261216;
  prepareRowFuzzing();
  std::mt19937_64 random(seed);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long cases = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 1000; ++i, ++cases) {
      std::string line;
      if (random() % 5 == 0) {
        const std::size_t length = random() % 120;
        for (std::size_t j = 0; j < length; ++j) line += static_cast<char>(random());
      } else {
        line = mutate(SEEDS[random() % std::size(SEEDS)], random);
      }
      fuzzRow(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    }
  }
  std::printf("row fuzz: %ld cases, seed %llu, no broken promise\n", cases,
              static_cast<unsigned long long>(seed));
  return 0;
}
